#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/Document.h"
#include "engine/ConstantFitter.h"
#include "engine/EvolutionSearch.h"
#include "engine/Synthesis.h"
#include "engine/ThRTable.h"
#include "expr/Compiler.h"

namespace {

// A document with a built goal, and a worker's frame over it with the
// evolution working in it (built by Start, after the parameters are set).
struct Worker {
  Document doc;
  const GoalData* goal = nullptr;
  std::unique_ptr<SearchFrame> frame;
  std::unique_ptr<EvolutionSearch> search;

  // A goal sampled from `expression` at `points` points over [minX, maxX].
  Worker(const char* expression, double minX, double maxX, int points) {
    doc.goal.settings = GoalSettings::Expression(expression, minX, maxX, points);
    Build();
  }
  // A goal of these points.
  explicit Worker(const std::vector<GoalPoint>& points) {
    doc.goal.settings.expressionSource = false;
    doc.goal.settings.pointsCount = static_cast<int>(points.size());
    doc.goal.gridPoints = points;
    Build();
  }
  void Build() {
    ThRTable::RestartAll();
    doc.goal.InputChanged();
    goal = doc.goal.GetGoal(true);
    if (goal) SetVariableRanges(*goal, doc.variables);
    doc.params.searchMethod = SynthesisParams::kSearchEvolution;
    doc.stats.StartPeriod(1);
  }
  void Start() {
    frame = std::make_unique<SearchFrame>(0, doc.params, *goal, doc.results, doc.variables, doc.stats, doc.pendings);
    search = std::make_unique<EvolutionSearch>(*frame);
  }
  // `text` as a bred child, bound to the worker, unjudged.
  Variant Child(const char* text) const {
    Compiler compiler;
    Variant v;
    v.Setup(goal, &frame->variables, doc.params.roundingPlaces, 0, doc.params.weightFactor,
            compiler.Compile(text, frame->variables).get(), true);
    frame->Bind(v);
    return v;
  }
};

}  // namespace

// The fitted constants stay only where the program's fitness rises. The
// fitter lowers the squared error, which one far point dominates: on points
// of y = x with one of them 40 above, it moves x+0.001 up by about 2, away
// from every other point, and the fitness (mean closeness) falls. The child
// stays as it was bred.
TEST(EvolutionFinish, AFitThatLowersTheFitnessIsRefused) {
  std::vector<GoalPoint> points;
  for (int i = 0; i < 20; ++i) {
    const double x = -1 + 2.0 * i / 19;
    points.push_back({x, i == 13 ? x + 40 : x});
  }
  Worker w(points);
  ASSERT_NE(w.goal, nullptr);
  w.doc.params.roundingPlaces = 5;
  w.Start();
  Variant child = w.Child("x+0.001");
  // The fitter does move the constant and lower the squared error.
  Variant fitted = child;
  ConstantFitter fitter;
  fitter.SetPoints(*w.goal);
  ASSERT_TRUE(fitter.Fit(*fitted.child, 10));
  Variant unfitted = child;
  const double before = unfitted.GetFitness();
  fitted.RoundConstants(*fitted.child);
  ASSERT_LT(fitted.GetFitness(), before) << fitted.Text();

  SearchFrame::RoundCounters counters;
  ASSERT_TRUE(w.search->Finish(child, counters));
  EXPECT_EQ(child.Text(), "x+0.001");
  EXPECT_EQ(child.GetFitness(), before);
}

// Fitted constants are rounded to the places the parameters give, 0 places
// giving whole numbers, and rounded before the identities are removed: a
// factor fitted to 0.9999 becomes 1, and the 1*x it leaves becomes x.
TEST(EvolutionFinish, FittedConstantsAreRoundedBeforeSimplifying) {
  const struct {
    const char* goal;
    int places;
    const char* child;
    const char* finished;
  } cases[] = {
      {"2.3*x+0.6", 0, "x*5+7", "x*2+1"},
      {"2.3*x-1.4", 0, "5*x+7", "2*x-1"},
      {"0.9999*x", 0, "x*3", "x"},
      {"0.9999*x", 0, "3*x", "x"},
      {"x^2+0.0004", 2, "x^2+1", "x^2"},
      {"x^2*1.0001", 3, "x^2*3", "x^2"},
      {"(x+0.2)/1.0004", 1, "(x+1)/3", "x+0.2"},
  };
  for (const auto& c : cases) {
    Worker w(c.goal, -1, 1, 20);
    ASSERT_NE(w.goal, nullptr) << c.goal;
    w.doc.params.roundingPlaces = c.places;
    w.Start();
    Variant child = w.Child(c.child);
    SearchFrame::RoundCounters counters;
    ASSERT_TRUE(w.search->Finish(child, counters)) << c.child;
    EXPECT_EQ(child.Text(), c.finished) << c.child << " on " << c.goal << ", " << c.places << " places";
  }
}

// A child too large, failing the rangecheck or scoring 0 is refused; a failed
// rangecheck is counted.
TEST(EvolutionFinish, RefusesWhatCannotEnterThePopulation) {
  const struct {
    const char* child;
    int maxElements;
    bool rangeCheck;
    bool finished;
    std::uint32_t rangecheckErrors;
  } cases[] = {
      {"x*x*x+x", 7, true, true, 0},
      {"x*x*x+x", 6, true, false, 0},
      {"1/x", 40, true, false, 1},   // unbounded over [-1, 1]
      {"1/x", 40, false, true, 0},   // finite at every goal point
      {"sqrt(x-2)", 40, false, false, 1},  // no value at any point
  };
  for (const auto& c : cases) {
    Worker w("x^3+x", -1, 1, 20);
    ASSERT_NE(w.goal, nullptr);
    w.doc.params.maxElements = c.maxElements;
    w.doc.params.rangeCheck = c.rangeCheck ? 1 : 0;
    w.Start();
    Variant child = w.Child(c.child);
    SearchFrame::RoundCounters counters;
    EXPECT_EQ(w.search->Finish(child, counters), c.finished) << c.child;
    EXPECT_EQ(counters.rangecheckErrors, c.rangecheckErrors) << c.child;
  }
}

namespace {

constexpr const char* kHardGoal = "x^4+x^3+x^2+x";
// A run finds the goal when its best formula is as close as a mean distance
// of 1e-5 of the goal's y range (a constant rounded to 5 places may leave that).
constexpr double kFound = 1 - 1e-5;

// The all-point score of the best formula that one evolution worker, seeded
// with `seed`, shows after `trials` trials.
double Evolve(std::uint32_t seed, std::uint64_t trials) {
  Worker w(kHardGoal, -1, 1, 20);
  w.doc.params.populationSize = 100;
  w.doc.params.restartByTime = 0;
  w.doc.params.restartValue = 1000000000;
  ThRTable::SeedWith(seed);
  ThRTable::SetWrapCounter(0);
  ThRTable::RestartAll();
  Synthesis worker(0, w.doc.params, *w.goal, w.doc.results, w.doc.variables, w.doc.stats, w.doc.pendings);
  worker.SetTrialLimit(trials);
  worker.Entry();
  EXPECT_TRUE(worker.ExitedNormally()) << worker.ErrorText();
  EXPECT_EQ(worker.ProcessedTotal(), trials);
  auto kept = worker.TakePendings();
  return kept.empty() ? 0 : kept.front()->GetAllScore();
}

// The best all-point score of `trials` fresh random trees, of sizes like the
// population's (a random tree mutated up to 11 times), each folded, fitted,
// rounded and judged as the evolution judges its offspring.
double RandomSearch(std::uint32_t seed, std::uint64_t trials) {
  Worker w(kHardGoal, -1, 1, 20);
  ThRTable::SeedWith(seed);
  ThRTable::SetWrapCounter(0);
  ThRTable::RestartAll();
  w.Start();
  SearchFrame::RoundCounters counters;
  double best = 0;
  for (std::uint64_t i = 0; i < trials; ++i) {
    Variant v;
    w.frame->Bind(v);
    v.Regenerate();
    for (std::uint32_t m = v.randWord() % 12; m > 0; --m) v.Mutate();
    if (w.search->Finish(v, counters) && w.search->CalmBetweenPoints(*v.child)) best = std::max(best, v.GetAllScore());
  }
  return best;
}

}  // namespace

// Selection is what finds a formula: on x^4+x^3+x^2+x, in 2000 trials from
// each of 8 seeds, the evolution finds it in most runs, while as many random
// trees, fitted and judged alike, find it in none. Counts of runs, not times.
TEST(EvolutionSearch, SelectionFindsWhatRandomTreesDoNot) {
  constexpr std::uint32_t kSeeds = 8;
  constexpr std::uint64_t kTrials = 2000;
  int evolved = 0, random = 0;
  std::string scores;
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    const double e = Evolve(seed, kTrials), r = RandomSearch(seed, kTrials);
    evolved += e >= kFound ? 1 : 0;
    random += r >= kFound ? 1 : 0;
    scores += " " + std::to_string(e) + "/" + std::to_string(r);
  }
  EXPECT_GE(evolved, 5) << "evolution/random all-point scores by seed:" << scores;
  EXPECT_LE(random, 1) << scores;
  EXPECT_GE(evolved - random, 4) << scores;
}
