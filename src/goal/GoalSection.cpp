/*
 * Saves and loads the goal's section of a project file: a marker byte, the grid points block, the
 * built flag, the goal settings and the expression text as a null-terminated string with its
 * length before it. WriteGoalSection and ReadGoalSection must keep the same field order. Both use
 * the grid-point helpers for the points block. Reading stores the grid and the settings first,
 * then either rebuilds the goal or clears it, and leaves goalChanged false.
 */
#include "goal/GoalSection.h"

#include <algorithm>
#include <istream>
#include <new>
#include <ostream>
#include <string>

#include "common/BinaryIO.h"
#include "common/Log.h"

namespace {
// Written first; ReadGoalSection refuses the section when this byte does not match.
constexpr std::uint8_t kMarker = 0x54;
// The most points reserved at once while reading; a bigger count grows the vector piece by piece
// as the points actually arrive.
constexpr std::int32_t kBlock = 62500;
}  // namespace

// The reader takes the count as signed 32 bits and rejects negatives, so only counts up to
// 2,147,483,647 read back.
bool WriteGridPoints(std::ostream& out, const std::vector<GoalPoint>& points) {
  if (!bin::Put(out, static_cast<std::uint32_t>(points.size()))) return false;
  for (const GoalPoint& p : points)
    if (!bin::Put(out, p.x) || !bin::Put(out, p.y)) return false;
  return true;
}

bool ReadGridPoints(std::istream& in, std::vector<GoalPoint>& points) {
  // Every failure path leaves the single point (0, 0), never an empty or half-read grid.
  auto clear = [&points] { points.assign(1, GoalPoint{0.0, 0.0}); };
  points.clear();
  std::int32_t count = 0;
  if (!bin::Get(in, count) || count < 0) {
    clear();
    return false;
  }
  try {
    for (std::int32_t done = 0; done < count;) {
      // Example: a count of 100,000 reads as a piece of 62,500 and then one of 37,500, each
      // reserved just before it is read.
      const std::int32_t block = std::min(kBlock, count - done);
      points.reserve(points.size() + static_cast<size_t>(block));
      for (std::int32_t i = 0; i < block; ++i) {
        GoalPoint p{0.0, 0.0};
        if (!bin::Get(in, p.x) || !bin::Get(in, p.y)) {
          if (in.eof()) LogError(Tr("End of file"));
          clear();
          return false;
        }
        points.push_back(p);
      }
      done += block;
    }
  } catch (const std::exception& e) {
    LogError(e.what());
    clear();
    return false;
  }
  if (points.empty()) clear();
  return true;
}

bool WriteGoalSection(std::ostream& out, GoalDefinition& goal) {
  const GoalSettings& s = goal.settings;
  // Only the points block and the final stream state are checked; a failed write leaves the stream
  // failed, so the check after the text also covers these puts.
  bin::Put(out, kMarker);
  if (!WriteGridPoints(out, goal.gridPoints)) return false;
  bin::PutFlag(out, goal.goalBuilt);
  bin::PutFlag(out, s.expressionSource);
  bin::Put<std::int32_t>(out, s.pointsCount);
  bin::Put<std::int32_t>(out, s.apcf);
  bin::Put<std::int32_t>(out, s.interpolation);
  bin::Put<std::int32_t>(out, s.interpolation);  // written twice; read into the same setting
  bin::Put(out, s.minX);
  bin::Put(out, s.maxX);
  // The length counts the terminating null: the expression x+1 is written as length 4 and the
  // bytes x, +, 1 and 0.
  bin::Put(out, static_cast<std::int32_t>(s.expression.size() + 1));
  out.write(s.expression.c_str(), static_cast<std::streamsize>(s.expression.size() + 1));
  if (!out) return false;
  goal.goalChanged = false;
  return true;
}

bool ReadGoalSection(std::istream& in, int /*fileVersion*/, GoalDefinition& goal, bool mayBuild) {
  if (!bin::ReadMarker(in, kMarker, Tr("Wrong GoalPanel marker"))) return false;
  if (!ReadGridPoints(in, goal.gridPoints)) return false;
  GoalSettings& s = goal.settings;
  std::uint8_t built = 0, expressionSource = 0;
  std::int32_t pointsCount = 0, apcf = 0, interpolation = 0, length = 0;
  // Every scalar but minX and maxX goes into a local first and reaches the settings only after all
  // reads succeed; minX and maxX are read straight into the settings.
  if (!bin::Get(in, built) || !bin::Get(in, expressionSource) || !bin::Get(in, pointsCount) ||
      !bin::Get(in, apcf) || !bin::Get(in, interpolation) || !bin::Get(in, interpolation) ||
      !bin::Get(in, s.minX) || !bin::Get(in, s.maxX) || !bin::Get(in, length))
    return false;
  s.expressionSource = expressionSource != 0;
  s.pointsCount = pointsCount;
  s.apcf = apcf;
  s.interpolation = interpolation;
  // The text is read in pieces as it arrives, so a length the file does not
  // back fails at the end of the file instead of allocating it.
  std::string text;
  if (!bin::GetBytes(in, length, text)) return false;
  // Forcing the last byte to null and cutting at the first null keeps the text within the stored
  // length, even when the bytes lack a terminator or hold one early.
  if (!text.empty()) text.back() = '\0';
  s.expression = text.substr(0, text.find('\0'));
  goal.goalBuilt = false;
  // built must be exactly 1; any other nonzero value clears the goal just as 0 does.
  if (built == 1 && mayBuild) {
    goal.MakeGoal(false);
  } else {
    goal.ClearGoal();
    goal.InputChanged();
  }
  goal.goalChanged = false;
  return true;
}
