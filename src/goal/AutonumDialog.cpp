/*
 * A dialog for the autonumbering Min, Max and Step values. Each field's DoubleValidator is bound
 * to one of the public members, so a transfer writes the typed numbers into min, max and step. OK
 * runs Accept, and the dialog stays open with a message while the values break CheckAutonumber's
 * rules.
 */
#include "goal/AutonumDialog.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/DoubleValidator.h"
#include "app/ModalDialogs.h"
#include "goal/Autonumber.h"

AutonumDialog::AutonumDialog(wxWindow* parent, double min, double max, double step)
    : wxDialog(parent, wxID_ANY, _("Autonumeration"), wxDefaultPosition, wxSize(400, 300),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL),
      min(min),
      max(max),
      step(step) {
  SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* table = new wxFlexGridSizer(2, 5, 10);
  const wxString labels[3] = {_("Min X:"), _("Max X:"), _("Step X:")};
  // This order matches labels and fields_, so MinField, MaxField and StepField are fields_[0],
  // fields_[1] and fields_[2].
  double* values[3] = {&this->min, &this->max, &this->step};
  for (int i = 0; i < 3; ++i) {
    table->Add(new wxStaticText(this, wxID_ANY, labels[i]), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    fields_[i] = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(75, -1), wxTE_RIGHT,
                                DoubleValidator(values[i]));
    table->Add(fields_[i], 0, wxALIGN_CENTER_VERTICAL);
  }
  top->Add(table, 0, wxALIGN_CENTER | wxALL, 10);
  top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL | wxHELP), 0, wxALIGN_CENTER | wxALL, 5);
  SetSizerAndFit(top);
  Centre(wxBOTH);
  // OnOk does not call Skip, so OK closes the dialog only through EndModal once Accept passes.
  Bind(wxEVT_BUTTON, &AutonumDialog::OnOk, this, wxID_OK);
  Bind(wxEVT_BUTTON, [](wxCommandEvent&) {}, wxID_HELP);
  fields_[0]->SetFocus();
}

bool AutonumDialog::Accept() {
  // The validators run before the transfer, so a field that cannot be read never reaches
  // CheckAutonumber. Once transferred, the members keep the typed values even when the rules then
  // refuse them.
  if (!Validate() || !TransferDataFromWindow()) return false;
  const AutonumProblem problem = CheckAutonumber(min, max, step);
  if (problem == AutonumProblem::None) return true;
  ShowMessageBox(wxString::FromUTF8(AutonumMessage(problem)), _("Validation conflict"), wxOK | wxICON_EXCLAMATION,
                 this);
  return false;
}

void AutonumDialog::OnOk(wxCommandEvent&) {
  if (Accept()) EndModal(wxID_OK);
}
