/*
 * Turns plain arrays into a goal. SetPointsGoal installs sorted, merged grid points and sets the
 * point count to the merged grid's size. SetColumnsGoal checks the column count and lengths first.
 * It then routes one column through SetPointsGoal and two or more through
 * GoalDefinition::SetTable, so the goal is marked for rebuilding either way.
 */
#include "goal/GoalColumns.h"

#include <cmath>

#include "goal/PointsReader.h"

std::size_t SetPointsGoal(GoalDefinition& goal, std::vector<GoalPoint> points) {
  // Leaving a table first: SetTable with an empty table renames the variables back to x.
  if (goal.IsTable()) goal.SetTable(GoalTable());
  const std::size_t given = points.size();
  goal.settings.expressionSource = false;
  goal.gridPoints = std::move(points);
  SortAndMerge(goal.gridPoints);
  goal.settings.pointsCount = static_cast<int>(goal.gridPoints.size());
  goal.InputChanged();
  // `given` was counted before merging, so the difference is the points dropped; e.g. x values 1,
  // 1, 1, 2, 3 leave 3 points and return 2.
  return given - goal.gridPoints.size();
}

ColumnsGoal SetColumnsGoal(GoalDefinition& goal, std::vector<std::vector<double>> columns, std::vector<double> y,
                           const std::vector<std::string>& names, const std::string& yName) {
  ColumnsGoal made;
  if (columns.empty() || columns.size() > VariableTable::kMaxVariables) {
    made.problem = Format(Tr("A goal has from 1 to %d input variables").c_str(),
                          static_cast<int>(VariableTable::kMaxVariables));
    return made;
  }
  for (const std::vector<double>& column : columns)
    if (column.size() != y.size()) {
      made.problem = Tr("The table's columns are not all of the same length");
      return made;
    }
  if (columns.size() == 1) {
    std::vector<GoalPoint> points(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) {
      points[i] = {columns[0][i], y[i]};
      if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) {
        made.problem = Tr("Grid points must be finite numbers");
        return made;
      }
    }
    // Two distinct x at least, or there is nothing to interpolate between.
    std::vector<GoalPoint> merged = points;
    // The merge runs on a copy, so a failing check leaves the goal untouched. The unmerged points
    // go on to SetPointsGoal, which counts what it drops.
    SortAndMerge(merged);
    if (merged.size() < 2) {
      made.problem = Tr("Points number in grid must be more than one");
      return made;
    }
    made.droppedPoints = SetPointsGoal(goal, std::move(points));
    return made;
  }
  GoalTable table;
  std::vector<std::string> raw = names;
  // Missing names become empty strings, which TableNames replaces by place.
  raw.resize(columns.size());
  table.names = PointsReader::TableNames(raw);
  table.columns = std::move(columns);
  table.y = std::move(y);
  table.yName = yName.empty() ? std::string("y") : yName;
  made.problem = goal.SetTable(std::move(table));
  return made;
}
