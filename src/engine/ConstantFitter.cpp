#include "engine/ConstantFitter.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "expr/Element.h"
#include "expr/MathFunctions.h"
#include "goal/GoalData.h"

template <class Column, class Y>
void ConstantFitter::Thin(std::size_t columns, std::size_t count, std::size_t limit, Column column, Y yAt) {
  columns_.assign(columns, std::vector<double>());
  y_.clear();
  const std::size_t m = std::min(count, limit);
  for (std::size_t i = 0; i < m; ++i) {
    // Evenly thinned, first and last kept.
    const std::size_t j = m > 1 ? i * (count - 1) / (m - 1) : 0;
    for (std::size_t c = 0; c < columns; ++c) columns_[c].push_back(column(c, j));
    y_.push_back(yAt(j));
  }
}

void ConstantFitter::SetPoints(const std::vector<double>& x, const std::vector<double>& y, std::size_t limit) {
  Thin(1, std::min(x.size(), y.size()), limit, [&](std::size_t, std::size_t j) { return x[j]; },
       [&](std::size_t j) { return y[j]; });
}

void ConstantFitter::SetPoints(const GoalData& goal, std::size_t limit) {
  const std::size_t first = std::min(goal.x.size(), goal.y.size());
  // Only a one-variable goal has additional points.
  const std::size_t more = goal.IsTable() ? 0 : std::min(goal.additionalX.size(), goal.additionalY.size());
  Thin(
      goal.ColumnCount(), first + more, limit,
      [&](std::size_t c, std::size_t j) { return j < first ? goal.Column(c)[j] : goal.additionalX[j - first]; },
      [&](std::size_t j) { return j < first ? goal.y[j] : goal.additionalY[j - first]; });
}

void ConstantFitter::SetColumns(const std::vector<std::vector<double>>& columns, const std::vector<double>& y,
                                std::size_t limit) {
  std::size_t count = y.size();
  for (const std::vector<double>& column : columns) count = std::min(count, column.size());
  Thin(columns.size(), count, limit, [&](std::size_t c, std::size_t j) { return columns[c][j]; },
       [&](std::size_t j) { return y[j]; });
}

void ConstantFitter::Collect(Element& e, bool exponent) {
  switch (e.KindArity()) {
    case 0:
      if (e.kind == Element::kKindConst && !exponent && params_.size() < kMaxParams)
        params_.push_back(&static_cast<ElConst&>(e).value);
      return;
    case 1:
      Collect(*static_cast<ElOpFn1&>(e).child, false);
      return;
    default: {
      auto& two = static_cast<ElOpFn2&>(e);
      Collect(*two.left, false);
      // An exponent is fitted only where its base is positive at every
      // point: a negative base needs the whole exponent it has.
      const bool exponent = e.kind == kOpPow && two.right->kind == Element::kKindConst;
      Collect(*two.right, exponent && !PositiveEverywhere(*two.left));
    }
  }
}

bool ConstantFitter::PositiveEverywhere(const Element& e) {
  Values(e, baseValues_);
  for (double v : baseValues_)
    if (!(v > 0) || !std::isfinite(v)) return false;
  return !baseValues_.empty();
}

double* ConstantFitter::Scratch(std::size_t doubles) {
  // Reserve() made room for the deepest evaluation: growing here would move
  // the buffers of the nodes above.
  if (arenaTop_ + doubles > arena_.size()) std::abort();
  double* p = arena_.data() + arenaTop_;
  arenaTop_ += doubles;
  return p;
}

namespace {
// Whether point i of a subtree has a non-zero derivative by any of the k
// constants (rows of n in g).
bool DependsAt(const double* g, std::size_t n, std::size_t k, std::size_t i) {
  for (std::size_t j = 0; j < k; ++j)
    if (g[j * n + i] != 0) return true;
  return false;
}
}  // namespace

void ConstantFitter::Eval(const Element& e, double* v, double* g) {
  const std::size_t n = y_.size(), k = k_;
  const int kind = e.kind;
  if (kind == Element::kKindConst) {
    const double c = static_cast<const ElConst&>(e).value;
    std::fill(v, v + n, c);
    std::fill(g, g + k * n, 0.0);
    for (std::size_t j = 0; j < k; ++j)
      if (paramAddress_[j] == &static_cast<const ElConst&>(e).value) std::fill(g + j * n, g + (j + 1) * n, 1.0);
    return;
  }
  if (kind == Element::kKindVar) {
    // Each variable from its own column; one without a column keeps its value.
    const auto& var = static_cast<const ElVar&>(e);
    if (var.index < columns_.size())
      std::copy(columns_[var.index].begin(), columns_[var.index].end(), v);
    else
      std::fill(v, v + n, (*var.variables)[var.index].value);
    std::fill(g, g + k * n, 0.0);
    return;
  }
  if (e.KindArity() == 1) {
    Eval(*static_cast<const ElOpFn1&>(e).child, v, g);
    for (std::size_t i = 0; i < n; ++i) {
      const double a = v[i];
      double value;
      switch (kind) {
        case kOpNeg: value = -a; break;
        case kOpSin: value = fzmath::Sin(a); break;
        case kOpCos: value = fzmath::Cos(a); break;
        case kOpTan: value = fzmath::Tan(a); break;
        case kOpASin: value = std::asin(a); break;
        case kOpACos: value = std::acos(a); break;
        case kOpATan: value = std::atan(a); break;
        case kOpSqrt: value = std::sqrt(a); break;
        case kOpExp: value = fzmath::Exp(a); break;
        case kOpLog: value = std::log10(a); break;
        default: value = fzmath::Ln(a); break;  // kOpLn
      }
      v[i] = value;
      // The derivative by the child only where the child depends on a
      // constant at this point: most subtrees hold none, and a function's
      // slope costs as much as its value.
      if (!DependsAt(g, n, k, i)) continue;
      double d;
      switch (kind) {
        case kOpNeg: d = -1; break;
        case kOpSin: d = fzmath::Cos(a); break;
        case kOpCos: d = -fzmath::Sin(a); break;
        case kOpTan: d = 1 + value * value; break;
        case kOpASin: d = 1 / std::sqrt(1 - a * a); break;
        case kOpACos: d = -1 / std::sqrt(1 - a * a); break;
        case kOpATan: d = 1 / (1 + a * a); break;
        case kOpSqrt: d = 0.5 / value; break;
        case kOpExp: d = value; break;
        case kOpLog: d = 1 / (a * 2.302585092994046); break;
        default: d = 1 / a; break;  // kOpLn
      }
      // A child that does not depend on a constant keeps a zero derivative
      // by it, also where the function's own slope is infinite (sqrt at 0,
      // asin at 1): 0 times infinity must not make the whole fit fail.
      for (std::size_t j = 0; j < k; ++j)
        if (g[j * n + i] != 0) g[j * n + i] *= d;
    }
    return;
  }
  const auto& two = static_cast<const ElOpFn2&>(e);
  Eval(*two.left, v, g);
  const std::size_t mark = arenaTop_;
  double* w = Scratch(n * (k + 1));
  double* h = w + n;
  Eval(*two.right, w, h);
  for (std::size_t i = 0; i < n; ++i) {
    const double a = v[i], b = w[i];
    double value, da, db;
    switch (kind) {
      case kOpPlus: value = a + b; da = 1; db = 1; break;
      case kOpMinus: value = a - b; da = 1; db = -1; break;
      case kOpMult: value = a * b; da = b; db = a; break;
      case kOpDiv: value = a / b; da = 1 / b; db = -value / b; break;
      default:  // kOpPow
        value = fzmath::Pow(a, b);
        // The slopes only where a side depends on a constant: each costs a
        // power or a logarithm. a^(b-1) is a^b/a but at a zero base.
        da = !DependsAt(g, n, k, i) ? 0.0
             : a != 0 && std::isfinite(value) ? b * (value / a)
                                               : b * fzmath::Pow(a, b - 1);
        // A zero base stays zero whatever the exponent (above 0) does: its
        // slope by the exponent is 0, not 0 times the infinite ln(0).
        db = !DependsAt(h, n, k, i) || value == 0 ? 0.0 : value * fzmath::Ln(a);
        break;
    }
    v[i] = value;
    for (std::size_t j = 0; j < k; ++j) {
      const double gb = h[j * n + i];
      // A side without constants has no derivative: ln(a) of a negative base,
      // or the infinite slope of a^0.5 at 0, must not spoil the sum.
      const double ga = g[j * n + i];
      g[j * n + i] = (ga != 0 ? ga * da : 0.0) + (gb != 0 ? gb * db : 0.0);
    }
  }
  arenaTop_ = mark;
}

namespace {
int Depth(const Element& e) {
  switch (e.KindArity()) {
    case 0: return 1;
    case 1: return 1 + Depth(*static_cast<const ElOpFn1&>(e).child);
    default: {
      const auto& two = static_cast<const ElOpFn2&>(e);
      return 1 + std::max(Depth(*two.left), Depth(*two.right));
    }
  }
}
}  // namespace

void ConstantFitter::Reserve(const Element& root) {
  const std::size_t need = static_cast<std::size_t>(Depth(root) + 1) * y_.size() * (k_ + 1);
  if (arena_.size() < need) arena_.resize(need);
}

double ConstantFitter::Cost(const Element& root, std::vector<double>& residual) {
  const std::size_t n = y_.size();
  Reserve(root);
  arenaTop_ = 0;
  double* v = Scratch(n * (k_ + 1));
  Eval(root, v, v + n);
  double sum = 0;
  residual.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    residual[i] = v[i] - y_[i];
    sum += residual[i] * residual[i];
  }
  return std::isfinite(sum) ? sum : HUGE_VAL;
}

void ConstantFitter::Values(const Element& root, std::vector<double>& values) {
  const std::size_t n = y_.size();
  const std::size_t keep = k_;
  k_ = 0;
  Reserve(root);
  arenaTop_ = 0;
  double* v = Scratch(n);
  Eval(root, v, v + n);
  values.assign(v, v + n);
  k_ = keep;
}

double ConstantFitter::SquaredError(const Element& root) {
  const std::size_t keep = k_;
  k_ = 0;
  std::vector<double> r;
  const double c = Cost(root, r);
  k_ = keep;
  return c;
}

std::size_t ConstantFitter::Derivatives(const Element& root, std::vector<double>& derivatives,
                                       std::vector<double*>* constants) {
  params_.clear();
  // Only the constants' addresses are taken: the tree is not changed.
  Collect(const_cast<Element&>(root), false);
  k_ = params_.size();
  paramAddress_.assign(params_.begin(), params_.end());
  const std::size_t n = y_.size();
  Reserve(root);
  arenaTop_ = 0;
  double* v = Scratch(n * (k_ + 1));
  Eval(root, v, v + n);
  derivatives.assign(v + n, v + n + k_ * n);
  if (constants) *constants = params_;
  const std::size_t k = k_;
  k_ = 0;
  params_.clear();
  return k;
}

bool ConstantFitter::Fit(Element& root, int iterations) {
  params_.clear();
  if (root.ElementCount() > kMaxElements) return false;
  Collect(root, false);
  k_ = params_.size();
  const std::size_t n = y_.size();
  if (k_ == 0 || n == 0 || iterations <= 0) return false;
  paramAddress_.assign(params_.begin(), params_.end());
  Reserve(root);
  std::vector<double> start(k_), residual, trialResidual;
  for (std::size_t j = 0; j < k_; ++j) start[j] = *params_[j];

  using Matrix = Eigen::MatrixXd;
  using Vector = Eigen::VectorXd;
  double cost;
  Matrix jacobian(n, k_);
  auto evaluate = [&](bool withJacobian) {
    arenaTop_ = 0;
    double* v = Scratch(n * (k_ + 1));
    double* g = v + n;
    if (withJacobian) {
      Eval(root, v, g);
    } else {
      const std::size_t keep = k_;
      k_ = 0;
      Eval(root, v, g);
      k_ = keep;
    }
    double sum = 0;
    residual.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      residual[i] = v[i] - y_[i];
      sum += residual[i] * residual[i];
    }
    if (withJacobian)
      for (std::size_t j = 0; j < k_; ++j)
        for (std::size_t i = 0; i < n; ++i) jacobian(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)) = g[j * n + i];
    return std::isfinite(sum) ? sum : HUGE_VAL;
  };
  cost = evaluate(true);
  const double startCost = cost;
  if (!std::isfinite(cost) || !jacobian.allFinite()) return false;
  double lambda = 1e-3;
  std::vector<double> best(start);
  for (int it = 0; it < iterations && cost > 0; ++it) {
    const Vector r = Eigen::Map<const Vector>(residual.data(), static_cast<Eigen::Index>(n));
    const Matrix a = jacobian.transpose() * jacobian;
    const Vector gradient = jacobian.transpose() * r;
    bool stepped = false;
    while (lambda < 1e12) {
      Matrix damped = a;
      for (Eigen::Index j = 0; j < damped.rows(); ++j) damped(j, j) += lambda * (a(j, j) + 1e-12);
      const Vector step = damped.ldlt().solve(-gradient);
      if (!step.allFinite()) {
        lambda *= 10;
        continue;
      }
      for (std::size_t j = 0; j < k_; ++j) *params_[j] = best[j] + step(static_cast<Eigen::Index>(j));
      const double trial = evaluate(false);
      if (trial < cost) {
        const double gain = cost - trial;
        cost = trial;
        for (std::size_t j = 0; j < k_; ++j) best[j] = *params_[j];
        lambda = std::max(lambda * 0.3, 1e-12);
        stepped = gain > 1e-12 * (cost + 1e-300);
        break;
      }
      lambda *= 10;
    }
    for (std::size_t j = 0; j < k_; ++j) *params_[j] = best[j];
    if (!stepped) break;
    if (it + 1 < iterations) {
      cost = evaluate(true);
      if (!jacobian.allFinite()) break;
    }
  }
  for (std::size_t j = 0; j < k_; ++j) *params_[j] = best[j];
  if (cost < startCost) return true;
  for (std::size_t j = 0; j < k_; ++j) *params_[j] = start[j];
  return false;
}
