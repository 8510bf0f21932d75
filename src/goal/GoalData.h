#pragma once
// The goal that formulas are judged against: goal points, additional points
// between them, and the extents the engine needs. A one-variable goal has one
// input column, x; a table goal has n >= 2, one per variable of the table.

#include <cstddef>
#include <memory>
#include <vector>

#include "expr/ElHolder.h"

struct GoalPoint {
  double x;
  double y;
  bool operator==(const GoalPoint& o) const { return x == o.x && y == o.y; }
};

/// Built from the goal settings (GoalDefinition) and read without locks by the
/// synthesis workers while a run goes on (the goal inputs are locked then).
/// The inputs are column-major: one contiguous array per variable, so that an
/// evaluator reads a block of each column in place.
struct GoalData {
  /// The first input column: a one-variable goal's x, ascending; a table
  /// goal's first column, rows as given.
  std::vector<double> x;
  /// A table goal's input columns after the first (variables 1 .. n-1), each
  /// as long as x; empty for a one-variable goal.
  std::vector<std::vector<double>> extraColumns;
  std::vector<double> y;
  std::vector<double> additionalX;  ///< (n - 1) * apcf points, interval by interval; none in a table goal
  std::vector<double> additionalY;
  double yMax = 0.0;       ///< over y and additionalY
  double yMin = 0.0;
  double xFirst = 0.0;     ///< x.front(): a one-variable goal's lowest x
  double xLast = 0.0;      ///< x.back()
  /// Each input column's lowest and highest value (additional points
  /// included), by variable.
  std::vector<double> columnMin, columnMax;
  double constRange = 0.0;  ///< largest magnitude of the columns' extents and of yMax, yMin
  std::unique_ptr<ElHolder> expression;  ///< the compiled expression; null for a points goal

  /// Number of input columns (variables).
  std::size_t ColumnCount() const { return 1 + extraColumns.size(); }
  /// Whether the goal is a table of several input columns.
  bool IsTable() const { return !extraColumns.empty(); }
  /// Input column `i` (0: x) of the goal points.
  const std::vector<double>& Column(std::size_t i) const { return i == 0 ? x : extraColumns[i - 1]; }

  /// Empties the arrays and destroys `expression`.
  void Clear();
  /// Computes xFirst, xLast, the column extents, yMin, yMax and constRange
  /// from the points.
  void Finalize();
};

/// Sets each variable's range to its goal column's extent (variable i takes
/// column i; variables beyond the columns keep theirs). Every place that
/// range-checks formulas against a goal sets the ranges with this.
void SetVariableRanges(const GoalData& goal, VariableTable& variables);

/// Sorts points stably by x and merges runs of equal x into their first point,
/// which takes the first non-zero y of the run. Returns whether points were dropped.
bool SortAndMerge(std::vector<GoalPoint>& points);
