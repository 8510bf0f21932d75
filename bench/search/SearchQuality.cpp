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
// The unseen problems are ones the methods were never tuned on. Their data
// are fixed (the seeds below; --write-data writes them out):
//   noise     NoisyCubic x^3-2x on [-2, 2], 30 points, noise 1 %;
//             NoisyLogistic 3/(1+e^(-2x)) on [-3, 3], 30 points, 2 %;
//             NoisyDecay a e^(-b/2), a in [1, 3], b in [0, 4], 50 rows, 5 %
//             (Gaussian noise drawn from kNoiseSeed, its standard deviation
//             that fraction of the training y range; judged against the
//             noise-free formula);
//   sparse    SparseSin sin(x) on [0, 12], 8 points; SparseExp 3e^(-0.4x)+1
//             on [0, 10], 6 points;
//   real exponents  Pow1.5 x^1.5 on [0, 4] and Pow0.7 2.3x^0.7+1 on [0, 5],
//             20 points; CobbDouglas 1.7a^0.6 b^0.4 on [1, 10]^2, 30 rows;
//   rational  Rational1 (x+1)/(x^2+1) on [-4, 4], 30 points; Rational2
//             ab/(1+a^2+b^2) and Rational3 1/(a^2+ab+b^2+1) on [-2, 2]^2,
//             60 rows;
//   measured  Kepler (the periods of the planets over their semi-major axes;
//             held out: two asteroids, two dwarf planets and Halley's comet)
//             and WaterVapour (the vapour pressure of water over 0-100 C:
//             every 10 C trains, the fives between are held out), see the
//             tables' comments;
//   harder    DampedSine e^(-0.3x) sin(2x) on [0, 10] and TwoBumps
//             e^(-4(x-1)^2)+0.6e^(-4(x+1)^2) on [-3, 3], 40 points.
// A one-variable problem is a points goal of evenly spaced x (no additional
// points) judged on 200 evenly spaced points of its interval; one of several
// variables is a table goal judged on 1000 held-out rows, as above. Levels:
// 0.9999 where the data are exact. NoisyCubic (noise 1 % of the y range) and
// NoisyLogistic (2 %) are judged at 0.999, NoisyDecay (5 %) at 0.995: the
// least-squares fit of the true formula's own constants to rows of that much
// noise reaches these levels for about nineteen draws of twenty (on the draws
// here it reaches 0.99994, 0.99997 and 0.99993). Kepler at 0.9995: the
// periods scatter up to 0.1 % around a^1.5 (the planets' masses and mutual
// pull), which costs less than 1e-6, and the held-out bodies reach Pluto,
// 30 % beyond the farthest training planet, where 0.9995 leaves an error of
// about 2 %; a^1.48 scores 0.993, a^1.45 0.96. WaterVapour at 0.9999: the
// table's values agree with the steam tables' formula (IAPWS-IF97) to 0.01 %,
// and a three-constant Magnus formula fitted to the tens scores 0.9999999 on
// the fives.
//
//   search_bench [--seconds S] [--seeds N] [--method classic|evolution|both]
//                [--set one|multi|unseen|all] [--problem NAME] [--runs-only]
//   search_bench --problem NAME --write-data DIR
//
// --set chooses the one-variable problems (the default), those of several
// variables, the unseen ones, or all; --problem one problem of any. With
// --runs-only each run prints one line (problem, method, seed, solved, R^2,
// seconds to solution, size, processed, formula) for side-by-side scripts.
// --write-data writes a problem of several variables or an unseen problem as
// DIR/train.csv (the goal's rows, noise included) and DIR/heldout.csv (the
// rows it is judged on), each a header of the variables' names and y, then
// one row per line, and prints the R^2 level that counts as solved, for
// running a peer on the same rows.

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

// Unseen problems (see the header): a formula, or measured rows.
struct Measured {
  std::vector<std::vector<double>> train, check;  // rows: the inputs, then y
};

struct UnseenProblem {
  const char* name;
  const char* truth;                // the noise-free formula; null for measured data
  std::vector<Interval> variables;  // one: a points goal, evenly spaced; more: a table goal
  int rows;                         // training rows
  double noise;                     // the noise's standard deviation, a fraction of the training y range
  double level;                     // R^2 on the check rows that counts as solved
  const Measured* measured;
};

// Kepler's third law, T = a^1.5 (years, astronomical units), for the eight
// planets: semi-major axes of the J2000 mean elements (JPL), sidereal periods
// in days (NASA's planetary fact sheets) over 365.25. Held out: bodies whose
// mass is nothing beside the Sun's: the asteroids Eros and Vesta, the dwarf
// planets Ceres and Pluto, Halley's comet (their published elements).
const Measured kKepler = {
    {{0.38709927, 0.240846}, {0.72333566, 0.615198}, {1.00000261, 1.000017}, {1.52371034, 1.880849},
     {5.20288700, 11.86198}, {9.53667594, 29.45714}, {19.18916464, 84.02053}, {30.06992276, 164.7693}},
    {{1.4579, 1.76099}, {2.3615, 3.62971}, {2.7675, 4.60}, {17.834, 75.32}, {39.482, 247.94}}};

// The saturation vapour pressure of water in kPa over the temperature in
// degrees Celsius, every 5 degrees from 0 to 100, as the steam tables give it
// to five digits: the tens train, the fives are held out.
const Measured kWaterVapour = {
    {{0, 0.6112}, {10, 1.2282}, {20, 2.3392}, {30, 4.2470}, {40, 7.3849}, {50, 12.352},
     {60, 19.946}, {70, 31.201}, {80, 47.414}, {90, 70.182}, {100, 101.42}},
    {{5, 0.8726}, {15, 1.7058}, {25, 3.1699}, {35, 5.6290}, {45, 9.5950},
     {55, 15.763}, {65, 25.042}, {75, 38.595}, {85, 57.867}, {95, 84.609}}};

constexpr double kSolved = 0.9999;

const UnseenProblem kUnseenProblems[] = {
    // Noise.
    {"NoisyCubic", "x^3-2*x", {{"x", -2, 2}}, 30, 0.01, 0.999, nullptr},
    {"NoisyLogistic", "3/(1+exp(-2*x))", {{"x", -3, 3}}, 30, 0.02, 0.999, nullptr},
    {"NoisyDecay", "a*exp(-0.5*b)", {{"a", 1, 3}, {"b", 0, 4}}, 50, 0.05, 0.995, nullptr},
    // Sparse sampling.
    {"SparseSin", "sin(x)", {{"x", 0, 12}}, 8, 0, kSolved, nullptr},
    {"SparseExp", "3*exp(-0.4*x)+1", {{"x", 0, 10}}, 6, 0, kSolved, nullptr},
    // Real exponents; the Cobb-Douglas production function (output from
    // labour and capital).
    {"Pow1.5", "x^1.5", {{"x", 0, 4}}, 20, 0, kSolved, nullptr},
    {"Pow0.7", "2.3*x^0.7+1", {{"x", 0, 5}}, 20, 0, kSolved, nullptr},
    {"CobbDouglas", "1.7*a^0.6*b^0.4", {{"a", 1, 10}, {"b", 1, 10}}, 30, 0, kSolved, nullptr},
    // Rational functions.
    {"Rational1", "(x+1)/(x^2+1)", {{"x", -4, 4}}, 30, 0, kSolved, nullptr},
    {"Rational2", "a*b/(1+a^2+b^2)", {{"a", -2, 2}, {"b", -2, 2}}, 60, 0, kSolved, nullptr},
    {"Rational3", "1/(a^2+a*b+b^2+1)", {{"a", -2, 2}, {"b", -2, 2}}, 60, 0, kSolved, nullptr},
    // Measured data.
    {"Kepler", nullptr, {{"x", 0, 0}}, 0, 0, 0.9995, &kKepler},
    {"WaterVapour", nullptr, {{"x", 0, 0}}, 0, 0, kSolved, &kWaterVapour},
    // Harder shapes.
    {"DampedSine", "exp(-0.3*x)*sin(2*x)", {{"x", 0, 10}}, 40, 0, kSolved, nullptr},
    {"TwoBumps", "exp(-4*(x-1)^2)+0.6*exp(-4*(x+1)^2)", {{"x", -3, 3}}, 40, 0, kSolved, nullptr},
};

constexpr int kHeldOutRows = 1000;
constexpr int kDenseRows = 200;  // the check grid of a one-variable unseen problem
constexpr std::uint64_t kTrainingSeed = 20, kHeldOutSeed = 1000, kNoiseSeed = 30;

// A number in [0, 1) from 53 bits of a word: every build draws the same.
double Unit(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1p-53; }

// `rows` rows of `expression` over the variables' box, drawn uniformly by a
// 64-bit Mersenne Twister seeded with `seed`, or with `grid` (one variable)
// evenly spaced from its min to its max. Empty when the formula does not
// compile or a y is not finite.
GoalTable MakeRows(const char* expression, const std::vector<Interval>& variables, int rows, std::uint64_t seed,
                   bool grid = false) {
  GoalTable t;
  VariableTable vars;
  for (const Interval& v : variables) {
    t.names.push_back(v.name);
    vars.Add(v.name);
  }
  t.columns.assign(variables.size(), std::vector<double>(rows));
  t.y.resize(rows);
  Compiler compiler;
  auto f = compiler.Compile(expression, vars);
  if (!f) return GoalTable();
  std::mt19937_64 random(seed);
  for (int i = 0; i < rows; ++i) {
    for (std::size_t k = 0; k < variables.size(); ++k) {
      const double u = grid ? static_cast<double>(i) / (rows - 1) : Unit(random);
      vars[k].value = t.columns[k][i] = variables[k].min + (variables[k].max - variables[k].min) * u;
    }
    t.y[i] = f->Evaluate();
    if (!std::isfinite(t.y[i])) return GoalTable();
  }
  return t;
}

GoalTable MakeTable(const TableProblem& p, int rows, std::uint64_t seed) {
  return MakeRows(p.expression, p.variables, rows, seed);
}

// Measured rows (the inputs, then y) under the variables' names.
GoalTable FromRows(const std::vector<std::vector<double>>& rows, const std::vector<Interval>& variables) {
  GoalTable t;
  for (const Interval& v : variables) t.names.push_back(v.name);
  t.columns.assign(variables.size(), std::vector<double>());
  for (const auto& row : rows) {
    for (std::size_t k = 0; k < variables.size(); ++k) t.columns[k].push_back(row[k]);
    t.y.push_back(row.back());
  }
  return t;
}

// An unseen problem's training rows (noise included) and the rows it is judged on.
struct UnseenRows {
  GoalTable train, check;
};

UnseenRows MakeUnseen(const UnseenProblem& p) {
  if (p.measured) return {FromRows(p.measured->train, p.variables), FromRows(p.measured->check, p.variables)};
  const bool one = p.variables.size() == 1;
  UnseenRows r{MakeRows(p.truth, p.variables, p.rows, kTrainingSeed, one),
               one ? MakeRows(p.truth, p.variables, kDenseRows, 0, true)
                   : MakeRows(p.truth, p.variables, kHeldOutRows, kHeldOutSeed)};
  if (p.noise > 0 && !r.train.Empty()) {
    // Gaussian, by Box and Muller from two draws.
    const auto [lo, hi] = std::minmax_element(r.train.y.begin(), r.train.y.end());
    const double sd = p.noise * (*hi - *lo);
    std::mt19937_64 random(kNoiseSeed);
    for (double& y : r.train.y) {
      const double u1 = Unit(random), u2 = Unit(random);
      y += sd * std::sqrt(-2 * std::log(1 - u1)) * std::cos(6.283185307179586 * u2);
    }
  }
  return r;
}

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

// R^2 of `formula` on the rows `t`, evaluated by the flat program over the
// table's columns; -inf when it does not compile.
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

// One run on the goal that `doc` holds; `r2` judges a formula's text, and an
// R^2 of at least `level` counts as solved.
template <typename Judge>
Run RunOnce(Document& doc, std::uint8_t method, std::uint32_t seed, double seconds, double level, Judge r2) {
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
    const bool solved = run.r2 >= level;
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
  return RunOnce(doc, method, seed, seconds, kSolved,
                 [&](const std::string& formula) { return DenseR2(formula, p); });
}

// A table goal of the training rows; the goal sets the variables' ranges.
Run RunOnce(const TableProblem& p, const GoalTable& heldOut, std::uint8_t method, std::uint32_t seed,
            double seconds) {
  Document doc;
  if (!doc.goal.SetTable(MakeTable(p, p.rows, kTrainingSeed)).empty()) return Run();
  return RunOnce(doc, method, seed, seconds, kSolved,
                 [&](const std::string& formula) { return HeldOutR2(formula, heldOut); });
}

// An unseen problem: a points goal of its training rows (one variable) or a
// table goal of them.
Run RunOnce(const UnseenProblem& p, const UnseenRows& rows, std::uint8_t method, std::uint32_t seed,
            double seconds) {
  Document doc;
  if (rows.train.names.size() == 1) {
    doc.goal.settings = GoalSettings();
    doc.goal.settings.pointsCount = static_cast<int>(rows.train.Rows());
    doc.goal.gridPoints.clear();
    for (std::size_t i = 0; i < rows.train.Rows(); ++i)
      doc.goal.gridPoints.push_back({rows.train.columns[0][i], rows.train.y[i]});
    doc.goal.InputChanged();
    if (const GoalData* goal = doc.goal.GetGoal(true)) {
      doc.variables[0].min = goal->xFirst;
      doc.variables[0].max = goal->xLast;
    }
  } else if (!doc.goal.SetTable(rows.train).empty()) {
    return Run();
  }
  return RunOnce(doc, method, seed, seconds, p.level,
                 [&](const std::string& formula) { return HeldOutR2(formula, rows.check); });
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
  if (set != "one" && set != "multi" && set != "unseen" && set != "all") {
    std::fprintf(stderr, "usage: %s [--seconds S] [--seeds N] [--first-seed K] [--method classic|evolution|both] "
                 "[--set one|multi|unseen|all] [--problem NAME] [--runs-only]\n"
                 "       %s --problem NAME --write-data DIR\n", argv[0], argv[0]);
    return 1;
  }
  // With --problem, the set is the one that holds it.
  auto chosen = [&](const char* name, const char* itsSet) {
    return only.empty() ? set == itsSet || set == "all" : only == name;
  };
  std::vector<const Problem*> oneVariable;
  std::vector<const TableProblem*> tables;
  std::vector<const UnseenProblem*> unseen;
  for (const Problem& p : kProblems)
    if (chosen(p.name, "one")) oneVariable.push_back(&p);
  for (const TableProblem& p : kTableProblems)
    if (chosen(p.name, "multi")) tables.push_back(&p);
  for (const UnseenProblem& p : kUnseenProblems)
    if (chosen(p.name, "unseen")) unseen.push_back(&p);
  if (!only.empty() && oneVariable.empty() && tables.empty() && unseen.empty()) {
    std::fprintf(stderr, "%s: no problem %s\n", argv[0], only.c_str());
    return 1;
  }
  if (!dataDir.empty()) {
    if (only.empty() || tables.size() + unseen.size() != 1) {
      std::fprintf(stderr, "%s: --write-data needs --problem with a problem of several variables or an unseen one\n",
                   argv[0]);
      return 1;
    }
    UnseenRows rows;
    double level = kSolved;
    if (!tables.empty()) {
      rows = {MakeTable(*tables[0], tables[0]->rows, kTrainingSeed), MakeTable(*tables[0], kHeldOutRows, kHeldOutSeed)};
    } else {
      rows = MakeUnseen(*unseen[0]);
      level = unseen[0]->level;
    }
    if (rows.train.Empty() || rows.check.Empty() || !WriteCsv(dataDir + "/train.csv", rows.train) ||
        !WriteCsv(dataDir + "/heldout.csv", rows.check)) {
      std::fprintf(stderr, "%s: cannot write the rows of %s into %s\n", argv[0], only.c_str(), dataDir.c_str());
      return 1;
    }
    std::printf("%g\n", level);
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
  bool first = true;
  auto header = [&](const std::string& solvedAt) {
    if (runsOnly) return;
    if (!first) std::printf("\n");
    first = false;
    std::printf("%g s per run, 1 worker, %d seed(s); solved = %s\n\n", seconds, seeds, solvedAt.c_str());
    std::printf("| problem |");
    for (auto& m : methods) std::printf(" %s: solved | median R^2 | median s to solution | median size |", m.first.c_str());
    std::printf("\n|---|");
    for (std::size_t m = 0; m < methods.size(); ++m) std::printf("---|---|---|---|");
    std::printf("\n");
  };
  auto footer = [&] {
    if (runsOnly) return;
    std::printf("| **total** |");
    for (std::size_t m = 0; m < methods.size(); ++m)
      std::printf(" **%d/%d** | | %.2f | |", totals[m], problems * seeds, Median(allTimes[m]));
    std::printf("\n");
    std::fill(totals.begin(), totals.end(), 0);
    for (auto& t : allTimes) t.clear();
    problems = 0;
  };
  // Runs every method and seed on one problem, shown as `label`; `once(method, seed)` is one run.
  auto runProblem = [&](const char* name, const std::string& label, auto once) {
    ++problems;
    if (!runsOnly) std::printf("| %s |", label.c_str());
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

  const std::string atLevel = "R^2 >= " + std::to_string(kSolved).substr(0, 6) + " ";
  if (!oneVariable.empty()) {
    header(atLevel + "on a grid 10x denser");
    for (const Problem* p : oneVariable)
      runProblem(p->name, p->name,
                 [&](std::uint8_t method, std::uint32_t seed) { return RunOnce(*p, method, seed, seconds); });
    footer();
  }
  if (!tables.empty()) {
    header(atLevel + "on " + std::to_string(kHeldOutRows) + " held-out rows from the training rows' box");
    for (const TableProblem* p : tables) {
      const GoalTable heldOut = MakeTable(*p, kHeldOutRows, kHeldOutSeed);
      runProblem(p->name, p->name, [&](std::uint8_t method, std::uint32_t seed) {
        return RunOnce(*p, heldOut, method, seed, seconds);
      });
    }
    footer();
  }
  if (!unseen.empty()) {
    header("R^2 >= the level after the name, on the noise-free check rows (" + std::to_string(kDenseRows) +
           " points of the interval, " + std::to_string(kHeldOutRows) + " held-out rows, or the measured ones)");
    for (const UnseenProblem* p : unseen) {
      const UnseenRows rows = MakeUnseen(*p);
      char label[64];
      std::snprintf(label, sizeof label, "%s (%g)", p->name, p->level);
      runProblem(p->name, label, [&](std::uint8_t method, std::uint32_t seed) {
        return RunOnce(*p, rows, method, seed, seconds);
      });
    }
    footer();
  }
  return 0;
}
