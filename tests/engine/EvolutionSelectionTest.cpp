#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "engine/BestExchange.h"
#include "engine/EvolutionSearch.h"
#include "expr/Compiler.h"
#include "support/SearchFixture.h"

namespace {

using Individual = EvolutionSearch::Individual;

std::vector<Individual> Population(const std::vector<std::pair<double, int>>& ranks) {
  std::vector<Individual> population(ranks.size());
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    population[i].fitness = ranks[i].first;
    population[i].size = ranks[i].second;
  }
  return population;
}

// Runs the evolution in a frame of its own on this thread until `trials`
// variants are processed; `improvedAt` gets the processed count at every
// improvement.
struct FrameRun {
  SearchFixture& f;
  SearchFrame frame;
  EvolutionSearch search;
  std::vector<std::uint64_t> improvedAt;
  FrameRun(SearchFixture& fixture, std::uint32_t seed, std::uint64_t trials)
      : f(fixture),
        frame(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings),
        search((Seed(seed), frame)) {
    frame.trialLimit = trials;
    frame.onImprovement = [this](const Variant&, const Variant&) { improvedAt.push_back(frame.processedTotal); };
    search.Run();
  }
  static void Seed(std::uint32_t seed) {
    ThRTable::SeedWith(seed);
    ThRTable::SetWrapCounter(0);
    ThRTable::RestartAll();
  }
};

}  // namespace

// Every order in which the entrants are drawn gives the same winner and
// loser: the better (on equal fitness, the smaller) formula wins, the worse
// (on equal fitness, the larger) loses.
TEST(EvolutionSelection, TheTournamentPicksTheBetterAndTheWorse) {
  const struct {
    std::vector<std::pair<double, int>> ranks;
    std::size_t winner, loser;
  } cases[] = {
      {{{0.5, 3}, {0.9, 7}, {0.2, 2}, {0.7, 1}}, 1, 2},
      {{{0.5, 3}, {0.9, 7}, {0.9, 5}, {0.1, 2}}, 2, 3},   // a tie at the top: the smaller wins
      {{{0.5, 3}, {0.9, 7}, {0.6, 5}, {0.5, 9}}, 1, 3},   // a tie at the bottom: the larger loses
      {{{0.4, 4}, {0.4, 4}, {0.4, 2}, {0.4, 6}}, 2, 3},
  };
  for (const auto& test : cases) {
    const std::vector<Individual> population = Population(test.ranks);
    std::vector<std::uint32_t> order(population.size());
    std::iota(order.begin(), order.end(), 0u);
    do {
      for (const bool best : {true, false}) {
        std::size_t draws = 0;
        const std::size_t chosen = EvolutionSearch::Tournament(population, best, [&](std::uint32_t n) {
          EXPECT_EQ(n, population.size());
          return order[draws++ % order.size()];
        });
        EXPECT_EQ(draws, static_cast<std::size_t>(EvolutionSearch::kTournament));
        EXPECT_EQ(chosen, best ? test.winner : test.loser) << (best ? "winner" : "loser") << " of case " << &test - cases;
      }
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// What a stop keeps beside the shown variant: the best below it, best first,
// each of a fitness of its own, never a zero.
TEST(EvolutionSelection, TheKeptFewDiffer) {
  const std::vector<Individual> population =
      Population({{0.9, 5}, {0.8, 4}, {0.8, 3}, {0.7, 6}, {0.95, 2}, {0, 1}, {0.6, 2}, {0.7, 1}, {0.95, 3}});
  auto fitnesses = [&](const std::vector<std::size_t>& few) {
    std::vector<double> out;
    for (std::size_t i : few) out.push_back(population[i].fitness);
    return out;
  };
  EXPECT_EQ(fitnesses(EvolutionSearch::BestFew(population, 0.95, 3)), (std::vector<double>{0.9, 0.8, 0.7}));
  EXPECT_EQ(fitnesses(EvolutionSearch::BestFew(population, 0.8, 3)), (std::vector<double>{0.7, 0.6}));
  EXPECT_EQ(fitnesses(EvolutionSearch::BestFew(population, 1.0, 10)), (std::vector<double>{0.95, 0.9, 0.8, 0.7, 0.6}));
  EXPECT_TRUE(EvolutionSearch::BestFew(population, 0.6, 3).empty());
}

// A population is sown anew only after it went the stall limit without a
// better best: one that found its formula at once is sown again and again,
// one that keeps improving is not.
TEST(EvolutionSelection, OnlyAStalledPopulationIsSownAnew) {
  constexpr int kPopulation = 10;
  const std::uint64_t stall = 60 * kPopulation;  // offspring without a better best
  {
    SearchFixture f("x^2", -1, 1, 10);
    f.doc.params.searchMethod = SynthesisParams::kSearchEvolution;
    f.doc.params.populationSize = kPopulation;
    f.doc.params.restartByTime = 0;
    f.doc.params.restartValue = 1000000000;
    FrameRun run(f, 3, 4 * stall);
    ASSERT_FALSE(run.improvedAt.empty());
    EXPECT_LT(run.improvedAt.back(), stall / 2) << "x^2 is found at once";
    EXPECT_GE(run.search.Sowings(), 3u);
  }
  {
    SearchFixture f("sin(7*x)*x+cos(13*x^2)", -3, 3, 200);
    f.doc.params.searchMethod = SynthesisParams::kSearchEvolution;
    f.doc.params.populationSize = kPopulation;
    f.doc.params.restartByTime = 0;
    f.doc.params.restartValue = 1000000000;
    const std::uint64_t trials = 2 * stall;
    FrameRun run(f, 3, trials);
    // The run improves more often than the stall limit, from its start to its end.
    std::uint64_t last = 0, widest = 0;
    for (std::uint64_t at : run.improvedAt) widest = std::max(widest, at - last), last = at;
    widest = std::max(widest, trials - last);
    ASSERT_LT(widest, stall) << "the goal no longer keeps the population improving";
    EXPECT_EQ(run.search.Sowings(), 1u);
  }
}

// The result stored when progress stops is the variant shown, the round's
// best, even after its stalled population was sown anew with worse formulas.
TEST(EvolutionSelection, TheStoredResultIsTheShownBest) {
  SearchFixture f("sin(3*x)+x", -2, 2, 20, 3);
  f.doc.params.searchMethod = SynthesisParams::kSearchEvolution;
  f.doc.params.populationSize = 10;
  f.doc.params.restartByTime = 0;
  f.doc.params.restartValue = 1500;  // beyond the stall limit of 600 offspring
  SearchFrame frame(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
  FrameRun::Seed(11);
  EvolutionSearch search(frame);
  // The fitness of the last improvement before each stored result.
  std::vector<double> shown;
  frame.onImprovement = [&](const Variant&, const Variant& trial) {
    Locker lock(f.doc.results.lock);
    shown.resize(f.doc.results.Count() + 1, 0.0);
    shown.back() = trial.fitness;
  };
  frame.trialLimit = 12000;
  search.Run();
  ASSERT_GE(f.doc.results.Count(), 1u);
  EXPECT_GE(search.Sowings(), 2u);
  std::size_t k = 0;
  for (const ResultEntry* r = f.doc.results.Head(); r; r = r->next, ++k)
    if (k < shown.size() && shown[k] > 0) {
      EXPECT_EQ(r->variant->fitness, shown[k]) << "result " << k;
    }
}

// A child bred before in the round is not judged again: its key is its
// tree's, equal for equal trees and different wherever the trees differ.
TEST(EvolutionSelection, TreeKeysTellTreesApart) {
  VariableTable vars;
  vars.Add("x");
  vars.Add("y");
  Compiler compiler;
  auto key = [&](const char* text) {
    auto tree = compiler.Compile(text, vars);
    EXPECT_NE(tree, nullptr) << text;
    return tree ? EvolutionSearch::TreeKey(*tree->child) : 0;
  };
  EXPECT_EQ(key("sin(x)*2.5-y"), key("sin(x)*2.5-y"));
  const char* const different[] = {"x-y", "y-x", "x+y", "x", "y", "2.5", "2.5000000000000004", "-0", "0",
                                   "sin(x)", "cos(x)", "sin(sin(x))", "x*x+y", "x*(x+y)", "(x*x)+y*1"};
  for (const char* a : different)
    for (const char* b : different)
      if (a != b) EXPECT_NE(key(a), key(b)) << a << " and " << b;
}

// Workers share their best formulas: each takes the best of the others'
// latest posts, never its own.
TEST(BestExchange, EachTakesTheBestOfTheOthers) {
  SearchFixture f("x^2", -1, 1, 10);
  Compiler compiler;
  auto variant = [&](const char* text) {
    Variant v;
    v.Setup(f.goal, &f.doc.variables, -1, 0, 0.01, compiler.Compile(text, f.doc.variables).get(), true);
    v.GetFitness();
    return v;
  };
  BestExchange exchange(3);
  EXPECT_EQ(exchange.BestOfOthers(0), nullptr);
  exchange.Post(0, variant("x*x"));
  EXPECT_EQ(exchange.BestOfOthers(0), nullptr);  // only its own
  exchange.Post(1, variant("x*x+0.5"));
  exchange.Post(2, variant("x*x+0.1"));
  auto best = exchange.BestOfOthers(0);
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->Text(), "x*x+0.1");
  EXPECT_EQ(exchange.BestOfOthers(2)->Text(), "x*x");
  exchange.Post(2, variant("x+5"));  // a later post replaces the earlier
  EXPECT_EQ(exchange.BestOfOthers(0)->Text(), "x*x+0.5");
  exchange.Post(7, variant("x*x"));  // no such worker: ignored
  EXPECT_EQ(exchange.BestOfOthers(1)->Text(), "x*x");
}

// A stalled population is sown anew with the best another worker posted:
// the worker goes on from it.
TEST(EvolutionSelection, AStalledPopulationTakesTheOthersBest) {
  constexpr int kPopulation = 10;
  const std::uint64_t stall = 60 * kPopulation;
  for (const bool shared : {false, true}) {
    SearchFixture f("sin(3*x)*x+x^2", -2, 2, 40);
    f.doc.params.searchMethod = SynthesisParams::kSearchEvolution;
    f.doc.params.populationSize = kPopulation;
    f.doc.params.restartByTime = 0;
    f.doc.params.restartValue = 1000000000;
    BestExchange exchange(2);
    Compiler compiler;
    Variant other;
    other.Setup(f.goal, &f.doc.variables, -1, 0, 0.01, compiler.Compile("sin(3*x)*x+x^2", f.doc.variables).get(),
                true);
    exchange.Post(1, other);
    SearchFrame frame(0, f.doc.params, *f.goal, f.doc.results, f.doc.variables, f.doc.stats, f.doc.pendings);
    FrameRun::Seed(5);
    EvolutionSearch search(frame);
    if (shared) frame.exchange = &exchange;
    frame.trialLimit = 6 * stall;
    search.Run();
    ASSERT_GE(search.Sowings(), 2u) << "the population never stalled";
    auto kept = frame.KeptForStop();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.front()->Text() == "sin(3*x)*x+x^2", shared) << kept.front()->Text();
    // Bound to this worker, not to the poster's table and random stream.
    EXPECT_EQ(frame.Current().variables, &frame.variables);
    EXPECT_EQ(frame.Current().randWord, ThRTable::WordFunction(0));
  }
}

// A run that ends before its first population is full (a short search over
// many points) keeps the best formulas judged so far.
TEST(EvolutionSelection, AnEarlyEndKeepsThePartPopulation) {
  SearchFixture f("x^2+x", -1, 1, 20);
  f.doc.params.searchMethod = SynthesisParams::kSearchEvolution;
  f.doc.params.populationSize = 200;
  FrameRun run(f, 4, 60);  // far fewer trials than individuals
  auto kept = run.frame.KeptForStop();
  ASSERT_FALSE(kept.empty());
  EXPECT_GT(kept.front()->fitness, 0);
  for (std::size_t i = 1; i < kept.size(); ++i) EXPECT_LT(kept[i]->fitness, kept.front()->fitness);
  EXPECT_EQ(f.doc.stats.currentStats.processed, 60u);
}

namespace {

// The counts of an evolution run of `trials` variants from `seed`, with
// `populationSize` individuals, in one round of one population; `filled` gets
// the variants processed when the first population was complete (its best is
// the run's first improvement).
PeriodStats Counts(SearchFixture& f, std::uint32_t seed, std::uint64_t trials, int populationSize,
                   std::uint64_t* filled = nullptr) {
  f.doc.params.searchMethod = SynthesisParams::kSearchEvolution;
  f.doc.params.populationSize = populationSize;
  f.doc.params.restartByTime = 0;
  f.doc.params.restartValue = 1000000000;
  FrameRun run(f, seed, trials);
  EXPECT_EQ(run.search.Sowings(), 1u) << "the population stalled";
  if (filled) *filled = run.improvedAt.empty() ? 0 : run.improvedAt.front();
  return f.doc.stats.currentStats;
}

}  // namespace

// Formulas refused between the goal points are counted where fresh ones are
// grown and where offspring are bred: the same run from the same seed counts
// some by the end of its first population and more by its end.
TEST(EvolutionSelection, RefusalsBetweenThePointsAreCountedInFillingAndBreeding) {
  std::uint64_t filled = 0;
  SearchFixture whole("sin(x)", 0, 20, 11);
  const std::uint32_t bred = Counts(whole, 1, 2000, 50, &filled).calmRejections;
  ASSERT_GT(filled, 0u);
  SearchFixture first("sin(x)", 0, 20, 11);
  const std::uint32_t fresh = Counts(first, 1, filled, 50).calmRejections;
  EXPECT_GT(fresh, 0u);
  EXPECT_GT(bred, fresh);
}

// A tree bred again in a round is not judged again, but a failed rangecheck
// counts every time it is bred. Offspring of at most two nodes (a leaf, or a
// function of one) are the same few formulas over and over, and ln(x),
// sqrt(x) and log(x) fail over [-1, 1]: more than one offspring in a hundred
// is counted (a count of first failures only is about one in a thousand).
TEST(EvolutionSelection, ARepeatedFailureIsCountedEachTime) {
  SearchFixture f("sin(x)", -1, 1, 20);
  f.doc.params.rangeCheck = 1;
  f.doc.params.maxElements = 2;
  const PeriodStats counts = Counts(f, 1, 6000, 100);
  EXPECT_GT(counts.rangecheckErrors * 100, counts.processed) << counts.rangecheckErrors;
}
