#pragma once
// The Parameters dialog.

#include <wx/dialog.h>

#include "synthesis/SynthesisParams.h"

class wxCheckBox;
class wxNotebook;
class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

/// Edits a working copy of the document's synthesis parameters on the pages
/// "General", "Mutation and Optimization", "Fitness" and "Search Method"
/// (whose evolution settings are greyed while the classic method is chosen;
/// they keep their values all the same). The caller sets
/// `params` and `previousResults` before ShowModal and reads `params` after
/// wxID_OK. "&Default" loads the defaults; OK refuses a weight factor outside
/// [0; 1] (the field's validator says why) and, when results of earlier runs
/// exist, asks before constants are rounded to fewer places than before,
/// because that changes those results.
class ParamsDialog : public wxDialog {
 public:
  /// Control ids that the program and its tests find the controls by.
  enum : int {
    ID_ROUNDING_CHECK = 10025,
    ID_PLACES_SPIN = 10028,
    ID_PLACES_LABEL = 10029,
    ID_CANCEL_CHECK = 10045,
    ID_NOTEBOOK = 10046,
    ID_PRIORITY_CHECK = 10066,
    ID_CLASSIC_RADIO = 10080,
    ID_EVOLUTION_RADIO = 10081,
    ID_POPULATION_LABEL = 10082,
    ID_POPULATION_SPIN = 10083,
    ID_FIT_CHECK = 10084,
    ID_ELEMENTS_LABEL = 10085,
    ID_ELEMENTS_SPIN = 10086,
  };

  ParamsDialog(wxWindow* parent, wxWindowID id, const wxString& title,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(900, 791),
               long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);

  /// Loads the controls from `params` (threads limited to 1 … 8), then shows.
  int ShowModal() override;

  /// The working copy: the defaults at construction, then the caller's.
  SynthesisParams params;
  /// The results store holds results of earlier runs.
  bool previousResults = false;

  /// Loads the control variables from `params` and shows them: the first
  /// step of ShowModal, also "&Default" after resetting `params`.
  void LoadControls();
  /// "&Default": `params` back to the defaults, shown in the controls.
  void LoadDefaults();
  /// OK: validates, asks about tightened rounding where due and writes the
  /// controls back into `params`. False leaves the dialog open and `params`
  /// unchanged.
  bool Accept();

  wxNotebook* Notebook() const { return notebook_; }
  wxRadioButton* ByTime() const { return byTimeRadio_; }
  wxRadioButton* ByCount() const { return byCountRadio_; }
  wxSpinCtrl* RestartSpin() const { return restartSpin_; }
  wxCheckBox* DistinctCheck() const { return distinctCheck_; }
  wxSpinCtrl* ThreadsSpin() const { return threadsSpin_; }
  wxCheckBox* PriorityCheck() const { return priorityCheck_; }
  wxSpinCtrl* CyclesSpin() const { return cyclesSpin_; }
  wxCheckBox* RoundingCheck() const { return roundingCheck_; }
  wxSpinCtrl* PlacesSpin() const { return placesSpin_; }
  wxCheckBox* CancelCheck() const { return cancelCheck_; }
  wxRadioButton* Relative() const { return relativeRadio_; }
  wxRadioButton* Exponential() const { return exponentialRadio_; }
  wxTextCtrl* WeightField() const { return weightField_; }
  wxRadioButton* Classic() const { return classicRadio_; }
  wxRadioButton* Evolution() const { return evolutionRadio_; }
  wxSpinCtrl* PopulationSpin() const { return populationSpin_; }
  wxCheckBox* FitCheck() const { return fitCheck_; }
  wxSpinCtrl* ElementsSpin() const { return elementsSpin_; }

 private:
  void OnRoundingClicked(wxCommandEvent& event);
  void OnUpdatePlaces(wxUpdateUIEvent& event);
  void OnMethodClicked(wxCommandEvent& event);
  void OnUpdateEvolution(wxUpdateUIEvent& event);
  void OnDefault(wxCommandEvent& event);
  void OnOk(wxCommandEvent& event);

  // The controls' variables, moved by the validators.
  bool byTime_ = true;
  bool byCount_ = false;
  int restartValue_ = 20;
  bool distinct_ = true;
  int threads_ = 1;
  bool lowPriority_ = true;
  int mutationCycles_ = 2;
  bool roundingEnabled_ = true;
  int places_ = 5;
  bool cancellation_ = true;
  bool relative_ = true;
  bool exponential_ = false;
  double weight_ = 0.01;
  bool classic_ = true;
  bool evolution_ = false;
  int population_ = 200;
  bool fitConstants_ = true;
  int maxElements_ = 40;

  wxNotebook* notebook_ = nullptr;
  wxRadioButton* byTimeRadio_ = nullptr;
  wxRadioButton* byCountRadio_ = nullptr;
  wxSpinCtrl* restartSpin_ = nullptr;
  wxCheckBox* distinctCheck_ = nullptr;
  wxSpinCtrl* threadsSpin_ = nullptr;
  wxCheckBox* priorityCheck_ = nullptr;
  wxSpinCtrl* cyclesSpin_ = nullptr;
  wxCheckBox* roundingCheck_ = nullptr;
  wxSpinCtrl* placesSpin_ = nullptr;
  wxCheckBox* cancelCheck_ = nullptr;
  wxRadioButton* relativeRadio_ = nullptr;
  wxRadioButton* exponentialRadio_ = nullptr;
  wxTextCtrl* weightField_ = nullptr;
  wxRadioButton* classicRadio_ = nullptr;
  wxRadioButton* evolutionRadio_ = nullptr;
  wxSpinCtrl* populationSpin_ = nullptr;
  wxCheckBox* fitCheck_ = nullptr;
  wxSpinCtrl* elementsSpin_ = nullptr;
};
