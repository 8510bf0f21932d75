#include <gtest/gtest.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "expr/NodePool.h"

namespace {

constexpr std::size_t kNodes = 3000;  // a few batches of the per-thread cache
constexpr int kRounds = 40;

std::vector<void*> AllocateNodes() {
  std::vector<void*> nodes;
  for (std::size_t i = 0; i < kNodes; ++i) nodes.push_back(nodepool::Allocate(nodepool::kSlotSize));
  return nodes;
}

void FreeNodes(std::vector<void*>& nodes) {
  for (void* p : nodes) nodepool::Free(p, nodepool::kSlotSize);
  nodes.clear();
}

// Takes every free slot the pool holds from earlier work of the process, so
// that whatever the rounds lose shows as new slots.
std::vector<void*> TakeAllFreeSlots() {
  std::vector<void*> held;
  const std::size_t created = nodepool::SlotsCreated();
  while (nodepool::SlotsCreated() == created) held.push_back(nodepool::Allocate(nodepool::kSlotSize));
  return held;
}

// Whether nodes come from the pool at all (not under the address sanitizer).
bool PoolIsOn() {
  void* p = nodepool::Allocate(nodepool::kSlotSize);
  nodepool::Free(p, nodepool::kSlotSize);
  return nodepool::SlotsCreated() > 0;
}

}  // namespace

// One thread takes nodes, another gives them all back, round after round, as
// when trees made by one thread are destroyed by another. The thread that
// frees more than it takes hands its surplus on, so the pool never holds much
// more than one round's nodes and the two threads' caches.
TEST(NodePool, NodesFreedByAnotherThreadAreReused) {
  if (!PoolIsOn()) GTEST_SKIP() << "the pool is off in this build";
  const std::size_t bound = kNodes + 8 * 256;
  std::vector<void*> earlier = TakeAllFreeSlots();

  // A worker that lives through all the rounds.
  {
    std::mutex m;
    std::condition_variable cv;
    std::vector<void*> nodes;
    bool full = false, done = false;
    std::thread freer([&] {
      std::unique_lock<std::mutex> lock(m);
      for (;;) {
        cv.wait(lock, [&] { return full || done; });
        if (!full) return;
        FreeNodes(nodes);
        full = false;
        cv.notify_all();
      }
    });
    const std::size_t before = nodepool::SlotsCreated();
    for (int round = 0; round < kRounds; ++round) {
      std::unique_lock<std::mutex> lock(m);
      nodes = AllocateNodes();
      full = true;
      cv.notify_all();
      cv.wait(lock, [&] { return !full; });
    }
    {
      std::lock_guard<std::mutex> lock(m);
      done = true;
    }
    cv.notify_all();
    freer.join();
    EXPECT_LE(nodepool::SlotsCreated() - before, bound) << "a worker that lives through the rounds";
  }

  // A new thread for each round, which only frees.
  const std::size_t before = nodepool::SlotsCreated();
  for (int round = 0; round < kRounds; ++round) {
    std::vector<void*> nodes = AllocateNodes();
    std::thread([&] { FreeNodes(nodes); }).join();
  }
  EXPECT_LE(nodepool::SlotsCreated() - before, bound) << "a thread for each round";
  FreeNodes(earlier);
}
