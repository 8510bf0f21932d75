#pragma once
// Points text files as instruments, scripts and spreadsheets write them:
// comment lines, a header line, columns separated by white space, ";" or ",",
// numbers with "." or "," as decimal point. Files with none of that (numbers
// in pairs, x then y, whatever the white space) read as they always have.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "goal/GoalData.h"
#include "goal/GoalDefinition.h"

/// How numbers are written: the decimal point and the optional digit grouping
/// of the integer part.
struct NumberStyle {
  char decimalPoint = '.';
  char groupSeparator = 0;  ///< 0: no grouping
  std::string grouping;     ///< group sizes from the right, as std::numpunct::grouping() gives them

  /// The standard library's global locale (the user's regional format).
  static NumberStyle Regional();
  /// "." or "," as decimal point, no grouping.
  static NumberStyle Plain(char decimalPoint) {
    NumberStyle s;
    s.decimalPoint = decimalPoint;
    return s;
  }
};

/// Reads one points text file. Which reading fits is decided from the whole
/// file:
/// - lines whose first other character than white space is "#" are comments,
///   and so is the rest of a line after "#";
/// - the first other line is a header when none of its fields is a number;
/// - columns are separated by ";" when a line holds one; by "," when the
///   comma cannot be the decimal point (or grouping) of the regional format,
///   or when the lines show it (a header split by commas, every line one
///   field for white space but several for commas); otherwise by white space;
/// - numbers use the regional format, except that numbers with "." and no ","
///   are read with "." as decimal point, and those with "," and no "." with
///   ",", when the regional format cannot read them; files the regional format
///   reads (1.234 where "." groups digits) keep that reading.
/// A file without comment, header and separator is read as numbers in pairs:
/// a number that ends exactly at the end of the file in the place of an x is
/// dropped, and an x without y before the end fails. Otherwise every line is
/// a row with the same number of columns, and x and y come from two of them:
/// unless chosen, the first two that hold numbers in the first row.
///
/// A table is read instead of points when one is chosen (ChooseTable), or,
/// with AllowTable, when the rows hold more than two numeric columns: then
/// every numeric column but the last is an input and the last is y. A table's
/// rows stay as given; its input names come from the header, made into
/// variable names (TableNames), or are x1 ... xn.
class PointsReader {
 public:
  /// Files larger than this are refused before anything is allocated for them.
  static constexpr std::size_t kMaxFileBytes = 256u << 20;

  explicit PointsReader(NumberStyle regional = NumberStyle::Regional());

  /// Chooses the x and y columns by "X,Y": 1-based numbers or header names.
  /// Names are looked up when a file is read. False with `error` set when the
  /// text does not name two columns.
  bool ChooseColumns(const std::string& spec, std::string& error);
  /// Chooses the x and y columns by 0-based number.
  void ChooseColumns(int x, int y);

  /// Chooses a table by "A,B,...:Y": the input columns before the colon, the
  /// output after, each a 1-based number or a header name. False with `error`
  /// set when the text does not name at least two inputs and one output.
  bool ChooseTable(const std::string& spec, std::string& error);
  /// Chooses a table by 0-based column numbers.
  void ChooseTable(const std::vector<int>& inputs, int output);
  /// Without a choice, reads rows of more than two numeric columns as a table
  /// (the last numeric column is y) instead of taking the first two.
  void AllowTable(bool allow) { tableAllowed_ = allow; }
  /// Whether the last successful reading read a table (Table()) rather than
  /// points (Points()).
  bool IsTable() const { return isTable_; }
  const GoalTable& Table() const { return table_; }
  GoalTable TakeTable() { return std::move(table_); }
  /// The 0-based columns the table's inputs and y were read from.
  const std::vector<int>& InputColumns() const { return inputColumns_; }
  int OutputColumn() const { return outputColumn_; }

  /// Variable names for columns named `raw` (empty: unnamed): what is not a
  /// letter, digit or "_" becomes "_" (a run of them one), a leading digit
  /// gets "_" before it, a name longer than allowed is cut, a function name
  /// or "inf"/"ind" gets "_" after it, an unnamed column is x1, x2 ... by its
  /// place, and a repeated name gets "_2", "_3" ... Every result is a valid,
  /// distinct variable name.
  static std::vector<std::string> TableNames(const std::vector<std::string>& raw);

  /// Reads the file at `path` (a regular file only, never waiting on a FIFO
  /// or device), named `path` in messages. On failure Error() tells why and
  /// Points() is empty.
  bool ReadFile(const std::string& path);
  /// Reads `text`, named `name` in messages.
  bool Read(const std::string& text, const std::string& name);
  /// Reads the last text again, with the columns chosen since.
  bool ReadAgain();

  const std::vector<GoalPoint>& Points() const { return points_; }
  std::vector<GoalPoint> TakePoints() { return std::move(points_); }

  /// Why the last reading failed, with the file's name and the line:
  /// "data.txt:3: 'abc' is not a number". Translated.
  const std::string& Error() const { return error_; }

  /// Number of columns of the rows; 0 for the reading in pairs.
  int ColumnCount() const { return columnCount_; }
  /// The columns' names from the header (or from a last comment line of as
  /// many names); empty when the file names none.
  const std::vector<std::string>& ColumnNames() const { return names_; }
  /// The fields of the first `count` rows of the last successful reading of
  /// columns, as the file writes them (without quotes, cut after 40 bytes),
  /// for a preview; none for the reading in pairs.
  std::vector<std::vector<std::string>> FirstRows(std::size_t count) const;
  /// The 0-based columns x and y were read from.
  int XColumn() const { return xColumn_; }
  int YColumn() const { return yColumn_; }

  /// How the last successful reading read the file, for the status line and
  /// --verbose: "data.txt: comma-separated columns, '.' as decimal point,
  /// 1 header line, 2 comment lines; 3 points". Translated.
  std::string Description() const;

  /// A warning when points repeat the x of an earlier point anywhere in the
  /// file (building the goal keeps one point for each x), naming the x of the
  /// first such point in the file; an empty text when none does. Translated.
  std::string RepeatedXWarning() const;
  /// Number of points that repeat the x of an earlier point.
  std::size_t RepeatedXCount() const { return repeatedX_; }

 private:
  enum class Split { Pairs, WhiteSpace, Semicolon, Comma };
  enum class Style { Regional, Point, Comma };
  struct Reading {
    Split split;
    Style style;
  };
  struct Scan;

  /// Records the failure; `reached` is the line the reading got to, when it
  /// is not `line` (the failures of several readings are compared by it).
  bool Fail(int line, const std::string& message, int reached = -1);
  Scan ScanText() const;
  bool ParsePairs(const NumberStyle& style);
  bool ParseRows(const Scan& scan, Split split, const NumberStyle& style);
  bool ResolveColumns(const Scan& scan, char separator, int row, const std::vector<std::string_view>& fields,
                      const NumberStyle& style);
  /// The 0-based column that `spec` (a 1-based number or a header name) names.
  bool ResolveSpec(const std::string& spec, int row, int& column);
  bool TableChosen() const { return !inputSpecs_.empty(); }
  const NumberStyle& StyleOf(Style style) const;
  void CountRepeatedX();

  NumberStyle regional_, point_, comma_;
  std::string text_, name_;
  std::string xSpec_, ySpec_;  ///< as given to ChooseColumns(spec); empty: by number
  int xChoice_ = 0, yChoice_ = 1;
  bool columnsChosen_ = false;

  std::vector<std::string> inputSpecs_;  ///< as given to ChooseTable; empty: no table chosen
  std::string outputSpec_;
  bool tableAllowed_ = false;
  bool readingTable_ = false;  ///< the reading under way reads a table

  std::vector<GoalPoint> points_;
  GoalTable table_;
  bool isTable_ = false;
  std::vector<int> inputColumns_;
  int outputColumn_ = -1;
  std::string error_;
  int errorLine_ = 0;  ///< of the last failure; 0 for the whole file
  int columnCount_ = 0;
  std::vector<std::string> names_;
  int xColumn_ = 0, yColumn_ = 1;
  Reading reading_{Split::Pairs, Style::Regional};
  int headerLine_ = 0;  ///< 1-based; 0 without a header
  int commentLines_ = 0;
  std::size_t repeatedX_ = 0;
  double firstRepeatedX_ = 0;
};
