#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include <thread>

#include "document/Document.h"
#include "engine/Evaluations.h"
#include "engine/EvolutionSearch.h"
#include "engine/Synthesis.h"
#include "expr/Compiler.h"
#include "support/CaptureReporter.h"
#include "support/SearchFixture.h"

namespace {

using namespace std::chrono_literals;

using Fixture = SearchFixture;

}  // namespace

TEST(Synthesis, SkipsPendingsThatFailOrScoreZero) {
  Fixture f;
  f.AddPending("1/x");          // fails the rangecheck over [-1, 1]
  f.AddPending("ln(x)*0");      // passes the rangecheck, but is NaN at every goal point
  f.AddPending("x*x").elapsedMs = 10000;  // taken; nothing beats it, so it keeps its time
  Synthesis w(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
  CaptureReporter log;
  std::thread t([&] { w.Entry(); });
  // Wait until the worker has taken its variant.
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (w.CurrentFitness() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
  w.RequestStop();
  t.join();
  EXPECT_TRUE(w.ExitedNormally());
  std::vector<std::string> skipped;
  for (const std::string& text : log.Texts(LogLevel::Verbose))
    if (text.rfind("Skipped", 0) == 0) skipped.push_back(text);
  EXPECT_EQ(skipped, (std::vector<std::string>{"Skipped pending due to rangecheck",
                                               "Skipped pending due to Additonal Fitness is zero"}));
  EXPECT_EQ(f.doc.pendings.Count(), 3u);  // skipped ones stay in the list
  for (const auto& p : f.doc.pendings.All()) EXPECT_EQ(p->variables, &f.doc.variables);
  auto pending = w.TakePending();
  ASSERT_NE(pending, nullptr);
  EXPECT_GE(pending->GetFitness(), 0.99);
  EXPECT_EQ(pending->variables, &f.doc.variables);
  EXPECT_EQ(pending->randUniform, ThRTable::UniformFunction(ThRTable::kCommonStream));
  EXPECT_GE(pending->elapsedMs, 10000u);  // resumed with its own time
  EXPECT_GE(f.doc.stats.currentStats.rangecheckErrors, 1u);
  EXPECT_EQ(f.doc.stats.currentStats.processed, w.ProcessedTotal());
}

TEST(Synthesis, StoresAResultWhenProgressStops) {
  Fixture f;
  f.doc.params.restartByTime = 0;
  f.doc.params.restartValue = 50;
  Synthesis w(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
  RunUntilResults(w, f.doc, 2);
  ASSERT_GE(f.doc.results.Count(), 2u);
  for (ResultEntry* e = f.doc.results.Head(); e; e = e->next) {
    EXPECT_EQ(e->variant->variables, &f.doc.variables);
    EXPECT_EQ(e->variant->randWord, ThRTable::WordFunction(ThRTable::kCommonStream));
    EXPECT_FALSE(e->variant->allDirty);  // judged by the worker
    EXPECT_GT(e->variant->fitness, 0);
  }
  EXPECT_EQ(f.doc.stats.currentStats.processed, w.ProcessedTotal());
}

TEST(Synthesis, LockFailureThrowsTheProgramsError) {
  Fixture f;
  Synthesis w(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
  w.VariantLock().InjectFailures(1);
  w.Entry();
  EXPECT_FALSE(w.ExitedNormally());
  EXPECT_EQ(w.ErrorText(), "error: Can't lock Mutex");
  CaptureReporter log;
  w.VariantLock().InjectFailures(1);
  EXPECT_EQ(w.TakePending(), nullptr);
  EXPECT_EQ(log.Texts(LogLevel::SysError), std::vector<std::string>{"Can't lock Mutex"});
}

// Only a strictly higher fitness replaces the running best: equal trials are
// common (a swapped sum, a constant tweaked in a dead branch) and accepting
// them would count each as an improvement.
TEST(Synthesis, AnEqualTrialIsNotAnImprovement) {
  Fixture f("sin(3*x)+x", -2, 2, 20, 3);
  ASSERT_NE(f.goal, nullptr);
  f.doc.params.restartByTime = 0;
  f.doc.params.restartValue = 1000000000;
  Synthesis w(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
  int improvements = 0, notHigher = 0;
  w.onImprovement = [&](const Variant& best, const Variant& trial) {
    ++improvements;
    if (!(trial.fitness > best.fitness)) ++notHigher;
  };
  w.SetTrialLimit(30000);
  w.Entry();
  EXPECT_TRUE(w.ExitedNormally());
  EXPECT_GT(improvements, 0);
  EXPECT_EQ(notHigher, 0);
  EXPECT_EQ(f.doc.stats.currentStats.improvements, static_cast<std::uint32_t>(improvements));
  EXPECT_EQ(f.doc.stats.currentStats.calmRejections, 0u);  // the classic method has no such check
}

// Rangecheck failures in the fresh phase use up the slice countdown without
// refilling it; the improvement phase must still reach its time slices, where
// it notices a stop request.
TEST(Synthesis, StopIsSeenAfterTheFreshPhaseFailedTheRangecheck) {
  Fixture f("100+x", 0, 1, 10);
  ASSERT_NE(f.goal, nullptr);
  f.doc.params.rangeCheck = 1;
  f.doc.params.restartByTime = 1;
  f.doc.params.restartValue = 1000000;
  Synthesis w(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
  std::atomic<bool> done{false};
  std::thread t([&] {
    w.Entry();
    done = true;
  });
  // Let it find a starting variant and improve it for a while.
  const auto working = std::chrono::steady_clock::now() + 20s;
  while (w.CurrentFitness() == 0 && std::chrono::steady_clock::now() < working) std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(300ms);
  w.RequestStop();
  // A generous watchdog: a worker that never looks at its clock is ended by
  // the trial limit so that the test can fail instead of hanging.
  const auto watchdog = std::chrono::steady_clock::now() + 30s;
  while (!done && std::chrono::steady_clock::now() < watchdog) std::this_thread::sleep_for(10ms);
  const bool stoppedByRequest = done;
  if (!stoppedByRequest) w.SetTrialLimit(1);
  t.join();
  EXPECT_TRUE(stoppedByRequest);
  EXPECT_TRUE(w.ExitedNormally());
  EXPECT_GT(f.doc.stats.currentStats.rangecheckErrors, 0u);
}

namespace {

// What a worker did in a fixed number of trials.
struct RunRecord {
  std::vector<std::string> accepted;  // each improvement's text and fitness bits
  std::uint64_t processed = 0;
  std::uint32_t improvements = 0, rangecheckErrors = 0;
};

std::string Describe(const Variant& v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v.fitness, sizeof bits);
  return v.Text() + " " + std::to_string(bits);
}

RunRecord RunTrials(const char* goal, int apcf, bool treeEvaluation) {
  Fixture f(goal, -1, 1, 20, apcf);
  f.doc.params.restartByTime = 0;
  f.doc.params.restartValue = 1000000000;  // one round: where a round ends depends on the clock
  // The same random words for both runs.
  ThRTable::SeedWith(4242);
  ThRTable::SetWrapCounter(0);
  ThRTable::RestartAll();
  Variant::UseTreeEvaluation(treeEvaluation);
  RunRecord r;
  Synthesis w(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
  w.onImprovement = [&](const Variant&, const Variant& trial) { r.accepted.push_back(Describe(trial)); };
  w.SetTrialLimit(40000);
  w.Entry();
  Variant::UseTreeEvaluation(false);
  EXPECT_TRUE(w.ExitedNormally());
  r.processed = f.doc.stats.currentStats.processed;
  r.improvements = f.doc.stats.currentStats.improvements;
  r.rangecheckErrors = f.doc.stats.currentStats.rangecheckErrors;
  return r;
}

}  // namespace

// With the same seed and goal, one worker judging by the block evaluator
// accepts the same variants, in the same order and with the same fitness to the
// bit, and counts the same, as one judging by walking the tree.
TEST(Synthesis, BlockEvaluationAcceptsWhatTheTreeWalkAccepts) {
  for (const char* goal : {"x^3+x^2+x", "sin(x^2)*cos(x)-1"}) {
    const RunRecord reference = RunTrials(goal, 3, true);
    const RunRecord fast = RunTrials(goal, 3, false);
    EXPECT_GT(reference.accepted.size(), 10u) << goal;
    EXPECT_EQ(fast.processed, reference.processed) << goal;
    EXPECT_EQ(fast.improvements, reference.improvements) << goal;
    EXPECT_EQ(fast.rangecheckErrors, reference.rangecheckErrors) << goal;
    const size_t common = std::min(fast.accepted.size(), reference.accepted.size());
    for (size_t i = 0; i < common; ++i) ASSERT_EQ(fast.accepted[i], reference.accepted[i]) << goal << " #" << i;
    EXPECT_EQ(fast.accepted.size(), reference.accepted.size()) << goal;
  }
}

namespace {

// One evolutionary worker run synchronously for `trials` variants from seed
// `seed`; returns its shown variant's text and fitness and the processed count.
struct EvolutionRun {
  std::string text;
  double fitness = 0;
  std::uint64_t processed = 0;
  std::vector<std::unique_ptr<PendingVariant>> kept;
};

EvolutionRun RunEvolution(Fixture& f, std::uint32_t seed, std::uint64_t trials) {
  f.doc.params.searchMethod = SynthesisParams::kSearchEvolution;
  f.doc.params.populationSize = 50;
  f.doc.params.restartByTime = 0;
  f.doc.params.restartValue = 1000000000;
  ThRTable::SeedWith(seed);
  ThRTable::SetWrapCounter(0);
  ThRTable::RestartAll();
  Synthesis w(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
  w.SetTrialLimit(trials);
  w.Entry();
  EvolutionRun r;
  EXPECT_TRUE(w.ExitedNormally()) << w.ErrorText();
  r.processed = w.ProcessedTotal();
  r.kept = w.TakePendings();
  if (!r.kept.empty()) {
    r.text = r.kept.front()->Text();
    r.fitness = r.kept.front()->fitness;
  }
  return r;
}

}  // namespace

// The same seed gives the same search: the same best formula after the same
// number of trials. It finds the goal's polynomial, and a stop keeps the best
// few as pending variants, the best first.
TEST(EvolutionSearch, RepeatableAndFindsThePolynomial) {
  Fixture a("x^3+x^2+x", -1, 1, 20);
  Fixture b("x^3+x^2+x", -1, 1, 20);
  const EvolutionRun first = RunEvolution(a, 77, 20000);
  const EvolutionRun second = RunEvolution(b, 77, 20000);
  EXPECT_EQ(first.text, second.text);
  EXPECT_EQ(first.fitness, second.fitness);
  EXPECT_EQ(first.processed, second.processed);
  EXPECT_EQ(first.processed, 20000u);
  // The best and a few below it, each of its own fitness.
  EXPECT_GE(first.kept.size(), 2u);
  EXPECT_LE(first.kept.size(), static_cast<std::size_t>(EvolutionSearch::kKeptBest));
  EXPECT_EQ(first.kept.size(), second.kept.size());
  for (std::size_t i = 1; i < first.kept.size(); ++i) EXPECT_LT(first.kept[i]->fitness, first.kept[0]->fitness);
  for (const auto& p : first.kept) EXPECT_EQ(p->variables, &a.doc.variables);
  // Exact at every goal point.
  EXPECT_DOUBLE_EQ(first.kept.front()->GetAllScore(), 1.0) << first.text;
  EXPECT_EQ(a.doc.stats.currentStats.processed, first.processed);
}

// A new run is sown from the pending variants a stopped run kept: its shown
// variant is at once at least as good as the best of them.
TEST(EvolutionSearch, ResumesFromPendingVariants) {
  Fixture f("sin(x)*x+0.5", -2, 2, 20);
  EvolutionRun run = RunEvolution(f, 5, 3000);
  ASSERT_FALSE(run.kept.empty());
  const double best = run.kept.front()->fitness;
  const std::size_t kept = run.kept.size();
  for (auto& p : run.kept) f.doc.pendings.Append(std::move(p));
  f.doc.pendings.Rewind();
  Synthesis w(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
  w.SetTrialLimit(1);
  w.Entry();
  EXPECT_EQ(f.doc.pendings.Remaining(), 0u);  // every kept variant was taken
  auto resumed = w.TakePendings();
  ASSERT_FALSE(resumed.empty());
  EXPECT_GE(resumed.front()->fitness, best);
  EXPECT_EQ(resumed.size(), kept);  // none lost while the population grew
}

// Results stored by the restart limit stay; the worker goes on with a new population.
TEST(EvolutionSearch, StoresResultsAtTheRestartLimit) {
  Fixture f("x^2+1", -1, 1, 10);
  f.doc.params.searchMethod = SynthesisParams::kSearchEvolution;
  f.doc.params.populationSize = 20;
  f.doc.params.restartByTime = 0;
  f.doc.params.restartValue = 300;
  Synthesis w(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
  std::thread t([&] { w.Entry(); });
  // The restart limit is looked at in time slices: wait for two results.
  const auto end = std::chrono::steady_clock::now() + 60s;
  for (;;) {
    {
      Locker lock(f.doc.results.lock);
      if (f.doc.results.Count() >= 2) break;
    }
    if (std::chrono::steady_clock::now() > end) break;
    std::this_thread::sleep_for(10ms);
  }
  w.RequestStop();
  t.join();
  EXPECT_TRUE(w.ExitedNormally());
  EXPECT_GE(f.doc.results.Count(), 2u);
  for (const ResultEntry* r = f.doc.results.Head(); r; r = r->next) {
    EXPECT_GT(r->variant->fitness, 0);
    EXPECT_EQ(r->variant->variables, &f.doc.variables);
  }
  EXPECT_EQ(f.doc.stats.currentStats.processed, w.ProcessedTotal());
}

// A stop reaches a worker inside a trial's judgement: on a goal of many
// points, a worker that is stopped judges no trial whole (each would take
// long), while the pending variant it takes is judged whole and kept; without
// one, it leaves by the first fresh variant it judges at the latest.
TEST(Synthesis, AStopCutsATrialsJudgementShort) {
  constexpr int kPoints = 200000;
  for (const std::uint8_t method : {SynthesisParams::kSearchClassic, SynthesisParams::kSearchEvolution}) {
    for (const bool pending : {true, false}) {
      SCOPED_TRACE(std::string(method == SynthesisParams::kSearchClassic ? "classic" : "evolution") +
                   (pending ? ", a pending variant" : ", fresh variants"));
      Fixture f("sin(x)", 0, 10, kPoints);
      f.doc.params.searchMethod = method;
      f.doc.params.populationSize = 20;
      f.doc.params.rangeCheck = 0;  // no fresh variant fails before it is judged
      if (pending) f.AddPending("sin(x)*0.9");
      Synthesis w(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
      w.RequestStop();
      const std::uint64_t before = evaluations::Total().judged;
      w.Entry();
      EXPECT_TRUE(w.ExitedNormally()) << w.ErrorText();
      // The pending variant's four nodes at every point, and nothing more.
      EXPECT_EQ(evaluations::Total().judged - before, pending ? 4u * kPoints : 0u);
      auto kept = w.TakePendings();
      if (pending) {
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(kept.front()->Text(), "sin(x)*0.9");
        EXPECT_GT(kept.front()->GetFitness(), 0.5);
      } else {
        EXPECT_TRUE(kept.empty());
      }
      // It left at the first trial it judged, not at a time slice's end.
      EXPECT_LT(f.doc.stats.currentStats.processed, static_cast<std::uint64_t>(SearchFrame::kSliceTrials));
    }
  }
}

// Both methods search over every variable of a table goal: the evolution
// finds a*b+a exactly from 30 rows, and the classic method's formulas read
// the variables of the table only.
TEST(EvolutionSearch, FindsAFormulaOfTwoVariables) {
  for (const bool evolution : {true, false}) {
    SCOPED_TRACE(evolution ? "evolution" : "classic");
    Fixture f;
    GoalTable t;
    t.names = {"a", "b"};
    t.columns.assign(2, {});
    for (int i = 0; i < 30; ++i) {
      const double a = std::sin(2.1 * i), b = std::cos(1.7 * i + 0.3);
      t.columns[0].push_back(a);
      t.columns[1].push_back(b);
      t.y.push_back(a * b + a);
    }
    ASSERT_EQ(f.doc.goal.SetTable(t), "");
    f.goal = f.doc.goal.GetGoal(true);
    ASSERT_NE(f.goal, nullptr);
    EvolutionRun run;
    if (evolution) {
      run = RunEvolution(f, 11, 30000);
    } else {
      f.doc.params.restartByTime = 0;
      f.doc.params.restartValue = 1000000000;
      ThRTable::SeedWith(11);
      ThRTable::RestartAll();
      Synthesis w(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
      w.SetTrialLimit(30000);
      w.Entry();
      EXPECT_TRUE(w.ExitedNormally()) << w.ErrorText();
      run.kept = w.TakePendings();
      ASSERT_FALSE(run.kept.empty());
      run.text = run.kept.front()->Text();
    }
    ASSERT_FALSE(run.kept.empty());
    Variant& best = *run.kept.front();
    EXPECT_GT(best.GetAllScore(), evolution ? 1 - 1e-12 : 0.5) << run.text;
    EXPECT_NE(run.text.find('b'), std::string::npos) << run.text;
    for (char c : run.text) EXPECT_TRUE(c != 'x') << run.text;
  }
}

// A bred formula is fitted before the identities are removed: the scaling
// mutation's 1*f+0 becomes a*f+b, where simplifying first would leave f with
// nothing to fit.
TEST(EvolutionSearch, FitsTheScalingBeforeSimplifying) {
  Fixture f("1.7*sqrt(x)+0.3", 0.5, 4, 20);
  f.doc.params.searchMethod = SynthesisParams::kSearchEvolution;
  f.doc.params.roundingPlaces = -1;
  ASSERT_NE(f.doc.params.cancelConstants, 0);
  ASSERT_NE(f.doc.params.fitConstants, 0);
  SearchFrame frame(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
  EvolutionSearch search(frame);
  for (const char* text : {"1*sqrt(x)+0", "sqrt(x)*1+0"}) {
    Compiler c;
    Variant child;
    frame.Bind(child);
    child.Setup(f.goal, &frame.variables, -1, 0, f.doc.params.weightFactor, c.Compile(text, frame.variables).get(),
                true);
    SearchFrame::RoundCounters counters;
    ASSERT_TRUE(search.Finish(child, counters)) << text;
    EXPECT_GT(child.GetAllScore(), 1 - 1e-9) << text << " became " << child.Text();
  }
}

// As in the classic method, only a rise of the fitness is an improvement:
// every call of onImprovement has a better variant, and each is counted once
// in the statistics (a new round's population is no improvement).
TEST(EvolutionSearch, OnlyARiseIsAnImprovement) {
  Fixture f("sin(3*x)+x", -2, 2, 20, 3);
  f.doc.params.searchMethod = SynthesisParams::kSearchEvolution;
  f.doc.params.populationSize = 30;
  f.doc.params.restartByTime = 0;
  f.doc.params.restartValue = 300;  // several rounds
  Synthesis w(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
  int improvements = 0, notHigher = 0;
  w.onImprovement = [&](const Variant& best, const Variant& trial) {
    ++improvements;
    if (!(trial.fitness > best.fitness)) ++notHigher;
  };
  // The restart limit is looked at in time slices: the worker runs until a
  // round has ended and another begun.
  RunUntilResults(w, f.doc, 1);
  EXPECT_TRUE(w.ExitedNormally());
  EXPECT_GE(f.doc.results.Count(), 1u);
  EXPECT_GT(improvements, 0);
  EXPECT_EQ(notHigher, 0);
  EXPECT_EQ(f.doc.stats.currentStats.improvements, static_cast<std::uint32_t>(improvements));
}

// The restart clock goes on from the time and trials of the pending variant
// that becomes the shown one, not from those of the first one taken.
TEST(EvolutionSearch, TheShownPendingKeepsItsTrials) {
  Fixture f("x^3+x", -1, 1, 20);
  f.doc.params.searchMethod = SynthesisParams::kSearchEvolution;
  f.doc.params.restartByTime = 0;
  f.doc.params.restartValue = 1000000000;
  f.AddPending("x");  // worse, 7 trials spent
  f.AddPending("x^3+x*1.01");
  f.doc.pendings.All().back()->mutations = 50000;
  f.doc.pendings.Rewind();
  Synthesis w(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
  w.SetTrialLimit(10);
  w.Entry();
  auto kept = w.TakePendings();
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept.front()->Text(), "x^3+x*1.01");
  EXPECT_GE(kept.front()->mutations, 50000u);
}

// A pending variant whose fitness is not a number (here by a weight that is
// none) is taken, as the classic method resumes it, but has no place in the
// evolution's ranking: the population is sown without it, and its best is shown.
TEST(EvolutionSearch, APendingVariantOfNoNumberIsNotSown) {
  Fixture f("x^3+x", -1, 1, 20);
  f.doc.params.searchMethod = SynthesisParams::kSearchEvolution;
  f.doc.params.populationSize = 20;
  f.AddPending("x").weight = std::nan("");
  f.doc.pendings.Rewind();
  Synthesis w(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
  w.SetTrialLimit(200);  // the population and some offspring
  w.Entry();
  auto kept = w.TakePendings();
  ASSERT_FALSE(kept.empty());
  EXPECT_GT(kept.front()->fitness, 0) << kept.front()->Text();
}

// A bred tree's size and depth are checked without recursion, before any
// recursive pass: a chain far deeper than a recursion may go is refused.
TEST(EvolutionSearch, SizeAndDepthAreCheckedWithoutRecursion) {
  VariableTable t("x");
  std::vector<std::pair<const Element*, int>> scratch;
  // sin(sin(...sin(x)...)), `depth` levels, built and freed without recursion.
  auto chain = [&](int depth) {
    std::unique_ptr<Element> root = std::make_unique<ElVar>(&t, 0u);
    for (int i = 1; i < depth; ++i) {
      auto node = OperationTable[kOpSin].create();
      static_cast<ElOpFn1&>(*node).child = std::move(root);
      root = std::move(node);
    }
    return root;
  };
  auto release = [](std::unique_ptr<Element> root) {
    while (root && root->KindArity() == 1) {
      std::unique_ptr<Element> next = std::move(static_cast<ElOpFn1&>(*root).child);
      root = std::move(next);
    }
  };
  const struct {
    int depth, maxSize, maxDepth;
    bool within;
  } cases[] = {
      {1, 1, 1, true},     {40, 40, 1000, true},   {41, 40, 1000, false},
      {40, 1000, 39, false}, {1000, 1000, 1000, true}, {300000, 1000, 1000, false},
  };
  for (const auto& c : cases) {
    std::unique_ptr<Element> root = chain(c.depth);
    EXPECT_EQ(EvolutionSearch::WithinLimits(*root, c.maxSize, c.maxDepth, scratch), c.within)
        << c.depth << " levels, limits " << c.maxSize << " and " << c.maxDepth;
    release(std::move(root));
  }
  // A wide tree: (x+x)+(x+x)... of 2^k - 1 nodes but few levels.
  std::unique_ptr<Element> wide = std::make_unique<ElVar>(&t, 0u);
  for (int level = 1; level < 8; ++level) {
    auto plus = OperationTable[kOpPlus].create();
    static_cast<ElOpFn2&>(*plus).left = wide->Clone();
    static_cast<ElOpFn2&>(*plus).right = std::move(wide);
    wide = std::move(plus);
  }
  EXPECT_TRUE(EvolutionSearch::WithinLimits(*wide, 255, 8, scratch));
  EXPECT_FALSE(EvolutionSearch::WithinLimits(*wide, 254, 8, scratch));
  EXPECT_FALSE(EvolutionSearch::WithinLimits(*wide, 255, 7, scratch));
}

// Pending variants left by more workers than are resumed are taken round
// after round, none left waiting.
TEST(EvolutionSearch, TakesPendingVariantsInLaterRounds) {
  Fixture f("x^2+x", -1, 1, 10);
  f.doc.params.searchMethod = SynthesisParams::kSearchEvolution;
  f.doc.params.populationSize = 20;
  f.doc.params.restartByTime = 0;
  f.doc.params.restartValue = 100;
  for (const char* text : {"x", "x+1", "x*2", "x-1", "x^2", "x^2+1", "x*x+x*0.9", "2*x^2"}) f.AddPending(text);
  f.doc.pendings.Rewind();
  ASSERT_EQ(f.doc.pendings.Remaining(), 8u);
  Synthesis w(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
  // The restart limit is looked at in time slices of 200 ms: the worker runs
  // until two rounds have ended.
  RunUntilResults(w, f.doc, 2);
  EXPECT_TRUE(w.ExitedNormally());
  ASSERT_GE(f.doc.results.Count(), 2u);
  Locker lock(f.doc.pendings.lock);
  EXPECT_EQ(f.doc.pendings.Remaining(), 0u);
}

// Fitted constants read as a user writes them: a+(-c) becomes a-c and
// a-(-c) becomes a+c, with the same values.
TEST(EvolutionSearch, FittedNegativeConstantsReadWell) {
  const struct {
    const char* goal;
    const char* start;
    const char* text;
  } cases[] = {
      {"x-0.52", "x+1", "x-0.52"},
      {"x+4.5", "x-1", "x+4.5"},
      {"x*2-0.25", "x*1+1", "x*2-0.25"},
  };
  for (const auto& c : cases) {
    Fixture f(c.goal, -1, 1, 20);
    f.doc.params.searchMethod = SynthesisParams::kSearchEvolution;
    f.doc.params.roundingPlaces = 5;
    SearchFrame frame(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
    EvolutionSearch search(frame);
    Compiler compiler;
    Variant child;
    child.Setup(f.goal, &frame.variables, 5, 0, f.doc.params.weightFactor,
                compiler.Compile(c.start, frame.variables).get(), true);
    frame.Bind(child);
    SearchFrame::RoundCounters counters;
    ASSERT_TRUE(search.Finish(child, counters)) << c.start;
    EXPECT_EQ(child.Text(), c.text) << c.start;
    EXPECT_GT(child.GetAllScore(), 1 - 1e-9) << child.Text();
  }
}

// Between neighbouring goal points a formula may not oscillate faster than
// the points can show: a sparse sine is a true curve and passes, waves that
// only meet the points fail, and so does a formula that is not finite there.
TEST(EvolutionSearch, RefusesWavesFasterThanThePointsShow) {
  struct Case {
    const char* goal;
    double min, max;
    int count;
    const char* formula;
    bool calm;
  };
  // Goal points of the polynomial: every 2/39 from -1; waves of a period
  // 2h/3 and h vanish at each of them.
  const Case cases[] = {
      {"sin(x)", 0, 20, 11, "sin(x)", true},  // a little more than three points a period
      {"sin(x)", 0, 20, 11, "sin(x)*0.3+x/20", true},
      {"x^3+x^2+x", -1, 1, 40, "x^3+x^2+x", true},
      {"x^3+x^2+x", -1, 1, 40, "x^3+x^2+x+0.05*cos(x*91455.91084)", false},
      {"x^3+x^2+x", -1, 1, 40, "x^3+x^2+x+0.3*sin((x+1)*3*3.141592653589793*39/2)", false},
      {"x^3+x^2+x", -1, 1, 40, "x^3+x^2+x+0.3*sin((x+1)*2*3.141592653589793*39/2)", false},
      {"x^3+x^2+x", -1, 1, 40, "x^3+x^2+x+0.001*sin((x+1)*3*3.141592653589793*39/2)", true},  // too small to matter
      {"x^2", 0, 1, 5, "x^2+0.001/(x-0.1)", false},  // a pole between the points
      // A wave of 8 goal steps a period plus the goal's own: it meets the
      // points, and would meet an even grid of 8 samples an interval too.
      {"0.3*x*sin(6.283185307179586*x)", -1, 1, 20, "0.3*sin(483.80527*x)*x", false},
      {"0.3*x*sin(6.283185307179586*x)", -1, 1, 20, "0.3*sin(6.283185307179586*x)*x", true},
  };
  for (const Case& c : cases) {
    Fixture f(c.goal, c.min, c.max, c.count);
    f.doc.params.searchMethod = SynthesisParams::kSearchEvolution;
    SearchFrame frame(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
    EvolutionSearch search(frame);
    Compiler compiler;
    auto tree = compiler.Compile(c.formula, frame.variables);
    ASSERT_NE(tree, nullptr) << c.formula;
    EXPECT_EQ(search.CalmBetweenPoints(*tree->child), c.calm) << c.formula << " over " << c.count << " points";
  }
}

// With that, the sparse sine is found as what it is.
TEST(EvolutionSearch, FindsASparselySampledSine) {
  Fixture f("sin(x)", 0, 20, 11);
  const EvolutionRun run = RunEvolution(f, 3, 30000);
  ASSERT_FALSE(run.kept.empty());
  EXPECT_EQ(run.text, "sin(x)");
  // Faster waves through the same points were bred and refused, and counted.
  EXPECT_GT(f.doc.stats.currentStats.calmRejections, 0u);
  EXPECT_LT(f.doc.stats.currentStats.calmRejections, f.doc.stats.currentStats.processed);
}

// The first population's best rises above nothing: an improvement, reported
// and counted even when no offspring ever beats it.
TEST(EvolutionSearch, TheFirstPopulationsBestIsAnImprovement) {
  Fixture f("sqrt(x)", 0, 4, 20);
  f.doc.params.searchMethod = SynthesisParams::kSearchEvolution;
  f.doc.params.populationSize = 20;
  Synthesis w(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
  std::vector<double> risen;
  w.onImprovement = [&](const Variant& best, const Variant& trial) {
    EXPECT_GT(trial.fitness, best.fitness);
    risen.push_back(trial.fitness);
  };
  w.SetTrialLimit(60);  // the population and a few offspring
  w.Entry();
  ASSERT_FALSE(risen.empty());
  EXPECT_EQ(f.doc.stats.currentStats.improvements, static_cast<std::uint32_t>(risen.size()));
}
