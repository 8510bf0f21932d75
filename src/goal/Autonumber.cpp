#include "goal/Autonumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/Log.h"
#include "goal/GoalDefinition.h"

double AutonumberSteps(double min, double max, double step) {
  const double steps = (max - min) / step;
  // (2.2 - 1) / 0.1 is 12.000000000000002: a division that is whole but for
  // the rounding of the decimal fractions counts as whole, or the last two
  // points would both be Max.
  const double whole = std::round(steps);
  if (std::fabs(steps - whole) <= 8 * std::numeric_limits<double>::epsilon() * std::max(1.0, whole)) return whole;
  return std::ceil(steps);
}

AutonumProblem CheckAutonumber(double min, double max, double step) {
  if (!std::isfinite(min) || !std::isfinite(max) || !(min < max)) return AutonumProblem::MinNotBelowMax;
  const double span = max - min;
  if (!std::isfinite(step) || !(step > 0) || span < step) return AutonumProblem::WrongStep;
  // Compared as doubles: the count of a tiny step does not fit an integer.
  if (!std::isfinite(span) || AutonumberSteps(min, max, step) + 1 > static_cast<double>(GoalDefinition::kMaxPoints))
    return AutonumProblem::TooManyPoints;
  return AutonumProblem::None;
}

std::string AutonumMessage(AutonumProblem problem) {
  switch (problem) {
    case AutonumProblem::None:
      return std::string();
    case AutonumProblem::MinNotBelowMax:
      return Tr("Min must be less then Max");
    case AutonumProblem::WrongStep:
      return Tr("Wrong Step\nStep must be greater than 0\nStep must be less or equal to Max - Min");
    case AutonumProblem::TooManyPoints:
      return Format(Tr("Step is too small: autonumbering may make at most %lld points").c_str(),
                    GoalDefinition::kMaxPoints);
  }
  return std::string();
}

std::vector<GoalPoint> AutonumberPoints(double min, double max, double step) {
  const long long n = static_cast<long long>(AutonumberSteps(min, max, step));
  std::vector<GoalPoint> points(static_cast<size_t>(n + 1), GoalPoint{0.0, 0.0});
  for (long long i = 0; i <= n; ++i) points[static_cast<size_t>(i)].x = min + static_cast<double>(i) * step;
  points.back().x = max;
  return points;
}
