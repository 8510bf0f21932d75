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

// Decimal steps are not exact in binary: a division that is whole but for
// that rounding must not add a step whose point lands on Max a second time.
TEST(Autonumber, ADecimalStepThatDividesTheRangeMakesNoDuplicateMax) {
  const struct {
    double min, max, step;
    size_t count;
  } cases[] = {
      {1, 2.2, 0.1, 13},    // (2.2 - 1) / 0.1 is 12.000000000000002
      {0, 0.3, 0.1, 4},     // 0.3 / 0.1 is 2.9999999999999996
      {-1.1, 1.1, 0.2, 12}, // 11.000000000000002
      {0.7, 1.3, 0.06, 11},
      {0, 1, 0.3, 5},       // not whole: the last step is shorter
      {0, 1, 0.25, 5},
      {0, 1e-9, 1e-10, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << " " << c.max << " " << c.step);
    const std::vector<GoalPoint> p = AutonumberPoints(c.min, c.max, c.step);
    EXPECT_EQ(p.size(), c.count);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back().x, c.max);
    for (size_t i = 1; i < p.size(); ++i) EXPECT_LT(p[i - 1].x, p[i].x) << i;
  }
  // Every step of 0.1 between Min and Max tenths: always increasing, the last at Max.
  for (int a = -20; a < 20; ++a)
    for (int b = a + 1; b <= 25; ++b) {
      const double min = a / 10.0, max = b / 10.0;
      const std::vector<GoalPoint> p = AutonumberPoints(min, max, 0.1);
      ASSERT_EQ(p.size(), static_cast<size_t>(b - a + 1)) << min << " " << max;
      for (size_t i = 1; i < p.size(); ++i) ASSERT_LT(p[i - 1].x, p[i].x) << min << " " << max << " " << i;
    }
}
