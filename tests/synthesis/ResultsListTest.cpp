/*
 * Tests ResultsList, the row model over a document's workers, pending variants and stored results.
 * It also tests the free plot helpers and fitness text formatting. The fixture builds the list on
 * its own document and a RecordingView, which logs the rows shown in detail and scrolled to. Tests
 * fill the document with pre-scored variants and then call Refresh to rebuild the rows. Rows run
 * from worker rows, through pending rows up to PendingEnd, to result rows.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "expr/Compiler.h"
#include "support/CaptureReporter.h"
#include "synthesis/ResultsList.h"

namespace {

// allScore below 0 means "same as fitness": Judged(0.7) gives 0.7 for both.
std::unique_ptr<Variant> Judged(double fitness, double allScore = -1) {
  auto v = std::make_unique<Variant>();
  v->fitness = fitness;
  v->allScore = allScore < 0 ? fitness : allScore;
  v->mainDirty = v->allDirty = false;
  return v;
}

struct RecordingView : ResultsList::View {
  std::vector<int> shown;
  std::vector<int> scrolled;
  void ShowDetails(int row) override { shown.push_back(row); }
  void EnsureVisible(int row) override { scrolled.push_back(row); }
  bool IsRowVisible(int) override { return true; }
};

class ResultsListTest : public ::testing::Test {
 protected:
  // The list keeps a pointer to this vector, so workers added later by AddWorkers are seen at the
  // next Refresh.
  ResultsListTest() : list(doc, view) { list.SetWorkers(&workers); }
  void AddWorkers(int n) {
    for (int i = 0; i < n; ++i)
      workers.push_back(std::make_unique<Synthesis>(i, doc.params, goal, doc.results, doc.variables, doc.stats,
                                                    doc.pendings));
  }
  void Store(double f) { doc.results.Append(Judged(f)); }
  void AddPending(double f) {
    auto p = std::make_unique<PendingVariant>(*Judged(f), 0, 0);
    doc.pendings.Append(std::move(p));
  }
  std::vector<std::string> Column(int c) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.RowCount(); ++i) texts.push_back(list.Text(i, c));
    return texts;
  }
  int Selected() const {
    for (int i = 0; i < list.RowCount(); ++i)
      if (list.RowAt(i).selected) return i;
    return -1;
  }

  // Members are built in declaration order, so doc and view already exist when list's constructor
  // receives them.
  Document doc;
  GoalData goal;
  ResultsList::Workers workers;
  RecordingView view;
  ResultsList list;
};

}  // namespace

TEST_F(ResultsListTest, RowsOfAllThreeKindsInFitnessOrder) {
  AddWorkers(2);
  AddPending(0.3);
  Store(0.7);
  Store(0.9);
  Store(0.5);
  list.Refresh(true, false);
  ASSERT_EQ(list.RowCount(), 6);
  EXPECT_EQ(list.WorkerRows(), 2);
  EXPECT_EQ(list.PendingEnd(), 3);
  // The two worker rows and the pending row come first; the results follow in falling fitness
  // (0.9, 0.7, 0.5).
  EXPECT_EQ(Column(1), (std::vector<std::string>{"not ready", "not ready", "30.00000", "90.00000", "70.00000",
                                                 "50.00000"}));
  std::vector<int> icons;
  for (int i = 0; i < list.RowCount(); ++i) icons.push_back(list.RowAt(i).icon);
  EXPECT_EQ(icons, (std::vector<int>{kIconWorker, kIconWorker, kIconPending, kIconCurrent, kIconCurrent, kIconCurrent}));
  // The first result row is selected after a full refresh.
  EXPECT_EQ(Selected(), 3);
  EXPECT_EQ(view.shown.back(), 3);
  // Row 4 is the second result row, hence "2 / 3". Row 1 is a worker row, which has no position
  // among the results, hence "0 / 3".
  list.SetSelectedRow(4);  // the 0.7 row
  EXPECT_EQ(list.PositionText(), "2 / 3");
  list.SetSelectedRow(1);
  EXPECT_EQ(list.PositionText(), "0 / 3");

  // A worker that ended turns its row into a no-worker row; zero values of
  // stored variants read "may be INF".
  workers[1].reset();
  Store(0.0);
  list.Refresh(false, false);
  EXPECT_EQ(list.RowAt(1).icon, kIconNoWorker);
  // Judged(0.0) sets both fitness and allScore to 0, so both columns show the text for zero.
  EXPECT_EQ(list.Text(list.RowCount() - 1, 1), "may be INF");
  EXPECT_EQ(list.Text(list.RowCount() - 1, 2), "may be INF");
}

TEST_F(ResultsListTest, EqualFitnessGoesOnTopInBothOrders) {
  Store(0.5);
  Store(0.7);
  list.Refresh(true, false);
  // Append returns the new entry, so its row can be identified after the refresh.
  ResultEntry* second07 = doc.results.Append(Judged(0.7));
  list.Refresh(false, false);
  ASSERT_EQ(list.RowCount(), 3);
  EXPECT_EQ(list.RowAt(0).node->entry, second07);  // above the older 0.7
  // Ids count from 1 in store order; id 1 is the 0.5 stored first.
  EXPECT_EQ(list.RowAt(2).node->entry->id, 1u);

  list.SetSortByFitness(false);
  EXPECT_TRUE(list.Modified());
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < list.RowCount(); ++i) ids.push_back(list.RowAt(i).node->entry->id);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{3, 2, 1}));
  Store(0.1);
  list.Refresh(false, false);
  EXPECT_EQ(list.RowAt(0).node->entry->id, 4u);  // the newest on top
}

TEST_F(ResultsListTest, ResortKeepsTheSelectedResult) {
  for (double f : {0.2, 0.9, 0.4}) Store(f);
  list.Refresh(true, false);
  list.DeselectAll();
  // In fitness order the rows are 0.9 (id 2), 0.4 (id 3), 0.2 (id 1), so row 2 is id 1.
  list.SetRowSelected(2, true);  // 0.2, id 1
  list.SetFocused(2);
  list.SetSelectedRow(2);
  list.SetSortByFitness(false);
  // In id order the rows become 3, 2, 1, so id 1 stays at row 2.
  EXPECT_EQ(list.SelectedRow(), 2);  // id 1 is the oldest: the last row
  EXPECT_EQ(list.RowAt(2).node->entry->id, 1u);
  list.SetSortByFitness(true);
  EXPECT_EQ(list.RowAt(list.SelectedRow()).node->entry->id, 1u);
  EXPECT_EQ(Selected(), list.SelectedRow());
}

TEST_F(ResultsListTest, FollowBestMovesOnlyForANewBest) {
  for (bool byFitness : {true, false}) {
    SCOPED_TRACE(byFitness);
    doc.results.Clear();
    list.Reset();
    // Reset between passes clears the selection and state left by the previous sort order.
    list.SetSortByFitness(byFitness);
    Store(0.5);
    Store(0.6);
    list.Refresh(true, false);
    list.SetFollowBest(true);
    ASSERT_GE(list.SelectedRow(), 0);
    EXPECT_EQ(list.RowAt(list.SelectedRow()).fitness, 0.6);
    // 0.55 is below the shown 0.6, so following the best does not move the selection.
    Store(0.55);  // worse: the selection stays
    list.Refresh(false, false);
    EXPECT_EQ(list.RowAt(list.SelectedRow()).fitness, 0.6);
    Store(0.8);  // a new best
    list.Refresh(false, false);
    EXPECT_EQ(list.RowAt(list.SelectedRow()).fitness, 0.8);
    EXPECT_EQ(Selected(), list.SelectedRow());
    EXPECT_EQ(view.shown.back(), list.SelectedRow());
  }
}

TEST_F(ResultsListTest, RemoveBelowFiftyAndRemoveSelected) {
  for (double f : {0.2, 0.9, 0.5, 0.45, 0.7, 0.1}) Store(f);
  list.Refresh(true, false);
  // The threshold is a percentage, and 0.5 is kept: 0.2, 0.45 and 0.1 go.
  list.RemoveBelow(50);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"90.00000", "70.00000", "50.00000"}));
  EXPECT_EQ(doc.results.Count(), 3u);
  EXPECT_EQ(list.Tree().Size(), 3);

  // Removing the best recomputes the period's best.
  list.DeselectAll();
  list.SetRowSelected(0, true);
  list.SetFocused(0);
  list.RemoveSelected();
  EXPECT_EQ(Column(1), (std::vector<std::string>{"70.00000", "50.00000"}));
  EXPECT_DOUBLE_EQ(doc.results.currentBest, 0.7);
  // After removal the store holds 0.5 and then 0.7 in append order, so the new best is at index 1.
  EXPECT_EQ(doc.results.currentBestIndex, 1);  // 0.5 (index 0), 0.7 (index 1)
  EXPECT_EQ(list.Focused(), 0);
  EXPECT_EQ(view.shown.back(), 0);

  // By number nothing stops the walk.
  Store(0.3);
  list.Refresh(false, false);
  list.SetSortByFitness(false);
  list.RemoveBelow(60);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"70.00000"}));
}

// The formula and its size are in the list; results that read the same as
// an older one go, the oldest of each text stays wherever the rows are.
TEST_F(ResultsListTest, FormulaColumnsAndDuplicatesRemoved) {
  Compiler compiler;
  const struct {
    const char* text;
    double fitness;
  } stored[] = {{"x*sin(x)", 0.5}, {"x+1", 0.9}, {"x*sin(x)", 0.8}, {"x*sin(x)", 0.5}, {"x+1", 0.2}, {"x", 0.1}};
  for (const auto& r : stored) {
    auto v = Judged(r.fitness);
    v->Setup(nullptr, &doc.variables, -1, 0, 0.01, compiler.Compile(r.text, doc.variables).get(), false);
    doc.results.Append(std::move(v));
  }
  // The pending row is the top row in both columns, with empty formula and size.
  AddPending(0.3);  // no tree: no formula to show
  list.Refresh(true, false);
  EXPECT_EQ(Column(ResultsList::kColumnFormula),
            (std::vector<std::string>{"", "x+1", "x*sin(x)", "x*sin(x)", "x*sin(x)", "x+1", "x"}));
  EXPECT_EQ(Column(ResultsList::kColumnSize), (std::vector<std::string>{"", "3", "4", "4", "4", "3", "1"}));
  // The best x*sin(x) is a younger copy: it goes although it is on top.
  EXPECT_EQ(list.RemoveDuplicates(), 3);
  EXPECT_EQ(Column(ResultsList::kColumnFormula), (std::vector<std::string>{"", "x+1", "x*sin(x)", "x"}));
  std::vector<std::uint32_t> ids;
  for (ResultEntry* e = doc.results.Head(); e; e = e->next) ids.push_back(e->id);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2, 6}));
  EXPECT_DOUBLE_EQ(doc.results.currentBest, 0.9);
  EXPECT_EQ(list.Tree().Size(), 3);
  EXPECT_TRUE(list.Modified());
  EXPECT_EQ(doc.pendings.Count(), 1u);  // pending variants are not results
  EXPECT_EQ(list.RemoveDuplicates(), 0);
}

TEST_F(ResultsListTest, ClearEmptiesPendingsAndResults) {
  AddWorkers(1);
  AddPending(0.2);
  AddPending(0.3);
  Store(0.4);
  list.Refresh(true, false);
  ASSERT_EQ(list.RowCount(), 4);
  list.ClearResults();
  // Only the worker row is left, and PendingEnd falls to just after it.
  EXPECT_EQ(list.RowCount(), 1);
  EXPECT_EQ(list.PendingEnd(), 1);
  EXPECT_EQ(doc.pendings.Count(), 0u);
  EXPECT_EQ(doc.results.Count(), 0u);
  EXPECT_EQ(list.Tree().Size(), 0);
  EXPECT_TRUE(list.Modified());
}

TEST_F(ResultsListTest, PendingRowsTakenByWorkersDisappearFromTheFront) {
  AddPending(0.2);
  AddPending(0.3);
  AddPending(0.4);
  list.Refresh(true, false);
  {
    // Taken under the pending store's lock, as a worker takes one; after Rewind, TakeNext takes
    // the first appended (0.2).
    Locker lock(doc.pendings.lock);
    doc.pendings.Rewind();
    doc.pendings.TakeNext();
  }
  list.Refresh(false, false);
  // The remaining pending rows keep their append order, 0.3 before 0.4, not a fitness order.
  EXPECT_EQ(Column(1), (std::vector<std::string>{"30.00000", "40.00000"}));
}

TEST_F(ResultsListTest, ALockThatCannotBeTakenChangesNothing) {
  Store(0.4);
  CaptureReporter log;
  // The next lock attempt fails; Refresh builds no rows and reports the failure, which the
  // CaptureReporter catches at SysError level.
  doc.results.lock.InjectFailures(1);
  list.Refresh(true, false);
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(log.Texts(LogLevel::SysError), std::vector<std::string>{"Can't lock Mutex"});
}

TEST(ResultsPlot, GoalCurveAndFittedViews) {
  GoalData g;
  g.x = {0, 1, 2, 3, 4};
  g.y = {0, 1, 4, 9, 16};
  for (int i = 0; i < 8; ++i) {
    g.additionalX.push_back(0.25 + i * 0.5);
    g.additionalY.push_back(i);
  }
  g.Finalize();
  const auto points = GoalCurvePoints(g);
  // The five goal points and eight extra points merge in x order, with extra x running from 0.25
  // to 3.75 in steps of 0.5.
  ASSERT_EQ(points.size(), 13u);
  EXPECT_EQ(points[0].first, 0);
  EXPECT_EQ(points[1].first, 0.25);
  EXPECT_EQ(points[2].first, 0.75);
  EXPECT_EQ(points[3].first, 1);
  EXPECT_EQ(points[12].first, 4);

  // With no goal and no function, a fixed square from -10.5 to 10.5 is used.
  EXPECT_EQ(FittedView(nullptr, {}), (ViewRect{-10.5, -10.5, 21, 21}));
  GoalData unit;
  unit.x = {0, 1};
  unit.y = {2, 4};
  unit.Finalize();
  const ViewRect v = FittedView(&unit, {});
  // A margin of 2.5% of each range goes on both sides: x from 0 to 1 becomes -0.025 with width
  // 1.05, and y from 2 to 4 becomes 1.95 with height 2.1.
  EXPECT_DOUBLE_EQ(v.x, -0.025);
  EXPECT_DOUBLE_EQ(v.width, 1.05);
  EXPECT_DOUBLE_EQ(v.y, 1.95);
  EXPECT_DOUBLE_EQ(v.height, 2.1);
  // A result above the goal widens the y range; non-finite values are skipped.
  const ViewRect w = FittedView(&unit, [](double x) { return x == 0 ? NAN : 10.0; });
  // y now spans 2 to 10, so the margin is 0.2 and the top is 10.2; the NaN at x = 0 is ignored.
  EXPECT_DOUBLE_EQ(w.y + w.height, 2 - 8 * 0.025 + 8 * 1.05);
  // Without a goal and without a finite value: 0 high at 0.
  const ViewRect z = FittedView(nullptr, [](double) { return INFINITY; });
  EXPECT_EQ(z.y, 0);
  EXPECT_EQ(z.height, 0);
}

TEST(ResultsRows, FitnessTexts) {
  // Fitness is shown as a percentage with five decimals. The flag makes 0 read "not ready", and a
  // negative value reads "may be INF".
  EXPECT_EQ(FitnessText(0.987654321, false), "98.76543");
  EXPECT_EQ(FitnessText(0, true), "not ready");
  EXPECT_EQ(FitnessText(-1, false), "may be INF");
}
