/*
 * Derives the Import Table dialog's starting column choice, column headings and validity message
 * from a PointsReader's last reading. Offered and Headings only read the reader's results
 * (IsTable, InputColumns, OutputColumn, ColumnCount, ColumnNames), so they must be called after a
 * reading. Problem then checks whatever choice the dialog holds against the file's column count.
 */
#include "goal/TableColumns.h"

#include <algorithm>

#include "common/Log.h"
#include "expr/VariableTable.h"
#include "goal/PointsReader.h"

TableColumns TableColumns::Offered(const PointsReader& reader) {
  TableColumns c;
  if (reader.IsTable()) {
    c.inputs = reader.InputColumns();
    c.output = reader.OutputColumn();
    return c;
  }
  // Without a table reading, every column but the last is an input: 4 columns give inputs 0, 1, 2
  // and output 3. A reading in pairs has ColumnCount 0, so inputs stay empty and output becomes
  // -1.
  for (int i = 0; i + 1 < reader.ColumnCount(); ++i) c.inputs.push_back(i);
  c.output = reader.ColumnCount() - 1;
  return c;
}

std::vector<std::string> TableColumns::Headings(const PointsReader& reader) {
  std::vector<std::string> headings;
  const std::vector<std::string>& names = reader.ColumnNames();
  for (int i = 0; i < reader.ColumnCount(); ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    // Names may be fewer than the columns, or empty for a column, so the plain 1-based number is
    // the fallback.
    headings.push_back(at < names.size() && !names[at].empty() ? Format("%d: %s", i + 1, names[at].c_str())
                                                                : std::to_string(i + 1));
  }
  return headings;
}

std::string TableColumns::Problem(int columnCount) const {
  auto valid = [columnCount](int column) { return column >= 0 && column < columnCount; };
  // Range is checked first, so an input out of range is reported with its 1-based number before
  // anything else.
  for (int column : inputs)
    if (!valid(column))
      return Format(Tr("there is no column %d: the file has %d columns").c_str(), column + 1, columnCount);
  if (!valid(output)) return Tr("Choose the output column");
  std::vector<int> sorted = inputs;
  std::sort(sorted.begin(), sorted.end());
  // Duplicates are removed before counting, so inputs {1, 1} count as one input and fail the check
  // for at least two.
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (sorted.size() < 2) return Tr("Check at least two input columns");
  if (sorted.size() > VariableTable::kMaxVariables)
    return Format(Tr("Check at most %d input columns").c_str(), static_cast<int>(VariableTable::kMaxVariables));
  if (std::binary_search(sorted.begin(), sorted.end(), output))
    return Tr("The output column cannot be an input column too");
  return std::string();
}
