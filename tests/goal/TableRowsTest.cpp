/*
 * Checks that the row edits on GoalTable (insert, erase, stable sort) move every input column and
 * y together. It checks that WriteTableText output reads back through PointsReader with AllowTable
 * as an equal table, under the C and German locales. It also checks which columns TableColumns
 * offers after a read, with its headings and preview rows, and the messages TableColumns::Problem
 * gives for bad choices of 0-based input and output indices.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "goal/PointsReader.h"
#include "goal/TableColumns.h"
#include "goal/TableRows.h"
#include "support/LocaleScope.h"

namespace {

using Values = std::vector<double>;

// Four rows. Column a holds 1 twice, in rows 1 and 3, and b tells those rows apart with 10 and 11,
// so the sort cases can show that equal keys keep their order.
GoalTable Sample() {
  GoalTable t;
  t.names = {"a", "b"};
  t.columns = {{3, 1, 2, 1}, {30, 10, 20, 11}};
  t.y = {0.3, 0.1, 0.2, 0.11};
  t.yName = "out";
  return t;
}

}  // namespace

// Every edit moves whole rows: each input column and y together.
TEST(TableRows, InsertEraseAndSortMoveWholeRows) {
  // A sort key counts the input columns first and then y: 0 is a, 1 is b, 2 is y, and 3 is out of
  // range, which leaves the table unchanged. An inserted row holds zeros in every column. An
  // insert past the end appends, and an erase past the end does nothing.
  const struct {
    const char* what;
    void (*edit)(GoalTable&);
    Values a, b, y;
  } cases[] = {
      {"insert before row 1", [](GoalTable& t) { InsertTableRow(t, 1); }, {3, 0, 1, 2, 1}, {30, 0, 10, 20, 11},
       {0.3, 0, 0.1, 0.2, 0.11}},
      {"insert past the end appends", [](GoalTable& t) { InsertTableRow(t, 99); }, {3, 1, 2, 1, 0},
       {30, 10, 20, 11, 0}, {0.3, 0.1, 0.2, 0.11, 0}},
      {"erase row 2", [](GoalTable& t) { EraseTableRow(t, 2); }, {3, 1, 1}, {30, 10, 11}, {0.3, 0.1, 0.11}},
      {"erase past the end: nothing", [](GoalTable& t) { EraseTableRow(t, 4); }, {3, 1, 2, 1}, {30, 10, 20, 11},
       {0.3, 0.1, 0.2, 0.11}},
      // Equal keys (a = 1 twice) keep their order.
      {"sort by a, ascending", [](GoalTable& t) { SortTableRows(t, 0, true); }, {1, 1, 2, 3}, {10, 11, 20, 30},
       {0.1, 0.11, 0.2, 0.3}},
      {"sort by a, descending", [](GoalTable& t) { SortTableRows(t, 0, false); }, {3, 2, 1, 1}, {30, 20, 10, 11},
       {0.3, 0.2, 0.1, 0.11}},
      {"sort by b", [](GoalTable& t) { SortTableRows(t, 1, true); }, {1, 1, 2, 3}, {10, 11, 20, 30},
       {0.1, 0.11, 0.2, 0.3}},
      {"sort by y, descending", [](GoalTable& t) { SortTableRows(t, 2, false); }, {3, 2, 1, 1}, {30, 20, 11, 10},
       {0.3, 0.2, 0.11, 0.1}},
      {"no such column: nothing", [](GoalTable& t) { SortTableRows(t, 3, true); }, {3, 1, 2, 1}, {30, 10, 20, 11},
       {0.3, 0.1, 0.2, 0.11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GoalTable t = Sample();
    c.edit(t);
    EXPECT_EQ(t.columns[0], c.a);
    EXPECT_EQ(t.columns[1], c.b);
    EXPECT_EQ(t.y, c.y);
    EXPECT_EQ(t.names, Sample().names);
    // Every edit must leave the columns and y of equal length, which Problem checks.
    EXPECT_EQ(t.Problem(), "");
  }
}

// What Export Points writes, a points file reading takes back as the same
// table, under the regional format the file was written in.
TEST(TableRows, WrittenTableReadsBackTheSame) {
  GoalTable t = Sample();
  t.names = {"mass", "v_2"};
  t.yName = "kinetic energy";  // an output name may hold a space
  t.columns[0][1] = 1234567.5;
  t.y[2] = -2.5e-20;
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    LocaleScope scope(locale);
    if (!scope.Active()) {
      ADD_FAILURE() << locale << " not installed; run scripts/install-deps.sh";
      continue;
    }
    std::ostringstream out;  // the global locale: the user's regional format
    ASSERT_TRUE(WriteTableText(out, t));
    // The first line written is the header: input names, then the output name, separated by tabs.
    // That lets an output name hold a space.
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "mass\tv_2\tkinetic energy");
    PointsReader reader;  // reads in the regional format
    reader.AllowTable(true);
    ASSERT_TRUE(reader.Read(out.str(), "table.txt")) << reader.Error();
    ASSERT_TRUE(reader.IsTable());
    EXPECT_EQ(reader.Table(), t);
  }
}

// The Import Table dialog's offer, headings, preview and checks.
TEST(TableColumns, OfferedColumnsHeadingsAndPreview) {
  // Indices are 0-based. When a table is read, the inputs are the numeric columns before the last
  // one, which is the output; name is skipped. In the second case only two columns are numeric, so
  // the text reads as points and every column but the last is offered. Headings are "n: name" when
  // there is a header and just the 1-based number when there is none. The first row is the raw
  // text without its quotes.
  const struct {
    const char* what;
    const char* text;
    std::vector<int> inputs;
    int output;
    std::vector<std::string> headings;
    std::vector<std::string> firstRow;
  } cases[] = {
      {"a table read at once", "# run\nname;t;p;v\n\"A\";1;2;3\nB;4;5;6\n", {1, 2}, 3, {"1: name", "2: t", "3: p", "4: v"},
       {"A", "1", "2", "3"}},
      {"two numeric columns: all but the last offered", "name p v\nA 2 3\nB 5 6\n", {0, 1}, 2,
       {"1: name", "2: p", "3: v"}, {"A", "2", "3"}},
      {"no header", "1 2 3 4\n5 6 7 8\n", {0, 1, 2}, 3, {"1", "2", "3", "4"}, {"1", "2", "3", "4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointsReader reader(NumberStyle::Plain('.'));
    reader.AllowTable(true);
    ASSERT_TRUE(reader.Read(c.text, "data.txt")) << reader.Error();
    const TableColumns offered = TableColumns::Offered(reader);
    EXPECT_EQ(offered.inputs, c.inputs);
    EXPECT_EQ(offered.output, c.output);
    EXPECT_EQ(TableColumns::Headings(reader), c.headings);
    const auto rows = reader.FirstRows(1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], c.firstRow);
    EXPECT_EQ(reader.FirstRows(10).size(), 2u);
  }
  PointsReader pairs(NumberStyle::Plain('.'));
  ASSERT_TRUE(pairs.Read("1 2 3 4", "p.txt"));
  // Numbers read in pairs have no rows to preview.
  EXPECT_TRUE(pairs.FirstRows(5).empty());
}

// Indices are 0-based but messages are 1-based, so index 5 is reported as "column 6". Inputs must
// be two distinct columns, an output of -1 means none is chosen yet, and at most 16 inputs are
// allowed, so 17 are refused.
TEST(TableColumns, Problems) {
  const struct {
    std::vector<int> inputs;
    int output;
    const char* problem;
  } cases[] = {
      {{0, 1}, 2, ""},
      {{2, 0}, 1, ""},
      {{0}, 2, "Check at least two input columns"},
      {{0, 0}, 2, "Check at least two input columns"},
      {{0, 1}, -1, "Choose the output column"},
      {{0, 1}, 1, "The output column cannot be an input column too"},
      {{0, 5}, 1, "there is no column 6: the file has 4 columns"},
  };
  for (const auto& c : cases) {
    TableColumns t{c.inputs, c.output};
    EXPECT_EQ(t.Problem(4), c.problem);
  }
  TableColumns many;
  for (int i = 0; i < 17; ++i) many.inputs.push_back(i);
  many.output = 17;
  EXPECT_EQ(many.Problem(18), "Check at most 16 input columns");
}
