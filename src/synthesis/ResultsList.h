#pragma once
// The rows of the Results page without the window: worker rows, pending rows
// and result rows, their order, the selection and the commands that remove
// results. The page draws these rows in a list control and shows the details
// of the row this model says; everything else is decided here, so it runs
// and is tested without a display.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/Document.h"
#include "engine/Synthesis.h"
#include "synthesis/RBTree.h"

/// Icons of the rows, in the order of the list's image list.
enum RowIcon : int {
  kIconWorker = 0,     ///< a worker is running
  kIconNoWorker = 1,   ///< the worker could not be created or has ended
  kIconPending = 2,    ///< a pending variant
  kIconCurrent = 3,    ///< a result of the current period
  kIconPrevious = 4,   ///< a result of an earlier period
};

enum class RowKind { Worker, Pending, Result };

/// A fitness value of a row as the list shows it: v > 0 as a percentage with
/// five decimals (the user's decimal separator); otherwise "not ready" in
/// worker rows and "may be INF" in pending and result rows.
std::string FitnessText(double value, bool workerRow);

/// What the details pane shows for a variant.
struct VariantDetails {
  std::string finite;         ///< "Yes" or "May Not"
  std::string differenceSum;  ///< "%.5g" of the sum of |differences| over all points
  std::string maxDifference;  ///< "%.5g" of the largest |difference|
  std::string expression;     ///< the formula as text
};
/// Uses the cached range check, running it (without clearing the fitness)
/// when none is cached. Main thread only.
VariantDetails DescribeVariant(Variant& variant);

/// A view rectangle of the plane (lower-left corner, width, height).
struct ViewRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ViewRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

/// The goal curve of the Results page's plot: each goal point but the last
/// followed by its share of the additional points, then the last goal point.
std::vector<std::pair<double, double>> GoalCurvePoints(const GoalData& goal);

/// The fitted view of the Results page's plot: the goal's x range (or -10 …
/// 10), y from the goal and the finite values of `result` (evaluated at the x
/// of the goal curve, or at 100 points without one), with 2.5 % margins.
/// `goal` is null when no goal curve is shown; `result` empty when no result
/// curve is shown.
ViewRect FittedView(const GoalData* goal, const std::function<double(double)>& result);

/// The Results page's rows and selection. Main thread only. Operations that
/// touch the store or the pending list take their locks themselves (store
/// first) and report "Can't lock Mutex" when one cannot be taken.
class ResultsList {
 public:
  struct Row {
    RowKind kind = RowKind::Worker;
    int icon = kIconNoWorker;
    int worker = -1;                  ///< worker rows: the worker's index
    PendingVariant* pending = nullptr;  ///< pending rows
    RBTree::Node* node = nullptr;     ///< result rows: the node (its entry is the result)
    double fitness = 0.0;
    double allScore = 0.0;
    bool selected = false;
    /// Worker rows: the formula and its element count when the values were
    /// last taken (pending and result rows read their variant when drawn).
    std::string workerText;
    int workerSize = 0;
  };

  /// The list's columns: the icon, the two fitness values, the element count
  /// and the formula.
  enum Column { kColumnIcon = 0, kColumnFitness, kColumnAllScore, kColumnSize, kColumnFormula, kColumnCount };

  /// Whether two rows show the same worker, pending variant or result (their
  /// positions may differ after rows were inserted or deleted).
  static bool SameItem(const Row& a, const Row& b) {
    return a.kind == b.kind && a.worker == b.worker && a.pending == b.pending && a.node == b.node;
  }

  /// What the model asks of the page.
  struct View {
    virtual ~View() = default;
    /// Show the details of `row` (-1: none).
    virtual void ShowDetails(int row) = 0;
    /// Scroll `row` into view.
    virtual void EnsureVisible(int row) = 0;
    /// Whether `row` lies wholly inside the visible part of the list.
    virtual bool IsRowVisible(int row) = 0;
  };

  using Workers = std::vector<std::unique_ptr<Synthesis>>;

  ResultsList(Document& doc, View& view);

  /// The controller's worker array; it outlives the list.
  void SetWorkers(const Workers* workers) { workers_ = workers; }

  /// Brings the rows up to date (incremental unless `full`); `pendingsChanged`
  /// lists the pending rows anew.
  void Refresh(bool full, bool pendingsChanged);
  /// Lists the result rows anew in the current order, keeping the selection.
  void Resort();
  /// Selects the best result.
  void GoToBest();
  /// When no row is selected: selects the best result, or else the first
  /// row (a worker's at the start of a run), so that details show.
  void SelectIfNone();
  /// Both change the mode only when it differs and then mark the list modified.
  void SetSortByFitness(bool on);
  void SetFollowBest(bool on);
  /// Places a result that was just appended to the store (and anything else
  /// stored since the last refresh) and selects it.
  void ShowAdded(ResultEntry* entry);
  /// Removes the selected pending and result rows (or the focused result row
  /// when none is selected).
  void RemoveSelected();
  /// Removes every result whose fitness is below `percent` / 100.
  void RemoveBelow(double percent);
  /// Empties the pending list and the store.
  void ClearResults();
  /// Removes every result whose formula reads the same as an older result's
  /// (the oldest of each text stays). Returns how many were removed.
  int RemoveDuplicates();
  /// Period icons of every result row from its entry's period mark.
  void UpdatePeriodIcons();
  /// A new or newly read document: no rows, default modes.
  void Reset();

  // The rows.
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const Row& RowAt(int i) const { return rows_[static_cast<size_t>(i)]; }
  std::string Text(int row, int column) const;
  int WorkerRows() const { return workerRows_; }
  int PendingEnd() const { return pendingEnd_; }
  int ResultRows() const { return RowCount() - pendingEnd_; }
  /// "%d / %d": the position of `selectedRow` among the result rows from 1
  /// (0 for no, a worker or a pending row) and the number of result rows.
  std::string PositionText() const;

  // The selection: the page reports what the user did; the model says what
  // to show.
  int SelectedRow() const { return selectedRow_; }
  void SetSelectedRow(int row) { selectedRow_ = row; }
  int Focused() const { return focused_; }
  void SetFocused(int row) { focused_ = row; }
  void SetRowSelected(int row, bool on) { rows_[static_cast<size_t>(row)].selected = on; }
  void DeselectAll();

  bool SortByFitness() const { return sortByFitness_; }
  bool FollowBest() const { return followBest_; }
  /// Sets both modes as read from a project, without marking anything.
  void SetModes(bool sortByFitness, bool followBest) {
    sortByFitness_ = sortByFitness;
    followBest_ = followBest;
  }
  bool Modified() const { return modified_; }
  void SetModified(bool on) { modified_ = on; }
  const RBTree& Tree() const { return tree_; }

 private:
  void InsertRow(int at, const Row& row);
  void EraseRow(int at);
  void SetResultValues(Row& row);
  Row ResultRow(RBTree::Node* node);
  /// Steps 1-3 of the refresh; the caller holds both locks.
  void RefreshLocked(bool full, bool pendingsChanged);
  void RefreshWorkers();
  void RefreshPendings(bool all);
  /// Places the entries stored since the last look; `wantedNode` receives the node of `wanted`.
  bool InsertUnshown(ResultEntry* wanted = nullptr, RBTree::Node** wantedNode = nullptr);
  void RebuildResults();
  /// Row of the best result, or -1.
  int BestRow(RBTree::Node* last) const;
  /// `selectedRow` = row, and the view shows its details.
  void Show(int row);
  /// Deselects `selectedRow`, selects and focuses `row`.
  void SelectOnly(int row, bool scroll);
  /// Removes the pending variant or result of row `at` (the row stays until
  /// Compact), noting whose period's best went with it.
  void RemoveData(int at, bool& currentBest, bool& previousBest);
  /// Drops the rows marked in `remove` in one pass.
  void Compact(const std::vector<char>& remove);
  void AfterRemoval(bool currentBest, bool previousBest);

  Document& doc_;
  View& view_;
  const Workers* workers_ = nullptr;
  RBTree tree_;
  std::vector<Row> rows_;
  int workerRows_ = 0;
  int pendingEnd_ = 0;
  int selectedRow_ = -1;
  int focused_ = -1;
  bool selectionLost_ = false;
  int lostAt_ = -1;  ///< where the focused row was when it was removed
  bool sortByFitness_ = true;
  bool followBest_ = false;
  RBTree::Node* followedNode_ = nullptr;
  bool modified_ = false;
};
