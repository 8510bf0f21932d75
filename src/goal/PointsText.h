#pragma once
// Writing points text files: x, tab, y per line in the user's regional
// format. Reading them (in that form and the others data files come in) is
// PointsReader's.

#include <iosfwd>
#include <vector>

#include "goal/GoalData.h"

/// Writes one line per point, "x<TAB>y", with 15 significant digits in the
/// stream's locale; returns whether the stream is still good.
bool WritePointsText(std::ostream& out, const std::vector<GoalPoint>& points);
