/*
 * Builds the modal Parameters dialog: four notebook pages that edit the public `params` member.
 * Each control is bound by a validator to a plain member field, so values move in two steps:
 * `LoadControls` copies `params` into the fields and `TransferDataToWindow` pushes them to the
 * controls. On OK, `Accept` validates and transfers back into the fields, may ask before constants
 * rounding is tightened while `previousResults` is set, and only then writes the fields into
 * `params`. The rounding check box and the method radio buttons also copy their state into fields
 * as they are clicked, so that the update-UI handlers can enable dependent controls before any
 * transfer.
 */
#include "app/ParamsDialog.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include "app/DoubleValidator.h"
#include "app/ModalDialogs.h"

namespace {

// Each page is a borderless panel owned by the notebook; tab traversal lets the keyboard move
// among its controls.
wxPanel* NewPage(wxNotebook* book) {
  return new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
}

// Callers make the group's controls children of the returned sizer's static box (via
// `GetStaticBox`), not of the page.
wxStaticBoxSizer* NewGroup(wxWindow* page, const wxString& label) {
  return new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "groupBox"),
                              wxVERTICAL);
}

/// A spin control wide enough for `widest` beside its arrows: a fixed pixel
/// width leaves no room for the arrows of some toolkits' spin buttons.
wxSpinCtrl* NewSpin(wxWindow* parent, wxWindowID id, const wxString& widest, int min, int max, int* value) {
  // The spin starts at `min` only until the validator's transfer writes the bound field into it.
  auto* spin = new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, min,
                              max, min);
  // The width comes from the text extent of `widest`: "2147483647" gives room for ten digits, "88"
  // for two.
  spin->SetInitialSize(spin->GetSizeFromTextSize(spin->GetTextExtent(widest)));
  // The validator keeps the pointer `value`, so it must point at a field that lives as long as the
  // dialog; every caller passes a member.
  spin->SetValidator(wxGenericValidator(value));
  return spin;
}

/// A label and its control on one row.
wxSizer* LabelledRow(wxWindow* label, wxWindow* control) {
  // The label gets a 5-pixel gap on its right, and both items are centred vertically on the row.
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  row->Add(control, 0, wxALIGN_CENTER_VERTICAL);
  return row;
}

}  // namespace

ParamsDialog::ParamsDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  // Recursive validation makes `Validate` and the `Transfer*` calls reach controls nested in
  // notebook pages and static boxes, not only direct children. Blocking events keeps this dialog's
  // command events from travelling on to the parent window.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY | wxWS_EX_BLOCK_EVENTS);
  auto* top = new wxBoxSizer(wxVERTICAL);
  notebook_ = new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, 0, "notebook");

  // "General": when a worker gives up on a variant, and how the run is set up.
  wxPanel* general = NewPage(notebook_);
  auto* generalSizer = new wxBoxSizer(wxVERTICAL);
  wxStaticBoxSizer* restart = NewGroup(general, _("Restart"));
  wxWindow* box = restart->GetStaticBox();
  restart->Add(new wxStaticText(box, wxID_ANY, _("Stores Result and Starts New Variant on No Progress:")), 0,
               wxALL, 5);
  restart->Add(new wxStaticLine(box), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
  // `byTime_` and `byCount_` are each bound to one button of the group that `wxRB_GROUP` starts;
  // `LoadControls` always sets them to opposite values.
  byTimeRadio_ = new wxRadioButton(box, wxID_ANY, _("By Time (in seconds)"), wxDefaultPosition, wxDefaultSize,
                                   wxRB_GROUP, wxGenericValidator(&byTime_));
  byCountRadio_ = new wxRadioButton(box, wxID_ANY, _("By Processed Count"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxGenericValidator(&byCount_));
  restart->Add(byTimeRadio_, 0, wxLEFT | wxRIGHT | wxTOP, 5);
  restart->Add(byCountRadio_, 0, wxLEFT | wxRIGHT | wxTOP, 5);
  // The restart value may be any positive `int`, from 1 up to 2147483647.
  restartSpin_ = NewSpin(box, wxID_ANY, "2147483647", 1, 2147483647, &restartValue_);
  restart->Add(LabelledRow(new wxStaticText(box, wxID_ANY, _("Value:")), restartSpin_), 0, wxALL, 5);
  generalSizer->Add(restart, 0, wxEXPAND | wxALL, 5);

  wxStaticBoxSizer* integrity = NewGroup(general, _("Integrity"));
  box = integrity->GetStaticBox();
  distinctCheck_ = new wxCheckBox(box, wxID_ANY, _("Ensure Distinctness of Results"), wxDefaultPosition,
                                  wxDefaultSize, 0, wxGenericValidator(&distinct_));
  integrity->Add(distinctCheck_, 0, wxLEFT | wxRIGHT | wxTOP, 5);
  integrity->Add(new wxStaticText(box, wxID_ANY, _("(Value Range Will Not be Infinite Nor Indefinite)")), 0,
                 wxLEFT, 30);
  auto* threadsLabel = new wxStaticText(box, wxID_ANY, _("Number of Threads:"));
  // Between 1 and 8 threads; `LoadControls` sets this range again before every transfer.
  threadsSpin_ = NewSpin(box, wxID_ANY, "88", 1, 8, &threads_);
  const wxString threadsHint = _("Recommended value is same as number of CPUs in system");
  threadsLabel->SetToolTip(threadsHint);
  threadsSpin_->SetToolTip(threadsHint);
  integrity->Add(LabelledRow(threadsLabel, threadsSpin_), 0, wxLEFT | wxRIGHT | wxTOP, 5);
  priorityCheck_ = new wxCheckBox(box, ID_PRIORITY_CHECK, _("Thread(s) Will Have Minimal Priority"),
                                  wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&lowPriority_));
  integrity->Add(priorityCheck_, 0, wxALL, 5);
  generalSizer->Add(integrity, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  general->SetSizer(generalSizer);
  notebook_->AddPage(general, _("General"));

  // "Mutation and Optimization".
  wxPanel* mutation = NewPage(notebook_);
  auto* mutationSizer = new wxBoxSizer(wxVERTICAL);
  wxStaticBoxSizer* cycles = NewGroup(mutation, _("Mutation"));
  box = cycles->GetStaticBox();
  // Between 1 and 50 mutation cycles.
  cyclesSpin_ = NewSpin(box, wxID_ANY, "88", 1, 50, &mutationCycles_);
  cycles->Add(LabelledRow(new wxStaticText(box, wxID_ANY,
                                           _("Number of Mutation Cycles Without Progress Allowed\nbefore "
                                             "Restarting Mutations from Running Best:")),
                          cyclesSpin_),
              0, wxALL, 5);
  mutationSizer->Add(cycles, 0, wxEXPAND | wxALL, 5);

  wxStaticBoxSizer* rounding = NewGroup(mutation, _("Constants Rounding"));
  box = rounding->GetStaticBox();
  roundingCheck_ = new wxCheckBox(box, ID_ROUNDING_CHECK, _("Enabled"), wxDefaultPosition, wxDefaultSize, 0,
                                  wxGenericValidator(&roundingEnabled_));
  rounding->Add(roundingCheck_, 0, wxLEFT | wxRIGHT | wxTOP, 5);
  // Between 0 and 17 places. The spin and its label are enabled only while rounding is checked
  // (see `OnUpdatePlaces`).
  placesSpin_ = NewSpin(box, ID_PLACES_SPIN, "88", 0, 17, &places_);
  rounding->Add(LabelledRow(new wxStaticText(box, ID_PLACES_LABEL, _("Number of Places:")), placesSpin_), 0,
                wxALL, 5);
  mutationSizer->Add(rounding, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  cancelCheck_ = new wxCheckBox(mutation, ID_CANCEL_CHECK, _("Perform Cancellations of Constant Expressions"),
                                wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&cancellation_));
  mutationSizer->Add(cancelCheck_, 0, wxALL, 10);
  mutation->SetSizer(mutationSizer);
  notebook_->AddPage(mutation, _("Mutation and Optimization"));

  // "Fitness".
  wxPanel* fitness = NewPage(notebook_);
  auto* fitnessSizer = new wxBoxSizer(wxVERTICAL);
  wxStaticBoxSizer* point = NewGroup(fitness, _("Point Fitness"));
  box = point->GetStaticBox();
  relativeRadio_ = new wxRadioButton(box, wxID_ANY, _("Relative to Y Range Difference"), wxDefaultPosition,
                                     wxDefaultSize, wxRB_GROUP, wxGenericValidator(&relative_));
  exponentialRadio_ = new wxRadioButton(box, wxID_ANY, _("Exponential Difference"), wxDefaultPosition,
                                        wxDefaultSize, 0, wxGenericValidator(&exponential_));
  point->Add(relativeRadio_, 0, wxLEFT | wxRIGHT | wxTOP, 5);
  point->Add(exponentialRadio_, 0, wxALL, 5);
  fitnessSizer->Add(point, 0, wxEXPAND | wxALL, 5);

  wxStaticBoxSizer* elements = NewGroup(fitness, _("Number of Elements"));
  box = elements->GetStaticBox();
  // The text field is bound to the `double` field `weight_`.
  weightField_ = new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                DoubleValidator(&weight_), "text");
  // Room for a value with all its 14 significant digits.
  weightField_->SetInitialSize(weightField_->GetSizeFromTextSize(weightField_->GetTextExtent("0.33333333333333")));
  // The cast holds because the validator given to the field just above is a `DoubleValidator`; the
  // weight factor gets the range 0 to 1.
  static_cast<DoubleValidator*>(weightField_->GetValidator())->SetRange(0.0, 1.0);
  elements->Add(LabelledRow(new wxStaticText(box, wxID_ANY, _("Weight Factor:")), weightField_), 0, wxALL, 5);
  fitnessSizer->Add(elements, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  fitness->SetSizer(fitnessSizer);
  notebook_->AddPage(fitness, _("Fitness"));

  // "Search Method": the classic climb, or the evolution and its settings.
  wxPanel* method = NewPage(notebook_);
  auto* methodSizer = new wxBoxSizer(wxVERTICAL);
  wxStaticBoxSizer* choice = NewGroup(method, _("Method"));
  box = choice->GetStaticBox();
  classicRadio_ = new wxRadioButton(box, ID_CLASSIC_RADIO, _("Classic Hill Climbing"), wxDefaultPosition,
                                    wxDefaultSize, wxRB_GROUP, wxGenericValidator(&classic_));
  evolutionRadio_ = new wxRadioButton(box, ID_EVOLUTION_RADIO, _("Evolution with Constant Fitting"),
                                      wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&evolution_));
  choice->Add(classicRadio_, 0, wxLEFT | wxRIGHT | wxTOP, 5);
  choice->Add(evolutionRadio_, 0, wxALL, 5);
  methodSizer->Add(choice, 0, wxEXPAND | wxALL, 5);

  wxStaticBoxSizer* evolution = NewGroup(method, _("Evolution"));
  box = evolution->GetStaticBox();
  // The population limits are the constants of `SynthesisParams`, so the dialog and the parameters
  // agree on them.
  populationSpin_ = NewSpin(box, ID_POPULATION_SPIN, "888888", SynthesisParams::kMinPopulation,
                            SynthesisParams::kMaxPopulation, &population_);
  evolution->Add(LabelledRow(new wxStaticText(box, ID_POPULATION_LABEL, _("Population Size per Thread:")),
                             populationSpin_),
                 0, wxLEFT | wxRIGHT | wxTOP, 5);
  fitCheck_ = new wxCheckBox(box, ID_FIT_CHECK, _("Fit Constants of New Formulas to the Goal Points"),
                             wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&fitConstants_));
  evolution->Add(fitCheck_, 0, wxLEFT | wxRIGHT | wxTOP, 5);
  elementsSpin_ = NewSpin(box, ID_ELEMENTS_SPIN, "8888", SynthesisParams::kMinElements, SynthesisParams::kMaxElements,
                          &maxElements_);
  evolution->Add(LabelledRow(new wxStaticText(box, ID_ELEMENTS_LABEL, _("Maximal Number of Elements:")),
                             elementsSpin_),
                 0, wxALL, 5);
  methodSizer->Add(evolution, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  method->SetSizer(methodSizer);
  notebook_->AddPage(method, _("Search Method"));

  // Room for every tab side by side: the toolkit scrolls tabs that do not fit
  // the pages' width, and would hide the first page's tab.
  int tabsWidth = 0;
  // Each tab is counted as its label's text width plus 40 DIPs of padding. For labels 50, 180, 45
  // and 90 pixels wide at 100% scaling, this gives 365 + 160 = 525 pixels, and the larger of that
  // and the notebook's best width becomes its minimum.
  for (size_t i = 0; i < notebook_->GetPageCount(); ++i)
    tabsWidth += notebook_->GetTextExtent(notebook_->GetPageText(i)).x + FromDIP(40);
  notebook_->SetMinSize(wxSize(std::max(notebook_->GetBestSize().x, tabsWidth), -1));
  top->Add(notebook_, 1, wxEXPAND | wxALL, 5);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  // The Default button sits beside the standard OK and Cancel buttons; the handlers for OK and
  // Default are bound below.
  buttons->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_CENTER_VERTICAL);
  buttons->Add(new wxButton(this, wxID_DEFAULT, _("&Default")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
  top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
  SetSizer(top);
  // Fits the dialog to the minimum sizes of its contents, the notebook's width above included.
  top->SetSizeHints(this);
  Centre(wxBOTH);
  notebook_->SetFocus();

  Bind(wxEVT_CHECKBOX, &ParamsDialog::OnRoundingClicked, this, ID_ROUNDING_CHECK);
  Bind(wxEVT_UPDATE_UI, &ParamsDialog::OnUpdatePlaces, this, ID_PLACES_SPIN);
  Bind(wxEVT_UPDATE_UI, &ParamsDialog::OnUpdatePlaces, this, ID_PLACES_LABEL);
  Bind(wxEVT_RADIOBUTTON, &ParamsDialog::OnMethodClicked, this, ID_CLASSIC_RADIO);
  Bind(wxEVT_RADIOBUTTON, &ParamsDialog::OnMethodClicked, this, ID_EVOLUTION_RADIO);
  // One binding covers every ID from `ID_POPULATION_LABEL` through `ID_ELEMENTS_SPIN`, so each
  // evolution control whose enabling should follow the method needs an ID inside that range.
  Bind(wxEVT_UPDATE_UI, &ParamsDialog::OnUpdateEvolution, this, ID_POPULATION_LABEL, ID_ELEMENTS_SPIN);
  Bind(wxEVT_BUTTON, &ParamsDialog::OnDefault, this, wxID_DEFAULT);
  // Binding `wxID_OK` replaces the dialog's own OK handling: the dialog closes only when `Accept`
  // succeeds.
  Bind(wxEVT_BUTTON, &ParamsDialog::OnOk, this, wxID_OK);
}

// The controls are reloaded from `params` at each showing, so values set in `params` between
// showings appear in the dialog.
int ParamsDialog::ShowModal() {
  LoadControls();
  return wxDialog::ShowModal();
}

// Nonzero integer flags in `params` become `true`. Each radio group gets a pair of opposite
// booleans, one per button.
void ParamsDialog::LoadControls() {
  byTime_ = params.restartByTime != 0;
  byCount_ = !byTime_;
  restartValue_ = params.restartValue;
  distinct_ = params.rangeCheck != 0;
  threads_ = params.threadCount;
  lowPriority_ = params.lowPriority != 0;
  mutationCycles_ = params.mutationCycles;
  // A negative `roundingPlaces` means rounding is off. The spin then shows 5: -1 gives an
  // unchecked box and 5, while 3 gives a checked box and 3.
  roundingEnabled_ = params.roundingPlaces >= 0;
  places_ = params.roundingPlaces >= 0 ? params.roundingPlaces : 5;
  cancellation_ = params.cancelConstants != 0;
  relative_ = params.pointFitness == 0;
  exponential_ = !relative_;
  weight_ = params.weightFactor;
  evolution_ = params.searchMethod == SynthesisParams::kSearchEvolution;
  classic_ = !evolution_;
  population_ = params.populationSize;
  fitConstants_ = params.fitConstants != 0;
  maxElements_ = params.maxElements;
  // Sets the thread range again just before the fields are pushed to the controls.
  threadsSpin_->SetRange(1, 8);
  TransferDataToWindow();
}

void ParamsDialog::LoadDefaults() {
  // The defaults are written straight into `params` before the controls are reloaded from it.
  params.Reset();
  LoadControls();
}

bool ParamsDialog::Accept() {
  // If either step fails, `false` is returned and `OnOk` leaves the dialog open.
  if (!Validate() || !TransferDataFromWindow()) return false;
  // -1 encodes "rounding off", the same encoding `LoadControls` reads.
  const int newPlaces = roundingEnabled_ ? places_ : -1;
  // True only when rounding stays on with fewer places than before. Old 5 and new 3 gives true;
  // old -1 and new 3 gives false, because -1 > 3 does not hold.
  const bool tightened = roundingEnabled_ && newPlaces != -1 && params.roundingPlaces > newPlaces;
  // The question appears only when there are earlier results. Answering No returns `false` before
  // any field reaches `params`.
  if (previousResults && tightened) {
    wxMessageDialog question(this,
                             _("You have selected Constants Rounding\nThis will change existing results\nDo you "
                               "want to continue?"),
                             wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(), wxYES_NO | wxICON_QUESTION);
    // Shown through `ShowModalDialog`, so the question counts as an open modal while it runs.
    if (ShowModalDialog(question) != wxID_YES) return false;
  }
  // `params` is written only after every check above has passed, so a refused dialog leaves it as
  // it was.
  params.rangeCheck = distinct_ ? 1 : 0;
  params.weightFactor = weight_;
  params.mutationCycles = mutationCycles_;
  params.restartByTime = byTime_ ? 1 : 0;
  params.pointFitness = relative_ ? 0 : 1;
  params.restartValue = restartValue_;
  params.lowPriority = lowPriority_ ? 1 : 0;
  params.roundingPlaces = newPlaces;
  params.cancelConstants = cancellation_ ? 1 : 0;
  params.threadCount = threads_;
  params.searchMethod = evolution_ ? SynthesisParams::kSearchEvolution : SynthesisParams::kSearchClassic;
  params.populationSize = population_;
  params.fitConstants = fitConstants_ ? 1 : 0;
  params.maxElements = maxElements_;
  return true;
}

// Mirrors the box at once, so the places controls are enabled or disabled without waiting for a
// transfer.
void ParamsDialog::OnRoundingClicked(wxCommandEvent& event) { roundingEnabled_ = event.IsChecked(); }

void ParamsDialog::OnUpdatePlaces(wxUpdateUIEvent& event) { event.Enable(roundingEnabled_); }

// The clicked button's ID picks the method, and the opposite flag keeps the pair consistent.
void ParamsDialog::OnMethodClicked(wxCommandEvent& event) {
  evolution_ = event.GetId() == ID_EVOLUTION_RADIO;
  classic_ = !evolution_;
}

// Enables the evolution group's controls only while evolution is the chosen method.
void ParamsDialog::OnUpdateEvolution(wxUpdateUIEvent& event) { event.Enable(evolution_); }

void ParamsDialog::OnDefault(wxCommandEvent&) { LoadDefaults(); }

void ParamsDialog::OnOk(wxCommandEvent&) {
  // `EndModal` is reached only after `Accept` has validated and written `params`.
  if (Accept()) EndModal(wxID_OK);
}
