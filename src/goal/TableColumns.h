#pragma once
// Which columns of a data file make a table goal: the inputs and the output,
// as the Import Table dialog offers and checks them.

#include <string>
#include <vector>

class PointsReader;

/// The 0-based columns of a file chosen as a table goal's inputs (in the
/// file's order) and its output.
struct TableColumns {
  std::vector<int> inputs;
  int output = -1;

  /// What a first reading of the file (with tables allowed) offers: the
  /// columns the reader took for a table, or else every column but the last
  /// as an input and the last as the output.
  static TableColumns Offered(const PointsReader& reader);
  /// Headings of the file's columns: "2: volt", or "2" when the file names none.
  static std::vector<std::string> Headings(const PointsReader& reader);

  /// Why the choice cannot be read as a table goal from a file of
  /// `columnCount` columns, translated, or an empty text: two to
  /// VariableTable::kMaxVariables different inputs, an output, and the output
  /// not among the inputs.
  std::string Problem(int columnCount) const;
};
