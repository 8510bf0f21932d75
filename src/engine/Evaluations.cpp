#include "engine/Evaluations.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> published{0};
}  // namespace

namespace evaluations {

void Publish() {
  std::uint64_t& mine = Unpublished();
  if (mine == 0) return;
  published.fetch_add(mine, std::memory_order_relaxed);
  mine = 0;
}

std::uint64_t Total() { return published.load(std::memory_order_relaxed); }

}  // namespace evaluations
