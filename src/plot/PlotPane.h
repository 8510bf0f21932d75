#pragma once
// A page's plot together with the choice of what a table goal's plot shows.

#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "plot/PlotCurve.h"

class PlotCtrl;
class wxChoice;
struct TablePlotData;

/// A PlotCtrl and, above it, a small choice shown only for a goal of several
/// input variables: "Predicted against measured", or y against one of the
/// variables. For a one-variable goal the choice is hidden and the pane is
/// the plot alone, laid out as the plot was. A change of the choice reaches
/// the pane's parent as a wxEVT_CHOICE of the choice's id.
class PlotPane : public wxPanel {
 public:
  PlotPane(wxWindow* parent, wxWindowID plotId, wxWindowID choiceId, const wxSize& plotSize);
  ~PlotPane() override;

  PlotCtrl* Plot() const { return plot_; }
  wxChoice* ModeChoice() const { return choice_; }

  /// Shows the choice for a table of the inputs `names` and the output
  /// `yName` (the choice stays when the names do), or hides it for no names.
  void SetColumns(const std::vector<std::string>& names, const std::string& yName);
  bool ChoiceShown() const;
  /// kPredictedAgainstMeasured, or the index of the variable y is drawn against.
  int Variable() const;
  void SetVariable(int variable);

  /// Replaces the curves by `data`: the diagonal as the line y = x and the goal's
  /// rows as squares in `goalPen`, the formula's values as crosses in
  /// `formulaPen` (the current curve); shows the data's view.
  void Draw(const TablePlotData& data, const SharedPen& goalPen, const SharedPen& formulaPen);

 private:
  PlotCtrl* plot_ = nullptr;
  wxChoice* choice_ = nullptr;
  VariableTable identityVariables_{"x"};
  std::unique_ptr<ElHolder> identity_;  ///< the formula x, drawn as the diagonal
  std::vector<std::string> names_;
  std::string yName_;
};
