// Evaluation of a formula over many points: the tree walk (one virtual call
// per node and point) against the flat block evaluator, in nanoseconds per
// node and point. Arguments: number of points; 0 tree walk, 1 block evaluator.

#include <benchmark/benchmark.h>

#include <vector>

#include "expr/Compiler.h"
#include "expr/FlatProgram.h"

namespace {

// 20 nodes of arithmetic only.
const char* const kPolynomial20 = "-(x*x*x*x)+1.5*x*x-2.5*x+0.5";
// 20 nodes, most of them functions and powers.
const char* const kTranscendental20 = "sin(x*1.5)+cos(x)^2-x/(3.25+exp(-x))*atan(x)";

void EvaluateFormula(benchmark::State& state, const char* formula) {
  VariableTable table("x");
  Compiler compiler;
  auto tree = compiler.Compile(formula, table);
  if (tree->ElementCount() != 20) state.SkipWithError("the tree does not have 20 nodes");
  const auto points = static_cast<std::size_t>(state.range(0));
  std::vector<double> xs(points), out(points);
  for (std::size_t i = 0; i < points; ++i) xs[i] = -1.0 + 2.0 * static_cast<double>(i) / static_cast<double>(points);
  FlatProgram program;
  const bool flat = state.range(1) != 0;
  for (auto _ : state) {
    if (flat) {
      program.Compile(*tree);
      program.Evaluate(xs.data(), points, out.data());
    } else {
      for (std::size_t i = 0; i < points; ++i) {
        table[0].value = xs[i];
        out[i] = tree->Evaluate();
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["ns/node-point"] = benchmark::Counter(static_cast<double>(state.iterations() * 20 * points),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["node-points/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * 20 * points), benchmark::Counter::kIsRate);
}

void BM_EvalPolynomial20(benchmark::State& state) { EvaluateFormula(state, kPolynomial20); }
void BM_EvalTranscendental20(benchmark::State& state) { EvaluateFormula(state, kTranscendental20); }

BENCHMARK(BM_EvalPolynomial20)->ArgsProduct({{20, 100, 1000}, {0, 1}})->ArgNames({"points", "flat"});
BENCHMARK(BM_EvalTranscendental20)->ArgsProduct({{20, 100, 1000}, {0, 1}})->ArgNames({"points", "flat"});

}  // namespace
