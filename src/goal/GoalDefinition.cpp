/*
 * Builds GoalData from one of three sources and reports each failure at most once per input.
 * MakeGoal clamps the count and apcf, then dispatches to BuildFromTable, BuildFromExpression or
 * BuildFromPoints. On success it finalizes the data and, for a table, copies the column extents
 * into the variables. goalBuilt caches the result until InputChanged clears it. Every failure goes
 * through Fail, which records a GoalFailure and logs it unless a silent call has already shown the
 * same message for the same InputDigest.
 */
#include "goal/GoalDefinition.h"

#include <cmath>

#include "expr/Compiler.h"

GoalDefinition::GoalDefinition(VariableTable& variables) : variables_(variables) {}

// The pointer is to the member data_, whose contents the next build replaces.
const GoalData* GoalDefinition::GetGoal(bool silent) { return MakeGoal(silent) ? &data_ : nullptr; }

// Hashes, byte by byte, the settings, grid points and table that a build reads. Doubles go in by
// their bytes, so 0.0 and -0.0 hash differently.
std::uint64_t GoalDefinition::InputDigest() const {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  auto add = [&h](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  const GoalSettings& s = settings;
  // The flag and the ints go in as one int array, so the hash does not depend on how the struct is
  // laid out.
  const int ints[] = {s.expressionSource ? 1 : 0, s.pointsCount, s.apcf, s.interpolation};
  add(ints, sizeof ints);
  add(&s.minX, sizeof s.minX);
  add(&s.maxX, sizeof s.maxX);
  add(s.expression.data(), s.expression.size());
  for (const GoalPoint& p : gridPoints) {
    add(&p.x, sizeof p.x);
    add(&p.y, sizeof p.y);
  }
  // Each name's terminating null is hashed too, so the names {"ab", "c"} and {"a", "bc"} give
  // different digests.
  for (const std::string& name : table_.names) add(name.c_str(), name.size() + 1);
  for (const std::vector<double>& column : table_.columns) add(column.data(), column.size() * sizeof(double));
  add(table_.y.data(), table_.y.size() * sizeof(double));
  return h;
}

// Checks run in a fixed order and the first failing one is returned, so the names are judged
// before anything about the rows.
std::string GoalTable::Problem() const {
  if (names.size() < 2) return Tr("A table goal needs at least two input columns");
  const std::string namesProblem = VariableTable::NamesProblem(names);
  if (!namesProblem.empty()) return namesProblem;
  if (columns.size() != names.size()) return Tr("The table has not one column for each input name");
  if (y.size() < 2) return Tr("A table goal needs at least two rows");
  // Dividing kMaxValues rather than multiplying rows by columns cannot overflow; with 3 inputs
  // plus y, 10,000,001 rows exceed 40,000,000 / 4 = 10,000,000.
  if (static_cast<long long>(y.size()) > kMaxValues / static_cast<long long>(names.size() + 1))
    return Format(Tr("Too many values: a table goal may hold at most %lld numbers").c_str(), kMaxValues);
  for (const std::vector<double>& column : columns)
    if (column.size() != y.size()) return Tr("The table's columns are not all of the same length");
  // The scan goes row by row, inputs before y, so the value reported is the first non-finite one
  // in reading order, with a 1-based row number.
  for (std::size_t row = 0; row < y.size(); ++row) {
    for (std::size_t c = 0; c < columns.size(); ++c)
      if (!std::isfinite(columns[c][row]))
        return Format(Tr("Row %zu of column \"%s\" is not a finite number").c_str(), row + 1, names[c].c_str());
    if (!std::isfinite(y[row]))
      return Format(Tr("Row %zu of column \"%s\" is not a finite number").c_str(), row + 1, yName.c_str());
  }
  return std::string();
}

// An empty table skips Problem: it means going back to the one variable x.
std::string GoalDefinition::SetTable(GoalTable t) {
  if (!t.Empty()) {
    std::string problem = t.Problem();
    if (!problem.empty()) return problem;
  }
  // Nothing changes before this point, so a refused table leaves table_, the variable names and
  // the data as they were.
  table_ = std::move(t);
  variables_.SetNames(table_.Empty() ? std::vector<std::string>{"x"} : table_.names);
  // The old data holds the previous source's columns; clearing it and calling InputChanged make
  // the next GetGoal rebuild.
  data_.Clear();
  InputChanged();
  return std::string();
}

void GoalDefinition::Reset() {
  settings = GoalSettings();
  // Variables are renamed only when leaving a table. The grid then becomes the single point (0,
  // 0), which a points build refuses until more points are added.
  if (!table_.Empty()) {
    table_ = GoalTable();
    variables_.SetNames({"x"});
  }
  gridPoints.assign(1, GoalPoint{0.0, 0.0});
  data_.Clear();
  goalBuilt = goalChanged = false;
  // Clearing shownMessage_ lets the next failure be shown even if it equals one shown before the
  // reset.
  rangeWarning_ = gridMerged_ = false;
  failure_ = GoalFailure();
  shownMessage_.clear();
}

// Always returns false, so each builder can end with `return Fail(...)`.
bool GoalDefinition::Fail(LogLevel level, const std::string& message, bool silent, bool shownWhenSilent,
                          int position) {
  failure_.level = level;
  failure_.message = message;
  failure_.shownWhenSilent = shownWhenSilent;
  failure_.errorPosition = position;
  // A failure is shown when the call is not silent, or when it is marked shownWhenSilent. A silent
  // repeat of the last shown message for the same inputs digest is skipped, but a non-silent call
  // logs even a repeat.
  if (!silent || shownWhenSilent) {
    const std::uint64_t digest = InputDigest();
    if (silent && message == shownMessage_ && digest == shownDigest_) return false;
    shownMessage_ = message;
    shownDigest_ = digest;
    if (level == LogLevel::Error)
      LogError(message);
    else
      LogWarning(message);
  }
  return false;
}

bool GoalDefinition::MakeGoal(bool silent) {
  // A built goal is returned as it is; data_ stays until InputChanged resets goalBuilt.
  if (goalBuilt) return true;
  data_.Clear();
  failure_ = GoalFailure();
  rangeWarning_ = gridMerged_ = false;
  // The points-count control reports its value clamped into its range.
  const int minimum = settings.expressionSource ? 2 : std::max<int>(2, static_cast<int>(gridPoints.size()));
  if (settings.pointsCount < minimum) settings.pointsCount = minimum;
  if (settings.apcf < 0) settings.apcf = 0;
  // A table takes precedence over the expressionSource flag.
  const bool ok = IsTable()                    ? BuildFromTable(silent)
                  : settings.expressionSource ? BuildFromExpression(silent)
                                              : BuildFromPoints(silent);
  if (!ok) return false;
  // Finalize runs only after a successful build, so a failed one leaves data_ as Clear left it,
  // apart from what the builder filled before failing.
  data_.Finalize();
  // Only a table sets every variable's range here; the other builders set variable 0 themselves.
  if (IsTable()) SetVariableRanges(data_, variables_);
  goalBuilt = true;
  // buildCount_ counts successful builds only.
  ++buildCount_;
  return true;
}

bool GoalDefinition::CheckSize(long long goalPoints, bool silent) {
  // Goal points plus apcf points per interval, in long long, which holds the product of two ints;
  // e.g. 1,000,001 points with apcf 9 give 1,000,001 + 9,000,000 = 10,000,001, one over
  // kMaxPoints.
  const long long total = goalPoints + (goalPoints - 1) * settings.apcf;
  if (total <= kMaxPoints) return true;
  return Fail(LogLevel::Warning,
              Format(Tr("Too many points: the goal may have at most %lld goal and additional points together").c_str(),
                     kMaxPoints),
              silent, true);
}

std::string GoalDefinition::RangeProblem(double minX, double maxX) {
  if (!std::isfinite(minX) || !std::isfinite(maxX)) return Tr("Min X and Max X must be finite numbers");
  // Order matters: finite, then ordered, then a finite width. For example, -1e308 and 1e308 pass
  // the first two checks, but their difference overflows to infinity.
  if (!(maxX > minX)) return Tr("Min X must be lower than Max X");
  if (!std::isfinite(maxX - minX)) return Tr("The range from Min X to Max X is too wide");
  return std::string();
}

bool GoalDefinition::BuildFromExpression(bool silent) {
  const double minX = settings.minX, maxX = settings.maxX;
  const std::string rangeProblem = RangeProblem(minX, maxX);
  if (!rangeProblem.empty()) return Fail(LogLevel::Warning, rangeProblem, silent, true);
  if (settings.expression.empty())
    return Fail(LogLevel::Warning, Tr("Input Expression must be entered"), silent, true);
  Compiler compiler;
  // The expression is compiled against the document's variables, so x is variable 0.
  std::unique_ptr<ElHolder> tree = compiler.Compile(settings.expression, variables_);
  // A compile error is hidden in silent use (shownWhenSilent is false), but its position is kept
  // for the page to select the character; the message counts characters from 1.
  if (!tree) {
    return Fail(LogLevel::Warning,
                Format(Tr("%s\nExpression: %s\nCharacter Number: %d").c_str(),
                       Compiler::ErrorText(compiler.errorCode).c_str(), settings.expression.c_str(),
                       compiler.errorPosition + 1),
                silent, false, compiler.errorPosition);
  }
  const int n = settings.pointsCount;
  // The size is checked before any array is allocated.
  if (!CheckSize(n, silent)) return false;
  // The expression is evaluated by writing each x into variable 0's value; its min and max become
  // the sampling range.
  Variable& var = variables_[0];
  var.min = minX;
  var.max = maxX;
  const ElHolder& expr = *tree;
  // From here data_ owns the tree, and `expr` refers to it; nothing clears data_ until the build
  // ends.
  data_.expression = std::move(tree);

  // valueAt stops the build at the first x where the value is not finite, as an Error that silent
  // use hides.
  auto valueAt = [&](double x, double& y) {
    var.value = x;
    y = expr.Evaluate();
    if (std::isfinite(y)) return true;
    return Fail(LogLevel::Error, Format(Tr("Expression is infinite or indefinite at X = %g").c_str(), x), silent,
                false);
  };
  data_.x.resize(n);
  data_.y.resize(n);
  // MakeGoal's clamp guarantees n >= 2, so the divisor is at least 1; e.g. Min X 0, Max X 1 and 11
  // points give a step of 0.1.
  const double step = (maxX - minX) / (n - 1);
  for (int i = 0; i < n; ++i) {
    data_.x[i] = i * step + minX;
    if (!valueAt(data_.x[i], data_.y[i])) return false;
  }
  // i * step + minX may miss maxX by rounding when i = n - 1, so the last x is set to maxX exactly
  // and evaluated again.
  data_.x[n - 1] = maxX;
  if (!valueAt(maxX, data_.y[n - 1])) return false;

  const int apcf = settings.apcf;
  if (apcf >= 1) {
    // n - 1 intervals times apcf points; e.g. 11 points with apcf 3 give 30.
    data_.additionalX.resize(static_cast<size_t>(n - 1) * apcf);
    data_.additionalY.resize(data_.additionalX.size());
    size_t a = 0;
    for (int j = 0; j + 1 < n; ++j) {
      // Each interval gets apcf points spaced width / (apcf + 1) apart, strictly between its ends;
      // e.g. [0, 0.1] with apcf 3 gives 0.025, 0.05 and 0.075.
      const double xj = data_.x[j], stepJ = (data_.x[j + 1] - xj) / (apcf + 1);
      for (int k = 1; k <= apcf; ++k, ++a) {
        data_.additionalX[a] = xj + k * stepJ;
        if (!valueAt(data_.additionalX[a], data_.additionalY[a])) return false;
      }
    }
  }
  // A failed RangeCheck only warns: the build still succeeds, and RangeWarning reports it
  // afterwards.
  if (!expr.RangeCheck()) {
    rangeWarning_ = true;
    if (!silent) LogWarning(Tr("Expression may be infinite or indefinite at some points\n(Not always)"));
  }
  return true;
}

bool GoalDefinition::BuildFromTable(bool silent) {
  // SetTable checked the table; what a caller changed since is checked again.
  const std::string problem = table_.Problem();
  if (!problem.empty()) return Fail(LogLevel::Warning, problem, silent, true);
  // Problem requires at least two columns, so extraColumns is never empty here and the data
  // reports IsTable; rows keep the table's order.
  data_.x = table_.columns[0];
  data_.extraColumns.assign(table_.columns.begin() + 1, table_.columns.end());
  data_.y = table_.y;
  return true;
}

namespace {

// Linear interpolation inside grid interval s.
double Interpolate(const std::vector<GoalPoint>& grid, size_t s, double x) {
  // Callers keep s + 1 inside the grid.
  const GoalPoint& a = grid[s];
  const GoalPoint& b = grid[s + 1];
  // The multiply-first form is tried first; e.g. a (0, 0), b (4, 8) and x 1 give 0 + 8 * 1 / 4 =
  // 2.
  const double product = (b.y - a.y) * (x - a.x);
  // Wide grids: the product alone may overflow where the result does not.
  if (!std::isfinite(product)) return a.y + (b.y - a.y) * ((x - a.x) / (b.x - a.x));
  return a.y + product / (b.x - a.x);
}

}  // namespace

bool GoalDefinition::BuildFromPoints(bool silent) {
  // Sorting needs ordered numbers, interpolation finite ones.
  for (const GoalPoint& p : gridPoints)
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return Fail(LogLevel::Warning, Tr("Grid points must be finite numbers"), silent, true);
  // The stored grid itself is sorted and merged, not a copy, so the page shows the merged points
  // after the build; gridMerged_ tells it to mark them modified.
  gridMerged_ = SortAndMerge(gridPoints);
  const std::vector<GoalPoint>& grid = gridPoints;
  const int k = static_cast<int>(grid.size());
  // This is hidden in silent use; e.g. the reset grid of the single point (0, 0) fails here.
  if (k < 2) return Fail(LogLevel::Warning, Tr("Points number in grid must be more than one"), silent, false);
  // Interpolation needs finite differences between neighbours.
  for (int s = 1; s < k; ++s)
    if (!std::isfinite(grid[s].y - grid[s - 1].y))
      return Fail(LogLevel::Warning, Tr("Grid points are too far apart"), silent, true);
  // The points are sorted, so no gap between neighbours exceeds the full width, and one check
  // covers every x difference.
  if (!std::isfinite(grid.back().x - grid.front().x))
    return Fail(LogLevel::Warning, Tr("Grid points are too far apart"), silent, true);
  // Merging may have left fewer grid points than the count asks for; never fewer goal points than grid points.
  const int n = std::max(settings.pointsCount, k);
  if (!CheckSize(n, silent)) return false;
  // The variable's range is the grid's x extent.
  variables_[0].min = grid.front().x;
  variables_[0].max = grid.back().x;

  // The k - 1 grid intervals share the n - 1 goal intervals; the remainder goes
  // one each to grid intervals spread evenly (targets g/2, g/2 + g, ...).
  const int q = (n - 1) / (k - 1);
  const int r = (n - 1) % (k - 1);
  const double g = r > 0 ? static_cast<double>(k - 1) / r : 0.0;
  double target = g / 2;
  int extras = 0;
  data_.x.reserve(n);
  data_.y.reserve(n);
  for (int s = 0; s + 1 < k; ++s) {
    int c = q;
    // `extras < r` stops extra intervals once r are handed out, even when a target lies on a
    // boundary shared by two intervals.
    if (extras < r && s <= target && target <= s + 1) {
      ++c;
      ++extras;
      target += g;
    }
    // Each interval adds its left grid point and c - 1 interpolated points; the last grid point is
    // added after the loop, giving n points.
    data_.x.push_back(grid[s].x);
    data_.y.push_back(grid[s].y);
    for (int j = 1; j < c; ++j) {
      // Each x is computed from the interval's ends rather than by adding a step repeatedly, so
      // rounding does not accumulate.
      const double x = grid[s].x + j * (grid[s + 1].x - grid[s].x) / c;
      data_.x.push_back(x);
      data_.y.push_back(Interpolate(grid, s, x));
    }
  }
  data_.x.push_back(grid.back().x);
  data_.y.push_back(grid.back().y);

  const int apcf = settings.apcf;
  if (apcf >= 1) {
    // goalCount equals n here.
    const size_t goalCount = data_.x.size();
    data_.additionalX.reserve((goalCount - 1) * apcf);
    data_.additionalY.reserve((goalCount - 1) * apcf);
    size_t s = 0;
    for (size_t j = 0; j + 1 < goalCount; ++j) {
      // The loop below keeps s on the grid interval that holds goal point j, but never past the
      // last interval, so Interpolate's s + 1 stays in range. Goal x only ascends, so s never
      // moves back.
      const double xj = data_.x[j];
      while (s + 2 < grid.size() && xj >= grid[s + 1].x) ++s;
      // The spacing is the same as in the expression build: apcf points strictly inside each goal
      // interval.
      const double step = (data_.x[j + 1] - xj) / (apcf + 1);
      for (int m = 1; m <= apcf; ++m) {
        const double x = xj + m * step;
        data_.additionalX.push_back(x);
        data_.additionalY.push_back(Interpolate(grid, s, x));
      }
    }
  }
  return true;
}
