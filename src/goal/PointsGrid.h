#pragma once
// The two-column table of goal points on the Goal page.

#include <vector>

#include <wx/grid.h>
#include <wx/menu.h>

#include "goal/GoalData.h"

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
  void OnColSize(wxGridSizeEvent& event);
  void OnSizeEvent(wxSizeEvent& event);
  void ReportWrongNumber(int row, int col, const wxString& text);

  std::vector<GoalPoint> own_{{0.0, 0.0}};
  std::vector<GoalPoint>* points_ = &own_;
  class PointsTable* table_ = nullptr;
  bool modified_ = false;
  bool sorted_ = true;
  bool columnsSizedByUser_ = false;
  int labelDigits_ = 0;
  int scrollbarWidth_ = 0;
  int borderWidth_ = 0;
  wxMenu menu_;
};
