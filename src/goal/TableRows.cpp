/*
 * Edits a GoalTable's rows in place and writes the table as tab-separated text. Each input column
 * in `columns` and the `y` column hold one value per row, and `y`'s size is the row count. Every
 * edit therefore changes each column at the same place, so the columns stay aligned row by row.
 */
#include "goal/TableRows.h"

#include <algorithm>
#include <numeric>
#include <ostream>

namespace {

std::vector<double>& ColumnOf(GoalTable& table, std::size_t column) {
  // Any index past the input columns selects y; SortTableRows lets only columns.size() itself
  // through.
  return column < table.columns.size() ? table.columns[column] : table.y;
}

}  // namespace

void InsertTableRow(GoalTable& table, std::size_t at) {
  at = std::min(at, table.y.size());
  for (std::vector<double>& column : table.columns) column.insert(column.begin() + static_cast<long>(at), 0.0);
  table.y.insert(table.y.begin() + static_cast<long>(at), 0.0);
}

void EraseTableRow(GoalTable& table, std::size_t at) {
  if (at >= table.y.size()) return;
  for (std::vector<double>& column : table.columns)
    if (at < column.size()) column.erase(column.begin() + static_cast<long>(at));
  table.y.erase(table.y.begin() + static_cast<long>(at));
}

void SortTableRows(GoalTable& table, std::size_t column, bool ascending) {
  // Column columns.size() is y, so only a larger index is refused.
  if (column > table.columns.size()) return;
  const std::vector<double>& key = ColumnOf(table, column);
  std::vector<std::size_t> order(key.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorting indices with stable_sort leaves the order of equal keys unchanged and gives one
  // permutation to apply to every column.
  std::stable_sort(order.begin(), order.end(), [&key, ascending](std::size_t a, std::size_t b) {
    return ascending ? key[a] < key[b] : key[b] < key[a];
  });
  std::vector<double> sorted(order.size());
  // Each column is rebuilt through the shared `sorted` buffer and swapped in; a column of another
  // length than the key is left untouched.
  auto apply = [&](std::vector<double>& values) {
    if (values.size() != order.size()) return;
    for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = values[order[i]];
    values.swap(sorted);
  };
  for (std::vector<double>& c : table.columns) apply(c);
  apply(table.y);
}

bool WriteTableText(std::ostream& out, const GoalTable& table) {
  out.precision(15);
  // Every input name is followed by a tab, so the header has as many fields as a data row.
  for (const std::string& name : table.names) out << name << '\t';
  out << table.yName << '\n';
  for (std::size_t row = 0; row < table.y.size(); ++row) {
    for (const std::vector<double>& column : table.columns) out << column[row] << '\t';
    out << table.y[row] << '\n';
    if (!out) return false;
  }
  out.flush();
  return static_cast<bool>(out);
}
