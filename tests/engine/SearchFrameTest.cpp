#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/SearchFrame.h"
#include "support/SearchFixture.h"

namespace {

using namespace std::chrono_literals;

struct FrameFixture : SearchFixture {
  SearchFrame frame{0, doc.params, *goal, doc.results, doc.variables, doc.stats, doc.pendings};
  SearchFrame::RoundCounters c;
  FrameFixture() : SearchFixture("x^2", -1, 1, 10) {}
  /// A judged variant of `text` bound to the worker, taken as a pending variant.
  std::unique_ptr<PendingVariant> Take(const char* text) {
    AddPending(text);
    doc.pendings.Rewind();
    return frame.TakePending(c);
  }
};

}  // namespace

// A pending variant leaves the list under the list's lock but is judged with
// no lock held (saves and the window's snapshots would wait seconds on a
// large goal); meanwhile a stop or a save keeps it, once.
TEST(SearchFrame, APendingVariantIsJudgedWithNoLockHeldAndKeptMeanwhile) {
  FrameFixture f;
  f.AddPending("1/x");  // fails the rangecheck: skipped, not kept
  f.AddPending("x*x").elapsedMs = 3000;
  f.doc.pendings.Rewind();
  std::future<std::vector<std::string>> save;
  int intakes = 0;
  Mutex* const locks[] = {&f.doc.results.lock, &f.doc.pendings.lock, &f.doc.stats.lock, &f.frame.variantLock};
  f.frame.onIntake = [&] {
    ++intakes;
    // As a save on the window's thread: the pending list's lock, then what the worker keeps.
    save = std::async(std::launch::async, [&] {
      Locker pending(f.doc.pendings.lock);
      std::vector<std::string> texts;
      for (const auto& p : f.frame.KeptForStop()) texts.push_back(p->Text());
      return texts;
    });
    EXPECT_EQ(save.wait_for(10s), std::future_status::ready) << "a lock is held while a pending variant is judged";
    // Nor is one taken to judge the last one: a lock that cannot be taken would throw.
    if (intakes == 2)
      for (Mutex* m : locks) m->InjectFailures(1);
  };
  std::unique_ptr<PendingVariant> taken;
  EXPECT_NO_THROW(taken = f.frame.TakePending(f.c)) << "a lock is taken while a pending variant is judged";
  for (Mutex* m : locks) m->InjectFailures(0);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(intakes, 2);
  EXPECT_EQ(save.get(), std::vector<std::string>{"x*x"});
  EXPECT_EQ(taken->Text(), "x*x");
  EXPECT_GT(taken->fitness, 0.99);
  EXPECT_EQ(taken->variables, &f.frame.variables);  // the worker's own table
  EXPECT_EQ(f.c.rangecheckErrors, 1u);
  EXPECT_EQ(f.c.processed, 1u);

  // Kept before it is adopted, with its time, bound to the document.
  auto kept = f.frame.KeptForStop();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]->elapsedMs, 3000u);
  EXPECT_EQ(kept[0]->variables, &f.doc.variables);
  // Adopted, it is kept as the shown variant and not a second time.
  f.frame.Adopt(*taken, taken->elapsedMs, taken->mutations);
  kept = f.frame.KeptForStop();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_GE(kept[0]->elapsedMs, 3000u);
  EXPECT_EQ(kept[0]->mutations, 7u);
  EXPECT_EQ(f.frame.TakePending(f.c), nullptr);  // the list is used up
}

// The restart limit is reached exactly at the trial count or the seconds
// without progress, not one later.
TEST(SearchFrame, TheRestartLimitIsReachedExactly) {
  FrameFixture f;
  auto v = f.Take("x*x");
  ASSERT_NE(v, nullptr);
  f.doc.params.restartByTime = 0;
  f.doc.params.restartValue = 50;
  f.frame.Adopt(*v, 0, 49);
  EXPECT_FALSE(f.frame.RestartLimitReached());
  f.frame.CountMutation();
  EXPECT_TRUE(f.frame.RestartLimitReached());
  f.doc.params.restartByTime = 1;
  f.doc.params.restartValue = 2;
  f.frame.Adopt(*v, 1999, 0);
  EXPECT_FALSE(f.frame.RestartLimitReached());
  f.frame.Adopt(*v, 2000, 0);
  EXPECT_TRUE(f.frame.RestartLimitReached());
}

// A time slice counts as time without progress only the part after the last
// improvement in it, and at most kMaxSliceMs (a suspended machine).
TEST(SearchFrame, ASliceCountsOnlyTheTimeSinceTheLastImprovement) {
  FrameFixture f;
  auto v = f.Take("x*x");
  ASSERT_NE(v, nullptr);
  f.frame.Adopt(*v, 500, 3);
  f.frame.StartProgress();
  f.frame.Improve(*v, f.c);
  EXPECT_EQ(f.frame.ElapsedMs(), 0u);
  EXPECT_EQ(f.frame.Mutations(), 0u);
  EXPECT_EQ(f.c.improvements, 1u);
  const std::uint32_t before = f.c.threadMs;
  f.frame.CountSlice(f.c, 1900);  // the improvement came just now
  EXPECT_EQ(f.c.threadMs - before, 1900u);
  EXPECT_LT(f.frame.ElapsedMs(), 1900u);
  const std::uint32_t elapsed = f.frame.ElapsedMs();
  f.frame.CountSlice(f.c, 60000);
  EXPECT_EQ(f.c.threadMs - before, 1900u + static_cast<std::uint32_t>(SearchFrame::kMaxSliceMs));
  EXPECT_EQ(f.frame.ElapsedMs(), elapsed + static_cast<std::uint32_t>(SearchFrame::kMaxSliceMs));
  // A stop keeps the time of the slice not yet counted too (a lower bound:
  // at least as long as the worker slept).
  std::this_thread::sleep_for(30ms);
  const auto kept = f.frame.KeptForStop();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_GE(kept[0]->elapsedMs, f.frame.ElapsedMs() + 30u);
}

// A stop requested while pending variants are skipped takes no more of them:
// the rest wait in the list for the next start.
TEST(SearchFrame, AStopAfterASkippedPendingTakesNoMore) {
  FrameFixture f;
  f.AddPending("1/x");  // fails the rangecheck
  f.AddPending("x*x");
  f.doc.pendings.Rewind();
  f.frame.stopRequested = true;
  EXPECT_EQ(f.frame.TakePending(f.c), nullptr);
  EXPECT_EQ(f.doc.pendings.Remaining(), 1u);
  EXPECT_TRUE(f.frame.KeptForStop().empty());
}

// Storing a result ends the worker's work on it: a stop at that moment keeps
// no copy of what is already a result.
TEST(SearchFrame, AStoredResultIsNotKeptAgainByAStop) {
  FrameFixture f;
  auto v = f.Take("x*x");
  ASSERT_NE(v, nullptr);
  f.frame.StartRound();
  f.frame.Adopt(*v, 0, 0, {*v});
  EXPECT_TRUE(f.frame.Working());
  EXPECT_EQ(f.frame.KeptForStop().size(), 2u);
  f.frame.StoreResult();
  EXPECT_FALSE(f.frame.Working());
  EXPECT_TRUE(f.frame.KeptForStop().empty());
  ASSERT_EQ(f.doc.results.Count(), 1u);
  EXPECT_EQ(f.doc.results.Head()->variant->Text(), "x*x");
  EXPECT_EQ(f.doc.results.Head()->variant->variables, &f.doc.variables);
}
