/*
 * Edits either a vector of points (two columns, x and y) or a table goal (one column per input
 * plus the output) in a wxGrid, through a virtual table that reads and writes the numbers in
 * place. PointsGrid decides which storage is shown. Changes to rows or storage go through
 * RefreshAll, which lets the table report added or removed rows and columns to the grid. Edits,
 * row inserts and deletes, sorting and autonumbering set modified_ and send EVT_POINTS_CHANGED to
 * the parent. The cell editor forwards navigation keys to the grid so HandleKey works during
 * editing, and column widths follow the grid's width until the user resizes a column.
 */
#include "goal/PointsGrid.h"

#include <algorithm>
#include <cmath>

#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "app/DoubleValidator.h"
#include "app/ModalDialogs.h"
#include "goal/AutonumDialog.h"
#include "goal/Autonumber.h"
#include "goal/GoalDefinition.h"
#include "goal/TableRows.h"

// Sent by Notify after the points or the table rows change.
wxDEFINE_EVENT(EVT_POINTS_CHANGED, wxCommandEvent);

namespace {

// Menu id of the context menu's clear item, shared by its Append and its Bind.
constexpr int kClearAllPoints = 10006;

// Digits needed to write count: 999 gives ceil(log10 1000) = 3, 1000 gives 4, and 0 still gives 1.
int DigitsOf(size_t count) {
  const int digits = static_cast<int>(std::ceil(std::log10(static_cast<double>(count) + 1)));
  return digits < 1 ? 1 : digits;
}

}  // namespace

/// Shows the grid's points (or a table goal's rows) without copying them
/// into strings: a row count that follows the points, cells formatted when drawn.
class PointsTable : public wxGridTableBase {
 public:
  explicit PointsTable(PointsGrid* grid) : grid_(grid) {}
  int GetNumberRows() override { return rows_; }
  int GetNumberCols() override { return cols_; }
  // Cells outside the storage show as empty text.
  wxString GetValue(int row, int col) override {
    const double* v = Cell(row, col);
    return v ? DoubleValidator::FormatValue(*v) : wxString();
  }
  // Text that does not parse leaves the number unchanged; OnCellChanging vetoes such text before
  // it is stored.
  void SetValue(int row, int col, const wxString& text) override {
    double* cell = Cell(row, col);
    double v = 0;
    if (!cell || !DoubleValidator::ParseValue(text, v)) return;
    *cell = v;
  }
  bool IsEmptyCell(int, int) override { return false; }
  // In a table, any column past the input names takes yName, which belongs to the last column.
  wxString GetColLabelValue(int col) override {
    if (const GoalTable* t = grid_->TableStorage()) {
      if (col >= 0 && static_cast<size_t>(col) < t->names.size())
        return wxString::FromUTF8(t->names[static_cast<size_t>(col)]);
      return wxString::FromUTF8(t->yName);
    }
    return col == 0 ? _("X") : _("Y");
  }

  /// Tells the grid about rows added or removed at the end, and columns for
  /// a change between points and a table, so that it has one row per point
  /// or table row and one column per value.
  void SyncRows() {
    const GoalTable* t = grid_->TableStorage();
    // A table has one column per input name with the output last; points have x and y.
    const int wantedCols = t ? static_cast<int>(t->names.size()) + 1 : 2;
    if (wantedCols != cols_) {
      const int hadCols = cols_;
      cols_ = wantedCols;
      if (wantedCols > hadCols) {
        wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_COLS_APPENDED, wantedCols - hadCols);
        GetView()->ProcessTableMessage(msg);
      } else {
        // The message gives the first removed position and how many; columns go from the end, so
        // going from 4 columns to 2 removes positions 2 and 3.
        wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_COLS_DELETED, wantedCols, hadCols - wantedCols);
        GetView()->ProcessTableMessage(msg);
      }
    }
    // The grid is only told of rows added or removed at the end, so an insert in the middle shows
    // up as one appended row, and ForceRefresh redraws the rest.
    const int wanted = grid_->RowCount();
    const int had = rows_;
    rows_ = wanted;
    if (wanted > had) {
      wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, wanted - had);
      GetView()->ProcessTableMessage(msg);
    } else if (wanted < had) {
      wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, wanted, had - wanted);
      GetView()->ProcessTableMessage(msg);
    }
  }

 private:
  /// The number a cell shows; null outside the rows and columns.
  double* Cell(int row, int col) {
    // Column index columns.size() is the output y, and lower indices are input columns; a row past
    // y or past a shorter input column gives null.
    if (row < 0 || col < 0) return nullptr;
    const size_t r = static_cast<size_t>(row), c = static_cast<size_t>(col);
    if (GoalTable* t = grid_->TableStorage()) {
      if (r >= t->y.size() || c > t->columns.size()) return nullptr;
      std::vector<double>& column = c < t->columns.size() ? t->columns[c] : t->y;
      return r < column.size() ? &column[r] : nullptr;
    }
    std::vector<GoalPoint>& p = grid_->Points();
    if (r >= p.size() || c > 1) return nullptr;
    return c == 0 ? &p[r].x : &p[r].y;
  }

  // Not owned: the grid owns this table.
  PointsGrid* grid_;
  int rows_ = 0;
  int cols_ = 2;
};

// ---------------------------------------------------------------------------

void EnhancedEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) {
  wxGridCellTextEditor::Create(parent, id, evtHandler);
  // The editor's control sits inside the grid's windows, so the first wxGrid among its parents is
  // the grid that receives the forwarded keys.
  for (wxWindow* w = parent; w && !grid_; w = w->GetParent()) grid_ = wxDynamicCast(w, wxGrid);
  if (wxControl* control = GetControl()) control->Bind(wxEVT_KEY_DOWN, &EnhancedEditor::OnKeyDown, this);
}

// Navigation and row keys go to the grid first, so HandleKey sees them while a cell is edited.
// Delete is forwarded only with Ctrl, so a plain Delete still edits the text. A key the grid's
// handlers take goes no further; otherwise Skip lets the text control have it.
void EnhancedEditor::OnKeyDown(wxKeyEvent& event) {
  bool offer = false;
  switch (event.GetKeyCode()) {
    case WXK_TAB:
    case WXK_SPACE:
    case WXK_END:
    case WXK_HOME:
    case WXK_UP:
    case WXK_DOWN:
    case WXK_INSERT:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_DOWN:
      offer = true;
      break;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
      offer = event.ControlDown();
      break;
  }
  if (offer && grid_) {
    // A copy retargeted at the grid, so its handlers see the grid as the source.
    wxKeyEvent copy(event);
    copy.SetEventObject(grid_);
    copy.SetId(grid_->GetId());
    if (grid_->GetEventHandler()->ProcessEvent(copy)) return;
  }
  event.Skip();
}

// ---------------------------------------------------------------------------

PointsGrid::PointsGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxGrid(parent, id, pos, size, wxWANTS_CHARS | wxVSCROLL | wxHSCROLL) {
  // The grid takes ownership of the table, as the second argument true says.
  table_ = new PointsTable(this);
  SetTable(table_, true, wxGridSelectCells);
  // Reports the storage's initial rows to the grid, which starts with none.
  table_->SyncRows();
  SetDefaultEditor(new EnhancedEditor);
  SetDefaultCellAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE_VERTICAL);
  // A number wider than its column ends in an ellipsis rather than losing its start.
  SetDefaultCellFitMode(wxGridFitMode::Ellipsize(wxELLIPSIZE_END));
  // Only the cursor cell is ever selected.
  SetSelectionMode(wxGridSelectNone);
  // The default column width fits a sample number with 10 pixels to spare.
  const int colWidth = GetTextExtent("888.88888").x + 10;
  SetDefaultColSize(colWidth, true);
  menu_.Append(kClearAllPoints, _("&Clear all points"), _("Clears all points"));
  MeasureSizes();
  UpdateRowLabelWidth(true);

  Bind(wxEVT_KEY_DOWN, &PointsGrid::OnKeyDownEvent, this);
  Bind(wxEVT_GRID_CELL_CHANGING, &PointsGrid::OnCellChanging, this);
  Bind(wxEVT_GRID_CELL_CHANGED, &PointsGrid::OnCellChanged, this);
  Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &PointsGrid::OnRightClick, this);
  Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, &PointsGrid::OnLabelRightClick, this);
  Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &PointsGrid::OnLabelLeftClick, this);
  Bind(wxEVT_GRID_COL_SIZE, &PointsGrid::OnColSize, this);
  Bind(wxEVT_SIZE, &PointsGrid::OnSizeEvent, this);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ClearAllPoints(); }, kClearAllPoints);
  // Sizes taken from system metrics and fonts are measured again when system colours change; Skip
  // lets the grid handle the event too.
  Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
    event.Skip();
    MeasureSizes();
  });
}

PointsGrid::~PointsGrid() = default;

// Rows of the shown storage: the table's output rows, or the points.
int PointsGrid::RowCount() const {
  return static_cast<int>(goalTable_ ? goalTable_->y.size() : points_->size());
}

// Passing null goes back to the points. Every call closes the editor and drops the sort; the
// columns are refitted and the heading tooltip set only when the storage really changes.
void PointsGrid::SetTableStorage(GoalTable* table) {
  CloseEditor();
  const bool changed = table != goalTable_;
  goalTable_ = table;
  // -1 means no column is sorted.
  sortColumn_ = -1;
  UnsetSortingColumn();
  RefreshAll();
  UpdateRowLabelWidth();
  if (!changed) return;
  columnsSizedByUser_ = false;
  FitColumns(GetSize().x);
  GetGridColLabelWindow()->SetToolTip(table ? _("Click a column heading to sort the rows by that column") : wxString());
}

// at may range from 0 to RowCount(); RowCount() appends.
void PointsGrid::InsertZeroRow(int at) {
  if (goalTable_)
    InsertTableRow(*goalTable_, static_cast<size_t>(at));
  else
    points_->insert(points_->begin() + at, GoalPoint{0.0, 0.0});
}

void PointsGrid::EraseRow(int at) {
  if (goalTable_)
    EraseTableRow(*goalTable_, static_cast<size_t>(at));
  else
    points_->erase(points_->begin() + at);
}

void PointsGrid::SortTableBy(int column) {
  if (!goalTable_ || column < 0 || column >= GetNumberCols()) return;
  CloseEditor();
  // Clicking the sorted column again flips the order: ascending, then descending, then ascending.
  // Any other column starts ascending.
  const bool ascending = !(sortColumn_ == column && sortAscending_);
  {
    wxBusyCursor busy;
    SortTableRows(*goalTable_, static_cast<size_t>(column), ascending);
  }
  RefreshAll();
  sortColumn_ = column;
  sortAscending_ = ascending;
  SetSortingColumn(column, ascending);
  modified_ = true;
  Notify();
}

// Only a column heading sorts, and only for a table: such a click has a column and row -1. Row
// labels and the corner go on to the grid.
void PointsGrid::OnLabelLeftClick(wxGridEvent& event) {
  if (!goalTable_ || event.GetCol() < 0 || event.GetRow() >= 0) {
    event.Skip();
    return;
  }
  SortTableBy(event.GetCol());
}

void PointsGrid::SetPointsStorage(std::vector<GoalPoint>* points) {
  CloseEditor();
  // Null switches to the grid's own vector.
  points_ = points ? points : &own_;
  RefreshAll();
  UpdateRowLabelWidth();
}

// The event goes straight to the parent's handler rather than being left to propagate, and to the
// grid's own handler when there is no parent.
void PointsGrid::Notify() {
  wxCommandEvent event(EVT_POINTS_CHANGED, GetId());
  event.SetEventObject(this);
  if (wxWindow* parent = GetParent())
    parent->GetEventHandler()->ProcessEvent(event);
  else
    GetEventHandler()->ProcessEvent(event);
}

void PointsGrid::CloseEditor() {
  if (IsCellEditControlEnabled()) DisableCellEditControl();
}

void PointsGrid::RefreshAll() {
  // Batching lets the grid take the row and column messages without redrawing between them.
  BeginBatch();
  table_->SyncRows();
  EndBatch();
  ForceRefresh();
}

// Does nothing for a table. Leaves the single point (0, 0), which HasData treats as no data, and
// resets modified_, the sorted flag and the column sizing.
void PointsGrid::Clear(bool notify) {
  if (goalTable_) return;
  CloseEditor();
  points_->assign(1, GoalPoint{0.0, 0.0});
  RefreshAll();
  modified_ = false;
  sorted_ = true;
  columnsSizedByUser_ = false;
  if (notify) Notify();
}

void PointsGrid::AfterRowsChanged() {
  if (goalTable_) {
    sortColumn_ = -1;
    UnsetSortingColumn();
  }
  UpdateRowLabelWidth();
  modified_ = true;
  sorted_ = false;
  Notify();
}

// Unlike Clear, this counts as a user change: modified_ is set again after Clear resets it, and
// the parent is told.
void PointsGrid::ClearAllPoints() {
  if (goalTable_) return;
  Clear(false);
  UpdateRowLabelWidth();
  modified_ = true;
  sorted_ = true;
  Notify();
}

bool PointsGrid::HasData() const {
  if (goalTable_) return !goalTable_->y.empty();
  const std::vector<GoalPoint>& p = *points_;
  // The single point (0, 0), which Clear and a failed ReadGridPoints leave, counts as no data.
  return !(p.empty() || (p.size() == 1 && p[0].x == 0.0 && p[0].y == 0.0));
}

// Takes the vector by value and swaps it in, so the old points leave with the parameter; sorted_
// false lets a later SortAndMerge run.
void PointsGrid::ReplacePoints(std::vector<GoalPoint> points) {
  if (goalTable_) return;
  CloseEditor();
  points_->swap(points);
  columnsSizedByUser_ = false;
  RefreshAll();
  UpdateRowLabelWidth();
  modified_ = true;
  sorted_ = false;
  Notify();
}

void PointsGrid::SortAndMerge() {
  if (sorted_ || goalTable_) return;
  // Marked sorted before the size check, so fewer than two points count as sorted without any
  // work.
  sorted_ = true;
  if (points_->size() < 2) return;
  CloseEditor();
  wxBusyCursor busy;
  // The free function sorts and merges in place and returns whether points were dropped. The
  // change is reported only then; a reorder alone leaves modified_ as it was.
  const bool dropped = ::SortAndMerge(*points_);
  RefreshAll();
  if (dropped) {
    UpdateRowLabelWidth();
    modified_ = true;
    sorted_ = true;
    Notify();
  }
}

void PointsGrid::Autonumber() {
  if (goalTable_) return;
  CloseEditor();
  wxWindow* top = wxGetTopLevelParent(this);
  // The warning appears only when HasData is true; cancelling it or the dialog leaves the points
  // untouched.
  if (HasData() && ShowMessageBox(_("All data in the grid will be deleted.\nDo you want to continue?"),
                                  _("Confirmation"), wxOK | wxCANCEL | wxICON_EXCLAMATION, top) != wxOK)
    return;
  AutonumDialog dialog(top, autonumMin, autonumMax, autonumStep);
  if (ShowModalDialog(dialog) != wxID_OK) return;
  wxBusyCursor busy;
  *points_ = AutonumberPoints(dialog.min, dialog.max, dialog.step);
  RefreshAll();
  UpdateRowLabelWidth();
  // The chosen range is remembered only after OK, and gives the dialog's starting values next
  // time.
  autonumMin = dialog.min;
  autonumMax = dialog.max;
  autonumStep = dialog.step;
  modified_ = true;
  sorted_ = true;
  Notify();
}

// Returns true when the key was consumed. ctrl means Ctrl alone, so Ctrl+Shift+Insert does nothing
// here.
bool PointsGrid::HandleKey(int keyCode, int modifiers) {
  const int rows = RowCount();
  const int lastCol = GetNumberCols() - 1;
  const int row = GetGridCursorRow();
  const int col = GetGridCursorCol();
  const bool ctrl = modifiers == wxMOD_CONTROL;
  switch (keyCode) {
    case WXK_INSERT:
    case WXK_NUMPAD_INSERT: {
      if (!ctrl) return false;
      CloseEditor();
      // Inserts at the cursor row, pushing that row down, or at row 0 when there is no cursor.
      const int at = row >= 0 && row < rows ? row : 0;
      InsertZeroRow(at);
      RefreshAll();
      AfterRowsChanged();
      return true;
    }
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE: {
      if (!ctrl || rows == 0) return false;
      CloseEditor();
      const int r = row >= 0 && row < rows ? row : rows - 1;
      // Deleting the last row first moves the cursor up so it does not point past the end: with 5
      // rows and the cursor on row 4, the cursor goes to row 3 and row 4 is erased.
      if (r == rows - 1 && r > 0) SetGridCursor(r - 1, col < 0 ? 0 : col);
      EraseRow(r);
      RefreshAll();
      AfterRowsChanged();
      return true;
    }
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
      // Only a plain Down on the last row appends a row.
      if (modifiers != wxMOD_NONE || rows == 0 || row != rows - 1) return false;
      CloseEditor();
      InsertZeroRow(rows);
      RefreshAll();
      AfterRowsChanged();
      return false;  // the grid moves the cursor down to the new row
    case WXK_TAB:
      if (row < 0 || col < 0) return false;
      // Plain Tab moves right, wraps to the next row's first column, and appends a row past the
      // last cell. With 2 columns and 4 rows, Tab at (3, 1) adds row 4 and moves to (4, 0).
      if (modifiers == wxMOD_NONE) {
        if (col < lastCol) {
          CloseEditor();
          SetGridCursor(row, col + 1);
        } else if (row < rows - 1) {
          CloseEditor();
          SetGridCursor(row + 1, 0);
        } else {
          CloseEditor();
          InsertZeroRow(rows);
          RefreshAll();
          AfterRowsChanged();
          SetGridCursor(row + 1, 0);
        }
        MakeCellVisible(GetGridCursorRow(), GetGridCursorCol());
        return true;
      }
      // Shift+Tab moves left and wraps to the previous row's last column; at (0, 0) the cursor
      // stays.
      if (modifiers == wxMOD_SHIFT) {
        if (col > 0) {
          CloseEditor();
          SetGridCursor(row, col - 1);
        } else if (row > 0) {
          CloseEditor();
          SetGridCursor(row - 1, lastCol);
        }
        MakeCellVisible(GetGridCursorRow(), GetGridCursorCol());
        return true;
      }
      return false;
  }
  return false;
}

void PointsGrid::OnKeyDownEvent(wxKeyEvent& event) {
  if (!HandleKey(event.GetKeyCode(), event.GetModifiers())) event.Skip();
}

void PointsGrid::OnCellChanging(wxGridEvent& event) {
  double v = 0;
  // Parsable text goes on to be stored by PointsTable::SetValue.
  if (DoubleValidator::ParseValue(event.GetString(), v)) {
    event.Skip();
    return;
  }
  // The cell keeps its value; the user is told once the editor has closed.
  event.Veto();
  const int row = event.GetRow(), col = event.GetCol();
  const wxString text = event.GetString();
  // The row, column and text are copied into the deferred call, since the event is gone by the
  // time it runs.
  CallAfter([this, row, col, text] { ReportWrongNumber(row, col, text); });
}

void PointsGrid::ReportWrongNumber(int row, int col, const wxString& text) {
  ShowMessageBox(wxString::Format(_("%s is wrong number"), text), _("Validation conflict"),
                 wxOK | wxICON_EXCLAMATION, wxGetTopLevelParent(this));
  SetFocus();
  // Rows or columns may have gone since the veto, so a cell that no longer exists gets only the
  // message.
  if (row >= GetNumberRows() || col >= GetNumberCols()) return;
  SetGridCursor(row, col);
  MakeCellVisible(row, col);
  // The editor opens again with what the user typed, to be mended rather
  // than typed anew.
  EnableCellEditControl();
  // The smart pointer releases the reference that GetCellEditor hands out.
  wxGridCellEditorPtr editor(GetCellEditor(row, col));
  if (auto* field = editor ? wxDynamicCast(editor->GetControl(), wxTextCtrl) : nullptr) {
    field->ChangeValue(text);
    field->SetFocus();
    field->SetInsertionPointEnd();
  }
}

void PointsGrid::OnCellChanged(wxGridEvent& event) {
  RefreshBlock(event.GetRow(), event.GetCol(), event.GetRow(), event.GetCol());
  // Editing the sorted column ends the sort; edits in other columns keep the indicator.
  if (goalTable_ && event.GetCol() == sortColumn_) {
    sortColumn_ = -1;
    UnsetSortingColumn();
  }
  modified_ = true;
  sorted_ = false;
  Notify();
}

void PointsGrid::OnRightClick(wxGridEvent& event) {
  // No menu appears while a cell editor is shown. The clear item is greyed for a table, where
  // ClearAllPoints does nothing.
  if (IsCellEditControlShown()) return;
  menu_.Enable(kClearAllPoints, goalTable_ == nullptr);
  PopupMenu(&menu_, ScreenToClient(wxGetMousePosition()));
  (void)event;
}

void PointsGrid::OnLabelRightClick(wxGridEvent& event) { OnRightClick(event); }

void PointsGrid::OnColSize(wxGridSizeEvent& event) {
  // After a user resize, FitColumns leaves the widths alone until Clear, ReplacePoints or a
  // storage change resets this flag.
  columnsSizedByUser_ = true;
  event.Skip();
}

void PointsGrid::MeasureSizes() {
  scrollbarWidth_ = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  // A negative metric is taken as no scrollbar.
  if (scrollbarWidth_ < 0) scrollbarWidth_ = 0;
  borderWidth_ = GetWindowBorderSize().x;
  SetColLabelSize(GetCharHeight() + 8);
  UpdateRowLabelWidth(true);
}

void PointsGrid::UpdateRowLabelWidth(bool force) {
  const int digits = DigitsOf(static_cast<size_t>(RowCount()));
  // Leaves room for at least three digits: 1234 rows give 4 digits and the width of 8888 plus 4,
  // while up to 999 rows keep the three-digit width.
  const int shown = digits > 3 ? digits : 3;
  if (!force && shown == labelDigits_) return;
  labelDigits_ = shown;
  SetRowLabelSize(GetTextExtent(wxString('8', shown)).x + 4);
  // The size event makes OnSizeEvent refit the columns to the new label width.
  SendSizeEvent();
}

void PointsGrid::OnSizeEvent(wxSizeEvent& event) {
  event.Skip();
  FitColumns(event.GetSize().x);
}

void PointsGrid::FitColumns(int gridWidth) {
  if (columnsSizedByUser_) return;
  const int cols = GetNumberCols();
  if (cols <= 0) return;
  // Example: a grid 300 wide with labels of 40, a scrollbar of 17 and a border of 2 gives (300 -
  // 40 - 17 - 2 - 15) / 2 = 113 per points column.
  const int width = (gridWidth - GetRowLabelSize() - scrollbarWidth_ - borderWidth_ - 15) / cols;
  if (!goalTable_) {
    if (width <= 0) return;
    for (int c = 0; c < cols; ++c) SetColSize(c, width);
    return;
  }
  // A table's columns keep room for a number and their heading; the grid
  // scrolls when they need more than its width.
  for (int c = 0; c < cols; ++c) SetColSize(c, std::max(width, MinColumnWidth(c)));
}

int PointsGrid::MinColumnWidth(int col) const {
  // Room for a sample negative number or for the heading in the label font, whichever is wider,
  // plus 12.
  const int number = GetTextExtent("-8.8888").x;
  const wxFont font = GetLabelFont();
  int heading = 0, height = 0;
  GetTextExtent(GetColLabelValue(col), &heading, &height, nullptr, nullptr, &font);
  return std::max(number, heading) + 12;
}

int PointsGrid::TableWidth() const {
  // The width that shows every table column at its minimum without scrolling, using the same
  // margins as FitColumns.
  int width = GetRowLabelSize() + scrollbarWidth_ + borderWidth_ + 15;
  for (int c = 0; c < GetNumberCols(); ++c) width += MinColumnWidth(c);
  return width;
}
