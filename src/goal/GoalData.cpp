/*
 * Keeps GoalData's derived values and merges grid points. Clear empties the arrays and drops the
 * expression but leaves the scalar extents as they were. Finalize recomputes them once the arrays
 * are filled, and SetVariableRanges copies the column extents it produced into the variable table.
 */
#include "goal/GoalData.h"

#include <algorithm>
#include <cmath>

void GoalData::Clear() {
  x.clear();
  extraColumns.clear();
  y.clear();
  columnMin.clear();
  columnMax.clear();
  additionalX.clear();
  additionalY.clear();
  expression.reset();
}

void GoalData::Finalize() {
  // An empty goal keeps its previous extents: front() below needs a point.
  if (x.empty()) return;
  xFirst = x.front();
  xLast = x.back();
  yMin = yMax = y.front();
  for (const std::vector<double>* values : {&y, &additionalY})
    for (double v : *values) {
      if (v < yMin) yMin = v;
      if (v > yMax) yMax = v;
    }
  const std::size_t n = ColumnCount();
  columnMin.assign(n, 0.0);
  columnMax.assign(n, 0.0);
  if (!IsTable()) {
    // x ascends, and the additional points lie between its points.
    columnMin[0] = xFirst;
    columnMax[0] = xLast;
  } else {
    for (std::size_t c = 0; c < n; ++c) {
      const std::vector<double>& column = Column(c);
      const auto [low, high] = std::minmax_element(column.begin(), column.end());
      columnMin[c] = *low;
      columnMax[c] = *high;
    }
  }
  // e.g. yMin -7 and yMax 3 start constRange at 7; a column spanning -2 to 12 then raises it to
  // 12.
  constRange = std::max(std::fabs(yMax), std::fabs(yMin));
  for (std::size_t c = 0; c < n; ++c)
    constRange = std::max(constRange, std::max(std::fabs(columnMin[c]), std::fabs(columnMax[c])));
}

void SetVariableRanges(const GoalData& goal, VariableTable& variables) {
  const std::size_t n = std::min(goal.columnMin.size(), variables.size());
  for (std::size_t i = 0; i < n; ++i) {
    variables[i].min = goal.columnMin[i];
    variables[i].max = goal.columnMax[i];
  }
}

bool SortAndMerge(std::vector<GoalPoint>& points) {
  if (points.size() < 2) return false;
  // A stable sort keeps points of equal x in their given order, so the first point of a run is the
  // first one given.
  std::stable_sort(points.begin(), points.end(), [](const GoalPoint& a, const GoalPoint& b) { return a.x < b.x; });
  std::vector<GoalPoint> merged;
  merged.reserve(points.size());
  for (const GoalPoint& p : points) {
    // Only adjacent points are compared; after the sort, every equal x is adjacent.
    if (!merged.empty() && merged.back().x == p.x) {
      // A zero y gives way to the first non-zero y of the run.
      if (merged.back().y == 0) merged.back().y = p.y;
      continue;
    }
    merged.push_back(p);
  }
  // Whether anything was dropped is decided by size alone, before the swap.
  const bool dropped = merged.size() != points.size();
  points.swap(merged);
  return dropped;
}
