#pragma once
// The goal settings, the grid points and the GoalData built from them. The
// Goal page holds one and copies its controls into it; the building itself is
// here, so it runs and is tested without a window.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/Log.h"
#include "goal/GoalData.h"

/// The goal settings as the user chooses them.
struct GoalSettings {
  bool expressionSource = false;  ///< false: the goal comes from the grid points
  int pointsCount = 2;            ///< "Points Cnt"
  int apcf = 0;                   ///< additional points per goal interval
  int interpolation = 0;          ///< 0, linear, is the only kind
  double minX = -10.0;
  double maxX = 10.0;
  std::string expression;

  /// A goal sampled from the formula `text` at `count` points from minX to
  /// maxX, with `apcf` additional points per interval.
  static GoalSettings Expression(std::string text, double minX, double maxX, int count, int apcf = 0) {
    GoalSettings s;
    s.expressionSource = true;
    s.expression = std::move(text);
    s.minX = minX;
    s.maxX = maxX;
    s.pointsCount = count;
    s.apcf = apcf;
    return s;
  }

  bool operator==(const GoalSettings& o) const {
    return expressionSource == o.expressionSource && pointsCount == o.pointsCount && apcf == o.apcf &&
           interpolation == o.interpolation && minX == o.minX && maxX == o.maxX && expression == o.expression;
  }
};

/// A goal given as a table of rows: n >= 2 named input columns and y. Its rows
/// are judged as given: no sorting, merging, interpolation or additional points.
struct GoalTable {
  std::vector<std::string> names;            ///< the input variables, in column order
  std::vector<std::vector<double>> columns;  ///< one per name, each as long as y
  std::vector<double> y;
  std::string yName = "y";  ///< the output column's name, for showing and writing the table

  bool Empty() const { return names.empty(); }
  std::size_t Rows() const { return y.size(); }
  bool operator==(const GoalTable& o) const {
    return names == o.names && columns == o.columns && y == o.y && yName == o.yName;
  }
  /// Most values (inputs and y together) a table may hold: about 320 MB.
  static constexpr long long kMaxValues = 40000000;
  /// Why the table cannot be a goal, translated, or an empty text: 2 to 16
  /// valid and different names, one column per name, every column as long as
  /// y, at least two rows, no more than kMaxValues values, and finite numbers
  /// only (the first one that is not is named by row and column).
  std::string Problem() const;
};

/// Why the goal could not be built.
struct GoalFailure {
  LogLevel level = LogLevel::Warning;  ///< Warning or Error
  std::string message;                 ///< translated
  bool shownWhenSilent = false;
  int errorPosition = -1;  ///< compile errors: byte offset of the character to select
};

class GoalDefinition {
 public:
  /// Most goal points and additional points together that a goal may have, so
  /// that a count typed or read from a file cannot ask for a huge allocation.
  static constexpr long long kMaxPoints = 10000000;

  /// Why [minX, maxX] cannot be sampled: both must be finite, Min X below
  /// Max X, and the width Max X - Min X a finite number (so the step between
  /// points is one). Returns the translated message, or an empty text when the
  /// range is usable.
  static std::string RangeProblem(double minX, double maxX);

  /// `variables` is the document's table; building sets the range and value of
  /// its first variable.
  explicit GoalDefinition(VariableTable& variables);

  /// Builds the goal if it is not built and returns it, or null when building
  /// fails. Silent use reports only what GoalFailure::shownWhenSilent says,
  /// and only once for the same settings and grid: a project read, revalidated
  /// and started does not repeat one problem three times.
  const GoalData* GetGoal(bool silent);
  /// Builds the goal (at once when it is already built). Reports a failure
  /// through the log unless `silent` hides it, and records it (LastFailure).
  bool MakeGoal(bool silent);
  /// Empties the record.
  void ClearGoal() { data_.Clear(); }

  /// Makes the goal the table `t` and names the document's variables after
  /// its columns, or with an empty table goes back to the one variable "x"
  /// and the settings. A table with a Problem is refused: nothing changes and
  /// the problem is returned (empty on success). Stored formulas keep their
  /// variable numbers: the caller clears or checks them.
  std::string SetTable(GoalTable t);
  /// The table the goal is built from; empty for a one-variable goal.
  const GoalTable& Table() const { return table_; }
  /// Whether the goal is built from a table.
  bool IsTable() const { return !table_.Empty(); }
  /// The table, for changing its rows and values in place (the Goal page's
  /// grid); its names stay as SetTable made them. Call InputChanged after a
  /// change: building checks the table again.
  GoalTable& EditTable() { return table_; }

  /// An input changed: the goal must be built again.
  void InputChanged() {
    goalBuilt = false;
    goalChanged = true;
  }
  /// Settings to their defaults, grid to the single point (0, 0), record and flags cleared.
  void Reset();

  const GoalData& Data() const { return data_; }
  const GoalFailure& LastFailure() const { return failure_; }
  /// The last successful build found the expression's value range unbounded.
  bool RangeWarning() const { return rangeWarning_; }
  /// The last build merged grid points of equal x (the grid must be refilled).
  bool GridMerged() const { return gridMerged_; }
  /// Number of times the record was built (tests the built-once rule).
  int BuildCount() const { return buildCount_; }

  GoalSettings settings;
  std::vector<GoalPoint> gridPoints{{0.0, 0.0}};
  bool goalBuilt = false;
  bool goalChanged = false;

 private:
  bool Fail(LogLevel level, const std::string& message, bool silent, bool shownWhenSilent, int position = -1);
  bool BuildFromExpression(bool silent);
  bool BuildFromPoints(bool silent);
  bool BuildFromTable(bool silent);
  bool CheckSize(long long goalPoints, bool silent);
  /// A digest of the settings and the grid points, for the once-only rule.
  std::uint64_t InputDigest() const;

  VariableTable& variables_;
  GoalTable table_;
  GoalData data_;
  GoalFailure failure_;
  bool rangeWarning_ = false;
  bool gridMerged_ = false;
  int buildCount_ = 0;
  /// The failure last reported, and for which inputs.
  std::string shownMessage_;
  std::uint64_t shownDigest_ = 0;
};
