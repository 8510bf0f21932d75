#pragma once
// The dialog that asks for Min, Max and Step of autonumbering.

#include <wx/dialog.h>

class wxTextCtrl;

/// "Autonumeration": three number fields. OK closes it only when Max is above
/// Min and Step lies in (0, Max - Min]; otherwise it says what is wrong
/// ("Validation conflict") and stays open.
class AutonumDialog : public wxDialog {
 public:
  AutonumDialog(wxWindow* parent, double min, double max, double step);

  /// The OK button's check: validators, then the values' rules. Returns whether
  /// the dialog may close with OK (the values are then in min, max and step).
  bool Accept();

  wxTextCtrl* MinField() const { return fields_[0]; }
  wxTextCtrl* MaxField() const { return fields_[1]; }
  wxTextCtrl* StepField() const { return fields_[2]; }

  double min;
  double max;
  double step;

 private:
  void OnOk(wxCommandEvent& event);
  wxTextCtrl* fields_[3] = {};
};
