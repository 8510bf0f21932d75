#include "goal/PointsText.h"

#include <istream>
#include <ostream>

#include "common/Log.h"
#include "common/SafeOpen.h"

bool ReadPointsText(std::istream& in, std::vector<GoalPoint>& points) {
  points.clear();
  for (;;) {
    double x = 0, y = 0;
    in >> x;
    // The end of the stream completes the file, even when the conversion failed.
    if (in.eof() && !in.bad()) return true;
    if (in.fail()) break;
    in >> y;
    if (in.eof() && !in.fail() && !in.bad()) {
      points.push_back({x, y});
      return true;
    }
    if (in.fail()) break;
    points.push_back({x, y});
  }
  points.clear();
  return false;
}

bool WritePointsText(std::ostream& out, const std::vector<GoalPoint>& points) {
  out.precision(15);
  for (const GoalPoint& p : points) {
    out << p.x << '\t' << p.y << '\n';
    out.flush();
    if (!out) return false;
  }
  return static_cast<bool>(out);
}

bool ReadPointsFile(const std::string& path, std::vector<GoalPoint>& points, std::string& error) {
  points.clear();
  InputFile in;
  if (!in.Open(path)) {
    error = Format(Tr("Can't open file: %s for reading").c_str(), path.c_str()) + " (" + in.ReasonText() + ")";
    return false;
  }
  if (!ReadPointsText(in.Stream(), points)) {
    error = Tr("Error reading from file");
    return false;
  }
  return true;
}
