#pragma once
// Editing the rows of a table goal in place, as the Goal page's grid does:
// inserting, removing and sorting whole rows, and writing the table as a
// points text file with its header.

#include <cstddef>
#include <iosfwd>

#include "goal/GoalDefinition.h"

/// Inserts a row of zeros before row `at` (at the end when `at` is past it).
void InsertTableRow(GoalTable& table, std::size_t at);
/// Removes row `at`; nothing when there is no such row.
void EraseTableRow(GoalTable& table, std::size_t at);
/// Sorts the rows by column `column` (0 .. names.size() - 1 an input, names.size()
/// y), ascending or descending; rows of equal values keep their order. A
/// column that does not exist changes nothing.
void SortTableRows(GoalTable& table, std::size_t column, bool ascending);

/// Writes a header line of the input names and the output's name, then one
/// line per row, the columns separated by tabs, with 15 significant digits in
/// the stream's locale, so that a points file reading takes it back as the
/// same table. Returns whether the stream is still good.
bool WriteTableText(std::ostream& out, const GoalTable& table);
