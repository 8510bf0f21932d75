// Search quality of the two methods on a table of public benchmark problems:
// one worker, a fixed time per run, several seeds. A run counts as solved
// when the formula with the best fitness found has R^2 >= 0.9999 on a grid
// ten times denser than the goal points over the same interval. Prints a
// table: solved runs, median R^2, median time to a solution, median size.
//
// The problems of several variables are table goals: training rows drawn
// uniformly from a box with a fixed seed, and a run is solved when R^2 >=
// 0.9999 on 1000 other rows drawn from the same box (held out).
//
//   search_bench [--seconds S] [--seeds N] [--method classic|evolution|both]
//                [--set one|multi|all] [--problem NAME] [--runs-only]
//   search_bench --problem NAME --write-data DIR
//
// --set chooses the one-variable problems (the default), those of several
// variables, or both; --problem one problem of either. With --runs-only each
// run prints one line (problem, method, seed, solved, R^2, seconds to
// solution, size, formula) for side-by-side scripts. --write-data writes a
// problem of several variables as DIR/train.csv and DIR/heldout.csv (a header
// of the variables' names and y, then one row per line) for running a peer
// on the same rows.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/Log.h"
#include "document/Document.h"
#include "engine/Synthesis.h"
#include "expr/Compiler.h"
#include "expr/FlatProgram.h"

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

// Problems of several variables: the formula in the variables' names, each
// variable's interval, and the number of training rows.
struct Interval {
  const char* name;
  double min, max;
};

struct TableProblem {
  const char* name;
  const char* expression;
  std::vector<Interval> variables;
  int rows;
};

const TableProblem kTableProblems[] = {
    {"Nguyen-9", "sin(a)+sin(b^2)", {{"a", 0, 1}, {"b", 0, 1}}, 20},
    {"Nguyen-10", "2*sin(a)*cos(b)", {{"a", 0, 1}, {"b", 0, 1}}, 20},
    {"Nguyen-11", "a^b", {{"a", 0, 1}, {"b", 0, 1}}, 20},
    {"Nguyen-12", "a^4-a^3+b^2/2-b", {{"a", -1, 1}, {"b", -1, 1}}, 20},
    // Kinetic energy m v^2 / 2.
    {"Kinetic", "0.5*m*v^2", {{"m", 1, 5}, {"v", 0, 10}}, 20},
    // The ideal gas law p = n R T / V, R = 8.314 J/(mol K).
    {"IdealGas", "n*8.314*t/v", {{"n", 0.5, 2}, {"t", 250, 350}, {"v", 0.5, 2}}, 50},
    // Coulomb's law with k = 8.9875 (in units of 10^9).
    {"Coulomb", "8.9875*p*q/r^2", {{"p", 1, 5}, {"q", 1, 5}, {"r", 0.5, 2}}, 50},
    // A damped oscillation: amplitude, decay rate, angular frequency, time.
    {"Damped", "a*exp(-k*t)*cos(w*t)", {{"a", 1, 3}, {"k", 0.1, 1}, {"w", 1, 3}, {"t", 0, 5}}, 100},
};

constexpr int kHeldOutRows = 1000;
constexpr std::uint64_t kTrainingSeed = 20, kHeldOutSeed = 1000;

// `rows` rows drawn uniformly from the problem's box by a 64-bit Mersenne
// Twister seeded with `seed` (53 bits of a word per number, so every build
// draws the same rows), y from the problem's formula. Empty when the formula
// does not compile or a y is not finite.
GoalTable MakeTable(const TableProblem& p, int rows, std::uint64_t seed) {
  GoalTable t;
  VariableTable vars;
  for (const Interval& v : p.variables) {
    t.names.push_back(v.name);
    vars.Add(v.name);
  }
  t.columns.assign(p.variables.size(), std::vector<double>(rows));
  t.y.resize(rows);
  Compiler compiler;
  auto f = compiler.Compile(p.expression, vars);
  if (!f) return GoalTable();
  std::mt19937_64 random(seed);
  for (int i = 0; i < rows; ++i) {
    for (std::size_t k = 0; k < p.variables.size(); ++k) {
      const double u = static_cast<double>(random() >> 11) * 0x1p-53;
      vars[k].value = t.columns[k][i] = p.variables[k].min + (p.variables[k].max - p.variables[k].min) * u;
    }
    t.y[i] = f->Evaluate();
    if (!std::isfinite(t.y[i])) return GoalTable();
  }
  return t;
}

constexpr double kSolved = 0.9999;

// R^2 of values `v` against `y`; -inf when a value is not finite.
double R2(const std::vector<double>& v, const std::vector<double>& y) {
  const std::size_t n = y.size();
  for (double vi : v)
    if (!std::isfinite(vi)) return -HUGE_VAL;
  double mean = 0;
  for (double yi : y) mean += yi;
  mean /= static_cast<double>(n);
  double ss = 0, se = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ss += (y[i] - mean) * (y[i] - mean);
    se += (v[i] - y[i]) * (v[i] - y[i]);
  }
  return ss > 0 ? 1 - se / ss : (se == 0 ? 1 : -HUGE_VAL);
}

// R^2 of `formula` on the held-out rows `t`, evaluated by the flat program
// over the table's columns; -inf when it does not compile.
double HeldOutR2(const std::string& formula, const GoalTable& t) {
  VariableTable vars;
  vars.SetNames(t.names);
  Compiler compiler;
  auto f = compiler.Compile(formula, vars);
  if (!f) return -HUGE_VAL;
  FlatProgram program;
  program.Compile(*f, t.columns.size());
  std::vector<const double*> columns;
  for (const auto& c : t.columns) columns.push_back(c.data());
  std::vector<double> v(t.Rows());
  program.Evaluate(columns.data(), t.Rows(), v.data());
  return R2(v, t.y);
}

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
  return R2(v, y);
}

struct Run {
  bool solved = false;
  double r2 = -HUGE_VAL;
  double seconds = NAN;  // to a solution
  int size = 0;
  std::string formula;
  std::uint64_t processed = 0;
};

// One run on the goal that `doc` holds; `r2` judges a formula's text.
template <typename Judge>
Run RunOnce(Document& doc, std::uint8_t method, std::uint32_t seed, double seconds, Judge r2) {
  const GoalData* goal = doc.goal.GetGoal(true);
  Run run;
  if (!goal) return run;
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
    run.r2 = r2(run.formula);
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

Run RunOnce(const Problem& p, std::uint8_t method, std::uint32_t seed, double seconds) {
  Document doc;
  doc.goal.settings = GoalSettings::Expression(p.expression, p.min, p.max, p.count);
  doc.goal.InputChanged();
  if (const GoalData* goal = doc.goal.GetGoal(true)) {
    doc.variables[0].min = goal->xFirst;
    doc.variables[0].max = goal->xLast;
  }
  return RunOnce(doc, method, seed, seconds, [&](const std::string& formula) { return DenseR2(formula, p); });
}

// A table goal of the training rows; the goal sets the variables' ranges.
Run RunOnce(const TableProblem& p, const GoalTable& heldOut, std::uint8_t method, std::uint32_t seed,
            double seconds) {
  Document doc;
  if (!doc.goal.SetTable(MakeTable(p, p.rows, kTrainingSeed)).empty()) return Run();
  return RunOnce(doc, method, seed, seconds, [&](const std::string& formula) { return HeldOutR2(formula, heldOut); });
}

// Writes `t` as a CSV file; false on failure.
bool WriteCsv(const std::string& path, const GoalTable& t) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  for (const std::string& name : t.names) std::fprintf(f, "%s,", name.c_str());
  std::fprintf(f, "y\n");
  for (std::size_t i = 0; i < t.Rows(); ++i) {
    for (const auto& c : t.columns) std::fprintf(f, "%.17g,", c[i]);
    std::fprintf(f, "%.17g\n", t.y[i]);
  }
  return std::fclose(f) == 0;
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
  std::string methodName = "both", only, set = "one", dataDir;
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
    else if (a == "--set" && more) set = argv[++i];
    else if (a == "--write-data" && more) dataDir = argv[++i];
    else if (a == "--runs-only") runsOnly = true;
    else {
      set.clear();
      break;
    }
  }
  if (set != "one" && set != "multi" && set != "all") {
    std::fprintf(stderr, "usage: %s [--seconds S] [--seeds N] [--first-seed K] [--method classic|evolution|both] "
                 "[--set one|multi|all] [--problem NAME] [--runs-only]\n"
                 "       %s --problem NAME --write-data DIR\n", argv[0], argv[0]);
    return 1;
  }
  // With --problem, the set is the one that holds it.
  std::vector<const Problem*> oneVariable;
  std::vector<const TableProblem*> tables;
  for (const Problem& p : kProblems)
    if (only.empty() ? set != "multi" : only == p.name) oneVariable.push_back(&p);
  for (const TableProblem& p : kTableProblems)
    if (only.empty() ? set != "one" : only == p.name) tables.push_back(&p);
  if (!only.empty() && oneVariable.empty() && tables.empty()) {
    std::fprintf(stderr, "%s: no problem %s\n", argv[0], only.c_str());
    return 1;
  }
  if (!dataDir.empty()) {
    if (tables.size() != 1 || only.empty()) {
      std::fprintf(stderr, "%s: --write-data needs --problem with a problem of several variables\n", argv[0]);
      return 1;
    }
    const TableProblem& p = *tables[0];
    const GoalTable train = MakeTable(p, p.rows, kTrainingSeed), heldOut = MakeTable(p, kHeldOutRows, kHeldOutSeed);
    if (train.Empty() || heldOut.Empty() || !WriteCsv(dataDir + "/train.csv", train) ||
        !WriteCsv(dataDir + "/heldout.csv", heldOut)) {
      std::fprintf(stderr, "%s: cannot write the rows of %s into %s\n", argv[0], p.name, dataDir.c_str());
      return 1;
    }
    return 0;
  }
  Quiet quiet;
  SetReporter(&quiet);
  std::vector<std::pair<std::string, std::uint8_t>> methods;
  if (methodName != "evolution") methods.push_back({"classic", SynthesisParams::kSearchClassic});
  if (methodName != "classic") methods.push_back({"evolution", SynthesisParams::kSearchEvolution});

  std::vector<int> totals(methods.size(), 0);
  std::vector<std::vector<double>> allTimes(methods.size());
  int problems = 0;
  auto header = [&](const std::string& judged) {
    std::printf("%.0f s per run, 1 worker, %d seed(s); solved = R^2 >= %.4f %s\n\n", seconds, seeds, kSolved,
                judged.c_str());
    std::printf("| problem |");
    for (auto& m : methods) std::printf(" %s: solved | median R^2 | median s to solution | median size |", m.first.c_str());
    std::printf("\n|---|");
    for (std::size_t m = 0; m < methods.size(); ++m) std::printf("---|---|---|---|");
    std::printf("\n");
  };
  auto footer = [&] {
    std::printf("| **total** |");
    for (std::size_t m = 0; m < methods.size(); ++m)
      std::printf(" **%d/%d** | | %.2f | |", totals[m], problems * seeds, Median(allTimes[m]));
    std::printf("\n");
    std::fill(totals.begin(), totals.end(), 0);
    for (auto& t : allTimes) t.clear();
    problems = 0;
  };
  // Runs every method and seed on one problem; `once(method, seed)` is one run.
  auto runProblem = [&](const char* name, auto once) {
    ++problems;
    if (!runsOnly) std::printf("| %s |", name);
    for (std::size_t m = 0; m < methods.size(); ++m) {
      int solved = 0;
      std::vector<double> r2, times, sizes;
      for (int s = 0; s < seeds; ++s) {
        const std::uint32_t seed = firstSeed + static_cast<std::uint32_t>(s);
        const Run run = once(methods[m].second, seed);
        solved += run.solved;
        r2.push_back(run.r2);
        times.push_back(run.seconds);
        if (run.solved) allTimes[m].push_back(run.seconds);
        sizes.push_back(run.size);
        if (runsOnly)
          std::printf("%s %s %u %d %.6f %.3f %d %llu %s\n", name, methods[m].first.c_str(), seed,
                      run.solved ? 1 : 0, run.r2, run.seconds, run.size,
                      static_cast<unsigned long long>(run.processed), run.formula.c_str());
        std::fflush(stdout);
      }
      totals[m] += solved;
      if (!runsOnly)
        std::printf(" %d/%d | %.6f | %.2f | %.0f |", solved, seeds, Median(r2), Median(times), Median(sizes));
      std::fflush(stdout);
    }
    if (!runsOnly) std::printf("\n");
  };

  if (!oneVariable.empty()) {
    if (!runsOnly) header("on a grid 10x denser");
    for (const Problem* p : oneVariable)
      runProblem(p->name, [&](std::uint8_t method, std::uint32_t seed) { return RunOnce(*p, method, seed, seconds); });
    if (!runsOnly) footer();
  }
  if (!tables.empty()) {
    if (!runsOnly) {
      if (!oneVariable.empty()) std::printf("\n");
      header("on " + std::to_string(kHeldOutRows) + " held-out rows from the training rows' box");
    }
    for (const TableProblem* p : tables) {
      const GoalTable heldOut = MakeTable(*p, kHeldOutRows, kHeldOutSeed);
      runProblem(p->name, [&](std::uint8_t method, std::uint32_t seed) {
        return RunOnce(*p, heldOut, method, seed, seconds);
      });
    }
    if (!runsOnly) footer();
  }
  return 0;
}
