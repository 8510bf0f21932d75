// Judging a formula on a goal of several input columns against the same
// formula shape on a goal of one: a 20-node formula over 10,000 rows, once
// over the one variable x and once over the four variables a, b, c, d of a
// table goal. Argument `vars`: 1 or 4. Figures in node values per second
// (nodes of the tree times points, per second) and nanoseconds per node value.
//
// BM_ColumnsFitness goes through the whole fitness path: a Variant bound to
// the GoalData that GoalDefinition builds (from an expression for one
// variable, from a GoalTable for four), both caches dirtied every iteration
// and subtree reuse off, so that every iteration evaluates every node at every
// point. BM_ColumnsEvaluate is the bare FlatProgram::Evaluate over the goal's
// column pointers.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Variant.h"
#include "expr/Compiler.h"
#include "expr/FlatProgram.h"
#include "goal/GoalDefinition.h"

namespace {

constexpr int kRows = 10000;
constexpr int kNodes = 20;
// The same 20-node shape: the one variable x in every variable place, or the
// four variables in turn.
const char* const kOneVariable = "sin(x*1.5)+cos(x)^2-x/(3.25+exp(-x))*atan(x)";
const char* const kFourVariables = "sin(a*1.5)+cos(b)^2-c/(3.25+exp(-d))*atan(a)";

// A goal of kRows points in [-1, 1] in each column, built the way the program
// builds it, and a worker's table bound to it.
struct ColumnsGoal {
  VariableTable document{"x"};
  GoalDefinition definition{document};
  VariableTable worker;
  const GoalData* goal = nullptr;
  std::unique_ptr<ElHolder> tree;

  explicit ColumnsGoal(int variables) {
    if (variables == 1) {
      definition.settings = GoalSettings::Expression("x^3+x^2+x", -1, 1, kRows, 0);
      definition.InputChanged();
    } else {
      // Rows drawn uniformly from the box, y the 4-variable sum of cubes.
      GoalTable t;
      std::mt19937_64 random(20);
      std::uniform_real_distribution<double> uniform(-1.0, 1.0);
      for (int k = 0; k < variables; ++k) {
        t.names.push_back(std::string(1, static_cast<char>('a' + k)));
        t.columns.emplace_back(kRows);
      }
      t.y.resize(kRows);
      for (int i = 0; i < kRows; ++i) {
        double y = 0;
        for (int k = 0; k < variables; ++k) {
          const double v = uniform(random);
          t.columns[k][i] = v;
          y += v * v * v + v;
        }
        t.y[i] = y;
      }
      if (!definition.SetTable(std::move(t)).empty()) return;
    }
    goal = definition.GetGoal(true);
    worker = document;
    Compiler compiler;
    tree = compiler.Compile(variables == 1 ? kOneVariable : kFourVariables, worker);
  }

  // Why the fixture cannot be measured, or null.
  const char* Problem(int variables) const {
    if (!goal) return "the goal was not built";
    if (goal->ColumnCount() != static_cast<std::size_t>(variables) || goal->x.size() != kRows)
      return "the goal has not the columns or rows asked for";
    if (!tree || tree->ElementCount() != kNodes) return "the tree does not have 20 nodes";
    return nullptr;
  }
};

void SetCounters(benchmark::State& state) {
  const double values = static_cast<double>(state.iterations()) * kNodes * kRows;
  state.counters["node-values/s"] = benchmark::Counter(values, benchmark::Counter::kIsRate);
  state.counters["ns/node-value"] =
      benchmark::Counter(values, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ColumnsFitness(benchmark::State& state) {
  const int variables = static_cast<int>(state.range(0));
  ColumnsGoal g(variables);
  if (const char* problem = g.Problem(variables)) {
    state.SkipWithError(problem);
    return;
  }
  FlatProgram::UseSubtreeReuse(false);
  Variant v;
  v.Setup(g.goal, &g.worker, -1, kFitnessRelative, 0.01, g.tree.get(), true);
  if (!(v.GetFitness() > 0) || v.nonFinite) state.SkipWithError("the formula is not judged on every point");
  for (auto _ : state) {
    v.mainDirty = v.allDirty = true;
    benchmark::DoNotOptimize(v.GetFitness());
  }
  FlatProgram::UseSubtreeReuse(true);
  SetCounters(state);
}
BENCHMARK(BM_ColumnsFitness)->Arg(1)->Arg(4)->ArgName("vars");

void BM_ColumnsEvaluate(benchmark::State& state) {
  const int variables = static_cast<int>(state.range(0));
  ColumnsGoal g(variables);
  if (const char* problem = g.Problem(variables)) {
    state.SkipWithError(problem);
    return;
  }
  std::vector<const double*> columns;
  for (std::size_t k = 0; k < g.goal->ColumnCount(); ++k) columns.push_back(g.goal->Column(k).data());
  std::vector<double> out(kRows);
  FlatProgram program;
  program.Compile(*g.tree, columns.size());
  if (program.Evaluate(columns.data(), kRows, out.data(), true) != kRows || !program.AllFinite())
    state.SkipWithError("the formula is not finite on every point");
  for (auto _ : state) {
    program.Evaluate(columns.data(), kRows, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetCounters(state);
}
BENCHMARK(BM_ColumnsEvaluate)->Arg(1)->Arg(4)->ArgName("vars");

}  // namespace
