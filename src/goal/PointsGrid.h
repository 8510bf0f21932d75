#pragma once
// The table of goal points on the Goal page: x and y, or the rows of a table
// goal.

#include <vector>

#include <wx/grid.h>
#include <wx/menu.h>

#include "goal/GoalData.h"

struct GoalTable;

/// Sent to the grid's parent (and so up to the Goal page) after every change
/// of the points made in the grid: an edit, an insertion or deletion, a sort
/// that merged points, a clear by the user, autonumbering and an import.
wxDECLARE_EVENT(EVT_POINTS_CHANGED, wxCommandEvent);

/// The cell editor of the points grid: a text editor that first offers the
/// grid the keys that move between cells or add and remove rows (Tab, Space,
/// End, Home, Up, Down, Insert, Page Up, Page Down, Ctrl+Delete), so that they
/// act while a cell is being edited too.
class EnhancedEditor : public wxGridCellTextEditor {
 public:
  void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
  wxGridCellEditor* Clone() const override { return new EnhancedEditor; }

 private:
  void OnKeyDown(wxKeyEvent& event);
  wxGrid* grid_ = nullptr;
};

/// The points grid. The points it shows live in a vector it is given (the
/// document's grid points), one row per point; cells show and read numbers
/// in the user's regional format. A text that is not a whole number is
/// refused with "%s is wrong number" and the cell keeps its value.
///
/// Given a table goal's rows instead (SetTableStorage), it shows one column
/// per input variable and one for y, headed by their names, with the same
/// editing, keys and checks; a click on a column's heading sorts the rows by
/// that column. Sorting by x, autonumbering and clearing are for points only.
class PointsGrid : public wxGrid {
 public:
  PointsGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize);
  ~PointsGrid() override;

  /// Shows `points` (which outlives the grid or is replaced before it goes);
  /// null gives the grid a vector of its own.
  void SetPointsStorage(std::vector<GoalPoint>* points);
  std::vector<GoalPoint>& Points() { return *points_; }
  const std::vector<GoalPoint>& Points() const { return *points_; }

  /// Shows the rows of `table` (which outlives the grid or is replaced before
  /// it goes) instead of the points; null shows the points again.
  void SetTableStorage(GoalTable* table);
  GoalTable* TableStorage() const { return goalTable_; }
  /// Number of rows: points, or the table's rows.
  int RowCount() const;
  /// The width that shows every column of a table with its heading.
  int TableWidth() const;
  /// Sorts the table's rows by `column` (a click on its heading): ascending,
  /// or descending when they are sorted ascending by it already. Notifies.
  void SortTableBy(int column);

  /// The single point (0, 0); clears modified and the column-width flag, sets
  /// sorted; notifies only when `notify`.
  void Clear(bool notify);
  /// Makes the rows match the points and redraws every cell.
  void RefreshAll();
  /// Sorts by x and merges equal x, unless the points are known to be sorted.
  /// Notifies when points were dropped.
  void SortAndMerge();
  /// Asks (when the grid holds data), shows AutonumDialog and numbers the x
  /// column from its Min, Max and Step.
  void Autonumber();
  /// False for no points or the single point (0, 0).
  bool HasData() const;
  /// Replaces the points (an import), clears sorted, sets modified, notifies.
  void ReplacePoints(std::vector<GoalPoint> points);

  /// Ctrl+Insert, Ctrl+Delete, Down on the last row, Tab and Shift+Tab.
  /// Returns whether the key was handled completely (Down on the last row
  /// appends and leaves the move to the grid: not complete).
  bool HandleKey(int keyCode, int modifiers);
  /// Measures the scroll bar, border and label sizes again (system colours changed).
  void MeasureSizes();
  /// Recomputes the row-label width when the digits of the count changed.
  void UpdateRowLabelWidth(bool force = false);

  bool IsModified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  bool IsSorted() const { return sorted_; }
  void SetSorted(bool sorted) { sorted_ = sorted; }
  bool ColumnsSizedByUser() const { return columnsSizedByUser_; }
  wxMenu& ContextMenu() { return menu_; }
  /// "&Clear all points" of the context menu.
  void ClearAllPoints();

  /// The values last used for autonumbering.
  double autonumMin = -10.0;
  double autonumMax = 10.0;
  double autonumStep = 0.1;

 private:
  friend class PointsTable;
  void Notify();
  void AfterRowsChanged();
  void CloseEditor();
  void OnKeyDownEvent(wxKeyEvent& event);
  void OnCellChanging(wxGridEvent& event);
  void OnCellChanged(wxGridEvent& event);
  void OnRightClick(wxGridEvent& event);
  void OnLabelRightClick(wxGridEvent& event);
  void OnLabelLeftClick(wxGridEvent& event);
  /// Divides the width among the columns unless the user sized them.
  void FitColumns(int width);
  /// A table column's least width: a number or its heading, whichever is wider.
  int MinColumnWidth(int col) const;
  /// Row edits of either storage.
  void InsertZeroRow(int at);
  void EraseRow(int at);
  void OnColSize(wxGridSizeEvent& event);
  void OnSizeEvent(wxSizeEvent& event);
  void ReportWrongNumber(int row, int col, const wxString& text);

  std::vector<GoalPoint> own_{{0.0, 0.0}};
  std::vector<GoalPoint>* points_ = &own_;
  GoalTable* goalTable_ = nullptr;
  int sortColumn_ = -1;  ///< the table's rows are sorted by this column (-1: not known to be)
  bool sortAscending_ = true;
  class PointsTable* table_ = nullptr;
  bool modified_ = false;
  bool sorted_ = true;
  bool columnsSizedByUser_ = false;
  int labelDigits_ = 0;
  int scrollbarWidth_ = 0;
  int borderWidth_ = 0;
  wxMenu menu_;
};
