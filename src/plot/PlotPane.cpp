/*
 * Builds a panel that stacks a choice above a PlotCtrl, and fills the plot from a TablePlotData.
 * SetColumns rebuilds the choice's entries only when the input or output names change, and shows
 * or hides the choice, laying out again only when its visibility actually changes. Variable and
 * SetVariable translate between the choice's selection and a variable index, where entry 0 is
 * predicted against measured and entry i + 1 is variable i. Draw throws away every curve and adds
 * new ones each time, so it can be called again for each new set of data.
 */
#include "plot/PlotPane.h"

#include <wx/choice.h>
#include <wx/sizer.h>

#include "expr/Compiler.h"
#include "plot/PlotCtrl.h"
#include "synthesis/TablePlotData.h"

PlotPane::PlotPane(wxWindow* parent, wxWindowID plotId, wxWindowID choiceId, const wxSize& plotSize)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  choice_ = new wxChoice(this, choiceId);
  choice_->SetToolTip(_("What the plot shows of the goal's rows"));
  sizer->Add(choice_, 0, wxBOTTOM, 5);
  plot_ = new PlotCtrl(this, plotId, wxDefaultPosition, plotSize);
  sizer->Add(plot_, 1, wxEXPAND);
  // The choice starts hidden, so a one-variable goal gets the plot alone until SetColumns receives
  // some names.
  sizer->Show(choice_, false);
  SetSizer(sizer);
  // The formula x is compiled once, against the pane's own one-variable table; when compiling
  // yields nothing, Draw leaves out the diagonal.
  identity_ = Compiler().Compile("x", identityVariables_);
}

PlotPane::~PlotPane() {
  // The curves refer to the pane's variable table.
  plot_->RemoveAllCurves();
}

void PlotPane::SetColumns(const std::vector<std::string>& names, const std::string& yName) {
  wxSizer* sizer = GetSizer();
  if (names.empty()) {
    names_.clear();
    if (sizer->IsShown(choice_)) {
      sizer->Show(choice_, false);
      Layout();
    }
    return;
  }
  // The entries are rebuilt only on a change, so redrawing the same table keeps what the user
  // picked.
  if (names != names_ || yName != yName_) {
    names_ = names;
    yName_ = yName;
    // The selection is read before Clear. For example, with names {a, b} there are 3 entries: a
    // kept 2 stays 2, while a kept 3 (or -1 for none) falls back to 0.
    const int kept = choice_->GetSelection();
    choice_->Clear();
    choice_->Append(_("Predicted against measured"));
    for (const std::string& name : names)
      choice_->Append(wxString::Format(_("%s against %s"), wxString::FromUTF8(yName), wxString::FromUTF8(name)));
    choice_->SetSelection(kept >= 0 && kept < static_cast<int>(choice_->GetCount()) ? kept : 0);
  }
  if (!sizer->IsShown(choice_)) {
    sizer->Show(choice_, true);
    Layout();
  }
}

bool PlotPane::ChoiceShown() const { return GetSizer()->IsShown(choice_); }

int PlotPane::Variable() const {
  const int selection = choice_->GetSelection();
  // Selection 0, or -1 when nothing is selected, gives kPredictedAgainstMeasured; selection 2
  // gives variable 1.
  return selection <= 0 ? kPredictedAgainstMeasured : selection - 1;
}

void PlotPane::SetVariable(int variable) {
  // Any negative variable selects entry 0; a variable past the last entry leaves the selection
  // unchanged.
  const int selection = variable < 0 ? 0 : variable + 1;
  if (selection < static_cast<int>(choice_->GetCount())) choice_->SetSelection(selection);
}

void PlotPane::Draw(const TablePlotData& data, const SharedPen& goalPen, const SharedPen& formulaPen) {
  plot_->RemoveAllCurves();
  if (data.diagonal && identity_) {
    // The whole line y = x, however the view is moved or zoomed.
    auto line = std::make_unique<FunctionCurve>(identity_.get(), &identityVariables_);
    line->SetNormalAndActivePen(goalPen);
    plot_->AddCurve(std::move(line));
  }
  if (!data.goal.empty()) {
    auto rows = std::make_unique<MarkerCurve>(data.goal, MarkerCurve::Shape::Square);
    rows->SetNormalAndActivePen(goalPen);
    plot_->AddCurve(std::move(rows));
  }
  if (!data.formula.empty()) {
    auto values = std::make_unique<MarkerCurve>(data.formula, MarkerCurve::Shape::Cross);
    values->SetNormalAndActivePen(formulaPen);
    // The crosses become the current curve and so use the active pen. Their index is 0, 1 or 2,
    // depending on whether the diagonal and the goal squares were added before them.
    plot_->SetCurrentCurve(static_cast<int>(plot_->AddCurve(std::move(values))));
  }
  // The view comes from the data, not from ShowAll, so the data's producer decides the framing.
  plot_->SetView(PlotRect{data.view.x, data.view.y, data.view.width, data.view.height});
}
