#include <gtest/gtest.h>

#include <cmath>

#include "expr/Compiler.h"
#include "synthesis/TablePlotData.h"

namespace {

using Points = TablePlotData::Points;

/// Rows of a = 0 .. 3, b = 10 - a, y = a + b / 10.
GoalData ThreeRowsGoal() {
  GoalData g;
  g.x = {0, 1, 2, 3};
  g.extraColumns = {{10, 9, 8, 7}};
  g.y = {1, 1.9, 2.8, 3.7};
  g.Finalize();
  return g;
}

}  // namespace

TEST(TablePlotData, PredictedAgainstMeasuredAndAgainstAVariable) {
  const GoalData g = ThreeRowsGoal();
  const std::vector<double> f = {1.5, NAN, 2.5, INFINITY};
  const struct {
    const char* what;
    int variable;
    const std::vector<double>* values;
    Points goal, formula;
    bool diagonal;
    double from, to;
    double x0, x1, y0, y1;  // the extents the view adds its margins to
  } cases[] = {
      // Only finite values are marked; the diagonal spans y and them.
      {"predicted", kPredictedAgainstMeasured, &f, {}, {{1, 1.5}, {2.8, 2.5}}, true, 1, 3.7, 1, 3.7, 1, 3.7},
      // The Goal page has no formula: the rows sit on the diagonal.
      {"predicted, no formula", kPredictedAgainstMeasured, nullptr, {{1, 1}, {1.9, 1.9}, {2.8, 2.8}, {3.7, 3.7}}, {},
       true, 1, 3.7, 1, 3.7, 1, 3.7},
      {"against b", 1, &f, {{10, 1}, {9, 1.9}, {8, 2.8}, {7, 3.7}}, {{10, 1.5}, {8, 2.5}}, false, 0, 0, 7, 10, 1, 3.7},
      {"against a, no formula", 0, nullptr, {{0, 1}, {1, 1.9}, {2, 2.8}, {3, 3.7}}, {}, false, 0, 0, 0, 3, 1, 3.7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TablePlotData d = MakeTablePlotData(g, c.variable, c.values);
    EXPECT_EQ(d.goal, c.goal);
    EXPECT_EQ(d.formula, c.formula);
    EXPECT_EQ(d.diagonal, c.diagonal);
    if (c.diagonal) {
      EXPECT_EQ(d.diagonalFrom, c.from);
      EXPECT_EQ(d.diagonalTo, c.to);
    }
    EXPECT_DOUBLE_EQ(d.view.x, c.x0 - (c.x1 - c.x0) * 0.025);
    EXPECT_DOUBLE_EQ(d.view.width, (c.x1 - c.x0) * 1.05);
    EXPECT_DOUBLE_EQ(d.view.y, c.y0 - (c.y1 - c.y0) * 0.025);
    EXPECT_DOUBLE_EQ(d.view.height, (c.y1 - c.y0) * 1.05);
  }
  // A formula far from the goal widens the view to show its markers.
  const std::vector<double> far = {100, 1, 1, 1};
  const TablePlotData wide = MakeTablePlotData(g, 0, &far);
  EXPECT_GT(wide.view.y + wide.view.height, 100);
  const TablePlotData square = MakeTablePlotData(g, kPredictedAgainstMeasured, &far);
  EXPECT_EQ(square.view.width, square.view.height);
  EXPECT_EQ(square.diagonalTo, 100);
}

// The values at the rows are those the tree gives at each row's variables,
// and those the fitness judges (its differences from y).
TEST(TablePlotData, ValuesAtRowsFeedEachColumnToItsVariable) {
  VariableTable vars;
  vars.SetNames({"a", "b", "c"});
  GoalData g;
  g.x = {1, 2, 3, -1};
  g.extraColumns = {{0.5, 0.25, 4, 2}, {3, 1, 0, 9}};
  g.y = {0, 0, 0, 0};
  g.Finalize();
  std::unique_ptr<ElHolder> tree = Compiler().Compile("a*b-c+sqrt(a)", vars);
  ASSERT_TRUE(tree);
  const std::vector<double> values = ValuesAtRows(*tree, g);
  ASSERT_EQ(values.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    vars[0].value = g.x[i];
    vars[1].value = g.extraColumns[0][i];
    vars[2].value = g.extraColumns[1][i];
    const double expected = tree->Evaluate();
    SCOPED_TRACE(i);
    if (std::isnan(expected))
      EXPECT_TRUE(std::isnan(values[i]));
    else
      EXPECT_EQ(values[i], expected);
  }
  EXPECT_TRUE(std::isnan(values[3]));  // sqrt(-1)
  EXPECT_EQ(values[1], 2 * 0.25 - 1 + std::sqrt(2.0));

  ElHolder empty;
  const std::vector<double> none = ValuesAtRows(empty, g);
  ASSERT_EQ(none.size(), 4u);
  EXPECT_TRUE(std::isnan(none[0]));
}
