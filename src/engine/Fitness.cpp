// Fitness: mean closeness to the goal points combined with a small reward for
// short formulas.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "engine/Evaluations.h"
#include "engine/Variant.h"
#include "expr/FlatProgram.h"

namespace {

// 1.04^-k by repeated squaring.
double SizeTerm(int k) {
  double power = 1.0, base = 1.04;
  for (unsigned e = static_cast<unsigned>(k); e > 0; e >>= 1) {
    if (e & 1) power *= base;
    base *= base;
  }
  return 1.0 / power;
}

// The program and the value buffer of this thread's fitness evaluations; they
// keep their storage from trial to trial.
constexpr size_t kChunk = FlatProgram::kChunkLimit;
static_assert(JudgementInterrupt::kPollPoints % kChunk == 0, "a stop is looked for at a chunk's start");

struct Evaluator {
  FlatProgram program;
  double values[kChunk];
};

Evaluator& ThreadEvaluator() {
  thread_local Evaluator evaluator;
  return evaluator;
}

std::atomic<bool> treeEvaluation{false};

}  // namespace

void Variant::UseTreeEvaluation(bool on) { treeEvaluation.store(on, std::memory_order_relaxed); }

JudgementInterrupt*& JudgementInterrupt::Innermost() {
  thread_local JudgementInterrupt* innermost = nullptr;
  return innermost;
}

JudgementInterrupt::JudgementInterrupt(std::function<bool()> stop) : stop_(std::move(stop)), outer_(Innermost()) {
  Innermost() = this;
}

JudgementInterrupt::~JudgementInterrupt() { Innermost() = outer_; }

bool JudgementInterrupt::Interrupted() {
  const JudgementInterrupt* scope = Innermost();
  return scope && scope->interrupted_;
}

void Variant::NonFiniteValue(bool all) {
  if (all) {
    mainScore = mainFitness = allScore = fitness = 0.0;
  } else {
    mainScore = mainFitness = 0.0;
    nonFinite = true;
  }
  rangeKnown = true;
  rangeOk = false;
}

double Variant::PointScore(double v, double y, double range) const {
  const double d = std::fabs(v - y);
  // All goal y equal (range 0): the relative score has no scale, so it takes
  // the exponential one: 1 for an exact hit, falling with the distance.
  if (fitnessKind != kFitnessRelative || range == 0) return std::pow(1.5, -d);
  return d <= range ? 1.0 - d / range : range / d - 1.0;
}

bool Variant::ComputeFitness(bool all) {
  if (all && mainDirty) {
    if (!ComputeFitness(false)) return false;
    mainDirty = false;
  }
  if (!goal || !child) {
    if (all)
      allScore = fitness = 0.0;
    else
      mainScore = mainFitness = 0.0;
    rangeKnown = true;
    rangeOk = false;
    return true;
  }
  if (all && nonFinite) {
    allScore = fitness = 0.0;
    return true;
  }
  // The input columns of the points judged: a table goal has no additional points.
  const size_t columnCount = all ? 1 : goal->ColumnCount();
  const double* columns[VariableTable::kMaxVariables];
  if (columnCount > VariableTable::kMaxVariables) return true;  // no goal is built so wide
  if (all)
    columns[0] = goal->additionalX.data();
  else
    for (size_t k = 0; k < columnCount; ++k) columns[k] = goal->Column(k).data();
  const std::vector<double>& ys = all ? goal->additionalY : goal->y;
  const size_t c = all ? goal->additionalX.size() : goal->x.size();
  if (c == 0) {
    if (all) {
      allScore = mainScore;
      fitness = mainFitness;
    } else {
      mainScore = mainFitness = 0.0;
    }
    return true;
  }
  const double range = goal->yMax - goal->yMin;
  double sum = 0.0;
  int count;     // nodes of the tree, for the size term
  int computed;  // nodes computed at each point (the others' values were reused)
  // Over many points a stop is looked for now and then (see JudgementInterrupt).
  JudgementInterrupt* const interrupt = c > kChunk ? JudgementInterrupt::Innermost() : nullptr;
  if (treeEvaluation.load(std::memory_order_relaxed)) {
    // The reference: the tree walked point by point, every variable set.
    VariableTable& vars = *evalVariables;
    const size_t set = std::min(columnCount, vars.size());
    count = computed = ElementCount();
    for (size_t i = 0; i < c; ++i) {
      if (interrupt && i % JudgementInterrupt::kPollPoints == 0 && interrupt->Poll()) return false;
      for (size_t k = 0; k < set; ++k) vars[k].value = columns[k][i];
      const double v = Evaluate();
      if (!std::isfinite(v)) {
        evaluations::Add(static_cast<std::uint64_t>(count) * (i + 1), static_cast<std::uint64_t>(count) * (i + 1));
        NonFiniteValue(all);
        return true;
      }
      sum += PointScore(v, ys[i], range);
    }
  } else {
    Evaluator& e = ThreadEvaluator();
    // Adds the scores of `evaluated` values of points from `start` on; false
    // at a non-finite value.
    const bool relative = fitnessKind == kFitnessRelative && range != 0;
    auto score = [&](size_t start, size_t evaluated) {
      // A non-finite value anywhere makes the sum worthless; the program
      // tells whether it met one, so the scores below need no test per point.
      if (!e.program.AllFinite()) {
        evaluations::Add(static_cast<std::uint64_t>(count) * (start + evaluated),
                         static_cast<std::uint64_t>(computed) * (start + evaluated));
        NonFiniteValue(all);
        return false;
      }
      const double* y = ys.data() + start;
      if (relative) {
        // PointScore's relative branch, a vector at a time; the sum stays a
        // running sum in point order.
        FlatProgram::RelativeScores(e.values, y, evaluated, range, e.values);
        for (size_t i = 0; i < evaluated; ++i) sum += e.values[i];
      } else {
        for (size_t i = 0; i < evaluated; ++i) sum += PointScore(e.values[i], y[i], range);
      }
      return true;
    };
    if (c <= kChunk) {
      // The usual case: one chunk, reusing the values of subtrees that this
      // thread's recent trials shared with this one.
      const size_t evaluated = e.program.CompileAndEvaluate(*child, columns, columnCount, c, e.values, true);
      count = e.program.NodeCount();
      computed = count - e.program.ReusedNodeCount();
      if (!score(0, evaluated)) return true;
    } else {
      e.program.Compile(*child, columnCount);
      count = computed = e.program.NodeCount();
      // A chunk at a time, so that a goal of millions of points needs no
      // buffer of its size.
      const double* at[VariableTable::kMaxVariables];
      for (size_t start = 0; start < c; start += kChunk) {
        if (interrupt && start % JudgementInterrupt::kPollPoints == 0 && interrupt->Poll()) return false;
        const size_t m = std::min(kChunk, c - start);
        for (size_t k = 0; k < columnCount; ++k) at[k] = columns[k] + start;
        if (!score(start, e.program.Evaluate(at, m, e.values, true))) return true;
      }
    }
  }
  evaluations::Add(static_cast<std::uint64_t>(count) * c, static_cast<std::uint64_t>(computed) * c);
  double mean = sum / static_cast<double>(c);
  if (mean < 0) mean = 0;
  const double sizeTerm = SizeTerm(count);
  if (all) {
    const double n = static_cast<double>(goal->x.size()), m = static_cast<double>(c);
    allScore = (n * mainScore + m * mean) / (n + m);
    fitness = (1 - weight) * allScore + weight * sizeTerm;
  } else {
    mainScore = mean;
    nonFinite = false;
    mainFitness = (1 - weight) * mainScore + weight * sizeTerm;
  }
  return true;
}

VariantDifferences Variant::Differences() const {
  VariantDifferences d;
  if (!goal || !child) return d;
  Evaluator& e = ThreadEvaluator();
  const size_t columnCount = goal->ColumnCount();
  if (columnCount > VariableTable::kMaxVariables) return d;
  e.program.Compile(*child, columnCount);
  // Adds |v - y| over the points whose columns are `columns`.
  auto add = [&](const double* const* columns, const std::vector<double>& ys, double& sum) {
    const double* at[VariableTable::kMaxVariables];
    for (size_t start = 0; start < ys.size(); start += kChunk) {
      const size_t m = std::min(kChunk, ys.size() - start);
      for (size_t k = 0; k < columnCount; ++k) at[k] = columns[k] + start;
      e.program.Evaluate(at, m, e.values);
      for (size_t i = 0; i < m; ++i) {
        const double diff = std::fabs(e.values[i] - ys[start + i]);
        if (diff > d.maxDifference) d.maxDifference = diff;
        sum += diff;
      }
    }
  };
  const double* columns[VariableTable::kMaxVariables];
  for (size_t k = 0; k < columnCount; ++k) columns[k] = goal->Column(k).data();
  add(columns, goal->y, d.mainDifferenceSum);
  double additionalSum = 0.0;
  // Only a one-variable goal has additional points.
  const double* additional = goal->additionalX.data();
  if (columnCount == 1) add(&additional, goal->additionalY, additionalSum);
  d.allDifferenceSum = d.mainDifferenceSum + additionalSum;
  return d;
}
