#pragma once
// The "Goal" page of the main window.

#include <functional>

#include <wx/panel.h>

#include "plot/PlotCurve.h"

class PlotCtrl;
class PlotPane;
class PointsGrid;
class wxButton;
class wxRadioButton;
class wxSpinCtrl;
class wxSplitterWindow;
class wxStaticText;
class wxTextCtrl;
class wxUpdateUIEvent;
struct Document;
struct GoalData;
struct GoalTable;

/// The Goal page: the goal's source (the points grid or an expression in x,
/// or a table of several input columns imported from a file), its settings
/// and a preview of the built goal. A table goal shows its rows in the grid
/// and its plot as markers (predicted against measured, or y against one
/// variable); the controls that belong to one x are disabled then. The controls edit the
/// document's GoalDefinition, which builds the goal: what the page shows is
/// exactly the goal the document holds. Every change of an input clears the
/// built goal and tells the main frame at once (a wxEVT_MENU command with the
/// panel's id, ID_GOAL_PANEL). While synthesis runs the inputs are disabled.
class GoalPanel : public wxPanel {
 public:
  /// Window ids of the page's controls.
  enum : int {
    ID_PREVIEW = 10004,
    ID_COUNT_LABELS = 10005,
    ID_AUTONUM = 10007,
    ID_EXPRESSION_TEXT = 10016,
    ID_EXPRESSION_LABEL = 10018,
    ID_POINTS_LABEL = 10019,
    ID_POINTS_GRID = 10020,
    ID_SORT = 10021,
    ID_COUNT = 10026,
    ID_MIN_X = 10030,
    ID_MAX_X = 10032,
    ID_POINTS_RADIO = 10037,
    ID_SPLITTER = 10040,
    ID_X_LABELS = 10041,
    ID_APCF = 10043,
  };

  GoalPanel(wxWindow* parent, wxWindowID id);

  /// Asked before an import changes the goal's input variables, which the
  /// stored formulas' variable numbers refer to: false keeps the project as
  /// it is. The frame asks the user and clears the results.
  using InputsChangeCheck = std::function<bool()>;
  void SetInputsChangeCheck(InputsChangeCheck check) { inputsChangeCheck_ = std::move(check); }

  /// The frame's document and its synthesis-running flag; both outlive the panel.
  void SetDocument(Document* doc, const bool* running);
  /// The document was read: show its goal (built by the reader when the file
  /// says so); a compile error of its expression selects the offending character.
  void DocumentLoaded();
  /// Copies what the controls hold into the document, before it is written.
  void StoreToDocument();
  /// A new document: the goal inputs at their defaults, no preview curves.
  void Reset();
  /// True while the goal has changes that are not saved.
  bool IsModified() const;
  /// Re-pens the preview curves after the settings' colours changed.
  void ApplyCurveColours();

  /// The goal, built from the controls when it is not built; null when it
  /// cannot be. Not silent: the number fields are checked and every problem
  /// is reported (starting synthesis uses this).
  const GoalData* GetGoal(bool silent);
  /// Builds the goal from the controls and draws the preview; returns success.
  bool MakeGoal(bool silent);

  /// "So&rt by X": sorts and merges the grid, shows its x range in Min X and Max X.
  void SortByX();
  /// Import Input Points Data: asks, chooses a text file, reads it into the grid.
  void ImportPoints();
  /// Export Input Points Data: chooses a file and writes the grid's points.
  void ExportPoints();
  /// Reads a points text file into the grid; on any failure the grid is
  /// unchanged. A table goal becomes a one-variable goal of those points.
  bool ImportFrom(const wxString& path);
  /// Import Table: chooses a file and reads a table goal from it (ImportTableFrom).
  void ImportTable();
  /// Reads the file's columns, lets the user choose the inputs and the output
  /// in ImportTableDialog and makes the goal that table. Cancel, a file that
  /// cannot be read and a table the goal refuses change nothing.
  bool ImportTableFrom(const wxString& path);
  /// Writes the grid's points (a table with its header) to a text file,
  /// replacing it whole or not at all.
  bool ExportTo(const wxString& path);
  /// The file dialogs' filter, naming the regional decimal separator.
  static wxString PointsFileFilter();

  /// Points Cnt's range: from 2 (expression) or the grid's point count
  /// (points); a count that follows the grid is set to it.
  void UpdateCountRange();
  /// Keeps both panes at least at their best widths: returns the corrected
  /// sash position, or -1 when `requested` is accepted.
  int KeepSash(int requested);
  /// The enable rules, and the preview following a goal built elsewhere.
  void UpdateControls();

  PlotCtrl* Plot() const { return plot_; }
  PlotPane* PlotArea() const { return plotPane_; }
  PointsGrid* Grid() const { return grid_; }
  wxTextCtrl* ExpressionField() const { return expression_; }
  wxTextCtrl* MinXField() const { return minX_; }
  wxTextCtrl* MaxXField() const { return maxX_; }
  wxSpinCtrl* CountSpin() const { return count_; }
  wxSpinCtrl* ApcfSpin() const { return apcf_; }
  wxRadioButton* PointsRadio() const { return pointsRadio_; }
  wxRadioButton* ExpressionRadio() const { return expressionRadio_; }
  wxButton* PreviewButton() const { return preview_; }
  wxButton* SortButton() const { return sort_; }
  wxButton* AutonumButton() const { return autonum_; }
  wxButton* ImportTableButton() const { return importTable_; }
  wxSplitterWindow* Splitter() const { return splitter_; }
  bool CountFollowsGrid() const { return countFollowsGrid_; }

 private:
  void BuildControls();
  /// Copies the controls into the document's settings; false when a number
  /// field the source uses does not hold a number.
  bool ReadControls();
  void WriteControls();
  void GoalChanged();
  void DrawCurves();
  void RemoveCurves();
  void SelectExpressionError(int bytePosition);
  void AfterBuild();
  void PutSashAtBest();
  void OnPointsChanged(wxCommandEvent& event);
  /// Makes the grid, the plot's choice and the tooltips show the document's
  /// kind of goal (points or expression, or a table).
  void ShowSource();
  /// Makes `table` the goal after the inputs-change check; a refusal is shown.
  bool ApplyTable(GoalTable table);
  /// Leaves a table goal for the one variable x, after the inputs-change check.
  bool LeaveTable();
  void OnUpdateUI(wxUpdateUIEvent& event);

  PlotCtrl* plot_ = nullptr;
  PlotPane* plotPane_ = nullptr;
  PointsGrid* grid_ = nullptr;
  wxSplitterWindow* splitter_ = nullptr;
  wxPanel* left_ = nullptr;
  wxPanel* right_ = nullptr;
  wxRadioButton* pointsRadio_ = nullptr;
  wxRadioButton* expressionRadio_ = nullptr;
  wxStaticText* expressionLabel_ = nullptr;
  wxTextCtrl* expression_ = nullptr;
  wxStaticText* pointsLabel_ = nullptr;
  wxButton* sort_ = nullptr;
  wxButton* autonum_ = nullptr;
  wxButton* importTable_ = nullptr;
  wxStaticText* countLabel_ = nullptr;
  wxSpinCtrl* count_ = nullptr;
  wxStaticText* apcfLabel_ = nullptr;
  wxSpinCtrl* apcf_ = nullptr;
  wxStaticText* minXLabel_ = nullptr;
  wxTextCtrl* minX_ = nullptr;
  wxStaticText* maxXLabel_ = nullptr;
  wxTextCtrl* maxX_ = nullptr;
  wxButton* preview_ = nullptr;

  Document* doc_ = nullptr;
  const bool* running_ = nullptr;
  /// Values the number fields' validators are bound to.
  double minXValue_ = -10.0;
  double maxXValue_ = 10.0;
  bool countFollowsGrid_ = false;
  /// The controls show a table goal (tooltips, grid, plot choice).
  bool tableShown_ = false;
  InputsChangeCheck inputsChangeCheck_;
  /// The controls' own tooltips, given back when a table goal goes.
  wxString countTip_, apcfTip_, expressionTip_;
  bool curvesShown_ = false;
  int suppress_ = 0;
  SharedPen expressionPen_;
  SharedPen additionalPen_;
  SharedPen pointsPen_;
};
