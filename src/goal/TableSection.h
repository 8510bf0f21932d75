#pragma once
// The table section of the project file (marker 0x87), written only by a
// project whose goal is a table (version 1.4). Little-endian, no padding:
//
//   u8      marker 0x87
//   u8      built flag: 1 when the goal was built, otherwise 0
//   i32     n, the number of input columns (2 to 16)
//   n times i32 length (1 to 30), then the name's bytes
//   u32     rows (at least 2; rows * (n + 1) at most GoalTable::kMaxValues)
//   n times rows doubles: the input columns, one column after the other
//   rows doubles: the y column
//   i32     length of y's name (0 or more), then its bytes

#include <iosfwd>

#include "goal/GoalDefinition.h"

/// Writes the section of the goal's table (the goal must be a table) with
/// the goal's built flag.
bool WriteTableSection(std::ostream& out, const GoalDefinition& goal);

/// Reads the section into `table` and `built`. Every count and length is
/// checked before anything is allocated, and the values arrive in blocks, so
/// a row count that the file does not back ends at the end of the file
/// instead of in a huge allocation. A wrong marker logs "Wrong Table
/// marker"; a section whose values end early logs "End of file"; any other
/// problem (a count or length out of range, a name that cannot name a
/// variable, a value that is not a finite number) logs "The table in the
/// project file is damaged: " and the reason. On failure `table` is empty.
bool ReadTableSection(std::istream& in, GoalTable& table, bool& built);
