#pragma once
// Counts of node evaluations (one node at one point), so that the speed of a
// search can be shown as evaluations per second. Two counts: the node values
// a formula's judgement rests on (nodes times points, what a walk of the tree
// point by point would compute), and of those the ones actually computed (the
// others were reused from an earlier trial that shared the subtree).

#include <cstdint>

namespace evaluations {

struct Counts {
  std::uint64_t judged = 0;
  std::uint64_t computed = 0;
};

/// This thread's evaluations not yet published. Kept per thread, so that the
/// inner loop counts without touching shared memory.
inline Counts& Unpublished() {
  thread_local Counts counts;
  return counts;
}

/// Counts `judged` node values of which `computed` were computed.
inline void Add(std::uint64_t judged, std::uint64_t computed) {
  Counts& c = Unpublished();
  c.judged += judged;
  c.computed += computed;
}

/// Moves this thread's unpublished evaluations into the process-wide totals.
/// Workers call it at their time slices and when they end.
void Publish();

/// Forgets this thread's unpublished evaluations.
inline void Discard() { Unpublished() = Counts(); }

/// Evaluations published since the process started.
Counts Total();

}  // namespace evaluations
