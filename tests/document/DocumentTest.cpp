#include <gtest/gtest.h>

#include "document/Document.h"
#include "expr/Compiler.h"

TEST(Document, TypedVariantRangeCheckFollowsTheOptionAndTheGoal) {
  Document doc;
  doc.goal.settings = GoalSettings::Expression("x", 1, 2, 5);
  doc.goal.InputChanged();
  ASSERT_NE(doc.goal.GetGoal(true), nullptr);
  const struct {
    const char* formula;
    bool rangeCheck;
    bool ok;
  } cases[] = {
      {"x^2", true, true},        {"1/x", true, true},         // 0 lies outside [1; 2]
      {"1/(x-1.5)", true, false}, {"1/(x-1.5)", false, true},  // the option decides
      {"sqrt(x-3)", true, false}, {"ln(x)", true, true},
  };
  for (const auto& c : cases) {
    Compiler compiler;
    auto tree = compiler.Compile(c.formula, doc.variables);
    ASSERT_NE(tree, nullptr) << c.formula;
    doc.params.rangeCheck = c.rangeCheck ? 1 : 0;
    EXPECT_EQ(TypedVariantRangeOk(doc, *tree), c.ok) << c.formula << " rangecheck " << c.rangeCheck;
  }
  EXPECT_EQ(doc.results.Count(), 0u);

  // Without a goal nothing is refused: such a variant scores 0 anyway.
  doc.goal.settings.expression = "x+";
  doc.goal.InputChanged();
  ASSERT_EQ(doc.goal.GetGoal(true), nullptr);
  Compiler compiler;
  doc.params.rangeCheck = 1;
  EXPECT_TRUE(TypedVariantRangeOk(doc, *compiler.Compile("1/(x-1.5)", doc.variables)));
}
