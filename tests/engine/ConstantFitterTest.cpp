#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ConstantFitter.h"
#include "expr/Compiler.h"
#include "goal/GoalDefinition.h"

namespace {

// Points of `f` at n evenly spaced x over [lo, hi].
void Sample(double (*f)(double), double lo, double hi, int n, std::vector<double>& x, std::vector<double>& y) {
  x.clear();
  y.clear();
  for (int i = 0; i < n; ++i) {
    x.push_back(lo + (hi - lo) * i / (n - 1));
    y.push_back(f(x.back()));
  }
}

std::vector<double> Constants(const Element& e) {
  std::vector<double> out;
  switch (e.KindArity()) {
    case 0:
      if (e.kind == Element::kKindConst) out.push_back(static_cast<const ElConst&>(e).value);
      break;
    case 1: out = Constants(*static_cast<const ElOpFn1&>(e).child); break;
    default: {
      out = Constants(*static_cast<const ElOpFn2&>(e).left);
      for (double c : Constants(*static_cast<const ElOpFn2&>(e).right)) out.push_back(c);
    }
  }
  return out;
}

}  // namespace

// A formula of the right shape with wrong constants gets the right ones; the
// exponent of a power is fitted where its base is positive at every point,
// and keeps its value where the base is negative somewhere (x^2 over [-1, 1]).
TEST(ConstantFitter, RecoversTheConstantsOfTheRightStructure) {
  struct Case {
    const char* start;
    double (*goal)(double);
    double lo, hi;
    std::vector<double> expected;  // every constant of the tree, in pre-order
  };
  const Case cases[] = {
      {"1*x^2+1*x+1", [](double x) { return 2.5 * x * x - 1.3 * x + 0.7; }, -1, 1, {2.5, 2, -1.3, 0.7}},
      {"1*exp(1*x)", [](double x) { return 0.5 * std::exp(-1.5 * x); }, 0, 2, {0.5, -1.5}},
      {"1/(x^2+1)", [](double x) { return 2 / (x * x + 0.5); }, -1, 1, {2, 2, 0.5}},
      {"2*sin(1*x)+1", [](double x) { return 3 * std::sin(1.2 * x) - 0.5; }, 0, 3, {3, 1.2, -0.5}},
      {"1*x^1+1", [](double x) { return 2.3 * std::pow(x, 0.7) + 1; }, 0.2, 5, {2.3, 0.7, 1}},
      {"1*(x+2)^2", [](double x) { return 0.5 * std::pow(x + 2, 1.5); }, -1, 1, {0.5, 2, 1.5}},
  };
  VariableTable t("x");
  Compiler compiler;
  for (const Case& c : cases) {
    std::vector<double> x, y;
    Sample(c.goal, c.lo, c.hi, 30, x, y);
    ConstantFitter fitter;
    fitter.SetPoints(x, y);
    auto tree = compiler.Compile(c.start, t);
    ASSERT_NE(tree, nullptr) << c.start;
    Element& root = *tree->child;
    const double before = fitter.SquaredError(root);
    ASSERT_TRUE(fitter.Fit(root, 50)) << c.start;
    EXPECT_LT(fitter.SquaredError(root), before * 1e-12 + 1e-20) << c.start;
    const std::vector<double> got = Constants(root);
    ASSERT_EQ(got.size(), c.expected.size()) << c.start;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-6) << c.start << " #" << i;
  }
}

// Nothing to fit, or nothing better to find: the tree stays as it was.
TEST(ConstantFitter, LeavesTreesItCannotImprove) {
  VariableTable t("x");
  Compiler compiler;
  std::vector<double> x, y;
  Sample([](double v) { return 2 * v + 1; }, -1, 1, 10, x, y);
  ConstantFitter fitter;
  fitter.SetPoints(x, y);
  for (const char* text : {"x*x", "2*x+1", "x^3"}) {
    auto tree = compiler.Compile(text, t);
    ASSERT_NE(tree, nullptr);
    const std::string before = tree->child->Text();
    EXPECT_FALSE(fitter.Fit(*tree->child, 20)) << text;
    EXPECT_EQ(tree->child->Text(), before);
  }
  // Values that are not finite at a point give an infinite error and no fit.
  auto bad = compiler.Compile("1*ln(x)", t);
  EXPECT_TRUE(std::isinf(fitter.SquaredError(*bad->child)));
  EXPECT_FALSE(fitter.Fit(*bad->child, 20));
}

// Over a table goal each variable leaf reads its own column: the constants of
// 2.5*a*b^2 - 1.3*c + 0.7 are found from wrong ones.
TEST(ConstantFitter, FitsOverSeveralColumns) {
  VariableTable vars("x");
  GoalDefinition definition(vars);
  GoalTable t;
  t.names = {"a", "b", "c"};
  t.columns.assign(3, {});
  for (int i = 0; i < 60; ++i) {
    t.columns[0].push_back(-1 + 0.037 * i);
    t.columns[1].push_back(std::sin(1.3 * i));
    t.columns[2].push_back(std::cos(0.7 * i) * 2);
    const double a = t.columns[0].back(), b = t.columns[1].back(), c = t.columns[2].back();
    t.y.push_back(2.5 * a * b * b - 1.3 * c + 0.7);
  }
  ASSERT_EQ(definition.SetTable(t), "");
  const GoalData* goal = definition.GetGoal(true);
  ASSERT_NE(goal, nullptr);
  ConstantFitter fitter;
  fitter.SetPoints(*goal, 40);  // thinned rows keep their columns together
  Compiler compiler;
  auto tree = compiler.Compile("1*a*b^2+1*c+1", vars);
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(fitter.Fit(*tree->child, 50));
  const std::vector<double> got = Constants(*tree->child);
  const std::vector<double> expected = {2.5, 2, -1.3, 0.7};
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-6) << "#" << i;
  EXPECT_LT(fitter.SquaredError(*tree->child), 1e-20);
}

// At the edge of a function's domain its slope is infinite (sqrt and x^0.5 at
// 0, asin and acos at 1 and -1); the constants outside still fit.
TEST(ConstantFitter, FitsWhereAFunctionsSlopeIsInfinite) {
  struct Case {
    const char* start;
    double (*goal)(double);
    double lo, hi;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"1*sqrt(x)+1", [](double x) { return 1.7 * std::sqrt(x) + 0.3; }, 0, 4, {1.7, 0.3}},
      {"1*x^0.5+1", [](double x) { return 1.7 * std::sqrt(x) + 0.3; }, 0, 4, {1.7, 0.5, 0.3}},
      {"1*asin(x)+1", [](double x) { return 2 * std::asin(x) + 0.5; }, -1, 1, {2, 0.5}},
      {"1*acos(x)-1", [](double x) { return -0.5 * std::acos(x) + 3; }, -1, 1, {-0.5, -3}},
  };
  VariableTable t("x");
  Compiler compiler;
  for (const Case& c : cases) {
    std::vector<double> x, y;
    Sample(c.goal, c.lo, c.hi, 21, x, y);
    ConstantFitter fitter;
    fitter.SetPoints(x, y);
    auto tree = compiler.Compile(c.start, t);
    ASSERT_NE(tree, nullptr) << c.start;
    ASSERT_TRUE(fitter.Fit(*tree->child, 50)) << c.start;
    const std::vector<double> got = Constants(*tree->child);
    ASSERT_EQ(got.size(), c.expected.size()) << c.start;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-6) << c.start << " #" << i;
  }
}
