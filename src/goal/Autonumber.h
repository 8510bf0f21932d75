#pragma once
// Autonumbering of the points grid: x from Min to Max in steps, y = 0.

#include <string>
#include <vector>

#include "goal/GoalData.h"

/// Why Min, Max and Step cannot number the grid.
enum class AutonumProblem { None, MinNotBelowMax, WrongStep, TooManyPoints };

/// Checks the three values in the order the dialog reports them: Max must be
/// above Min, Step above 0 and at most Max - Min, and the points must stay
/// within GoalDefinition::kMaxPoints (so a tiny step cannot ask for a huge
/// allocation). NaN and infinite values are refused.
AutonumProblem CheckAutonumber(double min, double max, double step);

/// The translated message for a problem (empty for None).
std::string AutonumMessage(AutonumProblem problem);

/// The number of steps n from Min to Max: ceil((max - min) / step), where a
/// quotient within a few units in the last place of a whole number counts as
/// that number (decimal steps such as 0.1 are not exact in binary).
double AutonumberSteps(double min, double max, double step);

/// n + 1 points with n = AutonumberSteps(min, max, step): x = min + i * step, y = 0,
/// and the last x exactly `max`. Requires CheckAutonumber to pass.
std::vector<GoalPoint> AutonumberPoints(double min, double max, double step);
