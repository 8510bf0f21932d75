#pragma once
// Local fitting of a formula's constants to points: Levenberg-Marquardt on the
// squared differences, with the derivatives by the constants computed in one
// forward pass over the tree (forward-mode automatic differentiation). The
// search keeps fitted constants only where the program's own fitness rises,
// so this only has to propose good values, not judge them.

#include <cstddef>
#include <vector>

class Element;
struct GoalData;

class ConstantFitter {
 public:
  /// Constants fitted at most per formula (the first ones in pre-order).
  static constexpr std::size_t kMaxParams = 16;
  /// Points fitted at most; more are thinned evenly.
  static constexpr std::size_t kMaxPoints = 128;
  /// Largest tree fitted, in elements; larger ones are left as they are.
  static constexpr int kMaxElements = 400;

  /// The points to fit to (the same count of x and y), evenly thinned to
  /// `limit` points; the one variable (index 0) reads x.
  void SetPoints(const std::vector<double>& x, const std::vector<double>& y, std::size_t limit = kMaxPoints);
  /// The points of a goal: its goal points followed by its additional
  /// points, thinned as one set, rows across all input columns; variable i
  /// reads column i. Nothing is copied whole (a goal may hold millions of
  /// points).
  void SetPoints(const GoalData& goal, std::size_t limit = kMaxPoints);
  /// Rows of input columns (columns[i][r] is variable i at row r) and y,
  /// evenly thinned to `limit` rows.
  void SetColumns(const std::vector<std::vector<double>>& columns, const std::vector<double>& y,
                  std::size_t limit = kMaxPoints);

  /// Adjusts the constants of the tree under `root` in place, for at most
  /// `iterations` steps, and returns true when it lowered the squared error.
  /// A constant that is the exponent of a power is fitted only where the
  /// power's base is positive at every point; elsewhere it keeps its value:
  /// a negative base needs the whole exponent it has. On false the tree is unchanged.
  bool Fit(Element& root, int iterations);

  /// The sum of squared differences of the tree's values from the points
  /// (infinite when a value is not finite).
  double SquaredError(const Element& root);

  /// The tree's values at the points, into `values`.
  void Values(const Element& root, std::vector<double>& values);

  /// The derivatives of the tree's values by the constants Fit adjusts (the
  /// first kMaxParams in pre-order, the exponents of powers whose base is not
  /// positive everywhere left out), as Fit's steps are computed from them:
  /// `derivatives[j * n + i]` is the derivative by constant j at point i of
  /// n; `constants`, when given, gets those constants' addresses in the
  /// tree. Returns the number of those constants. A side that holds none of them has no derivative, also where
  /// its function's slope is infinite (sqrt at 0): 0 there, not NaN. Open so
  /// that each operation's derivative can be checked against differences of
  /// values.
  std::size_t Derivatives(const Element& root, std::vector<double>& derivatives,
                          std::vector<double*>* constants = nullptr);

 private:
  /// Values into v (n) and derivatives by the k constants into g (k rows of n).
  void Eval(const Element& e, double* v, double* g);
  double* Scratch(std::size_t doubles);
  /// Room for evaluating `root` with the current constants.
  void Reserve(const Element& root);
  void Collect(Element& e, bool exponent);
  /// Whether the subtree's values are positive and finite at every point.
  bool PositiveEverywhere(const Element& e);
  double Cost(const Element& root, std::vector<double>& residual);

  /// Keeps row j of `count` rows as the i-th fitted point, reading each
  /// column and y through `column(c, j)` and `yAt(j)`.
  template <class Column, class Y>
  void Thin(std::size_t columns, std::size_t count, std::size_t limit, Column column, Y yAt);

  std::vector<std::vector<double>> columns_;  ///< the fitted points' inputs, by variable
  std::vector<double> y_;
  std::vector<double*> params_;
  std::vector<const double*> paramAddress_;  // for Eval's lookup
  std::vector<double> arena_;
  std::vector<double> baseValues_;
  std::size_t arenaTop_ = 0;
  std::size_t k_ = 0;
};
