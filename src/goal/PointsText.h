#pragma once
// Points text files: numbers in the user's regional format, taken in pairs
// (x, then y) whatever the white space between them; written as x, tab, y per line.

#include <iosfwd>
#include <string>
#include <vector>

#include "goal/GoalData.h"

/// Reads pairs from `in` (imbued with the locale to use) into `points`,
/// replacing what was there. A number that ends exactly at the end of the
/// stream in the place of an x is dropped; an x without its y followed by white
/// space, or any text that is not a number, fails. On failure `points` is empty.
bool ReadPointsText(std::istream& in, std::vector<GoalPoint>& points);

/// Writes one line per point, "x<TAB>y", with 15 significant digits in the
/// stream's locale; returns whether the stream is still good.
bool WritePointsText(std::ostream& out, const std::vector<GoalPoint>& points);

/// Opens `path` (a regular file only, without blocking on a FIFO or device)
/// and reads it with ReadPointsText in the global locale. On failure `error`
/// holds the message to show: "Can't open file: %s for reading" followed by
/// the reason in parentheses, or "Error reading from file"; `points` is then
/// empty.
bool ReadPointsFile(const std::string& path, std::vector<GoalPoint>& points, std::string& error);
