/*
 * Moves each thread's pending counts into two process-wide atomic totals and reads them back.
 */
#include "engine/Evaluations.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> judgedTotal{0};
std::atomic<std::uint64_t> computedTotal{0};
}  // namespace

namespace evaluations {

void Publish() {
  Counts& mine = Unpublished();
  if (mine.judged == 0 && mine.computed == 0) return;
  judgedTotal.fetch_add(mine.judged, std::memory_order_relaxed);
  computedTotal.fetch_add(mine.computed, std::memory_order_relaxed);
  mine = Counts();
}

Counts Total() {
  Counts c;
  // Relaxed loads read the two totals separately, so judged and computed may come from different
  // publishes.
  c.judged = judgedTotal.load(std::memory_order_relaxed);
  c.computed = computedTotal.load(std::memory_order_relaxed);
  return c;
}

}  // namespace evaluations
