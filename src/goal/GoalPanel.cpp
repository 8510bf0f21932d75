/*
 * Runs the Goal page. The left pane chooses the source and edits grid points or table rows; the
 * right pane holds the count, APCF and range fields above a preview plot. Control changes go
 * through GoalChanged, which copies the controls into the document's GoalDefinition, marks it for
 * rebuilding, removes the curves and sends a menu event with the panel's id to the top-level
 * window. MakeGoal builds through the document, then AfterBuild reflects the merged grid and
 * clamped count back into the controls, and DrawCurves plots the result. While the panel writes
 * its own controls, a Suppress object keeps suppress_ nonzero so those writes do not count as user
 * changes.
 */
#include "goal/GoalPanel.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <fstream>
#include <sstream>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/confbase.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "app/AppConfig.h"
#include "app/AppSettings.h"
#include "app/CommandIds.h"
#include "app/DoubleValidator.h"
#include "app/ModalDialogs.h"
#include "common/AtomicFile.h"
#include "document/Document.h"
#include "goal/PointsGrid.h"
#include "goal/ColumnsDialog.h"
#include "goal/ImportTableDialog.h"
#include "goal/PointsReader.h"
#include "goal/PointsText.h"
#include "goal/TableColumns.h"
#include "goal/TableRows.h"
#include "plot/PlotCtrl.h"
#include "plot/PlotPane.h"
#include "synthesis/TablePlotData.h"

namespace {

wxColour ToColour(const Rgb& c) { return wxColour(c.r, c.g, c.b); }

/// Sets a spin control without its change events reaching the panel.
struct Suppress {
  // Nested Suppress objects stack: the counter stays nonzero until the outermost one is destroyed.
  explicit Suppress(int& counter) : counter_(counter) { ++counter_; }
  ~Suppress() { --counter_; }
  int& counter_;
};

// Returns an empty path when there is no configuration object or nothing was stored.
wxString LastImportExportDir() {
  wxString dir;
  if (wxConfigBase* config = wxConfigBase::Get()) {
    ConfigGroup group(*config, "LastDirs");
    config->Read("LastImportExportDir", &dir);
  }
  return dir;
}

void RememberImportExportDir(const wxString& path) {
  wxConfigBase* config = wxConfigBase::Get();
  if (!config) return;
  // The folder is made absolute, so a relative name typed into the dialog still finds the same
  // folder later.
  wxFileName name(path);
  name.MakeAbsolute();
  ConfigGroup group(*config, "LastDirs");
  config->Write("LastImportExportDir", name.GetPath());
}

/// The path a file dialog chose (the testing hook fills only folder and name).
wxString ChosenPath(const wxFileDialog& dialog) {
  const wxString path = dialog.GetPath();
  if (!path.empty()) return path;
  return wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
}

/// Asks for a points file in the last import and export folder (or the
/// working one) and remembers its folder; empty when cancelled.
wxString ChoosePointsFile(wxWindow* top, const wxString& title, long style) {
  // With useLastDirs off, each dialog starts in the current working folder.
  const wxString dir = GlobalSettings().useLastDirs ? LastImportExportDir() : wxGetCwd();
  wxFileDialog dialog(top, title, dir, wxEmptyString, GoalPanel::PointsFileFilter(), style);
  if (ShowModalDialog(dialog) != wxID_OK) return wxString();
  const wxString path = ChosenPath(dialog);
  // The folder is remembered only after OK, so cancelling keeps the previous one.
  RememberImportExportDir(path);
  return path;
}

/// Reads the file at `path` (a regular file only: a FIFO or a device would
/// block the window), or with an empty path the last file again with the
/// columns chosen since, under the busy cursor; a failure is logged.
bool ReadOrLog(PointsReader& reader, const wxString& path) {
  bool read;
  {
    // The busy cursor lives only for the read, so it is back to normal before any error is logged.
    wxBusyCursor busy;
    // An empty path rereads with ReadAgain; fn_str gives the path in the file system's encoding.
    read = path.empty() ? reader.ReadAgain() : reader.ReadFile(static_cast<const char*>(path.fn_str()));
  }
  if (!read) wxLogError("%s", wxString::FromUTF8(reader.Error()));
  return read;
}

}  // namespace

GoalPanel::GoalPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE) {
  // Recursive validation reaches the Min X and Max X validators, which sit inside the split panes
  // rather than directly in this panel.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
  const AppSettings& settings = GlobalSettings();
  // The curves are drawn with these pens, and ApplyCurveColours recolours the same pens later.
  expressionPen_ = MakeCurvePen(ToColour(settings.expressionColour));
  additionalPen_ = MakeCurvePen(ToColour(settings.additionalPointsColour));
  pointsPen_ = MakeCurvePen(ToColour(settings.pointsColour));
  BuildControls();

  // Switching the source changes the count's lower bound, so the range is updated before the
  // change is recorded.
  pointsRadio_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
    UpdateCountRange();
    GoalChanged();
  });
  expressionRadio_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
    UpdateCountRange();
    GoalChanged();
  });
  for (wxWindow* w : {static_cast<wxWindow*>(expression_), static_cast<wxWindow*>(minX_),
                      static_cast<wxWindow*>(maxX_), static_cast<wxWindow*>(count_),
                      static_cast<wxWindow*>(apcf_)})
    w->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { GoalChanged(); });
  // A count the user changed follows the grid only if it was left equal to the grid's size;
  // UpdateCountRange uses that flag as points are added.
  count_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) {
    if (suppress_) return;
    GoalChanged();
    countFollowsGrid_ = count_->GetValue() == static_cast<int>(grid_->Points().size());
  });
  apcf_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { GoalChanged(); });
  Bind(EVT_POINTS_CHANGED, &GoalPanel::OnPointsChanged, this, ID_POINTS_GRID);
  sort_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SortByX(); });
  autonum_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    grid_->Autonumber();
    grid_->SetFocus();
  });
  preview_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MakeGoal(false); });
  importTable_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ImportTable(); });
  Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    if (curvesShown_) DrawCurves();
  }, ID_GOAL_PLOT_MODE);
  // While dragging, if the request would leave either pane below its best width, KeepSash moves
  // the sash to the nearest allowed position and the drag's own position is vetoed.
  splitter_->Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, [this](wxSplitterEvent& event) {
    const int corrected = KeepSash(event.GetSashPosition());
    if (corrected >= 0) event.Veto();
  });
  // Double-clicking the sash is vetoed.
  splitter_->Bind(wxEVT_SPLITTER_DOUBLECLICKED, [](wxSplitterEvent& event) { event.Veto(); });
  splitter_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    // Skip lets the splitter handle the resize; the sash is checked afterwards, once the new size
    // is in place.
    CallAfter([this] { KeepSash(splitter_->GetSashPosition()); });
  });
  Bind(wxEVT_UPDATE_UI, &GoalPanel::OnUpdateUI, this, id);

  // Until SetDocument, the controls show the default settings.
  WriteControls();
  UpdateCountRange();
}

void GoalPanel::BuildControls() {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  splitter_ = new wxSplitterWindow(this, ID_SPLITTER, wxDefaultPosition, wxDefaultSize,
                                   wxSP_3D | wxSP_LIVE_UPDATE | wxBORDER_NONE);
  splitter_->SetMinimumPaneSize(100);
  left_ = new wxPanel(splitter_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
  right_ = new wxPanel(splitter_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);

  // Left pane: the source, the expression and the points.
  auto* leftSizer = new wxBoxSizer(wxVERTICAL);
  auto* source = new wxStaticBoxSizer(wxHORIZONTAL, left_, _("Source"));
  // wxRB_GROUP starts the group, so Points and Expression exclude each other.
  pointsRadio_ = new wxRadioButton(source->GetStaticBox(), ID_POINTS_RADIO, _("Points"), wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
  expressionRadio_ = new wxRadioButton(source->GetStaticBox(), ID_EXPRESSION_RADIO, _("Expression"));
  source->Add(pointsRadio_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  source->Add(expressionRadio_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  // A third source beside the two: short, so that the pane keeps its width.
  importTable_ = new wxButton(source->GetStaticBox(), ID_IMPORT_TABLE, _("Ta&ble..."), wxDefaultPosition,
                              wxDefaultSize, wxBU_EXACTFIT);
  importTable_->SetToolTip(_("Imports a goal of several input columns and an output column from a file"));
  source->AddStretchSpacer();
  source->Add(importTable_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 3);
  leftSizer->Add(source, 0, wxEXPAND | wxALL, 5);

  const wxString exprTip = _("Use \"x\" as a variable (for example sin(x))");
  // The tooltips are kept so ShowSource can restore them after a table goal replaced them.
  expressionTip_ = exprTip;
  expressionLabel_ = new wxStaticText(left_, ID_EXPRESSION_LABEL, _("Expression:"));
  expressionLabel_->SetToolTip(exprTip);
  leftSizer->Add(expressionLabel_, 0, wxLEFT | wxRIGHT | wxTOP, 5);
  expression_ = new wxTextCtrl(left_, ID_EXPRESSION_TEXT, wxEmptyString, wxDefaultPosition, wxSize(100, -1));
  expression_->SetToolTip(exprTip);
  leftSizer->Add(expression_, 0, wxEXPAND | wxALL, 5);

  pointsLabel_ = new wxStaticText(left_, ID_POINTS_LABEL, _("Points:"));
  leftSizer->Add(pointsLabel_, 0, wxLEFT | wxRIGHT, 5);
  grid_ = new PointsGrid(left_, ID_POINTS_GRID, wxDefaultPosition, wxSize(100, 150));
  leftSizer->Add(grid_, 1, wxEXPAND | wxALL, 5);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  sort_ = new wxButton(left_, ID_SORT, _("So&rt by X"));
  autonum_ = new wxButton(left_, ID_AUTONUM, _("Au&tonumbering..."));
  buttons->Add(sort_, 0, wxRIGHT, 5);
  buttons->Add(autonum_, 0);
  leftSizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  left_->SetSizer(leftSizer);

  // Right pane: the numbers above the preview plot.
  auto* rightSizer = new wxBoxSizer(wxVERTICAL);
  auto* fields = new wxBoxSizer(wxHORIZONTAL);
  const wxString countTip = _("Points Count");
  const wxString apcfTip =
      _("Additional Points Count Factor\nAdditional Points Cnt = (Points Cnt - 1) * This Factor\nUsed for more "
        "precise fitness calculation performed when accepting result");
  countTip_ = countTip;
  apcfTip_ = apcfTip;
  countLabel_ = new wxStaticText(right_, ID_COUNT_LABELS, _("Points Cnt:"));
  countLabel_->SetToolTip(countTip);
  // The count starts from 2 upward; UpdateCountRange raises the minimum to the grid's size in
  // points mode.
  count_ = new wxSpinCtrl(right_, ID_COUNT, "2", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 2, INT_MAX, 2);
  count_->SetToolTip(countTip);
  apcfLabel_ = new wxStaticText(right_, ID_COUNT_LABELS, _("APCF:"));
  apcfLabel_->SetToolTip(apcfTip);
  apcf_ = new wxSpinCtrl(right_, ID_APCF, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 100, 0);
  apcf_->SetToolTip(apcfTip);
  // 75 pixels, or what the toolkit's spin control needs for its buttons.
  for (wxSpinCtrl* spin : {count_, apcf_}) {
    spin->SetMinSize(wxSize(std::max(75, spin->GetBestSize().x), -1));
    spin->SetSize(spin->GetMinSize().x, -1);
  }
  minXLabel_ = new wxStaticText(right_, ID_X_LABELS, _("Min X:"));
  // The validators parse into minXValue_ and maxXValue_, which ReadControls and WriteControls keep
  // in step with the settings.
  minX_ = new wxTextCtrl(right_, ID_MIN_X, wxEmptyString, wxDefaultPosition, wxSize(65, -1), wxTE_RIGHT,
                         DoubleValidator(&minXValue_));
  maxXLabel_ = new wxStaticText(right_, ID_X_LABELS, _("Max X:"));
  maxX_ = new wxTextCtrl(right_, ID_MAX_X, wxEmptyString, wxDefaultPosition, wxSize(65, -1), wxTE_RIGHT,
                         DoubleValidator(&maxXValue_));
  preview_ = new wxButton(right_, ID_PREVIEW, _("&Preview"));
  const std::pair<wxWindow*, wxWindow*> pairs[] = {
      {countLabel_, count_}, {apcfLabel_, apcf_}, {minXLabel_, minX_}, {maxXLabel_, maxX_}};
  for (const auto& p : pairs) {
    fields->Add(p.first, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    fields->Add(p.second, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 3);
  }
  fields->Add(preview_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 8);
  rightSizer->Add(fields, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  plotPane_ = new PlotPane(right_, ID_GOAL_PLOT, ID_GOAL_PLOT_MODE, wxSize(400, 100));
  plot_ = plotPane_->Plot();
  rightSizer->Add(plotPane_, 1, wxEXPAND | wxALL, 5);
  right_->SetSizer(rightSizer);

  // 200 is only a start; PutSashAtBest and KeepSash set the real position.
  splitter_->SplitVertically(left_, right_, 200);
  sizer->Add(splitter_, 1, wxEXPAND);
  SetSizer(sizer);
  // A window starts at 20x20 pixels, and the toolkit draws the page once at
  // the sizes it holds before the notebook's size arrives: at that height the
  // "Source" frame would be asked to fit into a negative height.
  SetSize(GetBestSize());
  Layout();
  if (auto* top = wxDynamicCast(wxGetTopLevelParent(this), wxTopLevelWindow)) top->SetDefaultItem(preview_);
}

void GoalPanel::SetDocument(Document* doc, const bool* running) {
  doc_ = doc;
  running_ = running;
  // The grid edits the document's gridPoints in place; without a document it is detached and the
  // controls keep what they show.
  grid_->SetPointsStorage(doc ? &doc->goal.gridPoints : nullptr);
  if (doc) {
    // Writing the new document's values is not a change to it.
    Suppress quiet(suppress_);
    WriteControls();
    // e.g. 5 grid points and a stored count of 5 make the count follow later edits of the grid; a
    // count of 8 stays as it is.
    countFollowsGrid_ = static_cast<int>(doc->goal.gridPoints.size()) == doc->goal.settings.pointsCount;
    UpdateCountRange();
  }
}

// ---------------------------------------------------------------------------
// Moving values between the controls and the document.

bool GoalPanel::ReadControls() {
  // Returns false with no document.
  if (!doc_) return false;
  GoalSettings& s = doc_->goal.settings;
  s.expressionSource = expressionRadio_->GetValue();
  s.pointsCount = count_->GetValue();
  s.apcf = apcf_->GetValue();
  s.expression = expression_->GetValue().utf8_string();
  // Min X and Max X count for the expression only; a field that does not
  // hold a number keeps the last number it held.
  bool ok = true;
  if (DoubleValidator::ParseValue(minX_->GetValue(), minXValue_))
    s.minX = minXValue_;
  else
    ok = false;
  if (DoubleValidator::ParseValue(maxX_->GetValue(), maxXValue_))
    s.maxX = maxXValue_;
  else
    ok = false;
  // The result is false only when a range field does not parse in expression mode; in points mode
  // a bad field does not stop the caller.
  return ok || !s.expressionSource;
}

void GoalPanel::WriteControls() {
  Suppress quiet(suppress_);
  GoalSettings defaults;
  const GoalSettings& s = doc_ ? doc_->goal.settings : defaults;
  pointsRadio_->SetValue(!s.expressionSource);
  expressionRadio_->SetValue(s.expressionSource);
  expression_->ChangeValue(wxString::FromUTF8(s.expression));
  minXValue_ = s.minX;
  maxXValue_ = s.maxX;
  minX_->ChangeValue(DoubleValidator::FormatValue(s.minX));
  maxX_->ChangeValue(DoubleValidator::FormatValue(s.maxX));
  apcf_->SetValue(s.apcf);
  // The range is set first, matching the source, before the stored count is written into the spin
  // control.
  UpdateCountRange();
  count_->SetValue(s.pointsCount);
}

void GoalPanel::StoreToDocument() { ReadControls(); }

bool GoalPanel::IsModified() const { return doc_ && doc_->goal.goalChanged; }

void GoalPanel::GoalChanged() {
  // Writes made by the panel itself, and changes with no document, are ignored.
  if (suppress_ || !doc_) return;
  ReadControls();
  doc_->goal.InputChanged();
  RemoveCurves();
  // The menu event carries the panel's id and is processed at once by the top-level window's
  // handler, which learns of the change that way.
  wxCommandEvent event(wxEVT_MENU, GetId());
  event.SetEventObject(this);
  if (wxWindow* top = wxGetTopLevelParent(this)) top->GetEventHandler()->ProcessEvent(event);
}

void GoalPanel::OnPointsChanged(wxCommandEvent&) {
  UpdateCountRange();
  GoalChanged();
}

void GoalPanel::UpdateCountRange() {
  Suppress quiet(suppress_);
  // k is the grid's current size, before any merge.
  const int k = static_cast<int>(grid_->Points().size());
  if (expressionRadio_->GetValue()) {
    count_->SetRange(2, INT_MAX);
  } else {
    // In points mode the count cannot go below the grid's size, and never below 2.
    count_->SetRange(k > 2 ? k : 2, INT_MAX);
    // e.g. a grid of 6 points with a count of 6, then a seventh point, raises the count to 7.
    if (countFollowsGrid_ && k >= 2) count_->SetValue(k);
  }
  // The flag is recomputed after each update, so a count set elsewhere to the grid's size starts
  // following it.
  countFollowsGrid_ = k == count_->GetValue();
}

// ---------------------------------------------------------------------------
// Building and previewing the goal.

const GoalData* GoalPanel::GetGoal(bool silent) { return MakeGoal(silent) ? &doc_->goal.Data() : nullptr; }

bool GoalPanel::MakeGoal(bool silent) {
  if (!doc_) return false;
  GoalDefinition& goal = doc_->goal;
  // A built goal only needs its curves; nothing is read from the controls.
  if (goal.goalBuilt) {
    if (!curvesShown_) DrawCurves();
    return true;
  }
  // The old preview and data are dropped before building, so a failure leaves an empty plot.
  RemoveCurves();
  goal.ClearGoal();
  // The grid's open cell editor is committed first, so a value still being typed counts.
  grid_->SaveEditControlValue();
  if (!silent) {
    // Validators show their own complaints only in non-silent use; silent use relies on
    // ReadControls' result.
    const bool expression = expressionRadio_->GetValue();
    // The number fields matter for the expression only.
    if (expression && (!minX_->GetValidator()->Validate(this) || !maxX_->GetValidator()->Validate(this)))
      return false;
  }
  if (!ReadControls()) return false;
  const bool ok = goal.MakeGoal(silent);
  // AfterBuild runs even after a failure: the build may already have clamped the count or merged
  // the grid.
  AfterBuild();
  if (!ok) {
    // Only a compile error has a position; non-silent use selects that character in the expression
    // field.
    if (!silent && goal.LastFailure().errorPosition >= 0) SelectExpressionError(goal.LastFailure().errorPosition);
    return false;
  }
  DrawCurves();
  return true;
}

void GoalPanel::AfterBuild() {
  GoalDefinition& goal = doc_->goal;
  // Building sorts and merges the grid points and may raise the count.
  if (!goal.settings.expressionSource) {
    // A merge dropped rows, so both the grid and the document count as modified and the merged
    // grid is saved.
    if (goal.GridMerged()) {
      grid_->SetModified(true);
      goal.goalChanged = true;
    }
    grid_->RefreshAll();
    grid_->UpdateRowLabelWidth();
    // A built points goal has a sorted grid, which disables Sort by X.
    grid_->SetSorted(true);
  }
  Suppress quiet(suppress_);
  UpdateCountRange();
  // MakeGoal's clamp may have raised pointsCount, so the spin control shows the count actually
  // used.
  if (count_->GetValue() != goal.settings.pointsCount) count_->SetValue(goal.settings.pointsCount);
}

void GoalPanel::SelectExpressionError(int bytePosition) {
  // The message box comes first: shown later, it would take the focus and
  // the selection with it when it closes.
  wxLog::FlushActive();
  const std::string& text = doc_->goal.settings.expression;
  // The byte offset is cut to the text's length, then turned into a character count by decoding
  // the prefix. For example, in "π*x" (π takes two bytes in UTF-8), byte 2, the "*", becomes
  // character 1.
  const size_t at = std::min(static_cast<size_t>(bytePosition), text.size());
  const long pos = static_cast<long>(wxString::FromUTF8(text.substr(0, at)).length());
  const wxString shown = expression_->GetValue();
  // The selection covers the one character at the error.
  auto select = [this, pos] {
    expression_->SetFocus();
    expression_->SetInsertionPoint(pos);
    expression_->SetSelection(pos, pos + 1);
  };
  select();
  // Once more after the focus came back from the box, unless the user typed meanwhile.
  CallAfter([this, select, shown] {
    if (expression_->GetValue() == shown) select();
  });
}

void GoalPanel::DrawCurves() {
  const GoalData& data = doc_->goal.Data();
  // A table goal gives its data and the pane's chosen variable to the pane's own drawing and skips
  // the point curves below.
  if (data.IsTable()) {
    plotPane_->Draw(MakeTablePlotData(data, plotPane_->Variable(), nullptr), pointsPen_, expressionPen_);
    curvesShown_ = true;
    return;
  }
  plot_->RemoveAllCurves();
  const size_t n = data.x.size();
  // The expression curve is drawn from the compiled tree in the goal data, reading the document's
  // variables.
  if (doc_->goal.settings.expressionSource && data.expression) {
    auto curve = std::make_unique<FunctionCurve>(data.expression.get(), &doc_->variables);
    curve->SetNormalAndActivePen(expressionPen_);
    plot_->AddCurve(std::move(curve));
  }
  const int apcf = doc_->goal.settings.apcf;
  // The combined curve interleaves each goal point with the apcf points that follow it, so it is
  // built only when the array sizes match that layout. For example, 3 goal points with apcf 2 give
  // 7 points in the order x0, a0, a1, x1, a2, a3, x2.
  if (apcf >= 1 && n >= 1 && data.additionalX.size() == (n - 1) * static_cast<size_t>(apcf)) {
    auto all = std::make_unique<PointCurve>(n + data.additionalX.size());
    size_t at = 0, a = 0;
    for (size_t j = 0; j < n; ++j) {
      all->SetPoint(at++, data.x[j], data.y[j]);
      // `j + 1 < n` adds no additional points after the last goal point.
      for (int k = 0; j + 1 < n && k < apcf; ++k, ++a) all->SetPoint(at++, data.additionalX[a], data.additionalY[a]);
    }
    all->SetNormalAndActivePen(additionalPen_);
    plot_->AddCurve(std::move(all));
  }
  auto points = std::make_unique<PointCurve>(n);
  for (size_t j = 0; j < n; ++j) points->SetPoint(j, data.x[j], data.y[j]);
  points->SetNormalAndActivePen(pointsPen_);
  plot_->AddCurve(std::move(points));
  plot_->ShowAll();
  plot_->Redraw();
  curvesShown_ = true;
}

void GoalPanel::RemoveCurves() {
  while (plot_->CurveCount() > 0) plot_->RemoveCurve(plot_->CurveCount() - 1);
  // Curves are removed from the last index down to none.
  plot_->Redraw();
  curvesShown_ = false;
}

void GoalPanel::ApplyCurveColours() {
  const AppSettings& settings = GlobalSettings();
  // The curves share these pens: changing them in place re-pens the curves.
  expressionPen_->SetColour(ToColour(settings.expressionColour));
  additionalPen_->SetColour(ToColour(settings.additionalPointsColour));
  pointsPen_->SetColour(ToColour(settings.pointsColour));
  plot_->Redraw();
}

// ---------------------------------------------------------------------------
// Document life.

void GoalPanel::Reset() {
  if (!doc_) return;
  // The grid drops any table before it is cleared.
  grid_->SetTableStorage(nullptr);
  grid_->Clear(false);
  {
    Suppress quiet(suppress_);
    doc_->goal.settings = GoalSettings();
    countFollowsGrid_ = static_cast<int>(grid_->Points().size()) == doc_->goal.settings.pointsCount;
    WriteControls();
  }
  RemoveCurves();
  plot_->SetView(PlotRect{-10, -10, 20, 20});
  doc_->goal.ClearGoal();
  // Cleared after the controls were written, so a fresh document counts as unmodified.
  doc_->goal.goalBuilt = false;
  doc_->goal.goalChanged = false;
  ShowSource();
  PutSashAtBest();
}

void GoalPanel::DocumentLoaded() {
  if (!doc_) return;
  GoalDefinition& goal = doc_->goal;
  grid_->SetPointsStorage(&goal.gridPoints);
  grid_->SetModified(false);
  // Only a built points goal has had its grid sorted.
  grid_->SetSorted(goal.goalBuilt && !goal.settings.expressionSource);
  grid_->UpdateRowLabelWidth(true);
  {
    Suppress quiet(suppress_);
    countFollowsGrid_ = static_cast<int>(goal.gridPoints.size()) == goal.settings.pointsCount;
    WriteControls();
  }
  ShowSource();
  if (goal.goalBuilt) {
    DrawCurves();
  } else {
    RemoveCurves();
    const GoalFailure& failure = goal.LastFailure();
    // After the reading: the message box shows once the project is in place.
    if (goal.settings.expressionSource && failure.errorPosition >= 0) {
      const int position = failure.errorPosition;
      // Checked again when it runs, since the source may have changed before then.
      CallAfter([this, position] {
        if (doc_ && doc_->goal.settings.expressionSource) SelectExpressionError(position);
      });
    }
  }
  // Reading a project is not an edit.
  goal.goalChanged = false;
  PutSashAtBest();
}

// ---------------------------------------------------------------------------
// Sorting, the sash and the enable rules.

void GoalPanel::SortByX() {
  // With a table attached the button does nothing.
  if (grid_->TableStorage()) return;
  grid_->SortAndMerge();
  const std::vector<GoalPoint>& p = grid_->Points();
  // An empty grid has no range to show: the fields stay as they are.
  if (!p.empty()) {
    // SetValue, unlike ChangeValue, sends text events, so the new range also counts as a change to
    // the goal.
    minX_->SetValue(DoubleValidator::FormatValue(p.front().x));
    maxX_->SetValue(DoubleValidator::FormatValue(p.back().x));
  }
  grid_->SetFocus();
}

void GoalPanel::PutSashAtBest() {
  int best = left_->GetBestSize().x;
  // A table's columns, as far as the right pane's controls leave room.
  if (grid_->TableStorage()) {
    // For example, a splitter 1000 wide, a right pane whose best width is 600 and a sash 5 wide
    // leave room for 395. A table 500 wide then gets 395, unless the left pane's best width is
    // larger.
    const int room = splitter_->GetClientSize().x - right_->GetBestSize().x - splitter_->GetSashSize();
    best = std::max(best, std::min(grid_->TableWidth() + 10, room));
  }
  splitter_->SetSashPosition(best);
}

int GoalPanel::KeepSash(int requested) {
  // For example, with width 800, a left best of 200, a right best of 500 and a sash of 5, the
  // limit is 295. A request of 350 becomes 295, and a request of 150 becomes 200.
  const int width = splitter_->GetClientSize().x;
  const int leftMin = left_->GetBestSize().x;
  const int rightLimit = width - right_->GetBestSize().x - splitter_->GetSashSize();
  // When both panes cannot fit, no position is imposed and the drag goes through.
  if (leftMin > rightLimit) return -1;
  if (requested >= leftMin && requested <= rightLimit) return -1;
  const int corrected = requested < leftMin ? leftMin : rightLimit;
  // Only a real move sets the sash and refreshes the panes.
  if (splitter_->GetSashPosition() != corrected) {
    splitter_->SetSashPosition(corrected);
    left_->Refresh();
    right_->Refresh();
  }
  return corrected;
}

void GoalPanel::OnUpdateUI(wxUpdateUIEvent& event) {
  // Only events for the panel itself drive UpdateControls; events for child windows go on to other
  // handlers.
  if (event.GetEventObject() != this) {
    event.Skip();
    return;
  }
  UpdateControls();
}

void GoalPanel::UpdateControls() {
  if (!doc_) return;
  // A null running_ means no run is going on.
  const bool idle = !(running_ && *running_);
  const bool expression = expressionRadio_->GetValue();
  // A table goal may arrive from elsewhere (a project read by the frame).
  const bool table = doc_->goal.IsTable();
  // The grid is re-pointed when a table appeared or went, or when it edits a table other than the
  // document's.
  if (table != tableShown_ || (table && grid_->TableStorage() != &doc_->goal.EditTable())) ShowSource();
  for (wxWindow* w : std::initializer_list<wxWindow*>{pointsRadio_, pointsLabel_, plot_, importTable_,
                                                      plotPane_->ModeChoice()})
    w->Enable(idle);
  for (wxWindow* w : std::initializer_list<wxWindow*>{expressionRadio_, expressionLabel_, countLabel_, apcfLabel_,
                                                      count_, apcf_})
    w->Enable(idle && !table);
  for (wxWindow* w : std::initializer_list<wxWindow*>{expression_, minXLabel_, minX_, maxXLabel_, maxX_})
    w->Enable(idle && expression && !table);
  // The grid is live in points mode, or for a table whatever the radio says.
  grid_->Enable(idle && (!expression || table));
  autonum_->Enable(idle && !expression && !table);
  sort_->Enable(idle && !expression && !table && !grid_->IsSorted());
  // Preview is offered only while there is nothing built to show.
  preview_->Enable(idle && !doc_->goal.goalBuilt);

  // The goal may be built or merged elsewhere (the frame builds it silently).
  if (grid_->GetNumberRows() != grid_->RowCount()) {
    grid_->RefreshAll();
    grid_->UpdateRowLabelWidth();
  }
  // The curves follow goalBuilt: a build done elsewhere is shown, and a goal invalidated elsewhere
  // loses its stale curves.
  if (doc_->goal.goalBuilt && !curvesShown_) {
    AfterBuild();
    DrawCurves();
  } else if (!doc_->goal.goalBuilt && curvesShown_) {
    RemoveCurves();
  }
}

void GoalPanel::ShowSource() {
  if (!doc_) return;
  GoalDefinition& goal = doc_->goal;
  const bool table = goal.IsTable();
  // The grid edits the table in place through EditTable, or goes back to the points.
  grid_->SetTableStorage(table ? &goal.EditTable() : nullptr);
  if (table && expressionRadio_->GetValue()) {
    // The rows are the goal: the grid is its source.
    Suppress quiet(suppress_);
    pointsRadio_->SetValue(true);
  }
  if (table)
    plotPane_->SetColumns(goal.Table().names, goal.Table().yName);
  else
    plotPane_->SetColumns({}, std::string());
  // Tooltips and labels change only when the kind of goal changes; repeated calls only redo the
  // layout.
  if (table != tableShown_) {
    tableShown_ = table;
    // Disabled controls say why they are.
    const wxString noRange = _("A table goal takes its rows as they are: no range, point count or additional points");
    const wxString noExpression = _("A table goal comes from its rows, not from an expression");
    auto tip = [](wxWindow* w, const wxString& text) {
      if (text.empty())
        w->UnsetToolTip();
      else
        w->SetToolTip(text);
    };
    for (wxWindow* w : std::initializer_list<wxWindow*>{minXLabel_, minX_, maxXLabel_, maxX_})
      tip(w, table ? noRange : wxString());
    // Leaving a table restores the saved tooltips; the range fields had none, so theirs are
    // removed.
    tip(countLabel_, table ? noRange : countTip_);
    tip(count_, table ? noRange : countTip_);
    tip(apcfLabel_, table ? noRange : apcfTip_);
    tip(apcf_, table ? noRange : apcfTip_);
    tip(expressionRadio_, table ? noExpression : wxString());
    tip(expressionLabel_, table ? noExpression : expressionTip_);
    tip(expression_, table ? noExpression : expressionTip_);
    tip(autonum_, table ? _("Autonumbering fills the X column of a one-variable goal") : wxString());
    tip(sort_, table ? _("Click a column heading to sort the rows by that column") : wxString());
    pointsLabel_->SetLabel(table ? _("Rows:") : _("Points:"));
    left_->Layout();
    PutSashAtBest();
  }
  right_->Layout();
}

// ---------------------------------------------------------------------------
// Points text files.

wxString GoalPanel::PointsFileFilter() {
  // The filter names the current C locale's decimal point, or "." when it has none.
  const char* point = std::localeconv()->decimal_point;
  return _("Text files ('") + wxString::FromUTF8(point ? point : ".") +
         _("' as decimal point) (*.txt)|*.txt|All files (*.*)|*.*");
}

void GoalPanel::ImportPoints() {
  wxWindow* top = wxGetTopLevelParent(this);
  // The question is asked only when the grid holds data.
  if (grid_->HasData() && ShowMessageBox(_("All data in the grid will be deleted.\nDo you want to continue?"),
                                         _("Confirmation"), wxOK | wxCANCEL | wxICON_EXCLAMATION, top) != wxOK)
    return;
  const wxString path = ChoosePointsFile(top, _("Import points data from file"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (!path.empty()) ImportFrom(path);
}

bool GoalPanel::ImportFrom(const wxString& path) {
  PointsReader reader;
  if (!ReadOrLog(reader, path)) return false;
  // With more than two columns, the reader's default X and Y columns preselect the dialog; only a
  // different choice rereads the file.
  if (reader.ColumnCount() > 2) {
    // More columns than x and y: the user says which.
    wxArrayString columns;
    // Labels are 1-based: "2: volt" when the file names its columns, "2" otherwise.
    for (int i = 0; i < reader.ColumnCount(); ++i)
      columns.Add(reader.ColumnNames().empty()
                      ? wxString::Format("%d", i + 1)
                      : wxString::Format("%d: %s", i + 1,
                                         wxString::FromUTF8(reader.ColumnNames()[static_cast<size_t>(i)])));
    int x = reader.XColumn(), y = reader.YColumn();
    ColumnsDialog dialog(wxGetTopLevelParent(this), wxFileName(path).GetFullName(), columns, &x, &y);
    if (ShowModalDialog(dialog) != wxID_OK) return false;
    if (x != reader.XColumn() || y != reader.YColumn()) {
      reader.ChooseColumns(x, y);
      if (!ReadOrLog(reader, wxString())) return false;
    }
  }
  // No pair of numbers in the chosen columns is an error, and the grid is left alone.
  if (reader.Points().empty()) {
    wxLogError(_("The file %s holds no pair of numbers"), path);
    return false;
  }
  // Points take the place of a table goal: x is the one variable again.
  if (doc_ && doc_->goal.IsTable() && !LeaveTable()) return false;
  // The warning and description are read before the points are taken from the reader.
  const std::string repeated = reader.RepeatedXWarning();
  const std::string description = reader.Description();
  // The grid takes the points, replacing everything it held.
  grid_->ReplacePoints(reader.TakePoints());
  if (!repeated.empty()) wxLogWarning("%s", wxString::FromUTF8(repeated));
  wxLogStatus("%s", wxString::FromUTF8(description));
  return true;
}

void GoalPanel::ExportPoints() {
  const wxString path =
      ChoosePointsFile(wxGetTopLevelParent(this), _("Export points data to file"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (!path.empty()) ExportTo(path);
}

bool GoalPanel::ExportTo(const wxString& path) {
  // The grid's open cell editor is committed first, so the value being typed is exported.
  grid_->SaveEditControlValue();
  std::ostringstream out;  // the regional number format: the global locale
  {
    wxBusyCursor busy;
    // A table goal writes its table, otherwise the grid's points; both go into a string first, so
    // a formatting failure never touches the file.
    const bool written = doc_ && doc_->goal.IsTable() ? WriteTableText(out, doc_->goal.Table())
                                                       : WritePointsText(out, grid_->Points());
    if (!written) {
      wxLogError(_("Error writing to file"));
      return false;
    }
  }
  std::string error;
  // The file is written only once the whole text exists; the reported error carries the writer's
  // reason.
  if (!WriteFileAtomically(std::string(path.fn_str()), out.str(), &error)) {
    wxLogError("%s", wxString::Format(_("Can't open file: %s for writing"), path) + " (" +
                         wxString::FromUTF8(error) + ")");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Table goals.

void GoalPanel::ImportTable() {
  const wxString path =
      ChoosePointsFile(wxGetTopLevelParent(this), _("Import a table from file"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (!path.empty()) ImportTableFrom(path);
}

bool GoalPanel::ImportTableFrom(const wxString& path) {
  if (!doc_) return false;
  PointsReader reader;
  reader.AllowTable(true);
  if (!ReadOrLog(reader, path)) return false;
  // A table needs at least two inputs and one output.
  if (reader.ColumnCount() < 3) {
    wxLogError(_("%s holds no table of three or more columns: a table goal needs at least two input columns and "
                 "an output column"),
               path);
    return false;
  }
  // The dialog starts from the columns the reader offers, shows the first rows, and writes the
  // user's inputs and output back into `columns`.
  TableColumns columns = TableColumns::Offered(reader);
  ImportTableDialog dialog(wxGetTopLevelParent(this), wxFileName(path).GetFullName(), TableColumns::Headings(reader),
                           reader.FirstRows(ImportTableDialog::kPreviewRows), &columns);
  if (ShowModalDialog(dialog) != wxID_OK) return false;
  // The file is reread with the chosen table columns before the table is taken.
  reader.ChooseTable(columns.inputs, columns.output);
  if (!ReadOrLog(reader, wxString())) return false;
  const std::string description = reader.Description();
  if (!ApplyTable(reader.TakeTable())) return false;
  wxLogStatus("%s", wxString::FromUTF8(description));
  return true;
}

bool GoalPanel::ApplyTable(GoalTable table) {
  wxWindow* top = wxGetTopLevelParent(this);
  // Refused before the results are offered for removal: SetTable says the same.
  std::string problem = table.Problem();
  if (problem.empty()) {
    // A rename of the variables is put to inputsChangeCheck_ only when the names differ and a
    // check is set; a refusal returns with no message.
    if (table.names != doc_->variables.Names() && inputsChangeCheck_ && !inputsChangeCheck_()) return false;
    // SetTable checks again; a refusal from it is shown the same way.
    problem = doc_->goal.SetTable(std::move(table));
  }
  if (!problem.empty()) {
    ShowMessageBox(wxString::FromUTF8(problem), _("Import Table"), wxOK | wxICON_EXCLAMATION, top);
    return false;
  }
  // After success, the grid is pointed at the new table and marked modified, and GoalChanged marks
  // the goal for rebuilding and tells the frame.
  ShowSource();
  grid_->SetModified(true);
  grid_->UpdateRowLabelWidth();
  GoalChanged();
  return true;
}

bool GoalPanel::LeaveTable() {
  // No check is needed when the variables are already the single x.
  if (doc_->variables.Names() != std::vector<std::string>{"x"} && inputsChangeCheck_ && !inputsChangeCheck_())
    return false;
  // An empty table is never refused; SetTable renames the variables back to x.
  doc_->goal.SetTable(GoalTable());
  ShowSource();
  return true;
}
