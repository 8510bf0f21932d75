#pragma once
// A goal made from columns of numbers that a program already holds (the
// command line's points read from a file, the Python module's arrays), built
// as the window's import builds it.

#include <cstddef>
#include <string>
#include <vector>

#include "goal/GoalDefinition.h"

/// Makes `goal` the one-variable goal of the points `points` (x, y): sorted by
/// x, one point for each x (the first point of a repeated x, as building the
/// goal keeps it) and as many goal points as there are grid points, none
/// made up between them. A table goal goes back to the one variable x. The
/// other settings (apcf) stay. Returns the number of points dropped because
/// they repeated an x.
std::size_t SetPointsGoal(GoalDefinition& goal, std::vector<GoalPoint> points);

/// What SetColumnsGoal made.
struct ColumnsGoal {
  std::string problem;            ///< why no goal was made, translated; empty on success
  std::size_t droppedPoints = 0;  ///< one input column: points that repeated an x
};

/// Makes `goal` the goal of the input columns `columns` (one array per input,
/// each as long as `y`): one column gives the one-variable goal of the points
/// (x, y) (SetPointsGoal; the variable is x whatever its name), two to
/// VariableTable::kMaxVariables columns a table goal (GoalTable) whose
/// inputs are named after `names` as a file's header names them
/// (PointsReader::TableNames: made into valid, distinct variable names; an
/// empty or missing name gives x1, x2 ... by the column's place) and whose
/// output is called `yName` (y when empty). Nothing changes when the columns
/// cannot make a goal (too few or too many, of unequal lengths, values that
/// are not finite, fewer than two rows or distinct x).
ColumnsGoal SetColumnsGoal(GoalDefinition& goal, std::vector<std::vector<double>> columns, std::vector<double> y,
                           const std::vector<std::string>& names = {}, const std::string& yName = std::string());
