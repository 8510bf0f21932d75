#pragma once
// Counts of node evaluations (one node at one point), so that the speed of a
// search can be shown as evaluations per second.

#include <cstdint>

namespace evaluations {

/// This thread's evaluations not yet published. Kept per thread, so that the
/// inner loop counts without touching shared memory.
inline std::uint64_t& Unpublished() {
  thread_local std::uint64_t count = 0;
  return count;
}

/// Counts `n` more evaluations made by this thread.
inline void Add(std::uint64_t n) { Unpublished() += n; }

/// Moves this thread's unpublished evaluations into the process-wide total.
/// Workers call it at their time slices and when they end.
void Publish();

/// Forgets this thread's unpublished evaluations.
inline void Discard() { Unpublished() = 0; }

/// Evaluations published since the process started.
std::uint64_t Total();

}  // namespace evaluations
