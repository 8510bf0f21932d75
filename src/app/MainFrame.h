#pragma once
// The program's main window.

#include <memory>

#include <wx/timer.h>
#include <wx/weakref.h>

#include "app/DocumentFrame.h"
#include "app/GuideWindow.h"
#include "app/ValidationProgressDialog.h"
#include "document/Document.h"
#include "synthesis/SynthesisController.h"

class wxBookCtrlEvent;
class wxNotebook;
class GoalPanel;
class PlotCtrl;
class ResultsPanel;
class StatPanel;

/// The one top-level window. It owns everything of the open project and shows
/// it on a notebook with the pages Goal, Results and Statistics; it assembles
/// the menus, tool bars and status bar and wires every command to the
/// operation behind it. The window's geometry is kept across runs as
/// fractions of the screen.
class MainFrame : public DocumentFrame {
 public:
  /// Builds the whole window, restores the saved geometry and starts with a
  /// new untitled project. Not shown yet.
  MainFrame(wxWindow* parent, wxWindowID id, const wxString& title,
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
            long style = wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL);
  ~MainFrame() override;

  void ResetDocument() override;
  bool ReadDocument(std::istream& in) override;
  bool ReadStopped() const override { return validation_.Stopped(); }
  bool WriteDocument(std::ostream& out) override;
  void ShowNoDocumentView() override;
  void ShowDocumentView() override;
  bool IsModified() const override;
  void MarkUnsaved() override;

  /// The page change handling of the notebook (page 0 Goal, 1 Results, 2
  /// Statistics); other operations call it with `fromNotebook` false.
  void OnPageChanged(int page, bool fromNotebook);
  /// Ends a run without keeping the workers' variants: before the document is
  /// replaced and when the window closes.
  void AbortSynthesis();
  /// The Start command: a run with the document's parameters; without a goal
  /// the Goal page is shown.
  void StartSynthesis();
  /// The Stop command: asks the workers to stop and waits for them while the
  /// window keeps handling its events; their variants become pending variants.
  void StopSynthesis();
  /// The 200 ms pass of a run: reaps ended workers, refreshes the page shown,
  /// autosaves after ten minutes of running.
  void OnTimer();
  /// The Goal page reports a changed goal: results must be judged anew.
  void OnGoalChanged();
  /// A command changed the stored results (add, remove, clear): the
  /// statistics are stale and the page shown is brought up to date.
  void OnResultsChanged();
  /// The Parameters dialog changed the parameters from `old` to `now`: the
  /// document is modified, stored results and pending variants get the change
  /// flags they need, and the page shown is brought up to date.
  void OnParametersChanged(const SynthesisParams& old, const SynthesisParams& now);

  /// Writes the "FrameInfo" group: maximized state, normal size and, when the
  /// frame is neither maximized nor iconized, the centre as screen fractions.
  void SaveGeometry();
  /// Reads the "FrameInfo" group and applies it; the frame only ever grows.
  void RestoreGeometry();

  bool Running() const { return running_; }
  double RemoveThreshold() const { return removeThreshold_; }

  wxNotebook* Notebook() const { return notebook_; }
  GoalPanel* Goal() const { return goal_; }
  ResultsPanel* Results() const { return results_; }
  StatPanel* Statistics() const { return stat_; }
  VariableTable& Variables() { return doc_.variables; }
  /// The open project's content, shared by the pages.
  Document& Doc() { return doc_; }
  SynthesisController& Controller() { return controller_; }
  ValidationProgressDialog& Validation() { return validation_; }
  /// The plot that the zoom commands act on: the Goal page's while it is
  /// selected, otherwise the Results page's.
  PlotCtrl* ZoomTarget() const;
  wxSize NormalSize() const { return normalSize_; }
  bool MaximizedField() const { return maximized_; }

 private:
  void BuildLayout();
  void BindCommands();

  // Commands.
  void OnCloseProject(wxCommandEvent& event);
  void OnExit(wxCommandEvent& event);
  void OnZoom(wxCommandEvent& event);
  void OnSortOrFollow(wxCommandEvent& event);
  void OnRemoveBelow(wxCommandEvent& event);
  void OnRemoveOrClear(wxCommandEvent& event);
  void OnStart(wxCommandEvent& event);
  void OnStop(wxCommandEvent& event);
  /// The window's side of the end of a run.
  void AfterRun();
  void OnSettings(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnHelpContents(wxCommandEvent& event);
  /// Empties the status bar's message of the run that ended.
  void ClearRunStatus();
  /// The zoom commands' rule: a project is shown, and the Results page is
  /// selected, or the Goal page while no run goes on.
  bool ZoomAllowed() const;
  void OnParameters(wxCommandEvent& event);
  void OnAddVariant(wxCommandEvent& event);

  // Enabling rules.
  void OnUpdateDocument(wxUpdateUIEvent& event);
  void OnUpdateSave(wxUpdateUIEvent& event);
  void OnUpdateDocumentIdle(wxUpdateUIEvent& event);
  void OnUpdateZoom(wxUpdateUIEvent& event);
  void OnUpdateStart(wxUpdateUIEvent& event);
  void OnUpdateStop(wxUpdateUIEvent& event);
  void OnUpdateRemoveSelected(wxUpdateUIEvent& event);
  void OnUpdateMode(wxUpdateUIEvent& event);

  // Frame events.
  void OnCloseWindow(wxCloseEvent& event);
  void OnSizeEvent(wxSizeEvent& event);
  void OnActivate(wxActivateEvent& event);
  void OnSysColourChanged(wxSysColourChangedEvent& event);
  void OnNotebookPageChanged(wxBookCtrlEvent& event);
  void OnGoalChangedEvent(wxCommandEvent& event);
  void OnTimerEvent(wxTimerEvent& event);

  /// The results commands end by refreshing the page that is shown.
  void AfterResultsCommand();
  /// Counts the stored results and pending variants (0 and 0 when the locks
  /// cannot be taken).
  void CountResults(unsigned& results, unsigned& pendings);
  /// The question before every result and pending variant is removed; true
  /// for Yes.
  bool AskToRemoveResults(unsigned results, unsigned pendings);
  /// Before the goal's input variables change: stored formulas would read
  /// the wrong variables, so the results go, after the question (No keeps
  /// everything). True when the change may go on.
  bool ClearResultsForNewInputs();

  /// Shows long revalidations and lets the user stop them.
  ValidationProgressDialog validation_{this};
  wxNotebook* notebook_ = nullptr;
  GoalPanel* goal_ = nullptr;
  ResultsPanel* results_ = nullptr;
  StatPanel* stat_ = nullptr;
  Document doc_;
  SynthesisController controller_{doc_};
  wxTimer timer_;
  bool running_ = false;
  bool modified_ = false;
  bool statStale_ = false;
  bool resultsStale_ = false;
  bool goalCurveStale_ = false;
  int guard_ = 0;
  double removeThreshold_ = 0.0;
  wxWeakRef<GuideWindow> guide_;  ///< the user guide while its window is open
  wxSize normalSize_;
  bool maximized_ = false;
  wxWindow* focusWindow_ = nullptr;
  wxBitmap checkMark_;
  wxBitmap noMark_;
};
