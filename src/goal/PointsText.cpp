/*
 * Writes each point as an "x<TAB>y" line, flushing and checking the stream after every line.
 */
#include "goal/PointsText.h"

#include <ostream>

bool WritePointsText(std::ostream& out, const std::vector<GoalPoint>& points) {
  out.precision(15);
  for (const GoalPoint& p : points) {
    out << p.x << '\t' << p.y << '\n';
    out.flush();
    if (!out) return false;
  }
  return static_cast<bool>(out);
}
