/*
 * Checks how a change of search parameters turns into change bits, and what applying and
 * revalidating a document does with those bits. The first test starts each case from two default
 * parameter sets, edits them with a pair of lambdas and compares the bits ParamsChangeFlags
 * returns. The other tests call ApplyParams on a document and then Revalidate. ApplyParams is
 * expected to store the new parameters, mark the document modified and OR its bits into
 * doc.changeFlags. The rejudged fitness of results and pending variants is then compared with a
 * variant judged from scratch by FreshFitness.
 */
#include <gtest/gtest.h>

#include <functional>

#include "document/Document.h"
#include "engine/Variant.h"
#include "expr/Compiler.h"
#include "synthesis/ChangeFlags.h"

// The cases show that the direction of a change matters. Cancellation going from 0 to the default
// gives kChangeCancel, but going to 0 gives nothing. Lowering roundingPlaces gives kChangePlaces,
// while raising it or switching rounding on or off (-1) gives nothing. Turning the range check on
// adds kChangeRangeCheckOn to kChangeRangeCheck.
TEST(ChangeFlags, EachFieldGivesItsBits) {
  using Edit = std::function<void(SynthesisParams&)>;
  // One case: a name for the failure message, one edit for each of the two parameter sets, and the
  // bits expected from old to now.
  const struct Case {
    const char* name;
    Edit old, now;
    unsigned flags;
  } cases[] = {
      {"nothing", [](SynthesisParams&) {}, [](SynthesisParams&) {}, 0},
      {"cancellation on", [](SynthesisParams& p) { p.cancelConstants = 0; }, [](SynthesisParams&) {}, kChangeCancel},
      {"cancellation off", [](SynthesisParams&) {}, [](SynthesisParams& p) { p.cancelConstants = 0; }, 0},
      {"fitness kind", [](SynthesisParams&) {}, [](SynthesisParams& p) { p.pointFitness = 1; }, kChangeGoal},
      {"fitness kind back", [](SynthesisParams& p) { p.pointFitness = 1; }, [](SynthesisParams&) {}, kChangeGoal},
      {"weight", [](SynthesisParams&) {}, [](SynthesisParams& p) { p.weightFactor = 0.5; }, kChangeWeight},
      {"weight to 0", [](SynthesisParams&) {}, [](SynthesisParams& p) { p.weightFactor = 0; }, kChangeWeight},
      {"places lowered", [](SynthesisParams&) {}, [](SynthesisParams& p) { p.roundingPlaces = 3; }, kChangePlaces},
      {"places lowered to 0", [](SynthesisParams&) {}, [](SynthesisParams& p) { p.roundingPlaces = 0; },
       kChangePlaces},
      {"places raised", [](SynthesisParams&) {}, [](SynthesisParams& p) { p.roundingPlaces = 7; }, 0},
      {"rounding switched on", [](SynthesisParams& p) { p.roundingPlaces = -1; },
       [](SynthesisParams& p) { p.roundingPlaces = 0; }, 0},
      {"rounding switched off", [](SynthesisParams&) {}, [](SynthesisParams& p) { p.roundingPlaces = -1; }, 0},
      {"rangecheck off", [](SynthesisParams&) {}, [](SynthesisParams& p) { p.rangeCheck = 0; }, kChangeRangeCheck},
      {"rangecheck on", [](SynthesisParams& p) { p.rangeCheck = 0; }, [](SynthesisParams&) {},
       kChangeRangeCheck | kChangeRangeCheckOn},
      {"run settings only",
       [](SynthesisParams&) {},
       [](SynthesisParams& p) {
         // These are run settings only (restart rule, threads, priority, mutation cycles), so none
         // of them calls for rejudging and the expected bits are 0.
         p.restartByTime = 0;
         p.restartValue = 99;
         p.threadCount = 3;
         p.lowPriority = 0;
         p.mutationCycles = 50;
       },
       0},
      {"all at once",
       [](SynthesisParams& p) {
         // The old set switches cancellation and the range check off, so the new defaults switch
         // both back on. Together with the three edits below, the result is the OR of the
         // single-field bits, which shows the bits do not mask each other.
         p.cancelConstants = 0;
         p.rangeCheck = 0;
       },
       [](SynthesisParams& p) {
         p.pointFitness = 1;
         p.weightFactor = 1;
         p.roundingPlaces = 2;
       },
       kChangeCancel | kChangeGoal | kChangeWeight | kChangePlaces | kChangeRangeCheck | kChangeRangeCheckOn},
  };
  for (const Case& c : cases) {
    // Fresh defaults in each pass keep one case's edits out of the next.
    SynthesisParams old, now;  // both from the defaults
    c.old(old);
    c.now(now);
    EXPECT_EQ(ParamsChangeFlags(old, now), c.flags) << c.name;
  }
}

namespace {

// An ASSERT in a void helper returns only from the helper, so the calling test runs on after a
// failure here.
void MakeGoal(Document& doc) {
  doc.goal.settings = GoalSettings::Expression("x^2+x", -1, 1, 10);
  doc.goal.InputChanged();
  ASSERT_NE(doc.goal.GetGoal(true), nullptr);
}

// The returned holder is often a temporary whose .get() is passed straight on; it lives until the
// end of that full expression.
std::unique_ptr<ElHolder> Formula(Document& doc, const char* text) {
  Compiler c;
  return c.Compile(text, doc.variables);
}

/// The fitness of `text` judged from scratch under the document's parameters.
double FreshFitness(Document& doc, const char* text) {
  // Uses the same rounding, fitness kind and weight as the document, so the result matches what a
  // revalidation under doc.params should give.
  Variant v;
  v.Setup(doc.goal.GetGoal(true), &doc.variables, doc.params.roundingPlaces,
          static_cast<std::uint32_t>(doc.params.pointFitness), doc.params.weightFactor, Formula(doc, text).get(),
          true);
  return v.GetFitness();
}

}  // namespace

// Results and pending variants judged under old parameters are judged anew
// under the new ones once the document is revalidated.
TEST(ChangeFlags, AppliedParametersRejudgeResultsAndPendingVariants) {
  Document doc;
  MakeGoal(doc);
  // Set before AddVariant, so the stored result is judged under weight 0.5.
  doc.params.weightFactor = 0.5;
  AddVariant(doc, *Formula(doc, "x*x+x*1"));
  auto p = std::make_unique<PendingVariant>();
  // The pending variant is also judged with weight 0.5.
  p->Setup(doc.goal.GetGoal(true), &doc.variables, doc.params.roundingPlaces, 0, 0.5, Formula(doc, "x*x").get(),
           true);
  doc.pendings.Append(std::move(p));
  // Both fitnesses are taken before the change, to show later that revalidation altered them.
  const double oldResult = doc.results.Head()->variant->GetFitness();
  const double oldPending = doc.pendings.All().front()->GetFitness();

  SynthesisParams now = doc.params;
  now.weightFactor = 0.01;
  now.pointFitness = 1;
  // Only weight and fitness kind differ, so exactly these two bits come back.
  EXPECT_EQ(ApplyParams(doc, now), unsigned(kChangeWeight | kChangeGoal));
  EXPECT_TRUE(doc.modified);
  EXPECT_TRUE(doc.revalidationNeeded);
  EXPECT_EQ(doc.params, now);
  Revalidate(doc);

  const double newResult = doc.results.Head()->variant->GetFitness();
  const double newPending = doc.pendings.All().front()->GetFitness();
  EXPECT_NE(newResult, oldResult);
  EXPECT_NE(newPending, oldPending);
  // Rejudging gives the same figure as judging the formula afresh under the new parameters.
  EXPECT_DOUBLE_EQ(newResult, FreshFitness(doc, "x*x+x*1"));
  EXPECT_DOUBLE_EQ(newPending, FreshFitness(doc, "x*x"));
  // The pending variant's own weight follows the applied weightFactor.
  EXPECT_EQ(doc.pendings.All().front()->weight, 0.01);
  // With a single result, the period's best must be that result's new fitness.
  EXPECT_DOUBLE_EQ(doc.results.currentBest, newResult);
}

TEST(ChangeFlags, ApplyingMarksModifiedOnlyForARealChange) {
  Document doc;
  // Applying identical parameters yields no bits and leaves both flags unset.
  EXPECT_EQ(ApplyParams(doc, doc.params), 0u);
  EXPECT_FALSE(doc.modified);
  EXPECT_FALSE(doc.revalidationNeeded);

  SynthesisParams now = doc.params;
  // Picks a value different from the current one, whatever the default is: 1 becomes 2, anything
  // else becomes 1.
  now.threadCount = doc.params.threadCount == 1 ? 2 : 1;
  EXPECT_EQ(ApplyParams(doc, now), 0u);
  EXPECT_TRUE(doc.modified);  // saved with the project
  EXPECT_FALSE(doc.revalidationNeeded);
  EXPECT_EQ(doc.params.threadCount, now.threadCount);

  // Bits add up until the next revalidation.
  doc.changeFlags = kChangeGoal;
  now.roundingPlaces = 2;
  EXPECT_EQ(ApplyParams(doc, now), unsigned(kChangePlaces));
  EXPECT_EQ(doc.changeFlags, unsigned(kChangeGoal | kChangePlaces));
  EXPECT_TRUE(doc.revalidationNeeded);
}

// With the rangecheck on, revalidating after a parameter change judges the
// results as reading the project back would: a result that fails the check
// stays at 0 when only the weight changes, and one whose rounded constants
// make it fail now drops to 0 at once.
TEST(ChangeFlags, WithTheRangecheckOnResultsAreJudgedAsReadingTheProjectWould) {
  Document doc;
  // Up to 1.002: 1/(x-1) has its pole inside, between goal points.
  doc.goal.settings = GoalSettings::Expression("x^2+x", -1, 1.002, 10);
  doc.goal.InputChanged();
  ASSERT_NE(doc.goal.GetGoal(true), nullptr);
  ASSERT_EQ(doc.params.rangeCheck, 1);
  // At five places 1.004 keeps its digits, so that pole stays outside [-1, 1.002].
  doc.params.roundingPlaces = 5;
  // The pole at 0.5 lies inside the goal interval, so the range check fails this one.
  ResultEntry* failing = AddVariant(doc, *Formula(doc, "1/(x-0.5)"));
  ResultEntry* rounded = AddVariant(doc, *Formula(doc, "1/(x-1.004)"));
  ResultEntry* good = AddVariant(doc, *Formula(doc, "x*x+x"));
  // As after reading the project: the pole inside the interval fails the check.
  doc.changeFlags = kChangeCancel | kChangeGoal | kChangeWeight | kChangePlaces | kChangeRangeCheck | kChangeRangeCheckOn;
  doc.revalidationNeeded = true;
  Revalidate(doc);
  EXPECT_EQ(failing->variant->GetFitness(), 0);
  EXPECT_GT(rounded->variant->GetFitness(), 0);

  SynthesisParams now = doc.params;
  // A weight-only change must not bring a range-check failure back to a non-zero fitness.
  now.weightFactor = doc.params.weightFactor + 0.1;
  ASSERT_EQ(ApplyParams(doc, now), unsigned(kChangeWeight));
  Revalidate(doc);
  EXPECT_EQ(failing->variant->GetFitness(), 0);
  EXPECT_GT(rounded->variant->GetFitness(), 0);
  EXPECT_DOUBLE_EQ(good->variant->GetFitness(), FreshFitness(doc, "x*x+x"));

  now.roundingPlaces = 2;  // fewer places: 1.004 becomes 1 and the pole moves inside
  ASSERT_EQ(ApplyParams(doc, now), unsigned(kChangePlaces));
  Revalidate(doc);
  // The rounded constant shows in the text: 1.004 at two places is 1, and the pole at 1 is now
  // inside the interval.
  EXPECT_EQ(rounded->variant->Text(), "1/(x-1)");
  EXPECT_EQ(rounded->variant->GetFitness(), 0);
  EXPECT_EQ(failing->variant->GetFitness(), 0);
  EXPECT_DOUBLE_EQ(good->variant->GetFitness(), FreshFitness(doc, "x*x+x"));
}
