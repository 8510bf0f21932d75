/*
 * Builds a modal question naming the file and its column count, then a two-row grid of X and Y
 * choices over the column labels, then OK and Cancel. Each choice carries a wxGenericValidator
 * bound to one of the caller's ints. The choice's selection therefore starts from *x or *y, and is
 * written back as a 0-based index when the dialog transfers its data on OK.
 */
#include "goal/ColumnsDialog.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

ColumnsDialog::ColumnsDialog(wxWindow* parent, const wxString& fileName, const wxArrayString& columns, int* x,
                             int* y)
    : wxDialog(parent, wxID_ANY, _("Columns of X and Y"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL) {
  // wxWS_EX_BLOCK_EVENTS stops command events from this dialog's controls at the dialog instead of
  // letting them travel up to the parent window.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY,
                            wxString::Format(_("%s has %u columns.\nWhich of them hold X and Y?"), fileName,
                                             static_cast<unsigned>(columns.size()))),
           0, wxALL, 10);
  auto* table = new wxFlexGridSizer(2, 5, 10);
  const wxString labels[2] = {_("&X:"), _("&Y:")};
  int* values[2] = {x, y};
  for (int i = 0; i < 2; ++i) {
    table->Add(new wxStaticText(this, wxID_ANY, labels[i]), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    choices_[i] = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, columns, 0,
                               wxGenericValidator(values[i]));
    table->Add(choices_[i], 0, wxALIGN_CENTER_VERTICAL);
  }
  top->Add(table, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_CENTER | wxALL, 5);
  SetSizerAndFit(top);
  Centre(wxBOTH);
  // The X choice gets the focus, so the keyboard can pick a column at once.
  choices_[0]->SetFocus();
}
