/*
 * Builds the main window: a notebook with Goal, Results and Statistics pages, the menus and tool
 * bars, and the bindings from command ids to handlers. It drives the synthesis controller: the
 * start, a 200 ms timer that polls each pass, and a stop that yields until the workers end.
 * Changes to the goal, parameters or results only set stale flags. OnPageChanged then revalidates
 * and rebuilds a page when it is shown. The guard_ counter keeps handlers that yield to the event
 * loop from nesting. Window size and position are kept in the configuration as fractions of the
 * screen.
 */
#include "app/MainFrame.h"

#include <cstdlib>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/stdpaths.h>
#include <wx/toolbar.h>

#include "app/AboutDialog.h"
#include "app/AppConfig.h"
#include "app/AppSettings.h"
#include "app/CommandIds.h"
#include "app/FrameBars.h"
#include "app/Geometry.h"
#include "app/GetFitness.h"
#include "app/Images.h"
#include "app/ModalDialogs.h"
#include "app/NumericLocaleGuard.h"
#include "app/ParamsDialog.h"
#include "app/SettingsDialog.h"
#include "app/SettingsStore.h"
#include "common/Log.h"
#include "document/ProjectFile.h"
#include "engine/ThRTable.h"
#include "expr/AddVariantDialog.h"
#include "goal/GoalPanel.h"
#include "plot/PlotCtrl.h"
#include "synthesis/ChangeFlags.h"
#include "synthesis/ResultsPanel.h"
#include "synthesis/StatPanel.h"

namespace {

// The page indices follow the order of AddPage in BuildLayout and the order of the tab images.
constexpr int kGoalPage = 0;
/// The share of the screen the window takes at its first start.
constexpr double kFirstSizeFraction = 0.8;
constexpr int kResultsPage = 1;
constexpr int kStatisticsPage = 2;

wxSize ScreenSize() {
  return wxSize(wxSystemSettings::GetMetric(wxSYS_SCREEN_X),
                wxSystemSettings::GetMetric(wxSYS_SCREEN_Y));
}

// Returns -1 when the key is missing or its text is not entirely a number. For example "0.8" gives
// 0.8, while "0.8x" and "" give -1. Both callers hold a NumericLocaleGuard while reading.
double ReadFraction(wxConfigBase& config, const char* key) {
  wxString text;
  if (!config.Read(key, &text)) return -1;
  const wxScopedCharBuffer bytes = text.utf8_str();
  char* end = nullptr;
  const double v = std::strtod(bytes.data(), &end);
  return end != bytes.data() && *end == '\0' ? v : -1;
}

// Writes the value as "%g" text, the form that ReadFraction parses back with strtod.
void WriteFraction(wxConfigBase& config, const char* key, double value) {
  config.Write(key, wxString::FromUTF8(Format("%g", value)));
}

}  // namespace

MainFrame::MainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style)
{
  // Every stream of the round table starts afresh with the window.
  ThRTable::RestartAll();
  checkMark_ = CheckMarkImage();
  noMark_ = wxBitmap(16, 16);
  // Masks the black pixels of a plain 16 × 16 bitmap, to go with the check-mark image loaded
  // above.
  noMark_.SetMask(new wxMask(noMark_, *wxBLACK));
  wxLog::SetVerbose(GlobalSettings().verbose);
  // Set before Create. With this style, validation and data transfer also reach the child windows,
  // so the TransferDataToWindow call below fills the panels' fields.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
  // The frame is built in two steps: the base is default-constructed, and Create makes the native
  // window.
  Create(parent, id, title, pos, size, style, "frame");
  // Called once here and again below. SetSizeHints resizes the frame to the sizer's minimum, and
  // the second call puts the saved or first-start size back.
  RestoreGeometry();
  BuildLayout();
  SetIcons(AppIcons());

  // The notebook takes ownership of the list that CreateTabImages allocates. Page i gets image i.
  notebook_->AssignImageList(CreateTabImages());
  for (int i = 0; i < 3; ++i) notebook_->SetPageImage(static_cast<size_t>(i), i);

  // Growing by a pixel makes the sizer lay out again; then the frame takes
  // the sizer's minimum size, which also becomes its minimum.
  const wxSize now = GetSize();
  SetSize(now.x + 1, now.y + 1);
  GetSizer()->SetSizeHints(this);
  RestoreGeometry();

  goal_->SetDocument(&doc_, &running_);
  // When the Goal inputs change and results exist, the user is asked before they are cleared. A
  // refusal returns false to the panel.
  goal_->SetInputsChangeCheck([this] { return ClearResultsForNewInputs(); });
  results_->SetDocument(&doc_);
  results_->SetWorkers(&controller_.Workers());
  stat_->SetDocument(&doc_);
  stat_->SetController(&controller_);

  // The title is only rebuilt when the setting differs from the frame's current path display.
  const bool showPath = !GlobalSettings().disableFilePath;
  if (showPath != ShowFilePath()) {
    SetShowFilePath(showPath);
    UpdateTitle(true);
  }
  TransferDataToWindow();
  timer_.SetOwner(this);
  // The threshold of the Remove Results dialog starts at zero and keeps the last accepted value
  // from then on.
  removeThreshold_ = 0.0;

  // The bars for the state without a document are built hidden here. They go to SetupDocument with
  // their menu bar, while the document bars were registered in BuildLayout.
  auto* noDocToolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxTB_HORIZONTAL | wxBORDER_NONE, "toolbar");
  FillNoDocumentToolBar(noDocToolBar);
  noDocToolBar->Hide();
  wxMenu* noDocRecent = nullptr;
  wxMenuBar* noDocMenuBar = CreateNoDocumentMenuBar(&noDocRecent);

  BindCommands();
  // The zoom keys of the main keyboard, besides the keypad's that the menu
  // shows: Ctrl++ (with or without Shift), Ctrl+- and Ctrl+0.
  wxAcceleratorEntry keys[] = {
      wxAcceleratorEntry(wxACCEL_CTRL, '+', ID_ZOOM_IN),
      wxAcceleratorEntry(wxACCEL_CTRL, '=', ID_ZOOM_IN),
      wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, '=', ID_ZOOM_IN),
      wxAcceleratorEntry(wxACCEL_CTRL, '-', ID_ZOOM_OUT),
      wxAcceleratorEntry(wxACCEL_CTRL, '0', ID_ZOOM_ENTIRE),
  };
  // The entry count comes from the array's size, here five.
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(sizeof keys / sizeof keys[0]), keys));
  SetupDocument(true, false, _("Formulon project files (*.flx)|*.flx"), "flx", noDocMenuBar,
                noDocRecent, noDocToolBar);
}

// Aborting in the destructor stops the timer and the controller's run before the frame's members
// go away.
MainFrame::~MainFrame() { AbortSynthesis(); }

// The pages are added in the order of the k*Page constants, and the Goal page starts selected.
void MainFrame::BuildLayout() {
  wxMenu* recent = nullptr;
  wxMenuBar* menuBar = CreateDocumentMenuBar(&recent);
  SetMenuBar(menuBar);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(sizer);
  notebook_ = new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize,
                             wxNB_TOP | wxBORDER_NONE, "notebook");
  goal_ = new GoalPanel(notebook_, ID_GOAL_PANEL);
  goal_->SetExtraStyle(goal_->GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
  results_ = new ResultsPanel(notebook_, ID_RESULTS_PANEL);
  results_->SetExtraStyle(results_->GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
  stat_ = new StatPanel(notebook_, ID_STAT_PANEL);
  notebook_->AddPage(goal_, _("Goal"), true);
  notebook_->AddPage(results_, _("Results"));
  notebook_->AddPage(stat_, _("Statistics"));
  sizer->Add(notebook_, 1, wxEXPAND);

  // The status bar has a single field. Run status and the count of removed duplicates are written
  // to it.
  CreateStatusBar(1, wxSTB_SIZEGRIP | wxBORDER_NONE, ID_STATUSBAR, "statusBar");
  wxToolBar* toolBar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT, ID_TOOLBAR, "toolbar");
  FillDocumentToolBar(toolBar);
  SetDocumentBars(menuBar, recent, toolBar);
}

void MainFrame::BindCommands() {
  Bind(wxEVT_MENU, &MainFrame::OnCloseProject, this, wxID_CLOSE);
  Bind(wxEVT_MENU, &MainFrame::OnExit, this, wxID_EXIT);
  // Binding a range needs ID_ZOOM_IN through ID_ZOOM_ENTIRE to be contiguous ids. OnZoom acts only
  // on the three it knows.
  Bind(wxEVT_MENU, &MainFrame::OnZoom, this, ID_ZOOM_IN, ID_ZOOM_ENTIRE);
  Bind(wxEVT_MENU, &MainFrame::OnSortOrFollow, this, ID_SORT_BY_FITNESS);
  Bind(wxEVT_MENU, &MainFrame::OnSortOrFollow, this, ID_SORT_BY_NUMBER);
  Bind(wxEVT_MENU, &MainFrame::OnSortOrFollow, this, ID_FOLLOW_NONE);
  Bind(wxEVT_MENU, &MainFrame::OnSortOrFollow, this, ID_FOLLOW_BEST);
  Bind(wxEVT_MENU, &MainFrame::OnAddVariant, this, ID_ADD_VARIANT);
  Bind(wxEVT_MENU, &MainFrame::OnRemoveOrClear, this, ID_REMOVE_SELECTED);
  Bind(wxEVT_MENU, &MainFrame::OnRemoveOrClear, this, ID_CLEAR_RESULTS);
  Bind(wxEVT_MENU, &MainFrame::OnRemoveOrClear, this, ID_REMOVE_DUPLICATES);
  Bind(wxEVT_MENU, &MainFrame::OnStart, this, ID_START);
  Bind(wxEVT_MENU, &MainFrame::OnStop, this, ID_STOP);
  Bind(wxEVT_MENU, &MainFrame::OnRemoveBelow, this, ID_REMOVE_BELOW);
  Bind(wxEVT_MENU, &MainFrame::OnParameters, this, ID_PARAMETERS);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { goal_->ImportPoints(); }, ID_IMPORT_POINTS);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { goal_->ImportTable(); }, ID_IMPORT_TABLE);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { goal_->ExportPoints(); }, ID_EXPORT_POINTS);
  Bind(wxEVT_MENU, &MainFrame::OnSettings, this, ID_SETTINGS);
  Bind(wxEVT_MENU, &MainFrame::OnAbout, this, wxID_ABOUT);
  Bind(wxEVT_MENU, &MainFrame::OnHelpContents, this, ID_HELP_CONTENTS);

  Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateDocument, this, wxID_CLOSE);
  Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateSave, this, wxID_SAVE);
  Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateDocument, this, wxID_SAVEAS);
  Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateDocumentIdle, this, ID_IMPORT_POINTS);
  Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateDocumentIdle, this, ID_IMPORT_TABLE);
  Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateDocumentIdle, this, ID_EXPORT_POINTS);
  Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateDocumentIdle, this, ID_PARAMETERS);
  Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateZoom, this, ID_ZOOM_IN, ID_ZOOM_ENTIRE);
  Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateStart, this, ID_START);
  Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateStop, this, ID_STOP);
  Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateRemoveSelected, this, ID_REMOVE_SELECTED);
  for (int id : {ID_SORT_BY_FITNESS, ID_SORT_BY_NUMBER, ID_FOLLOW_NONE, ID_FOLLOW_BEST})
    Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateMode, this, id);

  Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnCloseWindow, this);
  Bind(wxEVT_SIZE, &MainFrame::OnSizeEvent, this);
  Bind(wxEVT_ACTIVATE, &MainFrame::OnActivate, this);
  Bind(wxEVT_SYS_COLOUR_CHANGED, &MainFrame::OnSysColourChanged, this);
  Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &MainFrame::OnNotebookPageChanged, this, ID_NOTEBOOK);
  // The Goal panel reports a changed goal as a menu event carrying its own id.
  Bind(wxEVT_MENU, &MainFrame::OnGoalChangedEvent, this, ID_GOAL_PANEL);
  Bind(wxEVT_TIMER, &MainFrame::OnTimerEvent, this);
}

// ---------------------------------------------------------------------------
// Document operations.

void MainFrame::AbortSynthesis() {
  // The timer is stopped first, so no tick runs while the controller aborts. The call is harmless
  // when nothing runs, which the destructor and ResetDocument rely on.
  timer_.Stop();
  controller_.Abort();
  if (running_) ClearRunStatus();
  running_ = false;
}

void MainFrame::ClearRunStatus() {
  // What the start said about the run (how many threads run) is over with it.
  if (GetStatusBar()) SetStatusText(wxEmptyString);
}

// Does nothing while a run is going. A goal that fails its check moves the user to the Goal page
// and starts nothing.
void MainFrame::StartSynthesis() {
  if (running_) return;
  wxBusyCursor busy;
  // The Goal page checks its fields and shows where a formula is wrong.
  if (!goal_->GetGoal(false)) {
    if (notebook_->GetSelection() != kGoalPage) notebook_->SetSelection(kGoalPage);
    return;
  }
  bool started;
  {
    // Stored results are judged first, which may take long; a stop starts nothing.
    RevalidationWatch watch(validation_);
    started = controller_.Start();
  }
  if (!started) {
    // Without a goal the user is shown where to define it; its problem has
    // been reported by the controller.
    if (!doc_.goal.GetGoal(true) && notebook_->GetSelection() != kGoalPage) notebook_->SetSelection(kGoalPage);
    // A false start returns only when the controller is not running. If it runs anyway, the views
    // are updated as for a started run.
    if (!controller_.Running()) return;
  }
  results_->Refresh(false, false);
  results_->UpdatePeriodIcons();
  // Something to look at from the first moment: the best result, or a worker.
  results_->SelectIfNone();
  running_ = controller_.Running();
  if (!running_) return;
  // The statistics go stale at once. If the Statistics page is visible, its report is built now
  // and the flag is cleared.
  statStale_ = true;
  timer_.Start(200);
  if (notebook_->GetSelection() == kStatisticsPage) {
    stat_->BuildReport();
    statStale_ = false;
  }
}

// guard_ blocks nested stops and timer ticks, because Yield dispatches events, including another
// Stop command.
void MainFrame::StopSynthesis() {
  if (!running_ || guard_ > 0) return;
  ++guard_;
  wxBusyCursor busy;
  timer_.Stop();
  controller_.RequestStop();
  // The workers end at their next look at the stop request; meanwhile the
  // window keeps painting. Closing the window here aborts the run.
  while (!controller_.AllEnded()) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  // If the run was aborted during the yield, for example by closing the window, the controller no
  // longer runs and nothing is finished here.
  if (controller_.Running()) {
    controller_.FinishRun();
    AfterRun();
  }
  --guard_;
}

void MainFrame::AfterRun() {
  running_ = false;
  ClearRunStatus();
  timer_.Stop();
  stat_->BuildReport();
  // The report was just built, so it is stale only when another page is showing.
  statStale_ = notebook_->GetSelection() != kStatisticsPage;
  results_->Refresh(false, true);
}

void MainFrame::ResetDocument() {
  AbortSynthesis();
  // ChangeSelection sends no page-changed event, so OnPageChanged does not run on the old
  // document.
  notebook_->ChangeSelection(kGoalPage);
  modified_ = false;
  statStale_ = false;
  resultsStale_ = false;
  goalCurveStale_ = false;
  doc_.Reset();
  goal_->Reset();
  results_->Reset();
  results_->ClearModified();
  stat_->Reset();
  controller_.RestoreClock();
  controller_.AutosaveDone();
}

// Any run is aborted before reading. The panels are told about the load even when reading failed,
// but the modified flags are cleared only on success.
bool MainFrame::ReadDocument(std::istream& in) {
  AbortSynthesis();
  bool ok;
  {
    RevalidationWatch watch(validation_);
    ok = ::ReadDocument(in, doc_);
  }
  goal_->DocumentLoaded();
  results_->DocumentLoaded();
  stat_->DocumentLoaded();
  controller_.RestoreClock();
  controller_.AutosaveDone();
  if (ok) {
    // The project is exactly its file now.
    modified_ = false;
    results_->ClearModified();
  }
  return ok;
}

bool MainFrame::WriteDocument(std::ostream& out) {
  // The panels first push their edited values into doc_, so the file holds what the user sees.
  goal_->StoreToDocument();
  results_->StoreToDocument();
  const bool ok = ::WriteDocument(out, doc_, controller_.Hooks());
  // The modified flags and the autosave state are reset only when writing succeeded.
  if (ok) {
    modified_ = false;
    results_->ClearModified();
    controller_.AutosaveDone();
  }
  return ok;
}

void MainFrame::ShowNoDocumentView() {
  ResetDocument();
  // The notebook is hidden after the reset, without recursing into its children.
  GetSizer()->Show(notebook_, false, false);
  Layout();
}

void MainFrame::ShowDocumentView() {
  GetSizer()->Show(notebook_, true, false);
  Layout();
}

void MainFrame::MarkUnsaved() { modified_ = true; }

bool MainFrame::IsModified() const {
  // A running synthesis counts as a modification, so closing during a run still asks to save.
  return goal_->IsModified() || results_->IsModified() || modified_ || doc_.modified || running_;
}

PlotCtrl* MainFrame::ZoomTarget() const {
  // Every page other than Goal, including Statistics, gives the Results plot. ZoomAllowed keeps
  // zooming off the Statistics page.
  return notebook_->GetSelection() == kGoalPage ? goal_->Plot() : results_->Plot();
}

// ---------------------------------------------------------------------------
// Geometry.

void MainFrame::SaveGeometry() {
  wxConfigBase* config = wxConfigBase::Get();
  if (!config) return;
  NumericLocaleGuard numbers;
  ConfigGroup group(*config, "FrameInfo");
  const wxSize screen = ScreenSize();
  const wxPoint pos = GetPosition();
  // normalSize_ stands in for the current size, so a maximized or iconized window stores its
  // restored size. The fourth argument reports whether that state is present now.
  const StoredGeometry g =
      MakeStoredGeometry(normalSize_.x, normalSize_.y, maximized_, IsIconized() || IsMaximized(),
                         pos.x, pos.y, screen.x, screen.y);
  config->Write("Maximized", g.maximized);
  WriteFraction(*config, "WidthF", g.widthF);
  WriteFraction(*config, "HeightF", g.heightF);
  config->Write("HavePostion", g.havePosition);
  // The centre fractions are written only with a position. RestoreGeometry reads "HavePostion"
  // with a default of false.
  if (g.havePosition) {
    WriteFraction(*config, "CenterXF", g.centerXF);
    WriteFraction(*config, "CenterYF", g.centerYF);
  }
}

void MainFrame::RestoreGeometry() {
  wxConfigBase* config = wxConfigBase::Get();
  if (!config) return;
  NumericLocaleGuard numbers;
  ConfigGroup group(*config, "FrameInfo");
  const wxSize screen = ScreenSize();
  // Without a saved size (the first start) the window takes most of the
  // screen rather than its minimum size, where the grid shows a few rows.
  const bool saved = config->HasEntry("WidthF") && config->HasEntry("HeightF");
  // A malformed stored entry reaches RestoredExtent as -1. Only a missing entry uses the
  // first-start fraction 0.8.
  const double widthF = saved ? ReadFraction(*config, "WidthF") : kFirstSizeFraction;
  const double heightF = saved ? ReadFraction(*config, "HeightF") : kFirstSizeFraction;
  const wxSize now = GetSize();
  const wxSize size(RestoredExtent(now.x, widthF, screen.x), RestoredExtent(now.y, heightF, screen.y));
  SetSize(size);
  normalSize_ = size;
  maximized_ = config->ReadBool("Maximized", false);
  // An iconized or maximized window keeps its state and is not moved. maximized_ is already read
  // at this point.
  if (IsIconized() || IsMaximized()) return;
  const bool havePosition = config->ReadBool("HavePostion", false);
  // Centring first gives RestoredPosition the centred position to work with beside the stored
  // fraction.
  Centre(wxBOTH);
  if (havePosition) {
    const wxPoint centred = GetPosition();
    const int x = RestoredPosition(ReadFraction(*config, "CenterXF"), size.x, screen.x, centred.x);
    const int y = RestoredPosition(ReadFraction(*config, "CenterYF"), size.y, screen.y, centred.y);
    Move(x, y);
  }
  // Maximizing comes last, after size and position, so normalSize_ holds the restored size.
  if (maximized_) Maximize(true);
}

// ---------------------------------------------------------------------------
// Commands.

void MainFrame::OnCloseProject(wxCommandEvent&) { CloseDocument(); }

// Close(false) lets the close handlers veto, for example to offer a save.
void MainFrame::OnExit(wxCommandEvent&) { Close(false); }

void MainFrame::OnZoom(wxCommandEvent& event) {
  // The keys of the accelerator table reach here even where the menu item is disabled.
  if (!ZoomAllowed()) return;
  PlotCtrl* plot = ZoomTarget();
  switch (event.GetId()) {
    case ID_ZOOM_IN:
      // Zooming in by 1.5 and out by its reciprocal 2/3 gives 1.5 × 0.666… ≈ 1, so in then out
      // returns to the same scale.
      plot->Zoom(1.5, 1.5);
      break;
    case ID_ZOOM_OUT:
      plot->Zoom(0.6666666666666666, 0.6666666666666666);
      break;
    case ID_ZOOM_ENTIRE:
      // "Entire" shows all of the goal on the Goal page. On the Results page it restores the
      // results view instead.
      if (notebook_->GetSelection() == kGoalPage)
        plot->ShowAll();
      else
        results_->RestoreView();
      break;
  }
}

void MainFrame::OnSortOrFollow(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_SORT_BY_FITNESS:
    case ID_SORT_BY_NUMBER:
      // Re-sorting may yield to the event loop; it must not nest.
      if (guard_ > 0) return;
      ++guard_;
      results_->SetSortByFitness(event.GetId() == ID_SORT_BY_FITNESS);
      --guard_;
      break;
    case ID_FOLLOW_NONE:
      // Turning follow-best off happens only when it is on.
      if (results_->FollowBest()) results_->SetFollowBest(false);
      break;
    case ID_FOLLOW_BEST:
      results_->SetFollowBest(true);
      break;
  }
}

void MainFrame::OnRemoveBelow(wxCommandEvent&) {
  GetFitness dialog(this, ID_GET_FITNESS_DIALOG, _("Remove Results"), wxDefaultPosition,
                    wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
  dialog.threshold = removeThreshold_;
  // A cancelled dialog keeps the previous threshold. An accepted one is remembered for the next
  // use.
  if (ShowModalDialog(dialog) != wxID_OK) return;
  removeThreshold_ = dialog.threshold;
  results_->RemoveBelow(removeThreshold_);
  AfterResultsCommand();
}

void MainFrame::OnRemoveOrClear(wxCommandEvent& event) {
  if (event.GetId() == ID_REMOVE_SELECTED) {
    results_->RemoveSelected();
  } else if (event.GetId() == ID_REMOVE_DUPLICATES) {
    const int removed = results_->RemoveDuplicates();
    SetStatusText(wxString::Format(_("Duplicate results removed: %d"), removed));
  } else {
    // Clearing cannot be undone: ask, as closing an unsaved project does.
    unsigned results = 0, pendings = 0;
    CountResults(results, pendings);
    // With nothing stored, Clear does nothing and asks nothing.
    if (results + pendings == 0) return;
    if (!AskToRemoveResults(results, pendings)) return;
    results_->ClearResults();
  }
  AfterResultsCommand();
}

void MainFrame::CountResults(unsigned& results, unsigned& pendings) {
  results = pendings = 0;
  Locker store(doc_.results.lock);
  Locker pending(doc_.pendings.lock);
  // If either lock fails, both counts stay zero, and callers then treat the store as empty.
  if (store.Ok() && pending.Ok()) {
    results = doc_.results.Count();
    pendings = static_cast<unsigned>(doc_.pendings.Count());
  }
}

bool MainFrame::AskToRemoveResults(unsigned results, unsigned pendings) {
  const wxString text = wxString::Format(
      _("All %u results and %u pending variants will be removed.\nDo you want to continue?"), results, pendings);
  return ShowMessageBox(text, _("Confirmation"), wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, this) == wxYES;
}

// Returns true when there is nothing to clear or the user agreed and the results were cleared, and
// false when the user declined.
bool MainFrame::ClearResultsForNewInputs() {
  unsigned results = 0, pendings = 0;
  CountResults(results, pendings);
  if (results + pendings == 0) return true;
  if (!AskToRemoveResults(results, pendings)) return false;
  results_->ClearResults();
  OnResultsChanged();
  return true;
}

void MainFrame::OnStart(wxCommandEvent&) { StartSynthesis(); }

void MainFrame::OnStop(wxCommandEvent&) { StopSynthesis(); }

void MainFrame::AfterResultsCommand() { OnResultsChanged(); }

void MainFrame::OnSettings(wxCommandEvent&) {
  SettingsDialog dialog(this, 10000, _("Formulon Zizi Settings"), wxDefaultPosition,
                        wxSize(400, 300), wxDEFAULT_DIALOG_STYLE);
  AppSettings& settings = GlobalSettings();
  dialog.SetSettings(settings);
  if (ShowModalDialog(dialog) != wxID_OK) return;
  const AppSettings chosen = dialog.Settings();
  // An unchanged dialog writes nothing to the configuration.
  if (chosen == settings) return;
  // The colours are copied and applied to the plots before the whole struct is assigned below.
  if (chosen.ColoursDiffer(settings)) {
    settings.expressionColour = chosen.expressionColour;
    settings.pointsColour = chosen.pointsColour;
    settings.additionalPointsColour = chosen.additionalPointsColour;
    settings.synthesizedColour = chosen.synthesizedColour;
    goal_->ApplyCurveColours();
    results_->ApplyColours();
  }
  // A language change takes effect only at the next start, so the user is only warned.
  if (chosen.langNo != settings.langNo)
    wxLogWarning(_("You have changed application Language. You need to restart application for "
                   "this change to take effect."));
  settings = chosen;
  wxLog::SetVerbose(settings.verbose);
  if (ShowFilePath() != !settings.disableFilePath) {
    SetShowFilePath(!settings.disableFilePath);
    UpdateTitle(true);
  }
  if (wxConfigBase* config = wxConfigBase::Get()) {
    SaveSettings(settings, *config);
    config->Flush();
  }
}

void MainFrame::OnHelpContents(wxCommandEvent&) {
  // Only one guide window is kept. A second request raises the open one.
  if (guide_) {
    guide_->Raise();
    return;
  }
  // The guide is looked for relative to the executable's folder, not the current working folder.
  const wxString page = GuideWindow::FindGuide(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath());
  if (page.empty()) {
    wxLogError(_("The user guide is not installed with the program (doc/guide.html)."));
    return;
  }
  guide_ = new GuideWindow(this, page);
  guide_->Show();
}

void MainFrame::OnAbout(wxCommandEvent&) {
  AboutDialog dialog(this, ID_ABOUT_DIALOG, _("About Formulon Zizi"), wxDefaultPosition,
                     wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
  ShowModalDialog(dialog);
}

void MainFrame::OnParameters(wxCommandEvent&) {
  // The workers read the parameters without a lock: never while running.
  if (running_ || DocumentState() != 1) return;
  ParamsDialog dialog(this, ID_PARAMS_DIALOG, _("Synthesis Parameters"), wxDefaultPosition, wxSize(900, 791),
                      wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
  dialog.params = doc_.params;
  // Tells the dialog whether results from an earlier run are stored.
  dialog.previousResults = doc_.results.previousCount != 0;
  // A cancelled dialog, or one with unchanged parameters, leaves the document untouched.
  if (ShowModalDialog(dialog) != wxID_OK || dialog.params == doc_.params) return;
  OnParametersChanged(doc_.params, dialog.params);
}

void MainFrame::OnAddVariant(wxCommandEvent&) {
  AddVariantDialog dialog(this, ID_ADD_VARIANT_DIALOG, _("Add Variant"), doc_.variables, wxDefaultPosition,
                          wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
  // Returns no text when the variant passes the range check. Otherwise it returns the message that
  // fits the goal's kind, table or expression.
  dialog.check = [this](const ElHolder& tree) {
    if (TypedVariantRangeOk(doc_, tree)) return std::string();
    if (doc_.goal.IsTable())
      return _("Expression may be infinite or indefinite over the ranges of the variables\n"
               "(Ensure Distinctness of Results is on)")
          .utf8_string();
    return _("Expression may be infinite or indefinite between Min X and Max X\n"
             "(Ensure Distinctness of Results is on)")
        .utf8_string();
  };
  // Nothing is added when the dialog produced no result.
  if (ShowModalDialog(dialog) != wxID_OK || !dialog.result) return;
  results_->AddResult(*dialog.result);
  OnResultsChanged();
}

// ---------------------------------------------------------------------------
// Enabling rules.

void MainFrame::OnUpdateDocument(wxUpdateUIEvent& event) { event.Enable(DocumentState() == 1); }

void MainFrame::OnUpdateSave(wxUpdateUIEvent& event) {
  event.Enable(DocumentState() == 1);
  // Also refreshes the title on every update-UI pass, so the title follows the modified state.
  UpdateTitle(false);
}

void MainFrame::OnUpdateDocumentIdle(wxUpdateUIEvent& event) {
  event.Enable(DocumentState() == 1 && !running_);
}

bool MainFrame::ZoomAllowed() const {
  const int page = notebook_->GetSelection();
  // The Results page allows zoom even during a run. The Goal page allows it only when idle, and
  // the Statistics page never does.
  return DocumentState() == 1 && (page == kResultsPage || (page == kGoalPage && !running_));
}

void MainFrame::OnUpdateZoom(wxUpdateUIEvent& event) { event.Enable(ZoomAllowed()); }

void MainFrame::OnUpdateStart(wxUpdateUIEvent& event) {
  event.Enable(DocumentState() == 1 && !running_);
}

void MainFrame::OnUpdateStop(wxUpdateUIEvent& event) {
  event.Enable(DocumentState() == 1 && running_);
}

void MainFrame::OnUpdateRemoveSelected(wxUpdateUIEvent& event) {
  // Depends only on the page shown, not on the document state.
  event.Enable(notebook_->GetSelection() == kResultsPage);
}

void MainFrame::OnUpdateMode(wxUpdateUIEvent& event) {
  bool active = false;
  switch (event.GetId()) {
    case ID_SORT_BY_FITNESS: active = results_->SortByFitness(); break;
    case ID_SORT_BY_NUMBER: active = !results_->SortByFitness(); break;
    case ID_FOLLOW_NONE: active = !results_->FollowBest(); break;
    case ID_FOLLOW_BEST: active = results_->FollowBest(); break;
  }
  // Radio items: the toolkit draws the mark on every platform.
  event.Check(active);
}

// ---------------------------------------------------------------------------
// Frame events.

void MainFrame::OnCloseWindow(wxCloseEvent& event) {
  // A run goes on until the document frame's close handling has asked to
  // save (a save during the run keeps the workers' variants); resetting the
  // document at the end aborts it.
  SaveGeometry();
  event.Skip();
}

void MainFrame::OnSizeEvent(wxSizeEvent& event) {
  // normalSize_ is updated only in the normal state. maximized_ is left alone while iconized, so a
  // minimized maximized window stays maximized when restored.
  if (!IsMaximized() && !IsIconized()) normalSize_ = event.GetSize();
  if (!IsIconized()) maximized_ = IsMaximized();
  event.Skip();
}

void MainFrame::OnActivate(wxActivateEvent& event) {
  if (!event.GetActive()) {
    focusWindow_ = FindFocus();
    // Remembers only a focus inside this frame, so activation never moves focus into another
    // top-level window.
    if (focusWindow_ && wxGetTopLevelParent(focusWindow_) != this) focusWindow_ = nullptr;
  } else if (focusWindow_) {
    focusWindow_->SetFocus();
  }
}

void MainFrame::OnSysColourChanged(wxSysColourChangedEvent& event) {
  // Sizes depend on system colours and fonts, so the rows are measured again and the minimum size
  // is reapplied.
  results_->RecomputeSizes();
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  event.Skip();
}

void MainFrame::OnNotebookPageChanged(wxBookCtrlEvent& event) {
  // The notebook's own handling runs first, then the new page is brought up to date.
  event.Skip();
  OnPageChanged(event.GetSelection(), true);
}

void MainFrame::OnGoalChangedEvent(wxCommandEvent&) { OnGoalChanged(); }

// Pages are brought up to date lazily, only when shown. A revalidation stopped by the user leaves
// the flag set, so the next visit tries again.
void MainFrame::OnPageChanged(int page, bool fromNotebook) {
  if (page == kResultsPage) {
    if (goalCurveStale_) {
      results_->SetGoal(doc_.goal.GetGoal(true));
      goalCurveStale_ = false;
    }
    if (resultsStale_) {
      wxBusyCursor busy;
      // Stopped by the user, the results keep the values they had and are
      // judged again the next time.
      RevalidationWatch watch(validation_);
      const bool done = Revalidate(doc_);
      results_->Refresh(true, false);
      resultsStale_ = !done;
    } else {
      results_->Refresh(false, false);
    }
    // Only a page change made by the user moves the focus to the results list.
    if (fromNotebook) results_->List()->SetFocus();
  } else if (page == kStatisticsPage && statStale_) {
    wxBusyCursor busy;
    RevalidationWatch watch(validation_);
    const bool done = Revalidate(doc_);
    stat_->BuildReport();
    statStale_ = !done;
  }
}

void MainFrame::OnGoalChanged() {
  MarkGoalChanged(doc_);
  // All three flags are set at once, and the visible page is refreshed straight away.
  resultsStale_ = statStale_ = goalCurveStale_ = true;
  OnPageChanged(notebook_->GetSelection(), false);
}

void MainFrame::OnParametersChanged(const SynthesisParams& old, const SynthesisParams& now) {
  modified_ = true;
  doc_.modified = true;
  const unsigned added = ParamsChangeFlags(old, now);
  // Change flags accumulate across edits. Parameters that add no new flag store the values and
  // mark the document modified, with no revalidation.
  doc_.changeFlags |= added;
  doc_.params = now;
  if (added == 0) return;
  doc_.revalidationNeeded = true;
  resultsStale_ = statStale_ = true;
  // Passes true, so when the Results page is shown its list takes the focus.
  OnPageChanged(notebook_->GetSelection(), true);
}

void MainFrame::OnResultsChanged() {
  statStale_ = true;
  OnPageChanged(notebook_->GetSelection(), false);
}

void MainFrame::OnTimerEvent(wxTimerEvent&) { OnTimer(); }

void MainFrame::OnTimer() {
  // Skips a tick while StopSynthesis or a re-sort is yielding. guard_ also keeps the tick itself
  // from nesting.
  if (guard_ > 0) return;
  ++guard_;
  const SynthesisController::TickResult pass = controller_.Tick();
  if (pass.finished) {
    AfterRun();
  } else if (pass.passed && controller_.Running()) {
    const int page = notebook_->GetSelection();
    if (page == kResultsPage) results_->Refresh(false, false);
    // The report is rebuilt only when visible. Otherwise it is marked stale for the next visit.
    if (page == kStatisticsPage)
      stat_->BuildReport();
    else
      statStale_ = true;
    // Autosave runs only on a pass that did not end the run, and the controller's due state is
    // then reset.
    if (pass.autosaveDue) {
      Autosave();
      controller_.AutosaveDone();
    }
  }
  --guard_;
}
