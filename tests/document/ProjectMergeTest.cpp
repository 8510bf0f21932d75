/*
 * Tests merging several project documents into one output document. Goals must match, or the index
 * of the first differing one is reported and nothing is merged. Results and pending variants that
 * are already present are dropped as duplicates, the rest are renumbered, and the statistics are
 * summed. The first document's parameters win. The helpers build each document's goal, results and
 * pending variants, and `Rows` flattens the merged result list so it can be compared as a whole.
 */
#include "document/ProjectMerge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/Compiler.h"

namespace {

// `InputChanged` must come before `GetGoal(true)`, and the assert stops the test early if no goal
// could be built, since `Add` and `AddPending` both depend on it.
void SetGoal(Document& doc, const char* expression) {
  doc.goal.settings = GoalSettings::Expression(expression, 0, 2, 5);
  doc.goal.InputChanged();
  ASSERT_NE(doc.goal.GetGoal(true), nullptr);
}

// Compiles against the document's own variable table, so the tree's variables belong to that
// document; a failed compile reports the text and stops.
void Add(Document& doc, const char* text) {
  Compiler c;
  auto tree = c.Compile(text, doc.variables);
  ASSERT_NE(tree, nullptr) << text;
  AddVariant(doc, *tree);
}

// `elapsedMs` is set so the test can check that a pending variant keeps its elapsed time through
// the merge.
void AddPending(Document& doc, const char* text) {
  Compiler c;
  auto tree = c.Compile(text, doc.variables);
  auto p = std::make_unique<PendingVariant>();
  p->Setup(doc.goal.GetGoal(true), &doc.variables, -1, 0, 0.01, tree.get(), true);
  p->elapsedMs = 500;
  doc.pendings.Append(std::move(p));
}

// `operator==` lets `EXPECT_EQ` compare whole vectors of rows.
struct Row {
  std::uint32_t id;
  bool current;
  std::string text;
  bool operator==(const Row& o) const { return id == o.id && current == o.current && text == o.text; }
};

// Walks the result list from `Head` in list order; `current` is true for any nonzero
// `currentPeriod`.
std::vector<Row> Rows(const Document& doc) {
  std::vector<Row> rows;
  for (ResultEntry* e = doc.results.Head(); e; e = e->next) rows.push_back({e->id, e->currentPeriod != 0, e->variant->Text()});
  return rows;
}

}  // namespace

TEST(ProjectMerge, RenumbersByFitnessKeepsPeriodsDropsCopiesAndSumsStatistics) {
  // Two task copies of one project that held "x" from an earlier run.
  Document a, b, out;
  // In both copies "x" is added before `StartPeriod`, so it belongs to an earlier period, and each
  // copy contributes 100 total, 10 current processed and 20 seconds.
  for (Document* d : {&a, &b}) {
    SetGoal(*d, "x^2");
    Add(*d, "x");
    d->results.StartPeriod();
    d->stats.totalStats.processed = 100;
    d->stats.currentStats.processed = 10;
    d->stats.currentStats.seconds = 20;
  }
  Add(a, "x+1");
  Add(a, "x*x");
  Add(b, "x*x+0.1");
  AddPending(a, "sin(x)");
  AddPending(b, "sin(x)");
  AddPending(b, "x^3");
  b.params.weightFactor = 0.5;  // the first project's parameters count

  // Four results are expected: the shared "x" kept once, plus "x+1", "x*x" and "x*x+0.1". Two
  // pendings are expected: "sin(x)" once and "x^3".
  const MergeSummary s = MergeDocuments({&a, &b}, out);
  EXPECT_EQ(s.differentGoal, -1);
  EXPECT_EQ(s.results, 4u);
  EXPECT_EQ(s.pendings, 2u);
  EXPECT_EQ(s.duplicates, 2u);  // the shared "x" and the shared pending sin(x)
  const std::vector<Row> expected = {{1, false, "x"}, {2, true, "x*x"}, {3, true, "x*x+0.1"}, {4, true, "x+1"}};
  EXPECT_EQ(Rows(out), expected);
  EXPECT_EQ(out.results.nextId, 5u);
  EXPECT_EQ(out.results.previousCount, 1u);
  // Index 1 is "x*x", the first row of the current period.
  EXPECT_EQ(out.results.currentBestIndex, 1);
  EXPECT_EQ(out.params.weightFactor, a.params.weightFactor);
  // Every merged result refers to the output's goal and takes its weight from the first document's
  // parameters, not from the copy it came from.
  for (ResultEntry* e = out.results.Head(); e; e = e->next) {
    EXPECT_EQ(e->variant->goal, &out.goal.Data());
    EXPECT_EQ(e->variant->weight, a.params.weightFactor);
  }
  EXPECT_EQ(out.stats.totalStats.processed, 200u);
  EXPECT_EQ(out.stats.currentStats.processed, 20u);
  EXPECT_EQ(out.stats.currentStats.seconds, 40u);
  ASSERT_EQ(out.pendings.Count(), 2u);
  EXPECT_EQ(out.pendings.All().front()->Text(), "sin(x)");
  EXPECT_EQ(out.pendings.All().front()->elapsedMs, 500u);
  EXPECT_EQ(out.pendings.All().back()->Text(), "x^3");
}

TEST(ProjectMerge, RefusesProjectsWithAnotherGoal) {
  Document a, b, c, out;
  SetGoal(a, "x^2");
  SetGoal(b, "x^2");
  SetGoal(c, "x^2");
  c.goal.settings.pointsCount = 6;
  Add(a, "x");
  // Only `c` differs (`pointsCount` 6), so the reported index is 2, and none of `a`'s results
  // reach `out`.
  EXPECT_EQ(MergeDocuments({&a, &b, &c}, out).differentGoal, 2);
  EXPECT_EQ(out.results.Count(), 0u);
  // A goal from the grid compares the grid points too.
  Document g1, g2;
  // Both documents start with default goals; one added grid point is enough to make them differ.
  g2.goal.gridPoints.push_back({1, 1});
  EXPECT_FALSE(SameGoal(g1.goal, g2.goal));
  EXPECT_TRUE(SameGoal(g1.goal, g1.goal));
}

// "x*x" is current in `a` but previous in `b`, and the merged entry takes the previous state, so
// it becomes id 1 and `previousCount` becomes 1.
TEST(ProjectMerge, AFormulaThatALaterCopyHoldsFromAnEarlierRunIsPrevious) {
  Document a, b, out;
  SetGoal(a, "x^2");
  SetGoal(b, "x^2");
  Add(a, "x*x");  // found in this run of the first copy
  Add(b, "x*x");
  b.results.StartPeriod();  // the second copy had it from an earlier run
  Add(b, "x+1");
  MergeDocuments({&a, &b}, out);
  EXPECT_EQ(Rows(out), (std::vector<Row>{{1, false, "x*x"}, {2, true, "x+1"}}));
  EXPECT_EQ(out.results.previousCount, 1u);
}

TEST(ProjectMerge, KeepsTheFirstProjectsSearchMethodAndItsSettings) {
  Document classic, evolution;
  SetGoal(classic, "x^2");
  SetGoal(evolution, "x^2");
  evolution.params.searchMethod = SynthesisParams::kSearchEvolution;
  evolution.params.populationSize = 500;
  evolution.params.fitConstants = 0;
  evolution.params.maxElements = 25;
  {
    Document out;
    ASSERT_EQ(MergeDocuments({&evolution, &classic}, out).differentGoal, -1);
    EXPECT_EQ(out.params, evolution.params);
  }
  Document out;
  // Whatever `out` held before is replaced by the first listed document's parameters.
  out.params = evolution.params;  // a merge target that held another project before
  ASSERT_EQ(MergeDocuments({&classic, &evolution}, out).differentGoal, -1);
  EXPECT_EQ(out.params, classic.params);
  EXPECT_EQ(out.params.searchMethod, SynthesisParams::kSearchClassic);
}

namespace {

// Two input columns named `a` and `b`, four rows, and an output column named "out".
GoalTable Table() {
  GoalTable t;
  t.names = {"a", "b"};
  t.columns = {{0, 1, 2, 3}, {1, 1, 2, 2}};
  t.y = {1, 2, 4, 5};
  t.yName = "out";
  return t;
}

void SetTable(Document& doc, const GoalTable& t) {
  // An empty string from `SetTable` means the table was accepted.
  ASSERT_EQ(doc.goal.SetTable(t), "");
  ASSERT_NE(doc.goal.GetGoal(true), nullptr);
}

}  // namespace

// Copies of one table project merge, formulas over several variables and all;
// copies whose tables differ in anything, or a table and a one-variable goal,
// do not.
TEST(ProjectMerge, TableProjectsMergeOnlyWithTheSameTable) {
  Document a, b, out;
  SetTable(a, Table());
  SetTable(b, Table());
  Add(a, "a+b");
  Add(b, "a+b");
  Add(b, "a*b");
  AddPending(b, "b-a");
  const MergeSummary s = MergeDocuments({&a, &b}, out);
  ASSERT_EQ(s.differentGoal, -1);
  // The single duplicate is "a+b", which both copies hold.
  EXPECT_EQ(s.duplicates, 1u);
  EXPECT_EQ(out.goal.Table(), Table());
  EXPECT_EQ(out.variables.Names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Rows(out), (std::vector<Row>{{1, true, "a+b"}, {2, true, "a*b"}}));
  EXPECT_EQ(out.results.Head()->variant->goal, &out.goal.Data());
  // The merged variant must yield the same fitness as the original.
  EXPECT_EQ(out.results.Head()->variant->GetFitness(), a.results.Head()->variant->GetFitness());
  ASSERT_EQ(out.pendings.Count(), 1u);
  EXPECT_EQ(out.pendings.All().front()->Text(), "b-a");

  const struct {
    const char* what;
    void (*spoil)(GoalTable&);
  } cases[] = {
      {"a name", [](GoalTable& t) { t.names[1] = "c"; }},
      {"y's name", [](GoalTable& t) { t.yName = "y"; }},
      {"a row more", [](GoalTable& t) { for (auto* c : {&t.columns[0], &t.columns[1], &t.y}) c->push_back(7); }},
      {"an input value", [](GoalTable& t) { t.columns[1][3] = 2.5; }},
      {"a y value", [](GoalTable& t) { t.y[0] = -1; }},
  };
  // Each case changes one detail of the table, and the merge must refuse the second document
  // (index 1) and merge nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GoalTable t = Table();
    c.spoil(t);
    Document other, merged;
    SetTable(other, t);
    EXPECT_EQ(MergeDocuments({&a, &other}, merged).differentGoal, 1);
    EXPECT_EQ(merged.results.Count(), 0u);
  }
  // A table and the one-variable goal whose settings the table project has too.
  Document plain;
  EXPECT_FALSE(SameGoal(a.goal, plain.goal));
  EXPECT_FALSE(SameGoal(plain.goal, a.goal));
  // Changing `apcf` on a table project still leaves it the same goal as `b`, so that setting is
  // not compared for tables.
  a.goal.settings.apcf = 2;  // means nothing for a table
  EXPECT_TRUE(SameGoal(a.goal, b.goal));
}
