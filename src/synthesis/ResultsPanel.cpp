/*
 * Runs the Results page window: a splitter with a virtual list of the ResultsList model's rows and
 * the position label on the left, the details values and a plot on the right, and a read-only
 * expression box below. Commands from outside reach the model inside Act. The panel keeps the
 * control and the model in step: Pull copies the control's selection and focus into the model, and
 * Push writes back the model's row count, selection, focus and requested scroll. The model calls
 * back through the View methods. ShowDetails and SetGoal keep the plot's curves in a fixed order:
 * the goal curve at index 0 when shown, then the selected formula's curve; in table mode the plot
 * is drawn from the goal table instead.
 */
#include "synthesis/ResultsPanel.h"

#include <algorithm>

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include "app/AppSettings.h"
#include "app/CommandIds.h"
#include "document/Document.h"
#include "plot/PlotPane.h"
#include "synthesis/TablePlotData.h"

/// The list control: a virtual report list whose texts and icons come from
/// the model.
class ResultsPanel::RowsCtrl : public wxListCtrl {
 public:
  // A virtual report list stores no texts of its own; it asks OnGetItemText and
  // OnGetItemColumnImage for each cell it paints.
  RowsCtrl(wxWindow* parent, wxWindowID id)
      : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                   wxLC_REPORT | wxLC_VIRTUAL | wxLC_VRULES | wxBORDER_STATIC) {}
  // The model whose rows are drawn. It is null before a document is set and while the panel is
  // destroyed; the list then paints empty cells with no icons.
  const ResultsList* rows = nullptr;

 protected:
  wxString OnGetItemText(long item, long column) const override {
    // The item count is brought to the model's only in Push, so a paint between a model change and
    // Push can ask for a row the model no longer has.
    if (!rows || item < 0 || item >= rows->RowCount()) return wxString();
    return wxString::FromUTF8(rows->Text(static_cast<int>(item), static_cast<int>(column)));
  }
  int OnGetItemColumnImage(long item, long column) const override {
    // Only the first column (kColumnIcon) carries an image; -1 asks for none.
    if (column != 0 || !rows || item < 0 || item >= rows->RowCount()) return -1;
    return rows->RowAt(static_cast<int>(item)).icon;
  }
  // The item's own image is the icon column's.
  int OnGetItemImage(long item) const override { return OnGetItemColumnImage(item, 0); }
};

namespace {

wxColour ToColour(const Rgb& c) { return wxColour(c.r, c.g, c.b); }

/// The five row icons, drawn: a green triangle, a red disc with a white bar,
/// a grey disc with a white diagonal bar, two green ticks, one green tick.
wxImageList* CreateRowIcons() {
  // Sixteen-pixel icons added in RowIcon order, so a row's icon value is its index in this list.
  auto* images = new wxImageList(16, 16, true);
  const wxColour green(0, 160, 40);
  for (int icon = 0; icon < 5; ++icon) {
    wxBitmap bitmap(16, 16);
    {
      wxMemoryDC dc(bitmap);
      // Every icon starts on black, and the mask below makes black transparent; no drawn part may
      // be pure black.
      dc.SetBackground(*wxBLACK_BRUSH);
      dc.Clear();
      switch (icon) {
        case kIconWorker: {
          const wxPoint triangle[] = {{4, 2}, {13, 8}, {4, 14}};
          dc.SetPen(wxPen(green));
          dc.SetBrush(wxBrush(green));
          dc.DrawPolygon(3, triangle);
          break;
        }
        case kIconNoWorker:
          dc.SetPen(wxPen(wxColour(200, 0, 0)));
          dc.SetBrush(wxBrush(wxColour(220, 20, 20)));
          dc.DrawCircle(8, 8, 7);
          dc.SetPen(*wxWHITE_PEN);
          dc.SetBrush(*wxWHITE_BRUSH);
          dc.DrawRectangle(4, 7, 9, 3);
          break;
        case kIconPending:
          dc.SetPen(wxPen(wxColour(120, 120, 120)));
          dc.SetBrush(wxBrush(wxColour(140, 140, 140)));
          dc.DrawCircle(8, 8, 7);
          dc.SetPen(wxPen(*wxWHITE, 2));
          dc.DrawLine(4, 12, 12, 4);
          break;
        case kIconCurrent:
        case kIconPrevious: {
          dc.SetPen(wxPen(green, 2));
          // Current results get two ticks at dx -2 and 4: (0,8)-(3,12)-(9,3) and
          // (6,8)-(9,12)-(15,3); previous results get one tick at dx 1: (3,8)-(6,12)-(12,3).
          const int ticks = icon == kIconCurrent ? 2 : 1;
          for (int t = 0; t < ticks; ++t) {
            const int dx = icon == kIconCurrent ? t * 6 - 2 : 1;
            dc.DrawLine(2 + dx, 8, 5 + dx, 12);
            dc.DrawLine(5 + dx, 12, 11 + dx, 3);
          }
          break;
        }
      }
    }
    // The mask is made from the drawn bitmap after the memory DC above has released it.
    bitmap.SetMask(new wxMask(bitmap, *wxBLACK));
    images->Add(bitmap);
  }
  return images;
}

}  // namespace

// Builds the layout, binds the events, then places the sash at the left pane's minimum width and
// fits an empty plot.
ResultsPanel::ResultsPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  splitter_ = new wxSplitterWindow(this, ID_RESULTS_SPLITTER, wxDefaultPosition, wxDefaultSize,
                                   wxSP_3D | wxSP_LIVE_UPDATE);
  left_ = new wxPanel(splitter_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
  right_ = new wxPanel(splitter_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);

  auto* leftSizer = new wxBoxSizer(wxVERTICAL);
  leftSizer->Add(new wxStaticText(left_, wxID_ANY, _("&Results:")), 0, wxLEFT | wxTOP | wxRIGHT, 5);
  list_ = new RowsCtrl(left_, ID_RESULTS_LIST);
  // The list takes ownership of the image list and deletes it.
  list_->AssignImageList(CreateRowIcons(), wxIMAGE_LIST_SMALL);
  // The columns must be appended in ResultsList::Column order, since the model's texts and icons
  // are asked for by column index.
  list_->AppendColumn(wxEmptyString, wxLIST_FORMAT_CENTRE, 24);
  list_->AppendColumn(_("Fitness    "), wxLIST_FORMAT_RIGHT);
  list_->AppendColumn(_("Ef. Fitness"), wxLIST_FORMAT_RIGHT);
  // The formula itself, so that the user need not click every row to read it.
  list_->AppendColumn(_("Elements"), wxLIST_FORMAT_RIGHT);
  list_->AppendColumn(_("Formula"), wxLIST_FORMAT_LEFT);
  leftSizer->Add(list_, 1, wxEXPAND | wxALL, 5);
  auto* positionRow = new wxBoxSizer(wxHORIZONTAL);
  // Its initial text sets the width the sizer first gives the label; Push and ShowDetails replace
  // it with the model's position text.
  position_ = new wxStaticText(left_, wxID_ANY, "0 / 100 ");
  positionRow->Add(position_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  positionRow->Add(new wxStaticLine(left_), 1, wxALIGN_CENTER_VERTICAL);
  leftSizer->Add(positionRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  left_->SetSizer(leftSizer);

  auto* rightSizer = new wxBoxSizer(wxVERTICAL);
  // Adds one labelled value row to the details pane, optionally with a separator line under it,
  // and returns the value's text control for later SetLabel calls.
  auto value = [&](const wxString& label, const wxString& initial, bool line) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(right_, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    auto* text = new wxStaticText(right_, wxID_ANY, initial);
    row->Add(text, 1, wxALIGN_CENTER_VERTICAL);
    rightSizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    if (line) rightSizer->Add(new wxStaticLine(right_), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    return text;
  };
  finite_ = value(_("Finite:"), "YES", true);
  differenceSum_ = value(_("Difference Summ:"), "0.5", true);
  maxDifference_ = value(_("Max Difference:"), "0.5", false);
  // The pane carries the plot and the plot-mode choice; plot_ is the plot inside it.
  plotPane_ = new PlotPane(right_, ID_RESULTS_PLOT, ID_RESULTS_PLOT_MODE, wxSize(200, 100));
  plot_ = plotPane_->Plot();
  rightSizer->Add(plotPane_, 1, wxEXPAND | wxALL, 5);
  right_->SetSizer(rightSizer);

  // The initial split is replaced at the end of the constructor by the left pane's minimum width.
  splitter_->SplitVertically(left_, right_, 135);
  sizer->Add(splitter_, 1, wxEXPAND);
  sizer->Add(new wxStaticText(this, wxID_ANY, _("&Expression:")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
  expression_ = new wxTextCtrl(this, ID_RESULT_EXPRESSION, wxEmptyString, wxDefaultPosition, wxSize(-1, 60),
                               wxTE_READONLY | wxTE_MULTILINE);
  sizer->Add(expression_, 0, wxEXPAND | wxALL, 5);
  SetSizer(sizer);

  // Must run before the sash is placed: it raises the list's minimum width, which the left pane's
  // effective minimum includes.
  RecomputeSizes();
  list_->Bind(wxEVT_LIST_ITEM_SELECTED, &ResultsPanel::OnItemSelected, this);
  list_->Bind(wxEVT_LIST_COL_CLICK, &ResultsPanel::OnColumnClick, this);
  list_->Bind(wxEVT_LIST_COL_BEGIN_DRAG, &ResultsPanel::OnColumnDrag, this);
  list_->Bind(wxEVT_KEY_DOWN, &ResultsPanel::OnKeyDown, this);
  // Key events do not travel up to parents, so the shortcuts are bound on the list and on the
  // panel itself.
  Bind(wxEVT_KEY_DOWN, &ResultsPanel::OnKeyDown, this);
  list_->Bind(wxEVT_SIZE, &ResultsPanel::OnListSize, this);
  // The list draws its rows in a child window: the formula's tooltip follows the mouse there.
  for (wxWindow* child : list_->GetChildren()) child->Bind(wxEVT_MOTION, &ResultsPanel::OnListMotion, this);
  splitter_->Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, &ResultsPanel::OnSashChanging, this);
  splitter_->Bind(wxEVT_SPLITTER_DOUBLECLICKED, &ResultsPanel::OnSashDoubleClick, this);
  splitter_->Bind(wxEVT_SIZE, &ResultsPanel::OnSplitterSize, this);
  // A change of the pane's plot-mode choice redraws only the table plot; curve plots do not use
  // it.
  Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    if (tableMode_) DrawTable();
  }, ID_RESULTS_PLOT_MODE);
  splitter_->SetSashPosition(left_->GetEffectiveMinSize().x);
  SetValues("-", "-", "-");
  FitView();
}

// The list is destroyed with the panel's children, after rows_ is freed, so it must not reach the
// model in between.
ResultsPanel::~ResultsPanel() { list_->rows = nullptr; }

wxListCtrl* ResultsPanel::List() const { return list_; }

// The list's pointer is cleared before the old model is replaced and set again once the new one
// exists and has the workers, so it never points at a freed model.
void ResultsPanel::SetDocument(Document* doc) {
  doc_ = doc;
  list_->rows = nullptr;
  rows_ = std::make_unique<ResultsList>(*doc, static_cast<ResultsList::View&>(*this));
  rows_->SetWorkers(workers_);
  list_->rows = rows_.get();
}

void ResultsPanel::SetWorkers(const ResultsList::Workers* workers) {
  workers_ = workers;
  if (rows_) rows_->SetWorkers(workers);
}

// Column widths come from text extents: the value columns fit the widest of a sample number, the
// heading (plus 5) and the two placeholder texts, plus 12. The list's minimum width adds the
// scrollbar, the window border and 40 pixels of reserve to both value columns, the elements column
// and a sample formula.
void ResultsPanel::RecomputeSizes() {
  columnReserve_ = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + (GetSize().x - GetClientSize().x) + 40;
  int w = 0;
  for (const wxString& text : {wxString("88.888888"), _("Ef. Fitness"), _("may be INF"), _("not ready")}) {
    int tw = 0, th = 0;
    list_->GetTextExtent(text, &tw, &th);
    if (text == _("Ef. Fitness")) tw += 5;
    w = std::max(w, tw);
  }
  valueWidth_ = w + 12;
  int sw = 0, sh = 0;
  list_->GetTextExtent(_("Elements") + "  ", &sw, &sh);
  sizeWidth_ = sw + 12;
  // Room for a short formula besides the numbers.
  int fw = 0, fh = 0;
  list_->GetTextExtent("x*sin(x)+0.123456*cos(x)", &fw, &fh);
  formulaMinWidth_ = fw;
  const wxSize min = list_->GetMinSize();
  list_->SetMinSize(
      wxSize(std::max(min.x, columnReserve_ + 2 * valueWidth_ + sizeWidth_ + formulaMinWidth_), min.y));
}

// ---------------------------------------------------------------------------
// Document and modes.

void ResultsPanel::Reset() {
  // Clears the page for a new document; without a model only the details are emptied.
  splitter_->SetSashPosition(left_->GetEffectiveMinSize().x);
  expression_->Clear();
  plot_->RemoveAllCurves();
  goalCurveShown_ = resultCurveShown_ = tableMode_ = false;
  if (!rows_) {
    ShowDetails(-1);
    return;
  }
  Act([&] { rows_->Reset(); });
  // The goal is set before the refresh: in table mode ShowDetails reads goal_, and the refresh may
  // reach it through the model.
  SetGoal(doc_->goal.GetGoal(true));
  Refresh(true, false);
}

// Like Reset, but the sort and follow modes are taken from the document after the model's reset,
// without marking the list modified.
void ResultsPanel::DocumentLoaded() {
  if (!rows_) return;
  splitter_->SetSashPosition(left_->GetEffectiveMinSize().x);
  expression_->Clear();
  plot_->RemoveAllCurves();
  goalCurveShown_ = resultCurveShown_ = tableMode_ = false;
  Act([&] {
    rows_->Reset();
    rows_->SetModes(doc_->view.sortByFitness, doc_->view.followBest);
  });
  SetGoal(doc_->goal.GetGoal(true));
  Refresh(true, false);
}

// Copies the model's modes back into the document's view settings.
void ResultsPanel::StoreToDocument() {
  if (!rows_) return;
  doc_->view.sortByFitness = rows_->SortByFitness();
  doc_->view.followBest = rows_->FollowBest();
}

bool ResultsPanel::IsModified() const { return rows_ && rows_->Modified(); }
void ResultsPanel::ClearModified() {
  if (rows_) rows_->SetModified(false);
}

// Without a model these report the model's defaults: sort by fitness on, follow best off.
bool ResultsPanel::SortByFitness() const { return !rows_ || rows_->SortByFitness(); }
bool ResultsPanel::FollowBest() const { return rows_ && rows_->FollowBest(); }

void ResultsPanel::SetSortByFitness(bool on) {
  // An unchanged mode returns before showing the busy cursor.
  if (!rows_ || rows_->SortByFitness() == on) return;
  wxBusyCursor busy;
  Act([&] { rows_->SetSortByFitness(on); });
}

void ResultsPanel::SetFollowBest(bool on) {
  if (rows_) Act([&] { rows_->SetFollowBest(on); });
}

void ResultsPanel::GoToBest() {
  if (rows_) Act([&] { rows_->GoToBest(); });
}

void ResultsPanel::SelectIfNone() {
  if (rows_) Act([&] { rows_->SelectIfNone(); });
}

// Pull comes first so the model sees the selection the user made since the last Push; the selected
// row's screen place is taken before the model moves rows.
void ResultsPanel::Refresh(bool full, bool pendingsChanged) {
  if (!rows_) return;
  Pull();
  // Rows inserted above the selected one would push it down, out of sight
  // after a few timer passes; the user keeps looking at the same row instead.
  const ScreenPlace place = SelectionPlace();
  rows_->Refresh(full, pendingsChanged);
  // One repaint after the rows, the selection and the scroll position are all
  // in place, not one for each.
  wxWindowUpdateLocker frozen(list_);
  // The update lock stays until the end of the function, so KeepInPlace's scrolling is painted
  // together with Push's changes.
  Push();
  // A full refresh rebuilds the rows, so no screen place is kept.
  if (!full) KeepInPlace(place);
}

void ResultsPanel::UpdatePeriodIcons() {
  if (!rows_) return;
  wxBusyCursor busy;
  rows_->UpdatePeriodIcons();
  list_->Refresh();
}

// AddVariant stores the formula in the document and returns its entry, or null when nothing was
// stored; only then does the model place and select the new row.
ResultEntry* ResultsPanel::AddResult(const ElHolder& formula) {
  if (!rows_) return nullptr;
  ResultEntry* entry = ::AddVariant(*doc_, formula);
  if (entry) Act([&] { rows_->ShowAdded(entry); });
  return entry;
}

void ResultsPanel::RemoveSelected() {
  if (!rows_) return;
  wxBusyCursor busy;
  Act([&] { rows_->RemoveSelected(); });
}

void ResultsPanel::RemoveBelow(double percent) {
  if (!rows_) return;
  wxBusyCursor busy;
  Act([&] { rows_->RemoveBelow(percent); });
}

void ResultsPanel::ClearResults() {
  if (!rows_) return;
  wxBusyCursor busy;
  Act([&] { rows_->ClearResults(); });
}

int ResultsPanel::RemoveDuplicates() {
  if (!rows_) return 0;
  wxBusyCursor busy;
  int removed = 0;
  Act([&] { removed = rows_->RemoveDuplicates(); });
  return removed;
}

// ---------------------------------------------------------------------------
// The control and the model.

void ResultsPanel::Pull() {
  // When the counts differ the control's indexes would name other rows, so the model's selection
  // is left as it is. A focused index of -1 (none) is passed on as it comes.
  if (!rows_ || list_->GetItemCount() != rows_->RowCount()) return;
  rows_->DeselectAll();
  for (long i = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
       i = list_->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    rows_->SetRowSelected(static_cast<int>(i), true);
  rows_->SetFocused(static_cast<int>(list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED)));
}

// syncing_ makes OnItemSelected ignore the events raised by the SetItemState calls below.
void ResultsPanel::Push() {
  if (!rows_) return;
  syncing_ = true;
  const long count = rows_->RowCount();
  if (list_->GetItemCount() != count) {
    list_->SetItemCount(count);
    // Lays the rows out now: a list whose layout is pending paints nothing,
    // and a scroll before the next idle time would show it blank.
    wxRect rect;
    if (count > 0) list_->GetItemRect(0, rect);
  }
  // First every control-selected row the model does not select is cleared, then every
  // model-selected row not yet selected in the control is set.
  for (long i = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
       i = list_->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    if (!rows_->RowAt(static_cast<int>(i)).selected) list_->SetItemState(i, 0, wxLIST_STATE_SELECTED);
  for (int i = 0; i < count; ++i)
    if (rows_->RowAt(i).selected && list_->GetItemState(i, wxLIST_STATE_SELECTED) == 0)
      list_->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  const int focused = rows_->Focused();
  if (focused >= 0 && focused < count && list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED) != focused)
    list_->SetItemState(focused, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  // The model asked for this row while the control still had the old row
  // count, which may not have reached it.
  if (scrollTo_ >= 0 && scrollTo_ < count) list_->EnsureVisible(scrollTo_);
  scrollTo_ = -1;
  // Repaints without erasing, so changed values in rows whose state did not change show too.
  list_->Refresh(false);
  position_->SetLabel(wxString::FromUTF8(rows_->PositionText()));
  syncing_ = false;
}

// Records the selected row and its distance from the top visible row, only when that row is in the
// model and the control and visible; otherwise the place is returned as default-constructed.
ResultsPanel::ScreenPlace ResultsPanel::SelectionPlace() {
  ScreenPlace place;
  const int row = rows_->SelectedRow();
  if (row < 0 || row >= rows_->RowCount() || row >= list_->GetItemCount() || !IsRowVisible(row)) return place;
  place.row = row;
  place.fromTop = row - static_cast<int>(list_->GetTopItem());
  place.item = rows_->RowAt(row);
  return place;
}

// Nothing is moved when no place was kept, when the selected row did not move, or when it now
// shows another item. Example: a row at 40 shown 5 below a top row of 35 moves to 43 after three
// inserts; the list scrolls so that row 38 is on top.
void ResultsPanel::KeepInPlace(const ScreenPlace& place) {
  const int row = rows_->SelectedRow();
  if (place.row < 0 || row < 0 || row == place.row || row >= list_->GetItemCount() ||
      !ResultsList::SameItem(rows_->RowAt(row), place.item))
    return;
  // At the top of the list the worker rows and the newest or best results
  // stay in sight, and the row only keeps from falling out of view; further
  // down, the rows the user looks at stay put.
  wxRect rect;
  // place.row greater than fromTop means the list was scrolled away from its first row; at the top
  // the list is not scrolled to follow the row.
  if (place.row > place.fromTop && list_->GetItemRect(row, rect) && rect.height > 0) {
    const int top = std::max(0, row - place.fromTop);
    list_->ScrollList(0, (top - static_cast<int>(list_->GetTopItem())) * rect.height);
  }
  if (!IsRowVisible(row)) list_->EnsureVisible(row);
}

// Only records the row: the control may not yet have the row count to reach it, and Push scrolls
// to it after setting the count.
void ResultsPanel::EnsureVisible(int row) { scrollTo_ = row; }

// Counts the top item and the rows the control says fit on one page.
bool ResultsPanel::IsRowVisible(int row) {
  const long top = list_->GetTopItem();
  return row >= top && row < top + list_->GetCountPerPage();
}

// Selecting a range raises one event per row; only the focused row's details are shown.
void ResultsPanel::OnItemSelected(wxListEvent& event) {
  if (syncing_ || !rows_) return;
  Pull();
  if (event.GetIndex() == list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED)) ShowDetails(static_cast<int>(event.GetIndex()));
}

// Sends a menu command from this panel; command events continue to the parent windows' handlers.
void ResultsPanel::SendCommand(int id) {
  wxCommandEvent command(wxEVT_MENU, id);
  command.SetEventObject(this);
  ProcessWindowEvent(command);
}

// The icon column sorts by number and the fitness column by fitness; other headings do nothing.
void ResultsPanel::OnColumnClick(wxListEvent& event) {
  if (event.GetColumn() == 0) SendCommand(ID_SORT_BY_NUMBER);
  if (event.GetColumn() == 1) SendCommand(ID_SORT_BY_FITNESS);
}

// The icon column cannot be resized.
void ResultsPanel::OnColumnDrag(wxListEvent& event) {
  if (event.GetColumn() == 0) event.Veto();
}

void ResultsPanel::OnKeyDown(wxKeyEvent& event) {
  // Only Ctrl with no other modifier: Ctrl+Insert adds a variant, Ctrl+Delete removes the
  // selection; all other keys go on.
  if (event.GetModifiers() == wxMOD_CONTROL) {
    if (event.GetKeyCode() == WXK_INSERT) {
      SendCommand(ID_ADD_VARIANT);
      return;
    }
    if (event.GetKeyCode() == WXK_DELETE) {
      SendCommand(ID_REMOVE_SELECTED);
      return;
    }
  }
  event.Skip();
}

void ResultsPanel::OnListSize(wxSizeEvent& event) {
  event.Skip();
  // The numbers keep the width they need; the formula takes the rest.
  list_->SetColumnWidth(ResultsList::kColumnFitness, valueWidth_);
  list_->SetColumnWidth(ResultsList::kColumnAllScore, valueWidth_);
  list_->SetColumnWidth(ResultsList::kColumnSize, sizeWidth_);
  // Example: client width 600, icon column 24, value columns 82, elements 80 and a 17-pixel
  // scrollbar leave 600-24-164-80-17-4 = 311 for the formula; it never gets less than 60.
  const int rest = list_->GetClientSize().x - list_->GetColumnWidth(ResultsList::kColumnIcon) - 2 * valueWidth_ -
                   sizeWidth_ - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) - 4;
  list_->SetColumnWidth(ResultsList::kColumnFormula, std::max(60, rest));
}

void ResultsPanel::OnListMotion(wxMouseEvent& event) {
  event.Skip();
  auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
  // The column headings sit above the rows, at the top of the list.
  if (!window || !rows_ || window->GetPosition().y <= 0) return;
  // The list finds rows by the coordinates of the window that draws them.
  const wxPoint at = event.GetPosition();
  int flags = 0;
  const long row = list_->HitTest(at, flags);
  int formulaStart = 0;
  // The formula column starts after the widths of all columns before it.
  for (int c = 0; c < ResultsList::kColumnFormula; ++c) formulaStart += list_->GetColumnWidth(c);
  wxString tip;
  if (row >= 0 && row < rows_->RowCount() && at.x >= formulaStart)
    tip = wxString::FromUTF8(rows_->Text(static_cast<int>(row), ResultsList::kColumnFormula));
  // The tip is set only when its text changes and removed when the mouse is off a formula.
  if (tip.empty()) {
    if (window->GetToolTip()) window->UnsetToolTip();
  } else if (window->GetToolTipText() != tip) {
    window->SetToolTip(tip);
  }
}

// Keeps each pane at least its minimum width: with panes of 300 and 200, minimums of 200 and 150,
// a request of 400 becomes 350. The early false return keeps std::clamp's lower bound below its
// upper one.
bool ResultsPanel::CorrectSash(int requested, int* corrected) {
  const int l = left_->GetSize().x, r = right_->GetSize().x;
  const int m1 = left_->GetEffectiveMinSize().x, m2 = right_->GetEffectiveMinSize().x;
  if (l + r < m1 + m2) return false;
  *corrected = std::clamp(requested, m1, l + r - m2);
  return true;
}

void ResultsPanel::OnSashChanging(wxSplitterEvent& event) {
  int corrected = 0;
  if (!CorrectSash(event.GetSashPosition(), &corrected)) {
    event.Veto();
    return;
  }
  // The event's position is replaced with the corrected one, and both panes are repainted.
  if (corrected != event.GetSashPosition()) {
    event.SetSashPosition(corrected);
    left_->Refresh();
    right_->Refresh();
  }
}

// A double click on the sash is vetoed, so both panes stay shown.
void ResultsPanel::OnSashDoubleClick(wxSplitterEvent& event) { event.Veto(); }

void ResultsPanel::OnSplitterSize(wxSizeEvent& event) {
  event.Skip();
  // Runs after the splitter has laid out its panes for the new size, so CorrectSash reads their
  // new widths.
  CallAfter([this] {
    int corrected = 0;
    const int now = splitter_->GetSashPosition();
    if (CorrectSash(now, &corrected) && corrected != now) {
      splitter_->SetSashPosition(corrected);
      left_->Refresh();
      right_->Refresh();
    }
  });
}

// ---------------------------------------------------------------------------
// Details and plot.

void ResultsPanel::SetValues(const wxString& finite, const wxString& sum, const wxString& max) {
  finite_->SetLabel(finite);
  differenceSum_->SetLabel(sum);
  maxDifference_->SetLabel(max);
}

// A row past the model's rows, or no model, shows no details. Any result curve shown is removed
// first; it is the curve after the goal curve, or the first one without a goal curve.
void ResultsPanel::ShowDetails(int row) {
  if (!rows_ || row >= rows_->RowCount()) row = -1;
  if (rows_) rows_->SetSelectedRow(row);
  if (resultCurveShown_ && !tableMode_) plot_->RemoveCurve(goalCurveShown_ ? 1 : 0);
  resultCurveShown_ = false;
  if (row < 0) {
    SetValues("-", "-", "-");
  } else {
    const ResultsList::Row& r = rows_->RowAt(row);
    std::unique_ptr<Variant> copy;
    Variant* variant = nullptr;
    if (r.kind == RowKind::Worker) {
      // Worker rows read a copy of the worker's current variant; a worker index past the array, or
      // no array, leaves no variant.
      Synthesis* w = workers_ && r.worker < static_cast<int>(workers_->size())
                         ? (*workers_)[static_cast<size_t>(r.worker)].get()
                         : nullptr;
      if (w) copy = w->CopyCurrent();
      variant = copy.get();
    } else if (r.kind == RowKind::Pending) {
      variant = r.pending;
    } else {
      variant = r.node->entry->variant.get();
    }
    if (!variant) {
      SetValues("-", "-", "-");
    } else {
      const VariantDetails d = DescribeVariant(*variant);
      SetValues(wxString::FromUTF8(d.finite), wxString::FromUTF8(d.differenceSum),
                wxString::FromUTF8(d.maxDifference));
      expression_->ChangeValue(wxString::FromUTF8(d.expression));
      if (tableMode_) {
        // In table mode the formula's values at the goal table's rows are kept for DrawTable,
        // which FitView calls at the end.
        tableValues_ = ValuesAtRows(*variant, *goal_);
      } else {
        auto curve = std::make_unique<FunctionCurve>(variant, &doc_->variables);
        curve->SetNormalAndActivePen(MakeCurvePen(ToColour(GlobalSettings().synthesizedColour)));
        const size_t index = plot_->AddCurve(std::move(curve));
        plot_->SetCurrentCurve(static_cast<int>(index));
      }
      resultCurveShown_ = true;
    }
  }
  if (rows_) position_->SetLabel(wxString::FromUTF8(rows_->PositionText()));
  FitView();
}

void ResultsPanel::SetGoal(const GoalData* goal) {
  const bool wasTable = tableMode_;
  // Table mode needs a table goal and a document whose goal is a table.
  tableMode_ = goal && goal->IsTable() && doc_ && doc_->goal.IsTable();
  // A table's plot holds the selected formula's values at the rows: it is
  // made anew with the goal, as is the formula's curve when the kind of plot
  // changes.
  const bool redo = wasTable || tableMode_;
  if (redo) {
    plot_->RemoveAllCurves();
    goalCurveShown_ = resultCurveShown_ = false;
  } else if (goalCurveShown_) {
    plot_->RemoveCurve(0);
    goalCurveShown_ = false;
  }
  goal_ = goal;
  if (tableMode_)
    plotPane_->SetColumns(doc_->variables.Names(), doc_->goal.Table().yName);
  else
    plotPane_->SetColumns({}, std::string());
  if (tableMode_) {
    goalCurveShown_ = true;
  } else if (goal) {
    const auto points = GoalCurvePoints(*goal);
    auto curve = std::make_unique<PointCurve>(points.size());
    for (size_t i = 0; i < points.size(); ++i) curve->SetPoint(i, points[i].first, points[i].second);
    const AppSettings& s = GlobalSettings();
    curve->SetNormalAndActivePen(
        MakeCurvePen(ToColour(goal->additionalX.empty() ? s.pointsColour : s.additionalPointsColour)));
    plot_->InsertCurve(0, std::move(curve));
    plot_->SetCurrentCurve(0);
    goalCurveShown_ = true;
  }
  // After clearing every curve, ShowDetails adds the selected formula's curve again and fits the
  // view itself.
  if (redo && rows_) {
    ShowDetails(rows_->SelectedRow());
    return;
  }
  FitView();
}

void ResultsPanel::DrawTable() {
  const AppSettings& s = GlobalSettings();
  // The formula's values are drawn only while a result is shown; viewRect_ keeps the view the pane
  // drew, for RestoreView.
  const TablePlotData data =
      MakeTablePlotData(*goal_, plotPane_->Variable(), resultCurveShown_ ? &tableValues_ : nullptr);
  plotPane_->Draw(data, MakeCurvePen(ToColour(s.pointsColour)), MakeCurvePen(ToColour(s.synthesizedColour)));
  viewRect_ = plot_->GetView();
}

void ResultsPanel::FitView() {
  if (tableMode_) {
    DrawTable();
    return;
  }
  std::function<double(double)> result;
  if (resultCurveShown_) {
    // The curve at the result index is the FunctionCurve that ShowDetails added.
    auto* f = static_cast<FunctionCurve*>(plot_->Curve(goalCurveShown_ ? 1 : 0));
    result = [f](double x) { return f->Value(x); };
  }
  // Without a goal curve no goal is passed, and an empty function when no result is shown.
  const ViewRect v = FittedView(goalCurveShown_ ? goal_ : nullptr, result);
  viewRect_ = PlotRect{v.x, v.y, v.width, v.height};
  plot_->SetView(viewRect_);
  plot_->Redraw();
}

void ResultsPanel::RestoreView() {
  // With no curves and an empty plot the view is left as it is.
  if (goalCurveShown_ || resultCurveShown_ || plot_->CurveCount() > 0) plot_->SetView(viewRect_);
}

// Sets the normal pens' colours from the settings; the table plot is drawn anew with them instead.
void ResultsPanel::ApplyColours() {
  if (tableMode_) {
    DrawTable();
    return;
  }
  const AppSettings& s = GlobalSettings();
  if (goalCurveShown_ && goal_)
    plot_->Curve(0)->Pen(PenState::Normal)->SetColour(
        ToColour(goal_->additionalX.empty() ? s.pointsColour : s.additionalPointsColour));
  if (resultCurveShown_)
    plot_->Curve(goalCurveShown_ ? 1 : 0)->Pen(PenState::Normal)->SetColour(ToColour(s.synthesizedColour));
  plot_->Redraw();
}

// These read back the texts the page shows.
wxString ResultsPanel::FiniteText() const { return finite_->GetLabel(); }
wxString ResultsPanel::DifferenceSumText() const { return differenceSum_->GetLabel(); }
wxString ResultsPanel::MaxDifferenceText() const { return maxDifference_->GetLabel(); }
wxString ResultsPanel::PositionText() const { return position_->GetLabel(); }
wxString ResultsPanel::ExpressionText() const { return expression_->GetValue(); }
