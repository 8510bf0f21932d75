#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "goal/Autonumber.h"
#include "goal/GoalDefinition.h"

TEST(Autonumber, ChecksMinMaxAndStepInOrder) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double min, max, step;
    AutonumProblem problem;
  } cases[] = {
      {0, 1, 0.3, AutonumProblem::None},
      {0, 1, 1, AutonumProblem::None},  // step equal to Max - Min
      {1, 1, 0.1, AutonumProblem::MinNotBelowMax},
      {2, 1, 0.1, AutonumProblem::MinNotBelowMax},
      {1, 1, 0, AutonumProblem::MinNotBelowMax},  // min/max is reported first
      {0, 1, 0, AutonumProblem::WrongStep},
      {0, 1, -0.5, AutonumProblem::WrongStep},
      {0, 1, 2, AutonumProblem::WrongStep},
      {nan, 1, 0.1, AutonumProblem::MinNotBelowMax},
      {0, inf, 0.1, AutonumProblem::MinNotBelowMax},
      {0, 1, nan, AutonumProblem::WrongStep},
      {0, 1, 1e-300, AutonumProblem::TooManyPoints},
      {-1e308, 1e308, 1e300, AutonumProblem::TooManyPoints},  // Max - Min overflows
      {0, 1, 1.0 / (GoalDefinition::kMaxPoints - 1), AutonumProblem::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckAutonumber(c.min, c.max, c.step), c.problem) << c.min << " " << c.max << " " << c.step;
  EXPECT_EQ(AutonumMessage(AutonumProblem::MinNotBelowMax), "Min must be less then Max");
  EXPECT_EQ(AutonumMessage(AutonumProblem::WrongStep),
            "Wrong Step\nStep must be greater than 0\nStep must be less or equal to Max - Min");
  EXPECT_TRUE(AutonumMessage(AutonumProblem::None).empty());
}

TEST(Autonumber, NumbersFromMinToExactlyMax) {
  const std::vector<GoalPoint> p = AutonumberPoints(0, 1, 0.3);
  ASSERT_EQ(p.size(), 5u);
  const double xs[] = {0, 0.3, 0.6, 0.9, 1};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(p[i].x, xs[i]);
    EXPECT_EQ(p[i].y, 0.0);
  }
  EXPECT_EQ(p.back().x, 1.0);
  // An even division keeps the last point at Max exactly, with no extra point.
  const std::vector<GoalPoint> q = AutonumberPoints(-10, 10, 0.1);
  EXPECT_EQ(q.size(), 201u);
  EXPECT_EQ(q.front().x, -10.0);
  EXPECT_EQ(q.back().x, 10.0);
  EXPECT_EQ(AutonumberPoints(0, 1, 1).size(), 2u);
}
