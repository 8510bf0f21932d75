// Reading a table of 1,000,000 rows of 8 numeric columns (7 inputs and y,
// comma-separated with a header, six significant digits: about 68 MB) from a
// file, as `--points` and Import Table read it, and building the goal from it.
// Reports rows per second and the process's peak resident memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "goal/GoalDefinition.h"
#include "goal/PointsReader.h"

namespace {

constexpr std::size_t kRows = 1000000;

// The file, written once per process.
const std::string& TableFile() {
  static const std::string path = [] {
    const std::string p = "/tmp/formulon-bench-table-" + std::to_string(::getpid()) + ".csv";
    std::FILE* f = std::fopen(p.c_str(), "w");
    std::fputs("a,b,c,d,e,g,h,y\n", f);
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(-10, 10);
    for (std::size_t r = 0; r < kRows; ++r) {
      double v[7];
      for (double& x : v) x = u(rng);
      std::fprintf(f, "%.6g,%.6g,%.6g,%.6g,%.6g,%.6g,%.6g,%.6g\n", v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                   v[0] * v[1] + v[2]);
    }
    std::fclose(f);
    return p;
  }();
  return path;
}

void BM_ReadTable1Mx8(benchmark::State& state) {
  const std::string& path = TableFile();
  for (auto _ : state) {
    PointsReader reader(NumberStyle::Plain('.'));
    reader.AllowTable(true);
    if (!reader.ReadFile(path) || !reader.IsTable()) {
      state.SkipWithError(reader.Error().c_str());
      break;
    }
    VariableTable vars("x");
    GoalDefinition goal(vars);
    if (!goal.SetTable(reader.TakeTable()).empty() || !goal.GetGoal(true)) {
      state.SkipWithError("the table is not a goal");
      break;
    }
    benchmark::DoNotOptimize(goal.Data().y.data());
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(kRows) * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadTable1Mx8)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
