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

namespace {

// Records what a revalidation told it and stops it at a given call.
struct StoppingObserver : RevalidationObserver {
  int stopAtCall = 0;  // 0: never
  int calls = 0, begins = 0, ends = 0;
  std::size_t total = 0, lastDone = 0;
  void Begin(std::size_t t) override {
    ++begins;
    total = t;
  }
  bool Continue(std::size_t done) override {
    lastDone = done;
    return ++calls != stopAtCall;
  }
  void End() override { ++ends; }
};

void AddFormulas(Document& doc, std::initializer_list<const char*> formulas) {
  for (const char* text : formulas) {
    Compiler compiler;
    ASSERT_NE(AddVariant(doc, *compiler.Compile(text, doc.variables)), nullptr) << text;
  }
}

std::vector<double> Fitnesses(Document& doc) {
  std::vector<double> values;
  for (ResultEntry* e = doc.results.Head(); e; e = e->next) values.push_back(e->variant->GetFitness());
  return values;
}

}  // namespace

// A revalidation shows its progress, also within one judgement over many
// points, and may be stopped there or between variants. Stopped, it leaves
// the document needing revalidation; done again, it gives what a whole one
// gives.
TEST(Document, AnObserverFollowsAndStopsARevalidation) {
  auto make = [](Document& doc) {
    doc.goal.settings = GoalSettings::Expression("sin(x)", 0, 10, 100000);
    doc.goal.InputChanged();
    ASSERT_NE(doc.goal.GetGoal(true), nullptr);
    AddFormulas(doc, {"sin(x)", "sin(x)*0.9", "x/10", "cos(x)"});
    Compiler compiler;
    doc.pendings.Append(std::make_unique<PendingVariant>());
    doc.pendings.All().back()->Setup(doc.goal.GetGoal(true), &doc.variables, -1, 0, 0.01,
                                     compiler.Compile("sin(x)*0.8", doc.variables).get(), true);
    SynthesisParams changed = doc.params;
    changed.weightFactor = 0.2;
    ApplyParams(doc, changed);
    ASSERT_TRUE(doc.revalidationNeeded);
  };
  Document whole;
  make(whole);
  ASSERT_TRUE(Revalidate(whole));
  const std::vector<double> expected = Fitnesses(whole);

  // 100,000 points are asked about 7 times a judgement, and once after it.
  const struct {
    int stopAtCall;
    bool stops;
  } cases[] = {{0, false}, {3, true}, {9, true}, {20, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stopAtCall);
    Document doc;
    make(doc);
    StoppingObserver observer;
    observer.stopAtCall = c.stopAtCall;
    {
      RevalidationWatch watch(observer);
      EXPECT_EQ(Revalidate(doc), !c.stops);
    }
    EXPECT_EQ(observer.begins, 1);
    EXPECT_EQ(observer.ends, 1);
    EXPECT_EQ(observer.total, 5u);
    EXPECT_EQ(doc.revalidationNeeded, c.stops);
    if (!c.stops) {
      EXPECT_EQ(observer.lastDone, 5u);
      EXPECT_GT(observer.calls, 5 * 6);  // asked within each judgement too
    } else {
      EXPECT_EQ(observer.calls, c.stopAtCall);
      EXPECT_LT(observer.lastDone, 5u);
    }
    // Without a watch nothing is asked and the rest is done.
    EXPECT_TRUE(Revalidate(doc));
    EXPECT_FALSE(doc.revalidationNeeded);
    EXPECT_EQ(Fitnesses(doc), expected);
    EXPECT_EQ(doc.pendings.All().front()->GetFitness(), whole.pendings.All().front()->GetFitness());
  }
}
