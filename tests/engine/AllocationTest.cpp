// Counts the calls of the general allocator, to show that the search's trial
// loop runs without them once a worker has warmed up.

#include <gtest/gtest.h>

// The replacements below pair malloc with free; GCC cannot see that
// operator new and operator delete are replaced together.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <atomic>
#include <cstdlib>
#include <new>

#include "document/Document.h"
#include "engine/Synthesis.h"

namespace {
std::atomic<std::size_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Runs one worker for `trials` trials in this thread; returns the allocations made.
std::size_t RunCounting(Document& doc, const GoalData& goal, std::uint64_t trials) {
  const std::size_t before = allocations.load();
  {
    Synthesis w(0, doc.params, goal, doc.results, doc.variables, doc.stats, doc.pendings);
    w.SetTrialLimit(trials);
    w.Entry();
    EXPECT_TRUE(w.ExitedNormally());
  }
  return allocations.load() - before;
}

}  // namespace

// After a warm-up, a run of many trials allocates no more than a short one:
// copying the best variant into the trial, mutating, compiling and evaluating
// reuse storage. (What is left is the worker's set-up.)
TEST(TrialLoop, AllocatesNothingPerTrial) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "nodes come from the general allocator under the address sanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "nodes come from the general allocator under the address sanitizer";
#endif
#endif
  Document doc;
  doc.goal.settings = GoalSettings::Expression("sin(3*x)+x", -2, 2, 100, 2);
  doc.goal.InputChanged();
  const GoalData* goal = doc.goal.GetGoal(true);
  ASSERT_NE(goal, nullptr);
  doc.params.restartByTime = 0;
  doc.params.restartValue = 1000000000;  // one round: storing a result allocates
  doc.stats.StartPeriod(1);
  ThRTable::SeedWith(99);
  ThRTable::RestartAll();
  RunCounting(doc, *goal, 30000);  // warm-up
  const std::size_t shortRun = RunCounting(doc, *goal, 10000);
  const std::size_t longRun = RunCounting(doc, *goal, 60000);
  EXPECT_LE(longRun, shortRun + 4) << "short run " << shortRun << ", long run " << longRun;
  EXPECT_LT(longRun, 100u);
}
