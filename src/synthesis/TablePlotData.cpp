/*
 * Prepares table plots. One view plots a goal's y values against a chosen variable column; the
 * other, for a variable index outside the columns, plots formula values against y around a
 * 45-degree diagonal. ValuesAtRows gives one formula value per row, NaN where there is none, in
 * the form MakeTablePlotData accepts as values. Only finite numbers widen the view.
 */
#include "synthesis/TablePlotData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "expr/FlatProgram.h"

namespace {

/// The extent of a set of numbers, skipping what is not finite.
struct Extent {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  void Take(double v) {
    if (!std::isfinite(v)) return;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // True until a finite value is taken, since low starts at infinity and high at minus infinity.
  bool Empty() const { return !(low <= high); }
};

/// [low, high] with 2.5 % margins on either side (a range without width
/// stays without width: the plot widens it when drawing).
void Span(const Extent& e, double& start, double& width) {
  // With no finite value the view is a fixed -10 to 10.
  if (e.Empty()) {
    start = -10;
    width = 20;
    return;
  }
  // Low 0 and high 100 give start -2.5 and width 105, so the view ends at 102.5.
  start = e.low;
  width = e.high - e.low;
  start -= width * 0.025;
  width *= 1.05;
}

}  // namespace

TablePlotData MakeTablePlotData(const GoalData& goal, int variable, const std::vector<double>* values) {
  TablePlotData d;
  const std::size_t rows = goal.y.size();
  // A negative or too large index selects the predicted plot.
  const bool predicted = variable < 0 || static_cast<std::size_t>(variable) >= goal.ColumnCount();
  // Values of the wrong length are ignored, so only the goal is drawn.
  if (values && values->size() != rows) values = nullptr;
  Extent xs, ys;
  if (predicted) {
    // Both axes hold y values: the same extent on each keeps the diagonal at 45 degrees.
    Extent all;
    for (double y : goal.y) all.Take(y);
    if (values) {
      for (std::size_t i = 0; i < rows; ++i)
        if (std::isfinite((*values)[i])) {
          d.formula.emplace_back(goal.y[i], (*values)[i]);
          all.Take((*values)[i]);
        }
    } else {
      // Without formula values the goal points lie on the diagonal.
      for (double y : goal.y) d.goal.emplace_back(y, y);
    }
    if (!all.Empty()) {
      d.diagonal = true;
      d.diagonalFrom = all.low;
      d.diagonalTo = all.high;
    }
    xs = ys = all;
  } else {
    const std::vector<double>& column = goal.Column(static_cast<std::size_t>(variable));
    for (std::size_t i = 0; i < rows; ++i) {
      // Goal points keep non-finite values; only the extents skip them.
      d.goal.emplace_back(column[i], goal.y[i]);
      xs.Take(column[i]);
      ys.Take(goal.y[i]);
      if (values && std::isfinite((*values)[i])) {
        d.formula.emplace_back(column[i], (*values)[i]);
        ys.Take((*values)[i]);
      }
    }
  }
  Span(xs, d.view.x, d.view.width);
  Span(ys, d.view.y, d.view.height);
  return d;
}

std::vector<double> ValuesAtRows(const ElHolder& formula, const GoalData& goal) {
  const std::size_t rows = goal.y.size();
  // Rows start as NaN, so every early return gives a formula with no drawable points.
  std::vector<double> values(rows, std::numeric_limits<double>::quiet_NaN());
  const std::size_t columnCount = goal.ColumnCount();
  if (rows == 0 || formula.Empty() || goal.x.size() != rows) return values;
  std::vector<const double*> columns(columnCount);
  for (std::size_t c = 0; c < columnCount; ++c) {
    if (goal.Column(c).size() != rows) return values;
    columns[c] = goal.Column(c).data();
  }
  FlatProgram program;
  // One pass of Evaluate fills all rows, reading column c through columns[c].
  program.Compile(*formula.child, columnCount);
  program.Evaluate(columns.data(), rows, values.data());
  return values;
}
