#pragma once
// What the plots of a table goal show. A goal of several input variables has
// no curve y = f(x) to draw: its rows are drawn as markers, either a formula's
// predicted values against the measured y (with the diagonal on which a
// perfect formula would put them), or y against one chosen input variable
// (the rows' y and the formula's values at the rows, the other variables at
// their row values). The Goal and Results pages draw what is made here.

#include <utility>
#include <vector>

#include "expr/ElHolder.h"
#include "goal/GoalData.h"
#include "synthesis/ResultsList.h"

/// The plot of a table goal's rows.
struct TablePlotData {
  using Points = std::vector<std::pair<double, double>>;
  /// The goal's rows as markers: (variable, y) against a variable; without a
  /// formula, (y, y) on the diagonal when predicted values are shown;
  /// otherwise none.
  Points goal;
  /// The formula's finite values at the rows as markers: (y, f) for
  /// predicted against measured, (variable, f) against a variable.
  Points formula;
  /// Predicted against measured: the diagonal y = x from `diagonalFrom` to
  /// `diagonalTo` (the extent of y and the finite values).
  bool diagonal = false;
  double diagonalFrom = 0.0;
  double diagonalTo = 0.0;
  /// A view that shows every marker and the diagonal, with 2.5 % margins.
  ViewRect view;
};

/// The predicted-against-measured plot: MakeTablePlotData's `variable`.
constexpr int kPredictedAgainstMeasured = -1;

/// The plot of `goal`'s rows: predicted against measured
/// (kPredictedAgainstMeasured) or y against input variable `variable` (0 ..
/// ColumnCount() - 1). `values` are a formula's values at the rows (as many
/// as y) or null when no formula is shown.
TablePlotData MakeTablePlotData(const GoalData& goal, int variable, const std::vector<double>* values);

/// The values of `formula` at each goal row (input column i feeding variable
/// i), as the fitness evaluation computes them; a NaN or an infinity where the
/// formula has no finite value, NaN everywhere for an empty holder.
std::vector<double> ValuesAtRows(const ElHolder& formula, const GoalData& goal);
