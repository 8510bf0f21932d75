// The pieces the command line and the Python module share: the goal from
// columns, the timed search, and the records of a project's formulas.

#include "synthesis/TimedSearch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "expr/Compiler.h"
#include "goal/GoalColumns.h"
#include "support/CaptureReporter.h"
#include "synthesis/ProjectRecords.h"

namespace {

// y = a^2 + 3 b on `n` rows.
void TableGoal(Document& doc, std::size_t n = 30) {
  // The `a` values are spaced evenly from -1 to 1 across the rows, so n must be at least 2. With n
  // of 1 the single value is 0/0.
  std::vector<double> a(n), b(n), y(n);
  for (std::size_t i = 0; i < n; ++i) {
    a[i] = -1 + 2.0 * static_cast<double>(i) / static_cast<double>(n - 1);
    b[i] = std::sin(3.0 * static_cast<double>(i));
    y[i] = a[i] * a[i] + 3 * b[i];
  }
  // An empty problem means the columns were accepted. An ASSERT inside a void helper only returns
  // from the helper, not from the test.
  ASSERT_EQ(SetColumnsGoal(doc.goal, {a, b}, y, {"a", "b"}).problem, "");
  doc.params.searchMethod = SynthesisParams::kSearchEvolution;
  doc.params.threadCount = 1;
  doc.params.restartByTime = 0;
  // Far above the 3000 trials the repeatable test allows, unlike the small restart value that
  // makes a run store results often.
  doc.params.restartValue = 1000000000;
  doc.params.populationSize = 50;
}

std::vector<std::string> Texts(Document& doc) {
  std::vector<std::string> texts;
  // The texts follow ListFormulas order, so comparing two lists also compares the order of the
  // formulas.
  for (const ProjectFormula& f : ListFormulas(doc)) texts.push_back(f.variant->Text());
  return texts;
}

// As the wait between passes it sleeps the given time and never asks for a stop. Only the trial or
// time limit ends such a run.
bool NeverStop(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return false;
}

// Returns the first field with the key, or null. Callers dereference the result directly, so the
// key must be present.
const RecordValue* Find(const Record& r, const std::string& key) {
  for (const RecordField& f : r)
    if (key == f.key) return &f.value;
  return nullptr;
}

}  // namespace

TEST(GoalColumns, OneColumnIsAGoalOfPointsInX) {
  Document doc;
  const ColumnsGoal made = SetColumnsGoal(doc.goal, {{3, 1, 2, 1, 0}}, {30, 10, 20, 11, 0}, {"speed"});
  EXPECT_EQ(made.problem, "");
  // x = 1 appears twice, and only the first pair (1, 10) is kept. The rest are sorted by x.
  EXPECT_EQ(made.droppedPoints, 1u);
  EXPECT_FALSE(doc.goal.IsTable());
  EXPECT_EQ(doc.variables.Names(), std::vector<std::string>{"x"});
  EXPECT_EQ(doc.goal.gridPoints, (std::vector<GoalPoint>{{0, 0}, {1, 10}, {2, 20}, {3, 30}}));
  const GoalData* goal = doc.goal.GetGoal(true);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->x, (std::vector<double>{0, 1, 2, 3}));  // no points made up between them
}

TEST(GoalColumns, SeveralColumnsAreATableNamedAfterThem) {
  Document doc;
  const ColumnsGoal made =
      SetColumnsGoal(doc.goal, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {1, 1, 2}, {"temp (C)", "", "sin"}, "volts");
  EXPECT_EQ(made.problem, "");
  ASSERT_TRUE(doc.goal.IsTable());
  // "temp (C)" becomes "temp_C", the unnamed second column becomes "x2", and "sin" becomes "sin_".
  EXPECT_EQ(doc.variables.Names(), (std::vector<std::string>{"temp_C", "x2", "sin_"}));
  EXPECT_EQ(doc.goal.Table().yName, "volts");
  ASSERT_NE(doc.goal.GetGoal(true), nullptr);
  // A table again gives way to points.
  EXPECT_EQ(SetColumnsGoal(doc.goal, {{1, 2}}, {3, 4}).problem, "");
  EXPECT_FALSE(doc.goal.IsTable());
  EXPECT_EQ(doc.variables.Names(), std::vector<std::string>{"x"});
}

TEST(GoalColumns, RefusesWhatMakesNoGoal) {
  Document doc;
  const std::vector<std::vector<double>> seventeen(17, std::vector<double>{1, 2});
  EXPECT_EQ(SetColumnsGoal(doc.goal, seventeen, {1, 2}).problem, "A goal has from 1 to 16 input variables");
  EXPECT_EQ(SetColumnsGoal(doc.goal, {{1, 2}, {1}}, {1, 2}).problem,
            "The table's columns are not all of the same length");
  // Three equal x values leave a single point.
  EXPECT_EQ(SetColumnsGoal(doc.goal, {{1, 1, 1}}, {1, 2, 3}).problem, "Points number in grid must be more than one");
  EXPECT_EQ(SetColumnsGoal(doc.goal, {{1, NAN}}, {1, 2}).problem, "Grid points must be finite numbers");
  // The message counts rows from 1, so y[1] is reported as row 2.
  EXPECT_EQ(SetColumnsGoal(doc.goal, {{1, 2}, {3, 4}}, {1, INFINITY}).problem,
            "Row 2 of column \"y\" is not a finite number");
  EXPECT_EQ(doc.variables.Names(), std::vector<std::string>{"x"});  // nothing changed
}

TEST(TimedSearch, ASeededRunOfOneWorkerWithATrialLimitIsRepeatable) {
  std::vector<std::string> first;
  for (int run = 0; run < 2; ++run) {
    Document doc;
    TableGoal(doc);
    TimedSearch search(doc);
    // Seed 77 and a limit of 3000 trials. With one worker, the same seed must give the same
    // formulas in both runs.
    ASSERT_TRUE(search.Start(77, 3000));
    // A time limit of 0 leaves the trial limit to end the run, hence kFinished.
    EXPECT_EQ(search.Run(0, 20, NeverStop), TimedSearch::End::kFinished);
    EXPECT_EQ(doc.stats.currentStats.processed, 3000u);
    EXPECT_GT(search.Evaluations().judged, 0u);
    EXPECT_GE(search.Evaluations().judged, search.Evaluations().computed);
    EXPECT_GT(doc.pendings.Count(), 0u);  // the population's best are kept
    if (run == 0)
      first = Texts(doc);
    else
      EXPECT_EQ(Texts(doc), first);
  }
}

TEST(TimedSearch, StopsAtTheTimeLimitOrWhenTheWaitSaysSo) {
  Document doc;
  TableGoal(doc);
  doc.params.threadCount = 2;
  TimedSearch search(doc);
  ASSERT_TRUE(search.Start(std::nullopt));
  int passes = 0;
  SearchProgress progress;
  EXPECT_EQ(search.Run(0.3, 50, NeverStop, [&](const TimedSearch::Pass& pass) {
    ++passes;
    EXPECT_FALSE(pass.autosaveDue);
    progress = search.Progress(pass.seconds);  // while the workers run
  }),
            TimedSearch::End::kTimeLimit);
  EXPECT_GE(search.Seconds(), 0.3);  // not cut short
  EXPECT_GE(passes, 1);
  EXPECT_FALSE(search.Controller().Running());
  EXPECT_GT(doc.pendings.Count(), 0u);  // the workers' variants, as a stop keeps them
  EXPECT_GT(progress.stats.processed, 0u);
  EXPECT_GT(progress.evaluations.judged, 0u);
  EXPECT_GT(progress.bestFitness, 0);
  EXPECT_NE(progress.bestText, "");
  const std::string line = ProgressLine(progress);
  EXPECT_NE(line.find(" processed "), std::string::npos) << line;
  EXPECT_NE(line.find(progress.bestText), std::string::npos) << line;

  // A second search on the same document, starting with the pendings the first one kept.
  TimedSearch again(doc);
  ASSERT_TRUE(again.Start(5));
  int waits = 0;
  // The wait returns true on its third call. The count stays 3, so no wait follows the stop.
  EXPECT_EQ(again.Run(0, 10, [&](int) { return ++waits == 3; }), TimedSearch::End::kStopped);
  EXPECT_EQ(waits, 3);
  EXPECT_FALSE(again.Controller().Running());
}

TEST(ProjectRecords, RecordsOfResultsPendingsStatsAndParams) {
  Document doc;
  TableGoal(doc, 10);
  Compiler compiler;
  auto tree = compiler.Compile("a*a+3*b", doc.variables);
  ASSERT_NE(tree, nullptr);
  ResultEntry* entry = AddVariant(doc, *tree);
  ASSERT_NE(entry, nullptr);
  const Record result = ResultRecord(*entry);
  std::vector<std::string> keys;
  for (const RecordField& f : result) keys.push_back(f.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "currentPeriod", "text", "fitness", "allScore", "size"}));
  EXPECT_EQ(std::get<std::string>(*Find(result, "text")), "a*a+3*b");
  // The tree a*a+3*b has seven elements: a, a, *, 3, b, *, +.
  EXPECT_EQ(std::get<std::int64_t>(*Find(result, "size")), 7);
  const BestFormula best = FindBestFormula(doc);
  const Record withFlag = FormulaRecord(best);
  EXPECT_EQ(std::get<bool>(*Find(withFlag, "pending")), false);
  EXPECT_TRUE(FormulaRecord(ProjectFormula()).empty());
  EXPECT_EQ(std::get<std::string>(*Find(ParamsRecord(doc.params), "searchMethod")), "evolution");
  EXPECT_EQ(StatsRecord(PeriodStats()).size(), 5u);  // refusedBetweenPoints the fifth
  EXPECT_EQ(FormulaFront(ListFormulas(doc)), std::vector<std::size_t>{0});
  std::string error;
  const std::string python = ExportFormula(best, FormulaForm::kPython, doc.variables.Names(), &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(python.rfind("# y = a*a+3*b\n# result #1, fitness ", 0), 0u) << python;
  EXPECT_NE(python.find("def f(a, b):"), std::string::npos);
  EXPECT_EQ(ExportFormula(best, FormulaForm::kText, {"a", "b"}, &error), "a*a+3*b\n");
  // "def" is a Python keyword, so the Python form is refused with an empty result and an error.
  EXPECT_EQ(ExportFormula(best, FormulaForm::kPython, {"a", "def"}, &error), "");
  EXPECT_NE(error, "");
}
