/*
 * Checks how GoalDefinition turns its settings, grid points or a table into GoalData, and how it
 * reports what it refuses. Each test binds a GoalDefinition to a VariableTable, which the goal
 * rewrites (ranges, and names for tables). It then sets settings, gridPoints or a table and calls
 * GetGoal(silent), which returns the built data or null. LastFailure keeps the message, level and
 * position of a refusal, and a CaptureReporter alive in the scope collects what was logged. A goal
 * is rebuilt only after InputChanged, SetTable or Reset, and the tests rely on that order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "goal/GoalDefinition.h"
#include "support/CaptureReporter.h"

namespace {

using Points = std::vector<GoalPoint>;
using Values = std::vector<double>;

// Default settings with only the count and apcf changed; paired with gridPoints in the tests
// below, they give the resampled grid, so these settings select the grid source.
GoalSettings PointsGoal(int count, int apcf = 0) {
  GoalSettings s;
  s.pointsCount = count;
  s.apcf = apcf;
  return s;
}

}  // namespace

// Three goal points over [0, 2] give a step of 1, so x is 0, 1, 2; one additional point per
// interval lands at each midpoint, 0.5 and 1.5, with y 0.25 and 2.25. The goal also sets the
// variable's range to [Min X, Max X].
TEST(Goal, ExpressionSourceSamplesGoalAndAdditionalPoints) {
  VariableTable t("x");
  GoalDefinition goal(t);
  goal.settings = GoalSettings::Expression("x^2", 0, 2, 3, 1);
  const GoalData* g = goal.GetGoal(false);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->x, (Values{0, 1, 2}));
  EXPECT_EQ(g->y, (Values{0, 1, 4}));
  EXPECT_EQ(g->additionalX, (Values{0.5, 1.5}));
  EXPECT_EQ(g->additionalY, (Values{0.25, 2.25}));
  EXPECT_EQ(g->yMin, 0);
  EXPECT_EQ(g->yMax, 4);
  EXPECT_EQ(g->xFirst, 0);
  EXPECT_EQ(g->xLast, 2);
  EXPECT_EQ(g->constRange, 4);
  ASSERT_NE(g->expression, nullptr);
  EXPECT_EQ(g->expression->Text(), "x^2");
  EXPECT_EQ(t[0].min, 0);
  EXPECT_EQ(t[0].max, 2);
  EXPECT_FALSE(goal.RangeWarning());

  // The last x is exactly Max X, whatever the step's rounding.
  goal.settings = GoalSettings::Expression("x", -1, 0.7, 7);
  // Without this call GetGoal would hand back the goal built from "x^2", as
  // BuiltOnceUntilAnInputChanges shows.
  goal.InputChanged();
  g = goal.GetGoal(true);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->x.back(), 0.7);
  EXPECT_EQ(g->y.back(), 0.7);
  EXPECT_TRUE(g->additionalX.empty());
  EXPECT_EQ(g->constRange, 1);
}

// silent only mutes some failures. Range, empty-text and point-count problems are logged even when
// silent, while parse errors and infinite values are logged only when not silent. In every case
// LastFailure holds the same message and level.
TEST(Goal, ExpressionFailuresAndTheirReports) {
  const struct {
    GoalSettings settings;
    bool silent;
    LogLevel level;
    const char* message;
    bool shown;  // reported through the log in this use
  } cases[] = {
      {GoalSettings::Expression("x", 1, 1, 2), true, LogLevel::Warning, "Min X must be lower than Max X", true},
      {GoalSettings::Expression("x", 2, 1, 2), false, LogLevel::Warning, "Min X must be lower than Max X", true},
      {GoalSettings::Expression("", 0, 1, 2), true, LogLevel::Warning, "Input Expression must be entered", true},
      // Ranges that cannot be sampled: nothing is built from them, even silently.
      {GoalSettings::Expression("x", -INFINITY, INFINITY, 3), true, LogLevel::Warning, "Min X and Max X must be finite numbers",
       true},
      {GoalSettings::Expression("x", 0, INFINITY, 3), false, LogLevel::Warning, "Min X and Max X must be finite numbers", true},
      {GoalSettings::Expression("x", NAN, 1, 3), true, LogLevel::Warning, "Min X and Max X must be finite numbers", true},
      {GoalSettings::Expression("x", 0, NAN, 3), true, LogLevel::Warning, "Min X and Max X must be finite numbers", true},
      {GoalSettings::Expression("x", -1e308, 1e308, 3), true, LogLevel::Warning, "The range from Min X to Max X is too wide",
       true},
      {GoalSettings::Expression("2x", 0, 1, 2), false, LogLevel::Warning,
       "No operation for argument\nExpression: 2x\nCharacter Number: 2", true},
      {GoalSettings::Expression("2x", 0, 1, 2), true, LogLevel::Warning,
       "No operation for argument\nExpression: 2x\nCharacter Number: 2", false},
      {GoalSettings::Expression("1/x", -1, 1, 3), false, LogLevel::Error, "Expression is infinite or indefinite at X = 0", true},
      {GoalSettings::Expression("1/x", -1, 1, 3), true, LogLevel::Error, "Expression is infinite or indefinite at X = 0", false},
      {GoalSettings::Expression("1/(x-0.5)", 0, 1, 2, 1), false, LogLevel::Error,
       "Expression is infinite or indefinite at X = 0.5", true},
      {GoalSettings::Expression("x", 0, 1, 2000000000), true, LogLevel::Warning,
       "Too many points: the goal may have at most 10000000 goal and additional points together", true},
      {GoalSettings::Expression("x", 0, 1, 100000, 100), true, LogLevel::Warning,
       "Too many points: the goal may have at most 10000000 goal and additional points together", true},
  };
  // A fresh table and goal per case keep one case's cached goal or failure out of the next; the
  // reporter captures only this case's log.
  for (const auto& c : cases) {
    VariableTable t("x");
    GoalDefinition goal(t);
    goal.settings = c.settings;
    CaptureReporter log;
    EXPECT_EQ(goal.GetGoal(c.silent), nullptr) << c.message;
    EXPECT_FALSE(goal.goalBuilt);
    EXPECT_EQ(goal.LastFailure().level, c.level) << c.message;
    EXPECT_EQ(goal.LastFailure().message, c.message);
    // Comparing the count at the case's level with the count of all messages shows that nothing
    // was logged at any other level.
    const auto texts = log.Texts(c.level);
    EXPECT_EQ(texts.size(), c.shown ? 1u : 0u) << c.message;
    EXPECT_EQ(log.Messages().size(), texts.size());
  }
  // A parse error also records the position where it was found; for "x+)" that is 2.
  VariableTable t("x");
  GoalDefinition goal(t);
  goal.settings = GoalSettings::Expression("x+)", 0, 1, 2);
  EXPECT_EQ(goal.GetGoal(true), nullptr);
  EXPECT_EQ(goal.LastFailure().errorPosition, 2);
}

// The most points a goal may have is a count it may have: exactly
// kMaxPoints goal and additional points together are built, one more is
// refused, from a formula and from the grid alike.
TEST(Goal, AGoalOfExactlyTheMostPointsIsBuilt) {
  // The counts below are tuned to this limit: 3333334 goal points with apcf 2 add 3333333 * 2 =
  // 6666666 additional points, 10000000 in all. 5000001 grid points with apcf 1 make 10000001, one
  // too many.
  static_assert(GoalDefinition::kMaxPoints == 10000000, "the cases below count to ten million");
  const struct {
    GoalSettings settings;
    bool built;
  } cases[] = {
      {GoalSettings::Expression("x", 0, 1, 3333334, 2), true},  // 3333334 + 3333333 * 2
      {GoalSettings::Expression("x", 0, 1, 10000001), false},
      {PointsGoal(10000000), true},
      {PointsGoal(5000001, 1), false},  // 5000001 + 5000000
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.pointsCount);
    VariableTable t("x");
    GoalDefinition goal(t);
    goal.settings = c.settings;
    // Set in every case so that the grid-source cases resample [0, 1]; the expression cases leave
    // it unused, and both kinds end at x 1.
    goal.gridPoints = {{0, 0}, {1, 2}};
    CaptureReporter log;
    const GoalData* g = goal.GetGoal(true);
    ASSERT_EQ(g != nullptr, c.built) << goal.LastFailure().message;
    if (!c.built) {
      EXPECT_NE(goal.LastFailure().message.find("at most 10000000"), std::string::npos);
      continue;
    }
    // Only built goals reach this check, and each one has exactly the limit.
    EXPECT_EQ(static_cast<long long>(g->x.size() + g->additionalX.size()), GoalDefinition::kMaxPoints);
    EXPECT_EQ(g->xLast, 1);
  }
}

// 1/x sampled only at -1 and 1 never hits 0, so the goal is built. The range check over [-1, 1]
// still fails, which sets RangeWarning and logs one warning.
TEST(Goal, RangeWarningDoesNotFailTheGoal) {
  VariableTable t("x");
  GoalDefinition goal(t);
  goal.settings = GoalSettings::Expression("1/x", -1, 1, 2);
  {
    CaptureReporter log;
    ASSERT_NE(goal.GetGoal(false), nullptr);
    EXPECT_TRUE(goal.RangeWarning());
    EXPECT_EQ(log.Texts(LogLevel::Warning),
              std::vector<std::string>{"Expression may be infinite or indefinite at some points\n(Not always)"});
  }
  // After the input change the goal is rebuilt silently: the warning flag is set again, but
  // nothing is logged.
  goal.InputChanged();
  CaptureReporter log;
  ASSERT_NE(goal.GetGoal(true), nullptr);
  EXPECT_TRUE(goal.RangeWarning());
  EXPECT_TRUE(log.Messages().empty());
}

// Goal intervals are split among the grid intervals and y is interpolated linearly. With grid 0,
// 1, 3 and count 5, each grid interval takes two goal intervals, giving 0, 0.5, 1, 2, 3. With
// three grid intervals and four goal intervals, the one extra goes to the middle interval [1, 2],
// where x 1.5 gives y 2.5. In the last case the count of 3 is raised to the 5 points given, and
// the grid then merges to (0,0), (1,7), (2,4).
TEST(Goal, PointsSourceResamplesTheGrid) {
  const struct {
    Points grid;
    int count;
    int apcf;
    Values x, y, additionalX, additionalY;
  } cases[] = {
      {{{0, 0}, {1, 10}, {3, 30}}, 5, 0, {0, 0.5, 1, 2, 3}, {0, 5, 10, 20, 30}, {}, {}},
      {{{0, 0}, {1, 1}, {2, 4}, {3, 9}}, 5, 0, {0, 1, 1.5, 2, 3}, {0, 1, 2.5, 4, 9}, {}, {}},
      {{{0, 0}, {1, 1}, {2, 4}, {3, 9}}, 4, 0, {0, 1, 2, 3}, {0, 1, 4, 9}, {}, {}},
      // Seven grid intervals share nine goal intervals: the two extras go to intervals 1 and 5.
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}, 10, 0,
       {0, 1, 1.5, 2, 3, 4, 5, 5.5, 6, 7}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, {}},
      // Additional points interpolate in the grid interval of their goal interval.
      {{{0, 0}, {2, 2}, {4, 0}}, 3, 1, {0, 2, 4}, {0, 2, 0}, {1, 3}, {1, 1}},
      {{{0, 0}, {2, 2}, {4, 0}}, 5, 1, {0, 1, 2, 3, 4}, {0, 1, 2, 1, 0}, {0.5, 1.5, 2.5, 3.5}, {0.5, 1.5, 1.5, 0.5}},
      // The count is at least the number of grid points.
      {{{0, 1}, {1, 2}, {2, 3}}, 2, 0, {0, 1, 2}, {1, 2, 3}, {}, {}},
      // Unsorted with equal x: sorted, and the first non-zero y of a run wins. The
      // count was clamped to the five points the grid held before merging.
      {{{2, 4}, {0, 0}, {1, 0}, {1, 7}, {1, 9}}, 3, 0, {0, 0.5, 1, 1.5, 2}, {0, 3.5, 7, 5.5, 4}, {}, {}},
  };
  for (const auto& c : cases) {
    VariableTable t("x");
    GoalDefinition goal(t);
    goal.settings = PointsGoal(c.count, c.apcf);
    goal.gridPoints = c.grid;
    const GoalData* g = goal.GetGoal(true);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->x, c.x);
    EXPECT_EQ(g->y, c.y);
    EXPECT_EQ(g->additionalX, c.additionalX);
    EXPECT_EQ(g->additionalY, c.additionalY);
    // gridPoints is read after GetGoal, which sorts and merges it in place, so its front and back
    // are the sorted extents.
    EXPECT_EQ(t[0].min, goal.gridPoints.front().x);
    EXPECT_EQ(t[0].max, goal.gridPoints.back().x);
    // A grid goal carries no expression.
    EXPECT_EQ(g->expression, nullptr);
  }
}

// Non-finite coordinates are refused, and so are finite ones whose x or y difference overflows to
// infinity, as 1e308 - (-1e308) does.
TEST(Goal, PointsSourceNeedsFiniteUsableGridPoints) {
  const struct {
    Points grid;
    const char* message;
  } cases[] = {
      {{{0, 0}, {INFINITY, 1}}, "Grid points must be finite numbers"},
      {{{NAN, 0}, {1, 1}, {2, 2}}, "Grid points must be finite numbers"},
      {{{0, 0}, {1, -INFINITY}}, "Grid points must be finite numbers"},
      {{{-1e308, 0}, {1e308, 1}}, "Grid points are too far apart"},
      {{{0, -1e308}, {1, 1e308}}, "Grid points are too far apart"},
  };
  for (const auto& c : cases) {
    VariableTable t("x");
    GoalDefinition goal(t);
    goal.settings = PointsGoal(5, 1);
    goal.gridPoints = c.grid;
    CaptureReporter log;
    EXPECT_EQ(goal.GetGoal(true), nullptr) << c.message;
    EXPECT_EQ(goal.LastFailure().message, c.message);
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{c.message});
  }
  // Wide but representable: built, every value finite.
  VariableTable t("x");
  GoalDefinition goal(t);
  goal.settings = PointsGoal(5, 1);
  goal.gridPoints = {{-1e307, -1e307}, {1e307, 1e307}};
  const GoalData* g = goal.GetGoal(true);
  ASSERT_NE(g, nullptr);
  for (double v : g->x) EXPECT_TRUE(std::isfinite(v));
  for (double v : g->additionalY) EXPECT_TRUE(std::isfinite(v));
}

// The range's width is checked too: 1.7e308 - (-1.7e308) overflows, while 1e307 - (-1e307) does
// not.
TEST(Goal, RangeProblems) {
  EXPECT_EQ(GoalDefinition::RangeProblem(0, 1), "");
  EXPECT_EQ(GoalDefinition::RangeProblem(-1e307, 1e307), "");
  EXPECT_EQ(GoalDefinition::RangeProblem(2, 1), "Min X must be lower than Max X");
  EXPECT_EQ(GoalDefinition::RangeProblem(1, 1), "Min X must be lower than Max X");
  EXPECT_EQ(GoalDefinition::RangeProblem(-INFINITY, 1), "Min X and Max X must be finite numbers");
  EXPECT_EQ(GoalDefinition::RangeProblem(-1.7e308, 1.7e308), "The range from Min X to Max X is too wide");
}

// The grid is set again each pass because GetGoal merges it in place. Two points at x 1 become (1,
// 2), the first non-zero y, leaving one point and a refusal that is logged only when not silent.
TEST(Goal, PointsSourceNeedsTwoGridPoints) {
  VariableTable t("x");
  GoalDefinition goal(t);
  for (bool silent : {false, true}) {
    goal.gridPoints = {{1, 2}, {1, 3}};  // merge to one point
    CaptureReporter log;
    EXPECT_EQ(goal.GetGoal(silent), nullptr);
    EXPECT_TRUE(goal.GridMerged());
    EXPECT_EQ(goal.gridPoints, (Points{{1, 2}}));
    EXPECT_EQ(goal.LastFailure().message, "Points number in grid must be more than one");
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), silent ? 0u : 1u);
  }
}

// The same pointer is returned while no input change is announced, whatever the silent flag;
// BuildCount counts real builds. Reset goes back to default settings and the single grid point (0,
// 0), and clears the built data.
TEST(Goal, BuiltOnceUntilAnInputChanges) {
  VariableTable t("x");
  GoalDefinition goal(t);
  goal.settings = GoalSettings::Expression("x", 0, 1, 2, 3);
  const GoalData* first = goal.GetGoal(true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(goal.GetGoal(true), first);
  EXPECT_EQ(goal.GetGoal(false), first);
  EXPECT_EQ(goal.BuildCount(), 1);
  goal.settings.pointsCount = 4;
  EXPECT_EQ(goal.GetGoal(true)->x.size(), 2u);  // no change announced
  goal.InputChanged();
  EXPECT_TRUE(goal.goalChanged);
  EXPECT_EQ(goal.GetGoal(true)->x.size(), 4u);
  EXPECT_EQ(goal.BuildCount(), 2);
  goal.Reset();
  EXPECT_FALSE(goal.goalBuilt);
  EXPECT_FALSE(goal.goalChanged);
  EXPECT_EQ(goal.settings, GoalSettings());
  EXPECT_EQ(goal.gridPoints, (Points{{0, 0}}));
  EXPECT_TRUE(goal.Data().x.empty());
}

// The extents cover additional points too: yMin -5 comes only from additionalY, and constRange is
// 5 while y spans -5 to 2.
TEST(Goal, FinalizeTakesExtentsOverBothPointSets) {
  GoalData g;
  g.x = {-3, 1};
  g.y = {2, 1};
  g.additionalX = {-1};
  g.additionalY = {-5};
  g.Finalize();
  EXPECT_EQ(g.xFirst, -3);
  EXPECT_EQ(g.xLast, 1);
  EXPECT_EQ(g.yMin, -5);
  EXPECT_EQ(g.yMax, 2);
  EXPECT_EQ(g.constRange, 5);
}

// SortAndMerge sorts by x and returns whether any point was dropped. In a run of equal x the first
// non-zero y wins, even when the run's points were apart in the list: for x 1 in the sixth case, 7
// beats an earlier 0. A run of only zeros keeps 0 and still counts as dropped.
TEST(Goal, SortAndMerge) {
  const struct {
    Points in, out;
    bool dropped;
  } cases[] = {
      {{}, {}, false},
      {{{5, 1}}, {{5, 1}}, false},
      {{{3, 1}, {1, 2}, {2, 3}}, {{1, 2}, {2, 3}, {3, 1}}, false},
      {{{1, 0}, {1, 0}, {1, 4}, {1, 5}}, {{1, 4}}, true},
      {{{1, 3}, {1, 0}, {0, 2}}, {{0, 2}, {1, 3}}, true},
      {{{1, 0}, {2, 5}, {3, 6}, {1, 7}, {2, 8}}, {{1, 7}, {2, 5}, {3, 6}}, true},  // apart in the list
      {{{1, 0}, {1, 0}}, {{1, 0}}, true},
  };
  for (const auto& c : cases) {
    Points p = c.in;
    EXPECT_EQ(SortAndMerge(p), c.dropped);
    EXPECT_EQ(p, c.out);
  }
}

namespace {
// Three input columns of three rows, unsorted. Their extents are [1, 3], [-1, 5] and [0.25, 0.5],
// and y runs from 10 to 30.
GoalTable Table3() {
  GoalTable t;
  t.names = {"a", "b", "c"};
  t.columns = {{3, 1, 2}, {-1, 5, 0}, {0.5, 0.5, 0.25}};
  t.y = {10, 30, 20};
  return t;
}
}  // namespace

// A table goal keeps its rows as given (no sorting, merging or additional
// points), names the document's variables and sets each one's range to its
// column's extent; the constant range spans every column and y. An empty
// table goes back to the one variable x and the settings.
TEST(Goal, TableSourceKeepsRowsAndNamesTheVariables) {
  // The goal renames the document's variables to the table's columns, and SetTable returns an
  // empty string when the table is accepted.
  VariableTable vars("x");
  GoalDefinition goal(vars);
  goal.settings.apcf = 3;  // means nothing for a table
  ASSERT_EQ(goal.SetTable(Table3()), "");
  EXPECT_TRUE(goal.IsTable());
  EXPECT_EQ(vars.Names(), (std::vector<std::string>{"a", "b", "c"}));
  const GoalData* g = goal.GetGoal(true);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->IsTable());
  ASSERT_EQ(g->ColumnCount(), 3u);
  EXPECT_EQ(g->Column(0), (Values{3, 1, 2}));
  EXPECT_EQ(g->Column(1), (Values{-1, 5, 0}));
  EXPECT_EQ(g->Column(2), (Values{0.5, 0.5, 0.25}));
  EXPECT_EQ(g->y, (Values{10, 30, 20}));
  EXPECT_TRUE(g->additionalX.empty());
  EXPECT_EQ(g->columnMin, (Values{1, -1, 0.25}));
  EXPECT_EQ(g->columnMax, (Values{3, 5, 0.5}));
  // The largest value anywhere in the table is y's 30; no column goes beyond 5 in magnitude.
  EXPECT_EQ(g->constRange, 30);
  const double ranges[3][2] = {{1, 3}, {-1, 5}, {0.25, 0.5}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(vars[i].min, ranges[i][0]) << vars[i].name;
    EXPECT_EQ(vars[i].max, ranges[i][1]) << vars[i].name;
  }
  // A change of the table is an input change.
  GoalTable changed = Table3();
  // Changing one y and setting the table again drops the built goal, so the next GetGoal rebuilds
  // with the new value.
  changed.y[0] = 11;
  goal.SetTable(changed);
  EXPECT_FALSE(goal.goalBuilt);
  EXPECT_EQ(goal.GetGoal(true)->y[0], 11);
  // An empty table is accepted and ends table mode; the expression settings then build a
  // one-variable goal again.
  ASSERT_EQ(goal.SetTable(GoalTable()), "");
  EXPECT_FALSE(goal.IsTable());
  EXPECT_EQ(vars.Names(), (std::vector<std::string>{"x"}));
  goal.settings = GoalSettings::Expression("x^2", 0, 1, 5);
  ASSERT_NE(goal.GetGoal(true), nullptr);
  EXPECT_FALSE(goal.Data().IsTable());
  EXPECT_EQ(goal.Data().x.size(), 5u);
  // Reset drops a table too.
  goal.SetTable(Table3());
  goal.Reset();
  EXPECT_FALSE(goal.IsTable());
  EXPECT_EQ(vars.Names(), (std::vector<std::string>{"x"}));
}

// A table that cannot be a goal is refused with a message, and the goal and
// the variables stay as they were.
TEST(Goal, TableProblemsAreRefusedAndChangeNothing) {
  // Each case spoils a valid Table3 in one way and names a part of the message expected.
  struct Case {
    const char* what;
    void (*spoil)(GoalTable&);
    const char* message;  // a part of the message
  };
  const Case cases[] = {
      {"one input", [](GoalTable& t) { t.names.resize(1); t.columns.resize(1); }, "at least two input columns"},
      {"bad name", [](GoalTable& t) { t.names[1] = "2b"; }, "must begin with a letter"},
      {"function name", [](GoalTable& t) { t.names[1] = "sin"; }, "cannot name a variable"},
      {"duplicate", [](GoalTable& t) { t.names[2] = "a"; }, "used twice"},
      {"missing column", [](GoalTable& t) { t.columns.pop_back(); }, "one column for each"},
      {"short column", [](GoalTable& t) { t.columns[2].pop_back(); }, "same length"},
      {"one row", [](GoalTable& t) { t.y.resize(1); for (auto& c : t.columns) c.resize(1); }, "at least two rows"},
      {"infinite input", [](GoalTable& t) { t.columns[1][2] = HUGE_VAL; }, "Row 3 of column \"b\""},
      {"NaN output", [](GoalTable& t) { t.y[1] = NAN; t.yName = "out"; }, "Row 2 of column \"out\""},
      {"too many names",
       [](GoalTable& t) {
         // Seventeen names, each with a copy of y as its column, so the lengths all match and only
         // the number of names is wrong.
         t.names.clear();
         t.columns.clear();
         for (int i = 0; i < 17; ++i) {
           t.names.push_back("v" + std::to_string(i));
           t.columns.push_back(t.y);
         }
       },
       "from 1 to 16"},
  };
  // A goal built from an expression first, so each refused table can be seen to leave it built and
  // the one variable x in place.
  VariableTable vars("x");
  GoalDefinition goal(vars);
  goal.settings = GoalSettings::Expression("x", 0, 1, 3);
  ASSERT_NE(goal.GetGoal(true), nullptr);
  for (const Case& c : cases) {
    GoalTable t = Table3();
    c.spoil(t);
    // Row numbers in messages count from 1: columns[1][2] is reported as row 3 of "b", and y[1] as
    // row 2 of yName.
    const std::string problem = goal.SetTable(t);
    EXPECT_NE(problem.find(c.message), std::string::npos) << c.what << ": " << problem;
    EXPECT_FALSE(goal.IsTable()) << c.what;
    EXPECT_EQ(vars.Names(), (std::vector<std::string>{"x"})) << c.what;
    EXPECT_TRUE(goal.goalBuilt) << c.what;
  }
}
