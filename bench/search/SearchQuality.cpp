// Search quality of the two methods on a table of public benchmark problems:
// one worker, a fixed time per run, several seeds. A run counts as solved
// when the formula with the best fitness found has R^2 >= 0.9999 on a grid
// ten times denser than the goal points over the same interval. Prints a
// table: solved runs, median R^2, median time to a solution, median size.
//
//   search_bench [--seconds S] [--seeds N] [--method classic|evolution|both]
//                [--problem NAME] [--runs-only]
//
// With --runs-only each run prints one line (problem, method, seed, solved,
// R^2, seconds to solution, size, formula) for side-by-side scripts.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/Log.h"
#include "document/Document.h"
#include "engine/Synthesis.h"
#include "expr/Compiler.h"

namespace {

class Quiet final : public Reporter {
 public:
  void Log(LogLevel, const std::string&, int) override {}
};

struct Problem {
  const char* name;
  const char* expression;
  double min, max;
  int count;
};

const Problem kProblems[] = {
    {"Nguyen-1", "x^3+x^2+x", -1, 1, 20},
    {"Nguyen-2", "x^4+x^3+x^2+x", -1, 1, 20},
    {"Nguyen-3", "x^5+x^4+x^3+x^2+x", -1, 1, 20},
    {"Nguyen-4", "x^6+x^5+x^4+x^3+x^2+x", -1, 1, 20},
    {"Nguyen-5", "sin(x^2)*cos(x)-1", -1, 1, 20},
    {"Nguyen-6", "sin(x)+sin(x+x^2)", -1, 1, 20},
    {"Nguyen-7", "ln(x+1)+ln(x^2+1)", 0, 2, 20},
    {"Nguyen-8", "sqrt(x)", 0, 4, 20},
    {"Poly4c", "2.5*x^4-1.3*x^3+0.5*x^2+1.7*x", -1, 1, 20},
    {"XSin2pi", "0.3*x*sin(6.283185307179586*x)", -1, 1, 20},
    {"Gauss", "exp(0-x^2)", -2, 2, 20},
    {"XSinX", "x*sin(x)", 0, 10, 40},
    {"Runge", "1/(1+25*x^2)", -1, 1, 30},
};

constexpr double kSolved = 0.9999;

// R^2 of `formula` against `target` on the dense grid; -inf when a value is
// not finite or the formula does not compile.
double DenseR2(const std::string& formula, const Problem& p) {
  VariableTable t("x");
  Compiler compiler;
  auto f = compiler.Compile(formula, t);
  auto g = compiler.Compile(p.expression, t);
  if (!f || !g) return -HUGE_VAL;
  const int n = 10 * p.count;
  std::vector<double> y(n), v(n);
  for (int i = 0; i < n; ++i) {
    t[0].value = p.min + (p.max - p.min) * i / (n - 1);
    y[i] = g->Evaluate();
    v[i] = f->Evaluate();
    if (!std::isfinite(v[i])) return -HUGE_VAL;
  }
  double mean = 0;
  for (double yi : y) mean += yi;
  mean /= n;
  double ss = 0, se = 0;
  for (int i = 0; i < n; ++i) {
    ss += (y[i] - mean) * (y[i] - mean);
    se += (v[i] - y[i]) * (v[i] - y[i]);
  }
  return ss > 0 ? 1 - se / ss : (se == 0 ? 1 : -HUGE_VAL);
}

struct Run {
  bool solved = false;
  double r2 = -HUGE_VAL;
  double seconds = NAN;  // to a solution
  int size = 0;
  std::string formula;
  std::uint64_t processed = 0;
};

Run RunOnce(const Problem& p, std::uint8_t method, std::uint32_t seed, double seconds) {
  Document doc;
  doc.goal.settings = GoalSettings::Expression(p.expression, p.min, p.max, p.count);
  doc.goal.InputChanged();
  const GoalData* goal = doc.goal.GetGoal(true);
  Run run;
  if (!goal) return run;
  doc.variables[0].min = goal->xFirst;
  doc.variables[0].max = goal->xLast;
  doc.params.searchMethod = method;
  doc.stats.StartPeriod(1);
  doc.results.StartPeriod();
  ThRTable::SeedWith(seed);
  ThRTable::SetWrapCounter(0);
  ThRTable::RestartAll();
  Synthesis worker(0, doc.params, *goal, doc.results, doc.variables, doc.stats, doc.pendings);
  // The best formula of the run so far by fitness, as a user would take it.
  double bestFitness = -1;
  const auto start = std::chrono::steady_clock::now();
  worker.onImprovement = [&](const Variant&, const Variant& trial) {
    if (trial.fitness <= bestFitness) return;
    bestFitness = trial.fitness;
    run.formula = trial.child->Text();
    run.size = trial.child->ElementCount();
    run.r2 = DenseR2(run.formula, p);
    const bool solved = run.r2 >= kSolved;
    if (solved && !run.solved)
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.solved = solved;
    if (!solved) run.seconds = NAN;
  };
  std::thread thread([&] { worker.Entry(); });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  worker.RequestStop();
  thread.join();
  run.processed = worker.ProcessedTotal();
  return run;
}

double Median(std::vector<double> v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }), v.end());
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  int seeds = 3;
  std::string methodName = "both", only;
  bool runsOnly = false;
  std::uint32_t firstSeed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--seconds" && more) seconds = std::atof(argv[++i]);
    else if (a == "--seeds" && more) seeds = std::atoi(argv[++i]);
    else if (a == "--first-seed" && more) firstSeed = static_cast<std::uint32_t>(std::atol(argv[++i]));
    else if (a == "--method" && more) methodName = argv[++i];
    else if (a == "--problem" && more) only = argv[++i];
    else if (a == "--runs-only") runsOnly = true;
    else {
      std::fprintf(stderr, "usage: %s [--seconds S] [--seeds N] [--first-seed K] [--method classic|evolution|both] "
                   "[--problem NAME] [--runs-only]\n", argv[0]);
      return 1;
    }
  }
  Quiet quiet;
  SetReporter(&quiet);
  std::vector<std::pair<std::string, std::uint8_t>> methods;
  if (methodName != "evolution") methods.push_back({"classic", SynthesisParams::kSearchClassic});
  if (methodName != "classic") methods.push_back({"evolution", SynthesisParams::kSearchEvolution});
  if (!runsOnly) {
    std::printf("%.0f s per run, 1 worker, %d seed(s); solved = R^2 >= %.4f on a grid 10x denser\n\n", seconds, seeds,
                kSolved);
    std::printf("| problem |");
    for (auto& m : methods) std::printf(" %s: solved | median R^2 | median s to solution | median size |", m.first.c_str());
    std::printf("\n|---|");
    for (std::size_t m = 0; m < methods.size(); ++m) std::printf("---|---|---|---|");
    std::printf("\n");
  }
  std::vector<int> totals(methods.size(), 0);
  std::vector<std::vector<double>> allTimes(methods.size());
  int problems = 0;
  for (const Problem& p : kProblems) {
    if (!only.empty() && only != p.name) continue;
    ++problems;
    if (!runsOnly) std::printf("| %s |", p.name);
    for (std::size_t m = 0; m < methods.size(); ++m) {
      int solved = 0;
      std::vector<double> r2, times, sizes;
      for (int s = 0; s < seeds; ++s) {
        const Run run = RunOnce(p, methods[m].second, firstSeed + static_cast<std::uint32_t>(s), seconds);
        solved += run.solved;
        r2.push_back(run.r2);
        times.push_back(run.seconds);
        if (run.solved) allTimes[m].push_back(run.seconds);
        sizes.push_back(run.size);
        if (runsOnly)
          std::printf("%s %s %u %d %.6f %.3f %d %llu %s\n", p.name, methods[m].first.c_str(),
                      firstSeed + static_cast<unsigned>(s), run.solved ? 1 : 0, run.r2, run.seconds, run.size,
                      static_cast<unsigned long long>(run.processed), run.formula.c_str());
        std::fflush(stdout);
      }
      totals[m] += solved;
      if (!runsOnly)
        std::printf(" %d/%d | %.6f | %.2f | %.0f |", solved, seeds, Median(r2), Median(times), Median(sizes));
      std::fflush(stdout);
    }
    if (!runsOnly) std::printf("\n");
  }
  if (!runsOnly) {
    std::printf("| **total** |");
    for (std::size_t m = 0; m < methods.size(); ++m)
      std::printf(" **%d/%d** | | %.2f | |", totals[m], problems * seeds, Median(allTimes[m]));
    std::printf("\n");
  }
  return 0;
}
