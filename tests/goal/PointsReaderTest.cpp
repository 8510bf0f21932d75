/*
 * Drives PointsReader over texts held in memory and over real files, and checks what it reads,
 * what it refuses and the exact message it gives. Most tests fill an array of Case rows and pass
 * each to Check. Check chooses columns when a row asks for it, reads the text under the row's
 * number style, and compares points, error and description. Other tests call the reader directly
 * to cover repeated-x warnings, choosing columns again after a read, tables, kinds of file and
 * injected read faults. A column or table choice is made before Read. Points, Error, Table and
 * Description are asked for after a read.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "goal/PointsReader.h"
#include "support/FileFaults.h"
#include "support/LocaleScope.h"

namespace {

using Points = std::vector<GoalPoint>;

// The regional formats the files are read under.
NumberStyle Style(char decimalPoint, char groupSeparator = 0) {
  // Starts from a style that has only a decimal point. A nonzero group separator also sets
  // grouping to "\3", groups of three digits in the C locale's grouping notation. That is why kUs
  // reads "1,234.5" as 1234.5 and refuses "12,34.5".
  NumberStyle s = NumberStyle::Plain(decimalPoint);
  s.groupSeparator = groupSeparator;
  if (groupSeparator) s.grouping = "\3";
  return s;
}
// kC has a point and no grouping, kUs groups with commas, and kDe swaps the two: a decimal comma
// with point groups.
const NumberStyle kC = Style('.');
const NumberStyle kUs = Style('.', ',');
const NumberStyle kDe = Style(',', '.');

// One row for Check. A non-null error means the text must be refused with exactly that message. A
// null error means the points must match and reading must appear somewhere in the description.
struct Case {
  const char* what;
  NumberStyle regional;
  // The whole content of the file, passed to Read as a string.
  const char* text;
  Points points;          ///< when read
  const char* error;      ///< when refused: the whole message
  const char* reading = nullptr;  ///< when read: a part of the description
  const char* columns = nullptr;  ///< --columns
};

// A failing column choice is a fault in the case itself, so ASSERT ends Check before any read. On
// refusal the reader must also hold no points, which shows that a partial read is not left behind.
// reading is matched with find, so it may be any part of the description; every case that is read
// must supply it.
void Check(const Case& c) {
  SCOPED_TRACE(c.what);
  PointsReader reader(c.regional);
  if (c.columns) {
    std::string error;
    ASSERT_TRUE(reader.ChooseColumns(c.columns, error)) << error;
  }
  // Every read uses the name data.txt, which is why each expected message starts with it.
  const bool ok = reader.Read(c.text, "data.txt");
  if (c.error) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(reader.Error(), c.error);
    EXPECT_TRUE(reader.Points().empty());
    return;
  }
  ASSERT_TRUE(ok) << reader.Error();
  EXPECT_EQ(reader.Points(), c.points);
  EXPECT_NE(reader.Description().find(c.reading), std::string::npos) << reader.Description();
}

}  // namespace

// Files without comment, header or separator: numbers in pairs, as ever.
TEST(PointsReader, PlainFilesReadAsNumbersInPairs) {
  // A lone x at the very end is dropped without error: "1 2 3" gives one point. A lone x followed
  // by a line end is refused. Each of the three non-printing bytes in the junk case is shown as
  // '?', and a long word is cut and ended with "...".
  const Case cases[] = {
      {"one line", kC, "1 2 3 4", {{1, 2}, {3, 4}}, nullptr, "numbers in pairs, '.' as decimal point"},
      {"one a line", kC, "1\n2\n3\n4\n", {{1, 2}, {3, 4}}, nullptr, "points read: 2"},
      {"mixed white space", kC, "1\t2\r\n  3 4\n\n", {{1, 2}, {3, 4}}, nullptr, "numbers in pairs"},
      {"x without y, then a line end", kC, "1 2\n3\n", {}, "data.txt:2: the x value '3' has no y value after it"},
      {"x without y at the very end", kC, "1 2 3", {{1, 2}}, nullptr, "points read: 1"},
      {"empty", kC, "", {}, nullptr, "points read: 0"},
      {"blank", kC, "\n \n", {}, nullptr, "points read: 0"},
      {"a word", kC, "1 2\n5 x 4\n", {}, "data.txt:2: 'x' is not a number"},
      {"a number with junk", kC, "1 2\n3 4abc\n", {}, "data.txt:2: '4abc' is not a number"},
      {"signs and exponents", kC, "-1.5e2 +2.5E-1 .5 5.", {{-150, 0.25}, {0.5, 5}}, nullptr, "pairs"},
      {"out of range", kC, "1 2\n1e999 4\n", {}, "data.txt:2: '1e999' is out of the range of numbers"},
      {"not finite words", kC, "inf 1", {}, "data.txt:1: 'inf' is not a number"},
      {"byte-order mark", kC, "\xEF\xBB\xBF" "1 2\n", {{1, 2}}, nullptr, "pairs"},
      {"binary junk is shown safely", kC, "1 \x01\xff\xfe" "abc\n", {}, "data.txt:1: '???abc' is not a number"},
      {"a long word is cut", kC, "1 2 3 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n", {},
       "data.txt:1: 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...' is not a number"},
  };
  for (const Case& c : cases) Check(c);
}

// Decimal points: the regional format when it reads the file; "." or "," when
// only that reads it.
TEST(PointsReader, FindsTheDecimalPoint) {
  // The regional format wins whenever it reads the whole file. Under kDe, "1.234" is a valid
  // grouped number, so it is read as 1234. "1.5" is not valid in that format, so '.' is taken as
  // the decimal point. Under kC and kUs, "1,5" is read with a decimal comma because only ',' reads
  // it. Once a file's decimal point is chosen, a later line written the other way is refused at
  // that line.
  const Case cases[] = {
      {"point under de", kDe, "1.5 2.25\n3.5 4\n", {{1.5, 2.25}, {3.5, 4}}, nullptr, "'.' as decimal point"},
      {"comma under de", kDe, "1,5 2,25\n", {{1.5, 2.25}}, nullptr, "',' as decimal point"},
      {"grouped under de stays regional", kDe, "1.234 5\n", {{1234, 5}}, nullptr, "',' as decimal point"},
      {"comma under C", kC, "1,5 2,25\n3 4,5\n", {{1.5, 2.25}, {3, 4.5}}, nullptr, "',' as decimal point"},
      {"comma under us", kUs, "1,5 2,25\n", {{1.5, 2.25}}, nullptr, "',' as decimal point"},
      {"grouped under us stays regional", kUs, "1,234.5\t2\n1,234 7\n", {{1234.5, 2}, {1234, 7}}, nullptr,
       "'.' as decimal point"},
      {"bad grouping under us", kUs, "12,34.5 1\n", {}, "data.txt:1: '12,34.5' is not a number"},
      {"point and comma mixed", kC, "1.5 2\n3,5 4\n", {}, "data.txt:2: '3,5' is not a number"},
  };
  for (const Case& c : cases) Check(c);
}

// Comments, headers and separators, as NumPy, pandas and spreadsheets write them.
TEST(PointsReader, ReadsCommentsHeadersAndSeparators) {
  // The description names the separator, the decimal point, the number of comment lines and the
  // header line. Under kDe, "1,2" split on white space would leave one field on each line, so ','
  // is taken as the separator and two points come out. With more than two columns, the first two
  // numeric columns are used, which skips a leading column of labels. Ragged rows are refused with
  // the line that set the column count.
  const Case cases[] = {
      {"comment line", kC, "# x y\n1 2\n2 4\n", {{1, 2}, {2, 4}}, nullptr,
       "columns separated by white space, '.' as decimal point, comment lines: 1"},
      {"comment after the numbers", kC, "1 2 # first\n2 4\n", {{1, 2}, {2, 4}}, nullptr, "white space"},
      {"csv header", kC, "x,y\n1,2\n2.5,4\n", {{1, 2}, {2.5, 4}}, nullptr,
       "columns separated by ',', '.' as decimal point, header on line 1"},
      {"csv under de", kDe, "x,y\n1.5,2\n", {{1.5, 2}}, nullptr, "separated by ','"},
      {"csv of whole numbers under de, one field a line for white space", kDe, "1,2\n3,4\n", {{1, 2}, {3, 4}},
       nullptr, "separated by ','"},
      {"csv with spaces", kC, "1, 2\n3, 4\n", {{1, 2}, {3, 4}}, nullptr, "separated by ','"},
      {"quoted csv", kC, "\"x\",\"y\"\n\"1\",\"2\"\n", {{1, 2}}, nullptr, "separated by ','"},
      {"semicolons with decimal commas", kC, "t;v\n1,5;2,25\n2;3\n", {{1.5, 2.25}, {2, 3}}, nullptr,
       "columns separated by ';', ',' as decimal point, header on line 1"},
      {"tabs with a header", kC, "x\ty\n1\t2\n", {{1, 2}}, nullptr, "white space, '.' as decimal point, header"},
      {"trailing separator", kC, "1;2;\n3;4;\n", {{1, 2}, {3, 4}}, nullptr, "separated by ';'"},
      {"header after comments", kC, "# made by a script\n\nx y\n1 2\n", {{1, 2}}, nullptr, "header on line 3"},
      {"more than two columns: the first two", kC, "x y e\n1 2 0.1\n2 4 0.2\n", {{1, 2}, {2, 4}}, nullptr,
       "x from column 1 (x) and y from column 2 (y) of 3"},
      {"a column of labels first", kC, "name,x,y\nA,1,2\nB,3,4\n", {{1, 2}, {3, 4}}, nullptr,
       "x from column 2 (x) and y from column 3 (y) of 3"},
      {"pairs with comments", kC, "# one a line\n1\n2\n3\n4\n", {{1, 2}, {3, 4}}, nullptr, "numbers in pairs"},
      {"only a header", kC, "x,y\n", {}, nullptr, "points read: 0"},
      {"a word after the header", kC, "x y\n1 2\ny 4\n", {}, "data.txt:3: 'y' is not a number"},
      {"ragged rows", kC, "x,y\n1,2\n3,4,5\n", {}, "data.txt:3: 3 columns, where line 2 has 2"},
      {"empty field", kC, "x;y\n1;2\n;4\n", {}, "data.txt:3: column 1 is empty"},
      {"one column", kC, "# values\n1\n2\nabc\n", {}, "data.txt:4: 'abc' is not a number"},
  };
  for (const Case& c : cases) Check(c);
}

TEST(PointsReader, ChoosesColumnsByNumberOrName) {
  // Columns are chosen as x first, then y. A choice is either 1-based numbers or header names
  // matched in any case, and it may reverse the order, as "c,a" does.
  const char* text = "time,volt,amp\n0,1.5,10\n1,2.5,20\n";
  const Case cases[] = {
      {"numbers", kC, text, {{1.5, 10}, {2.5, 20}}, nullptr, "x from column 2 (volt) and y from column 3 (amp) of 3",
       "2,3"},
      {"names", kC, text, {{0, 10}, {1, 20}}, nullptr, "x from column 1 (time) and y from column 3 (amp)",
       "time,amp"},
      {"names in any case", kC, text, {{10, 1.5}, {20, 2.5}}, nullptr, "of 3", "AMP, Volt"},
      {"names from a comment line", kC, "# a b c\n1 2 3\n", {{3, 1}}, nullptr, "x from column 3 (c)", "c,a"},
      {"plain file with columns", kC, "1 2 3\n4 5 6\n", {{3, 2}, {6, 5}}, nullptr, "white space", "3,2"},
      {"no such number", kC, text, {}, "data.txt: there is no column 4: the file has 3 columns", nullptr, "1,4"},
      {"no such name", kC, text, {}, "data.txt: there is no column named 'x' (the columns are: time, volt, amp)",
       nullptr, "x,amp"},
      {"no names", kC, "1 2 3\n", {}, "data.txt: there is no column named 'y': no header names the columns",
       nullptr, "1,y"},
  };
  for (const Case& c : cases) Check(c);

  // Each of these is refused before any text is read, with a message: one column, three columns,
  // an empty part, column 0 and an empty name.
  PointsReader reader(kC);
  std::string error;
  for (const char* bad : {"1", "1,2,3", ",2", "0,1", "x,"}) {
    EXPECT_FALSE(reader.ChooseColumns(bad, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  // Chosen again after a first reading (the window's column choice).
  ASSERT_TRUE(reader.Read(text, "data.txt"));
  EXPECT_EQ(reader.ColumnCount(), 3);
  EXPECT_EQ(reader.ColumnNames(), (std::vector<std::string>{"time", "volt", "amp"}));
  // This overload takes 0-based indices, so (2, 0) makes amp the x and time the y. ReadAgain then
  // gives (10, 0) and (20, 1) from the text already read, with no new Read.
  reader.ChooseColumns(2, 0);
  ASSERT_TRUE(reader.ReadAgain());
  EXPECT_EQ(reader.Points(), (Points{{10, 0}, {20, 1}}));
}

// Every point after the first with a given x is counted. The pairs at x = 1, 2 and 3 give a count
// of 3, and all six points are kept. The second Read on the same reader has distinct x values and
// clears the warning, so the count belongs to the last read.
TEST(PointsReader, WarnsOfRepeatedX) {
  PointsReader reader(kC);
  ASSERT_TRUE(reader.Read("1 1.9\n1 2.1\n2 3.9\n2 4.1\n3 9.2\n3 8.8\n", "m.txt"));
  EXPECT_EQ(reader.Points().size(), 6u);  // merging is the goal's business
  EXPECT_EQ(reader.RepeatedXCount(), 3u);
  EXPECT_EQ(reader.RepeatedXWarning(),
            "m.txt: 3 point(s) repeat the x of another point (the first such x is 1); the goal keeps one point for "
            "each x");
  ASSERT_TRUE(reader.Read("3 1\n1 2\n2 3\n", "m.txt"));
  EXPECT_EQ(reader.RepeatedXWarning(), "");
}

// Points that repeat the x of an earlier point are found wherever they are in
// the file, not only next to it; the warning names the x of the first of them
// in the file's order.
TEST(PointsReader, FindsRepeatedXAnywhereInTheFile) {
  const struct {
    const char* text;
    std::size_t repeated;
    const char* first;
  } cases[] = {
      {"1 1\n2 2\n1 3\n", 1, "1"},
      {"5 1\n4 1\n3 1\n2 1\n1 1\n5 2\n", 1, "5"},
      {"3 1\n1 2\n3 4\n1 5\n", 2, "3"},
      {"1 0\n2 0\n1 1\n2 1\n", 2, "1"},
      {"2 1\n1 1\n2 2\n3 3\n1 4\n2 5\n", 3, "2"},
      {"x,y\n0.5,1\n1.5,2\n2.5,3\n0.5,4\n", 1, "0.5"},
      {"4 1\n3 2\n2 3\n1 4\n", 0, nullptr},
  };
  for (const auto& c : cases) {
    PointsReader reader(kC);
    ASSERT_TRUE(reader.Read(c.text, "m.txt")) << c.text;
    EXPECT_EQ(reader.RepeatedXCount(), c.repeated) << c.text;
    if (c.first) {
      EXPECT_EQ(reader.RepeatedXWarning(), "m.txt: " + std::to_string(c.repeated) +
                                               " point(s) repeat the x of another point (the first such x is " +
                                               c.first + "); the goal keeps one point for each x")
          << c.text;
    } else {
      EXPECT_EQ(reader.RepeatedXWarning(), "") << c.text;
    }
  }
}

// A separator that ends a line adds no column: "1;2;" holds two values. Lines
// with and without one are rows of the same two columns, and a header of two
// names names them.
TEST(PointsReader, ASeparatorAtTheEndOfALineAddsNoColumn) {
  // Lines with and without a trailing ';' mix in one file. A choice of column 3 is refused,
  // because a trailing separator does not make a third column.
  const Case cases[] = {
      {"on some lines", kC, "1;2;\n3;4\n5;6;\n", {{1, 2}, {3, 4}, {5, 6}}, nullptr, "separated by ';'"},
      {"commas", kC, "1,2,\n3,4\n", {{1, 2}, {3, 4}}, nullptr, "separated by ','"},
      {"after the header too", kC, "x;y;\n1;2\n3;4;\n", {{1, 2}, {3, 4}}, nullptr, "header on line 1; points"},
      {"columns chosen by name", kC, "x;y\n1;2;\n3;4;\n", {{2, 1}, {4, 3}}, nullptr,
       "x from column 2 (y) and y from column 1 (x) of 2", "y,x"},
      {"a third column chosen", kC, "1;2;\n", {}, "data.txt: there is no column 3: the file has 2 columns", nullptr,
       "1,3"},
  };
  for (const Case& c : cases) Check(c);
  PointsReader reader(kC);
  ASSERT_TRUE(reader.Read("a;b;\n1;2;\n3;4;\n", "data.txt"));
  EXPECT_EQ(reader.ColumnCount(), 2);
  EXPECT_EQ(reader.ColumnNames(), (std::vector<std::string>{"a", "b"}));
  // FirstRows gives the raw fields of the data rows, without the header and without the empty
  // field after a trailing separator. Asking for 5 rows when there are 2 gives 2.
  EXPECT_EQ(reader.FirstRows(5), (std::vector<std::vector<std::string>>{{"1", "2"}, {"3", "4"}}));
}

// Regional() takes the decimal point and group separator from the global locale that LocaleScope
// sets, and a reader built with no style uses it. "1.5" is not a valid grouped number, so '.' is
// read as the decimal point. In "1.000 2,5" both fit the regional format, so 1.000 is one
// thousand.
TEST(PointsReader, TakesTheRegionalFormatFromTheGlobalLocale) {
  LocaleScope de("de_DE.UTF-8");
  REQUIRE_LOCALE(de);
  const NumberStyle s = NumberStyle::Regional();
  EXPECT_EQ(s.decimalPoint, ',');
  EXPECT_EQ(s.groupSeparator, '.');
  PointsReader reader;
  ASSERT_TRUE(reader.Read("1.5 2.25\n", "d.txt")) << reader.Error();
  EXPECT_EQ(reader.Points(), (Points{{1.5, 2.25}}));
  ASSERT_TRUE(reader.Read("1.000 2,5\n", "d.txt")) << reader.Error();
  EXPECT_EQ(reader.Points(), (Points{{1000, 2.5}}));
}

// The cases are a regular file, a file with an odd count of numbers, a FIFO, the folder itself, a
// device, a missing path, and a sparse file one byte over kMaxFileBytes. truncate lengthens the
// big file without writing its bytes, so it can only be refused by a size check made before
// reading.
TEST(PointsReader, ReadsRegularFilesOnly) {
  char folder[] = "/tmp/fz-points-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  std::ofstream(dir + "/p.txt") << "x,y\n1,2\n3,4\n";
  std::ofstream(dir + "/odd.txt") << "1 2 3\n";
  mkfifo((dir + "/fifo").c_str(), 0644);
  // One byte over the limit (a sparse file): refused before it is read.
  std::ofstream(dir + "/big.txt").put('1');
  ASSERT_EQ(truncate((dir + "/big.txt").c_str(), PointsReader::kMaxFileBytes + 1), 0);
  const struct {
    std::string path;
    std::string error;
    Points points;
  } cases[] = {
      {dir + "/p.txt", "", {{1, 2}, {3, 4}}},
      {dir + "/odd.txt", dir + "/odd.txt:1: the x value '3' has no y value after it", {}},
      {dir + "/fifo", "Can't open file: " + dir + "/fifo for reading (not a regular file)", {}},
      {dir, "Can't open file: " + dir + " for reading (not a regular file)", {}},
      {"/dev/zero", "Can't open file: /dev/zero for reading (not a regular file)", {}},
      {dir + "/missing", "Can't open file: " + dir + "/missing for reading (No such file or directory)", {}},
      {dir + "/big.txt", dir + "/big.txt is larger than 256 MiB, more than a points file may hold", {}},
  };
  alarm(30);  // a reader blocked on the FIFO ends the test binary instead of hanging it
  for (const auto& c : cases) {
    PointsReader reader(kC);
    // ReadFile succeeds exactly when no error is expected. On every failure Points stays empty and
    // Error holds the whole message; for the missing path that message includes the system's error
    // text.
    EXPECT_EQ(reader.ReadFile(c.path), c.error.empty()) << c.path;
    EXPECT_EQ(reader.Error(), c.error);
    EXPECT_EQ(reader.Points(), c.points);
  }
  // Cancels the pending alarm so that it cannot fire during a later test.
  alarm(0);
  std::system(("rm -rf " + dir).c_str());
}

// A read error in the middle of a file (a failing disk, a share that went
// away) is not its end: the file is refused, nothing of the part read is
// taken. The error comes before the first byte, at the end of the reader's
// first buffer, and in the middle of the last line.
TEST(PointsReader, AReadErrorIsNotTheEndOfTheFile) {
  char folder[] = "/tmp/fz-points-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/p.txt";
  std::string text;
  // Lines "1000 2000" to "10999 21998" give 10000 points in 107000 bytes: 4000 lines of 10 bytes,
  // 5000 of 11 and 1000 of 12. That is well beyond the first 65536-byte buffer.
  for (int i = 1000; i < 11000; ++i) text += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
  std::ofstream(path, std::ios::binary) << text;
  const off_t size = static_cast<off_t>(text.size());
  ASSERT_GT(size, 65536 + 100);
  {
    PointsReader reader(kC);
    ASSERT_TRUE(reader.ReadFile(path)) << reader.Error();
    EXPECT_EQ(reader.Points().size(), 10000u);
  }
  // The fault is placed at the first byte, inside the first buffer, at 65536, and 5 bytes before
  // the end, which falls in the last line. Failed() must be positive, so each refusal comes from
  // the injected fault.
  for (const off_t at : {off_t(0), off_t(2000), off_t(65536), size - 5}) {
    SCOPED_TRACE(at);
    FailReadsAfter fault(path, at);
    PointsReader reader(kC);
    EXPECT_FALSE(reader.ReadFile(path));
    EXPECT_EQ(reader.Error(), "Error reading from file: " + path);
    EXPECT_TRUE(reader.Points().empty());
    EXPECT_GT(fault.Failed(), 0);
  }
  std::system((std::string("rm -rf ") + folder).c_str());
}

namespace {
// columns is held by column: each inner vector holds one input column's values for every row, in
// file order.
struct TableCase {
  const char* what;
  const char* text;
  const char* choice;  ///< ChooseTable's text; null: AllowTable only
  std::vector<std::string> names;
  std::vector<std::vector<double>> columns;
  std::vector<double> y;
  const char* yName;
  const char* error;  ///< when refused: a part of the message
};
}  // namespace

// Tables: chosen by numbers or header names, or found by AllowTable in rows
// of more than two numeric columns; rows as given, names made into variable
// names, every separator and comments as for points.
TEST(PointsReader, ReadsTables) {
  // When AllowTable picks the columns, the last numeric column is the output and the numeric
  // columns before it are the inputs, so a label column like name is skipped. ChooseTable takes
  // inputs before the colon and the output after it, as names or 1-based numbers. "T (K)" becomes
  // the variable name T_K. Without a header, inputs are named x1, x2 and the output y.
  const TableCase cases[] = {
      {"header names, commas", "a,b,c\n1,2,3\n4,5,6\n", nullptr, {"a", "b"}, {{1, 4}, {2, 5}}, {3, 6}, "c", nullptr},
      {"plain rows of three", "3 2 1\n1 0 5\n2 2 2\n", nullptr, {"x1", "x2"}, {{3, 1, 2}, {2, 0, 2}}, {1, 5, 2}, "y",
       nullptr},
      {"labels skipped", "# run\nname;t;p;v\nA;1;2;3\nB;4;5;6\n", nullptr, {"t", "p"}, {{1, 4}, {2, 5}}, {3, 6}, "v",
       nullptr},
      {"chosen by name", "T (K)\tp\tV\n300\t1\t2\n310\t3\t4\n", "V,T (K):p", {"V", "T_K"}, {{2, 4}, {300, 310}},
       {1, 3}, "p", nullptr},
      {"chosen by number", "1 2 3 4\n5 6 7 8\n", "4,1:2", {"x1", "x2"}, {{4, 8}, {1, 5}}, {2, 6}, "y", nullptr},
      {"unknown name", "a,b,c\n1,2,3\n", "a,q:c", {}, {}, {}, nullptr, "there is no column named 'q'"},
      {"column twice", "a,b,c\n1,2,3\n", "a,b:a", {}, {}, {}, nullptr, "column 1 is chosen twice"},
      {"no such column", "1 2 3\n", "1,2:7", {}, {}, {}, nullptr, "there is no column 7"},
      {"not a number", "a,b,c\n1,2,3\n4,x,6\n", nullptr, {}, {}, {}, nullptr,
       "data.txt:3: 'x' in column 2 is not a number"},
      {"out of range", "a b c\n1 2 3\n4 5 1e999\n", nullptr, {}, {}, {}, nullptr,
       "data.txt:3: '1e999' in column 3 is out of the range of numbers"},
      {"ragged rows", "1 2 3\n4 5\n", "1,2:3", {}, {}, {}, nullptr, "2 columns, where line 1 has 3"},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.what);
    PointsReader reader(kC);
    if (c.choice) {
      std::string error;
      ASSERT_TRUE(reader.ChooseTable(c.choice, error)) << error;
    } else {
      reader.AllowTable(true);
    }
    const bool ok = reader.Read(c.text, "data.txt");
    if (c.error) {
      EXPECT_FALSE(ok);
      EXPECT_NE(reader.Error().find(c.error), std::string::npos) << reader.Error();
      // A refused read leaves no table behind.
      EXPECT_TRUE(reader.Table().Empty());
      continue;
    }
    ASSERT_TRUE(ok) << reader.Error();
    ASSERT_TRUE(reader.IsTable());
    const GoalTable& t = reader.Table();
    EXPECT_EQ(t.names, c.names);
    EXPECT_EQ(t.columns, c.columns);
    EXPECT_EQ(t.y, c.y);
    EXPECT_EQ(t.yName, c.yName);
    EXPECT_NE(reader.Description().find("rows read: " + std::to_string(c.y.size())), std::string::npos)
        << reader.Description();
  }
  // Two numeric columns, or numbers in pairs, stay points with AllowTable.
  const struct {
    const char* text;
    Points points;
  } points[] = {
      {"1 2\n3 4\n", {{1, 2}, {3, 4}}},
      {"1 2 3 4\n", {{1, 2}, {3, 4}}},
      {"x;y\n1;2\n", {{1, 2}}},
  };
  for (const auto& c : points) {
    PointsReader reader(kC);
    reader.AllowTable(true);
    ASSERT_TRUE(reader.Read(c.text, "data.txt")) << c.text;
    EXPECT_FALSE(reader.IsTable()) << c.text;
    EXPECT_EQ(reader.Points(), c.points) << c.text;
  }
  // One input before the colon is the points reading of X,Y.
  PointsReader reader(kC);
  std::string error;
  // With one input, "3:1" reads as points with x from column 3 and y from column 1, giving (3, 1)
  // and (6, 4).
  ASSERT_TRUE(reader.ChooseTable("3:1", error));
  ASSERT_TRUE(reader.Read("1 2 3\n4 5 6\n", "data.txt"));
  EXPECT_FALSE(reader.IsTable());
  EXPECT_EQ(reader.Points(), (Points{{3, 1}, {6, 4}}));
  // Refused choices: no colon, an empty output, empty inputs, an empty name between commas, two
  // colons, and column 0.
  for (const char* bad : {"a,b", "a,b:", ":y", "a,,b:c", "a:b:c", "0,1:2"})
    EXPECT_FALSE(reader.ChooseTable(bad, error)) << bad;
}

// Column names become valid, distinct variable names.
TEST(PointsReader, TableNamesAreVariableNames) {
  // Characters that cannot go in a name become '_', with runs merged and a trailing one dropped,
  // so "p [bar]" becomes p_bar. A leading digit gets '_' in front. Names of functions or constants
  // such as sin and inf get '_' after them. An empty name, and here one of only non-ASCII letters,
  // becomes x plus its 1-based column. A duplicate gets "_2", again if it still clashes. Names are
  // cut to 30 characters, and to 28 before a "_2".
  const struct {
    std::vector<std::string> raw, names;
  } cases[] = {
      {{"a", "b"}, {"a", "b"}},
      {{"T (K)", "p [bar]", "2nd"}, {"T_K", "p_bar", "_2nd"}},
      {{"", "", "q"}, {"x1", "x2", "q"}},
      {{"sin", "inf", "x"}, {"sin_", "inf_", "x"}},
      {{"a", "a", "a_2"}, {"a", "a_2", "a_2_2"}},
      {{"длина", "mass"}, {"x1", "mass"}},
      {{std::string(40, 'v'), std::string(40, 'v')}, {std::string(30, 'v'), std::string(28, 'v') + "_2"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> names = PointsReader::TableNames(c.raw);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(VariableTable::NamesProblem(names), "");
  }
}
