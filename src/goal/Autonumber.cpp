#include "goal/Autonumber.h"

#include <cmath>

#include "common/Log.h"
#include "goal/GoalDefinition.h"

AutonumProblem CheckAutonumber(double min, double max, double step) {
  if (!std::isfinite(min) || !std::isfinite(max) || !(min < max)) return AutonumProblem::MinNotBelowMax;
  const double span = max - min;
  if (!std::isfinite(step) || !(step > 0) || span < step) return AutonumProblem::WrongStep;
  // Compared as doubles: the count of a tiny step does not fit an integer.
  if (!std::isfinite(span) || std::ceil(span / step) + 1 > static_cast<double>(GoalDefinition::kMaxPoints))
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
  const long long n = static_cast<long long>(std::ceil((max - min) / step));
  std::vector<GoalPoint> points(static_cast<size_t>(n + 1), GoalPoint{0.0, 0.0});
  for (long long i = 0; i <= n; ++i) points[static_cast<size_t>(i)].x = min + static_cast<double>(i) * step;
  points.back().x = max;
  return points;
}
