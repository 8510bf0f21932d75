#pragma once
// The "Results" page of the main window.

#include <memory>

#include <wx/panel.h>

#include "plot/PlotCtrl.h"
#include "synthesis/ResultsList.h"

class PlotPane;
class wxListCtrl;
class wxSplitterWindow;
class wxSplitterEvent;
class wxStaticText;
class wxTextCtrl;
class wxListEvent;
struct Document;
struct GoalData;
class ElHolder;
struct ResultEntry;

/// The Results page: one list of the workers' current variants, the pending
/// variants and the stored results, and beside it the details of the selected
/// row with a plot against the goal. The rows and their order live in a
/// ResultsList; the page draws them in a virtual list control (so ten
/// thousand results cost nothing per timer pass) and keeps the control's
/// selection and the model's in step. A table goal's plot shows the rows as
/// markers: the selected formula's values against the measured y, or y and
/// the formula's values against one chosen variable.
class ResultsPanel : public wxPanel, public ResultsList::View {
 public:
  ResultsPanel(wxWindow* parent, wxWindowID id);
  ~ResultsPanel() override;

  /// The frame's document; it outlives the panel.
  void SetDocument(Document* doc);
  /// The controller's worker array; it outlives the panel.
  void SetWorkers(const ResultsList::Workers* workers);
  /// The document was read: its view settings, its goal and all its rows.
  void DocumentLoaded();
  /// Copies the view settings into the document, before it is written.
  void StoreToDocument();
  /// A new document: no rows, default modes, the goal of the new document.
  void Reset();
  bool IsModified() const;
  void ClearModified();

  /// Results sorted by fitness (true) or by number; a change marks the page modified.
  void SetSortByFitness(bool on);
  bool SortByFitness() const;
  /// The selection follows the best result.
  void SetFollowBest(bool on);
  bool FollowBest() const;
  /// Selects the best result.
  void GoToBest();
  /// Selects the best result, or the first row, when no row is selected.
  void SelectIfNone();

  /// Brings the rows up to date: all of them anew when `full`, else only what
  /// changed; `pendingsChanged` when the pending variants changed.
  void Refresh(bool full, bool pendingsChanged);
  /// The result rows' icons from their period marks (a run started).
  void UpdatePeriodIcons();
  /// The goal the plot shows (none when it cannot be built).
  void SetGoal(const GoalData* goal);
  /// Adds a typed formula as a result of the current period and selects it.
  ResultEntry* AddResult(const ElHolder& formula);
  void RemoveSelected();
  /// Removes every result with a fitness below `percent` %.
  void RemoveBelow(double percent);
  void ClearResults();
  /// Removes the results whose formula an older result has; returns how many.
  int RemoveDuplicates();

  /// Shows the details of `row` (-1: none) and plots it.
  void ShowDetails(int row) override;
  /// Fits the plot's view to what it shows and remembers the view.
  void FitView();
  /// Back to the view of the last FitView.
  void RestoreView();
  /// Re-pens the curves after the settings' colours changed.
  void ApplyColours();
  /// The list's size rules again (the system colours and fonts changed).
  void RecomputeSizes();

  PlotCtrl* Plot() const { return plot_; }
  PlotPane* PlotArea() const { return plotPane_; }
  wxListCtrl* List() const;
  const ResultsList& Rows() const { return *rows_; }
  wxString FiniteText() const;
  wxString DifferenceSumText() const;
  wxString MaxDifferenceText() const;
  wxString PositionText() const;
  wxString ExpressionText() const;
  bool GoalCurveShown() const { return goalCurveShown_; }
  bool ResultCurveShown() const { return resultCurveShown_; }

 private:
  class RowsCtrl;
  /// Remembers the row; Push scrolls to it once the control has the model's rows.
  void EnsureVisible(int row) override;
  bool IsRowVisible(int row) override;

  /// The control's selection and focus into the model (before it acts).
  void Pull();
  /// The model's rows, selection and focus into the control (after it acted).
  void Push();
  /// Where the selected row was on screen before rows came or went: its
  /// content and its distance from the top row; `row` -1 when none was
  /// selected or it was scrolled out of sight.
  struct ScreenPlace {
    int row = -1;
    int fromTop = 0;
    ResultsList::Row item;
  };
  ScreenPlace SelectionPlace();
  /// When the same row is still selected but moved: scrolls so that it stays
  /// where it was on screen, or, when the list was scrolled to its top, just
  /// far enough to keep it in view.
  void KeepInPlace(const ScreenPlace& place);
  template <class F>
  void Act(F f) {
    Pull();
    f();
    Push();
  }

  void OnItemSelected(wxListEvent& event);
  void OnColumnClick(wxListEvent& event);
  void OnColumnDrag(wxListEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnListSize(wxSizeEvent& event);
  void OnListMotion(wxMouseEvent& event);
  void OnSashChanging(wxSplitterEvent& event);
  void OnSashDoubleClick(wxSplitterEvent& event);
  void OnSplitterSize(wxSizeEvent& event);
  /// Moves the sash within the panes' minimum widths; false when it may not move.
  bool CorrectSash(int requested, int* corrected);
  void SendCommand(int id);
  void SetValues(const wxString& finite, const wxString& sum, const wxString& max);
  /// A table goal's plot of the goal and the selected formula's values, with its view.
  void DrawTable();

  Document* doc_ = nullptr;
  std::unique_ptr<ResultsList> rows_;
  const ResultsList::Workers* workers_ = nullptr;
  RowsCtrl* list_;
  wxSplitterWindow* splitter_;
  wxPanel* left_;
  wxPanel* right_;
  wxStaticText* position_;
  wxStaticText* finite_;
  wxStaticText* differenceSum_;
  wxStaticText* maxDifference_;
  PlotCtrl* plot_;
  PlotPane* plotPane_;
  wxTextCtrl* expression_;
  const GoalData* goal_ = nullptr;
  bool goalCurveShown_ = false;
  bool resultCurveShown_ = false;
  /// The plot shows a table goal; the selected formula's values at its rows.
  bool tableMode_ = false;
  std::vector<double> tableValues_;
  PlotRect viewRect_;
  int columnReserve_ = 0;
  int valueWidth_ = 0;       ///< each fitness column
  int sizeWidth_ = 0;        ///< the element count
  int formulaMinWidth_ = 0;  ///< the formula at the list's minimum width
  bool syncing_ = false;
  int scrollTo_ = -1;  ///< the row the model last asked to see, until Push
};
