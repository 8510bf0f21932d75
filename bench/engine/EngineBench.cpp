// Speed of the engine's innermost steps: mutation and fitness of a 20-node
// variant on the goal x^3+x^2+x over [-1, 1] with 100 points and APCF 4.

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

#include "engine/Variant.h"
#include "expr/Compiler.h"
#include "expr/FlatProgram.h"
#include "goal/GoalDefinition.h"

namespace {

const char* const kFormula20 = "sin(x*1.5)+cos(x)^2-x/(3.25+exp(-x))*atan(x)";

struct Fixture {
  VariableTable document{"x"};
  GoalDefinition goal{document};
  VariableTable workerTable{"x"};
  Variant variant;

  Fixture() {
    goal.settings = GoalSettings::Expression("x^3+x^2+x", -1, 1, 100, 4);
    const GoalData* g = goal.GetGoal(true);
    workerTable = document;
    Compiler compiler;
    auto tree = compiler.Compile(kFormula20, workerTable);
    variant.Setup(g, &workerTable, -1, kFitnessRelative, 0.01, tree.get(), true);
    ThRTable::RestartAll();
    variant.randWord = ThRTable::WordFunction(0);
    variant.randUniform = ThRTable::UniformFunction(0);
  }
};

// The two fitness figures judge the same tree again and again: reusing its
// subtrees' values would skip all the work, so it is off for them.
void BM_GetMainFitness20(benchmark::State& state) {
  FlatProgram::UseSubtreeReuse(false);
  Fixture f;
  if (f.variant.ElementCount() != 20) state.SkipWithError("the tree does not have 20 nodes");
  for (auto _ : state) {
    f.variant.mainDirty = true;
    benchmark::DoNotOptimize(f.variant.GetMainFitness());
  }
  FlatProgram::UseSubtreeReuse(true);
}
BENCHMARK(BM_GetMainFitness20);

void BM_GetFitness20(benchmark::State& state) {
  FlatProgram::UseSubtreeReuse(false);
  Fixture f;
  for (auto _ : state) {
    f.variant.mainDirty = f.variant.allDirty = true;
    benchmark::DoNotOptimize(f.variant.GetFitness());
  }
  FlatProgram::UseSubtreeReuse(true);
}
BENCHMARK(BM_GetFitness20);

// A goal of many points, judged a chunk at a time, with and without a stop
// looked for every 16,384 points (what a worker does): the looking costs
// nothing measurable.
void BM_GetMainFitnessManyPoints(benchmark::State& state) {
  FlatProgram::UseSubtreeReuse(false);
  VariableTable document{"x"};
  GoalDefinition goal{document};
  goal.settings = GoalSettings::Expression("x^3+x^2+x", -1, 1, static_cast<int>(state.range(0)), 0);
  const GoalData* g = goal.GetGoal(true);
  VariableTable table = document;
  Compiler compiler;
  Variant v;
  v.Setup(g, &table, -1, kFitnessRelative, 0.01, compiler.Compile(kFormula20, table).get(), true);
  std::atomic<bool> stop{false};
  std::unique_ptr<JudgementInterrupt> interrupt;
  if (state.range(1) != 0) interrupt = std::make_unique<JudgementInterrupt>([&] { return stop.load(std::memory_order_relaxed); });
  for (auto _ : state) {
    v.mainDirty = true;
    benchmark::DoNotOptimize(v.GetMainFitness());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  FlatProgram::UseSubtreeReuse(true);
}
BENCHMARK(BM_GetMainFitnessManyPoints)->ArgsProduct({{4096, 1000000}, {0, 1}})->ArgNames({"points", "stoppable"});

// Mutate needs a fresh 20-node tree each time: the copy is part of the
// figure (BM_Clone20 gives the copy alone).
void BM_CopyAndMutate20(benchmark::State& state) {
  Fixture f;
  Variant trial;
  for (auto _ : state) {
    trial = f.variant;
    benchmark::DoNotOptimize(trial.Mutate());
  }
}
BENCHMARK(BM_CopyAndMutate20);

// The search's trial step: the same copy and mutation in one call, the copy
// reusing the trial's nodes and giving the node count.
void BM_AssignAndMutate20(benchmark::State& state) {
  Fixture f;
  Variant trial;
  for (auto _ : state) {
    trial.AssignAndMutate(f.variant);
    benchmark::DoNotOptimize(trial.child.get());
  }
}
BENCHMARK(BM_AssignAndMutate20);

// One trial of the worker loop: copy the best, mutate, judge on the goal
// points, and on all points when it looks better.
// Argument: 0 judges by walking the tree, 1 by the block evaluator.
void BM_Trial20(benchmark::State& state) {
  Variant::UseTreeEvaluation(state.range(0) == 0);
  Fixture f;
  const double best = f.variant.GetMainFitness();
  Variant trial;
  std::int64_t improvements = 0;
  for (auto _ : state) {
    trial.AssignAndMutate(f.variant);  // the search's trial step
    if (trial.GetMainFitness() > best) {
      benchmark::DoNotOptimize(trial.GetFitness());
      ++improvements;
    }
  }
  state.counters["trials/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["pretest passed"] =
      benchmark::Counter(static_cast<double>(improvements) / static_cast<double>(state.iterations()));
  Variant::UseTreeEvaluation(false);
}
BENCHMARK(BM_Trial20)->Arg(0)->Arg(1)->ArgName("flat");

}  // namespace
