#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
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

// Compares the fitter's derivatives of `root` by its constants with central
// differences of its values, at every point where the values are smooth
// enough for differences to tell (finite, moderate, and the same slope from
// two step widths); returns how many were compared.
int CompareWithDifferences(ConstantFitter& fitter, Element& root, const std::vector<double>& x) {
  std::vector<double*> constants;
  std::vector<double> derivatives, base, plus, minus, plus2, minus2;
  const std::size_t k = fitter.Derivatives(root, derivatives, &constants);
  EXPECT_EQ(k, constants.size()) << root.Text();
  fitter.Values(root, base);
  const std::size_t n = base.size();
  EXPECT_EQ(derivatives.size(), k * n) << root.Text();
  if (k != constants.size() || derivatives.size() != k * n) return 0;
  int compared = 0;
  for (std::size_t j = 0; j < k; ++j) {
    double& c = *constants[j];
    const double c0 = c, h = 1e-5 * std::max(1.0, std::fabs(c0));
    auto at = [&](double value, std::vector<double>& out) {
      c = value;
      fitter.Values(root, out);
    };
    at(c0 + h, plus);
    at(c0 - h, minus);
    at(c0 + 2 * h, plus2);
    at(c0 - 2 * h, minus2);
    c = c0;
    for (std::size_t i = 0; i < n; ++i) {
      bool smooth = true;
      for (double v : {base[i], plus[i], minus[i], plus2[i], minus2[i]})
        smooth = smooth && std::isfinite(v) && std::fabs(v) < 1e6;
      if (!smooth) continue;
      const double near = (plus[i] - minus[i]) / (2 * h), far = (plus2[i] - minus2[i]) / (4 * h);
      if (!(std::fabs(near - far) <= 1e-6 * (1 + std::fabs(near)))) continue;
      EXPECT_NEAR(derivatives[j * n + i], near, 1e-5 * (1 + std::fabs(near)))
          << root.Text() << ", by constant #" << j << " (" << c0 << ") at x = " << x[i];
      ++compared;
    }
  }
  return compared;
}

// A random tree of at most `depth` levels over x and constants in [-2, 2],
// every operation alike.
std::unique_ptr<Element> RandomTree(std::mt19937& rng, const VariableTable& t, int depth) {
  std::uniform_real_distribution<double> unit(0, 1);
  if (depth <= 1 || unit(rng) < 0.25) {
    if (unit(rng) < 0.5) return std::make_unique<ElVar>(&t, 0u);
    return std::make_unique<ElConst>(std::uniform_real_distribution<double>(-2, 2)(rng));
  }
  auto node = OperationTable[rng() % kNodeOperationCount].create();
  if (node->KindArity() == 1) {
    static_cast<ElOpFn1&>(*node).child = RandomTree(rng, t, depth - 1);
  } else {
    static_cast<ElOpFn2&>(*node).left = RandomTree(rng, t, depth - 1);
    static_cast<ElOpFn2&>(*node).right = RandomTree(rng, t, depth - 1);
  }
  return node;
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

// Every operation's derivative, at the top of random trees whose operands
// hold constants (so the chain through the operations below is checked too),
// matches central differences of the values at points inside the domains.
TEST(ConstantFitter, EveryOperationsDerivativeMatchesDifferences) {
  VariableTable t("x");
  std::vector<double> x, y;
  for (int i = 0; i < 16; ++i) {
    x.push_back(-0.95 + 1.9 * i / 15);
    y.push_back(0);
  }
  ConstantFitter fitter;
  fitter.SetPoints(x, y);
  std::mt19937 rng(20240611);
  for (int op = 0; op < kNodeOperationCount; ++op) {
    int compared = 0;
    for (int tree = 0; tree < 60; ++tree) {
      auto root = OperationTable[op].create();
      if (root->KindArity() == 1) {
        static_cast<ElOpFn1&>(*root).child = RandomTree(rng, t, 3);
      } else {
        static_cast<ElOpFn2&>(*root).left = RandomTree(rng, t, 3);
        static_cast<ElOpFn2&>(*root).right = RandomTree(rng, t, 3);
      }
      compared += CompareWithDifferences(fitter, *root, x);
    }
    EXPECT_GE(compared, 150) << "too few smooth cases for " << OperationTable[op].name;
  }
}

// At the edge of a function's domain its slope is infinite (sqrt and x^0.5
// at 0, asin and acos at -1 and 1). A derivative by a constant outside the
// function, or inside it where the operand does not move with the constant,
// is finite and right there: the infinite slope times a zero derivative
// counts as 0, not NaN, and so does a zero base's ln(0) in the slope of a
// power by its exponent.
TEST(ConstantFitter, DerivativesAtTheEdgesOfTheDomains) {
  const struct {
    const char* formula;
    double x;
  } cases[] = {
      {"2*sqrt(x)", 0},     {"sqrt(x)+2", 0},      {"sqrt(2*x)", 0},      {"sqrt(x)*sqrt(2*x)", 0},
      {"2*x^0.5", 0},       {"x^0.5-2", 0},        {"(2*x)^0.5", 0},      {"x^(0.5*x+0.5)*2", 0},
      {"2*asin(x)", 1},     {"2*asin(x)", -1},     {"asin(x)+2", 1},      {"asin(x^2*2-x^0)", 0},
      {"2*acos(x)", 1},     {"acos(x)*2", -1},     {"acos(x)-2", -1},     {"acos(x^0-2*x^2)", 0},
  };
  VariableTable t("x");
  Compiler compiler;
  for (const auto& c : cases) {
    const std::vector<double> x = {c.x, 0.5 * c.x + 0.25}, y = {0, 0};
    ConstantFitter fitter;
    fitter.SetPoints(x, y);
    auto tree = compiler.Compile(c.formula, t);
    ASSERT_NE(tree, nullptr) << c.formula;
    std::vector<double*> constants;
    std::vector<double> derivatives;
    fitter.Derivatives(*tree->child, derivatives, &constants);
    ASSERT_FALSE(constants.empty()) << c.formula;
    // Every derivative is compared: none is skipped as not finite.
    EXPECT_EQ(CompareWithDifferences(fitter, *tree->child, x), static_cast<int>(2 * constants.size())) << c.formula;
  }
  // A constant inside at the edge: the slope by it is infinite, no step can be
  // computed, and the fit leaves the tree as it was.
  const std::vector<double> x = {2, 3, 4}, y = {0.5, 1.1, 1.6};
  ConstantFitter fitter;
  fitter.SetPoints(x, y);
  auto tree = compiler.Compile("sqrt(x-2)", t);
  std::vector<double> derivatives;
  ASSERT_EQ(fitter.Derivatives(*tree->child, derivatives), 1u);
  EXPECT_TRUE(std::isinf(derivatives[0]));
  EXPECT_FALSE(fitter.Fit(*tree->child, 20));
  EXPECT_EQ(tree->child->Text(), "sqrt(x-2)");
}

// The error after n + 1 iterations is never above the error after n, from
// starts far from the goal's constants where a full Gauss-Newton step
// overshoots: a step that would raise the error is refused. A fit that
// reports no gain leaves the constants as they were.
TEST(ConstantFitter, MoreIterationsNeverRaiseTheError) {
  struct Case {
    const char* model;
    double (*goal)(double);
    double lo, hi;
  };
  const Case cases[] = {
      {"1*exp(1*x)", [](double x) { return 0.5 * std::exp(-1.5 * x); }, 0, 2},
      {"1*sin(1*x)+1", [](double x) { return 3 * std::sin(1.2 * x) - 0.5; }, 0, 6},
      {"1/(x+1)+1", [](double x) { return 2 / (x + 1.5) - 1; }, 0, 3},
      {"1*atan(1*x-1)", [](double x) { return 2 * std::atan(3 * x - 2); }, -1, 2},
  };
  VariableTable t("x");
  Compiler compiler;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> start(-4, 4);
  int rose = 0;  // starts where some iteration's error is below the next one's
  for (const Case& c : cases) {
    std::vector<double> x, y;
    Sample(c.goal, c.lo, c.hi, 25, x, y);
    ConstantFitter fitter;
    fitter.SetPoints(x, y);
    auto model = compiler.Compile(c.model, t);
    ASSERT_NE(model, nullptr) << c.model;
    for (int s = 0; s < 25; ++s) {
      auto first = model->child->Clone();
      std::vector<double*> constants;
      std::vector<double> derivatives;
      fitter.Derivatives(*first, derivatives, &constants);
      for (double* value : constants) *value = start(rng);
      const std::string text = first->Text();
      const double startError = fitter.SquaredError(*first);
      double previous = startError;
      for (int iterations = 1; iterations <= 12; ++iterations) {
        auto tree = first->Clone();
        const bool lowered = fitter.Fit(*tree, iterations);
        const double error = fitter.SquaredError(*tree);
        EXPECT_LE(error, previous) << text << " after " << iterations << " iterations";
        EXPECT_EQ(lowered, error < startError) << text << " after " << iterations << " iterations";
        if (!lowered) {
          EXPECT_EQ(tree->Text(), text);
        }
        if (error > previous) ++rose;
        previous = error;
      }
    }
  }
  EXPECT_EQ(rose, 0);
}

// Points beyond the limit are thinned evenly, the first and the last always
// kept, each x with its own y, over one column, several, and a goal's goal
// points followed by its additional points.
TEST(ConstantFitter, ThinningKeepsTheFirstAndLastPoints) {
  VariableTable t("x");
  Compiler compiler;
  auto identity = compiler.Compile("x", t);
  auto square = compiler.Compile("x*x", t);
  // Which of the points x = 1 + i/2 were kept, by i.
  auto keptIndexes = [&](ConstantFitter& fitter) {
    std::vector<double> values;
    fitter.Values(*identity->child, values);
    std::vector<long> kept;
    for (double v : values) kept.push_back(std::lround((v - 1) * 2));
    return kept;
  };
  auto checkEven = [](const std::vector<long>& kept, std::size_t count, std::size_t limit) {
    const std::size_t m = std::min(count, limit);
    ASSERT_EQ(kept.size(), m) << count << " points, limit " << limit;
    if (m == 0) return;
    EXPECT_EQ(kept.front(), 0) << count << " points, limit " << limit;
    if (m > 1) {
      EXPECT_EQ(kept.back(), static_cast<long>(count) - 1) << count << " points, limit " << limit;
    }
    long shortest = 1L << 40, longest = 0;
    for (std::size_t i = 1; i < m; ++i) {
      shortest = std::min(shortest, kept[i] - kept[i - 1]);
      longest = std::max(longest, kept[i] - kept[i - 1]);
    }
    if (m > 1) {
      EXPECT_GE(shortest, 1) << count << " points, limit " << limit;
      EXPECT_LE(longest - shortest, 1) << count << " points, limit " << limit;
    }
  };
  const std::size_t sizes[][2] = {{10, 128}, {128, 128}, {129, 128}, {1000, 128}, {1000, 7}, {5, 2}, {5, 1}, {0, 4}};
  for (const auto& size : sizes) {
    const std::size_t count = size[0], limit = size[1];
    std::vector<double> x, y;
    for (std::size_t i = 0; i < count; ++i) {
      x.push_back(1 + 0.5 * static_cast<double>(i));
      y.push_back(x.back() * x.back());
    }
    ConstantFitter fitter;
    fitter.SetPoints(x, y, limit);
    checkEven(keptIndexes(fitter), count, limit);
    EXPECT_EQ(fitter.SquaredError(*square->child), 0) << count << " points, limit " << limit;
    // The same rows as columns: the first column x, the second 2x.
    std::vector<double> twice;
    for (double v : x) twice.push_back(2 * v);
    fitter.SetColumns({x, twice}, y, limit);
    checkEven(keptIndexes(fitter), count, limit);
    VariableTable ab("a");
    ab.Add("b");
    auto rows = compiler.Compile("a*b/2", ab);
    EXPECT_EQ(fitter.SquaredError(*rows->child), 0) << count << " points, limit " << limit;
  }
  // A goal of 20 points and 2 additional points in each of its 19 intervals:
  // the first goal point and the last additional point are kept.
  VariableTable vars("x");
  GoalDefinition definition(vars);
  definition.settings = GoalSettings::Expression("x*x", -1, 1, 20, 2);
  const GoalData* goal = definition.GetGoal(true);
  ASSERT_NE(goal, nullptr);
  ASSERT_EQ(goal->additionalX.size(), 38u);
  for (const std::size_t limit : {std::size_t(10), std::size_t(58), std::size_t(100)}) {
    ConstantFitter fitter;
    fitter.SetPoints(*goal, limit);
    std::vector<double> values;
    fitter.Values(*identity->child, values);
    ASSERT_EQ(values.size(), std::min<std::size_t>(58, limit));
    EXPECT_EQ(values.front(), goal->x.front()) << limit;
    EXPECT_EQ(values.back(), goal->additionalX.back()) << limit;
    EXPECT_EQ(fitter.SquaredError(*square->child), 0) << limit;
  }
}

// A step's damping follows each constant's own scale, so a fit goes as fast
// whatever the units of x: the same straight line over x up to 1e-4, 1 or
// 1e4 (its slope 3e4, 3 or 3e-4) is found in three iterations.
TEST(ConstantFitter, ConvergesAsFastWhateverTheScaleOfX) {
  VariableTable t("x");
  Compiler compiler;
  for (const double scale : {1e-4, 1.0, 1e4}) {
    std::vector<double> x, y;
    for (int i = 0; i < 20; ++i) {
      x.push_back(scale * i / 19);
      y.push_back(3.0 * i / 19 + 0.5);
    }
    ConstantFitter fitter;
    fitter.SetPoints(x, y);
    auto tree = compiler.Compile("1*x+1", t);
    const double before = fitter.SquaredError(*tree->child);
    ASSERT_TRUE(fitter.Fit(*tree->child, 3)) << scale;
    EXPECT_LT(fitter.SquaredError(*tree->child), before * 1e-12) << "x up to " << scale << ": " << tree->child->Text();
  }
}
