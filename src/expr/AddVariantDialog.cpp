/*
 * Builds a modal dialog around a multiline field, compiles its text with Compiler on OK, and stays
 * open on any failure. OnOk replaces the default OK close, so the modal loop ends only when Accept
 * returns true. Accept clears result, compiles, then runs check. A failure goes to ShowError,
 * which reveals the red label and selects the offending span. CharacterIndex turns the compiler's
 * byte offsets into the control's character positions.
 */
#include "expr/AddVariantDialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "expr/Compiler.h"

namespace {

/// The character index of byte `offset` in UTF-8 `text`: the field counts
/// characters, the compiler bytes.
long CharacterIndex(const std::string& text, int offset) {
  long characters = 0;
  // Counts bytes that are not UTF-8 continuation bytes (10xxxxxx). In "é+x", offset 2 counts only
  // é's lead byte, giving 1. An offset past the end counts every character.
  for (int i = 0; i < offset && i < static_cast<int>(text.size()); ++i)
    if ((static_cast<unsigned char>(text[static_cast<size_t>(i)]) & 0xC0) != 0x80) ++characters;
  return characters;
}

}  // namespace

AddVariantDialog::AddVariantDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                   const VariableTable& variables, const wxPoint& pos, const wxSize& size,
                                   long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog"), variables_(variables) {
  // Keeps the dialog's command events from propagating to the parent.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  wxString label = _("Expression:\n(use x as a variable)\n\nNo spaces and endlines \nallowed");
  const std::vector<std::string> names = variables.Names();
  // A project with only x keeps the default label.
  if (names != std::vector<std::string>{"x"}) {
    // The variables of a table goal, a few to a line.
    wxString list;
    for (size_t i = 0; i < names.size(); ++i)
      list += (i == 0 ? "" : i % 3 == 0 ? ",\n" : ", ") + wxString::FromUTF8(names[i]);
    label = wxString::Format(_("Expression:\n(variables: %s)\n\nNo spaces and endlines \nallowed"), list);
  }
  row->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL),
           0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 5);
  field_ = new wxTextCtrl(this, ID_FORMULA_TEXT, wxEmptyString, wxDefaultPosition, wxSize(400, 100),
                          wxTE_MULTILINE | wxTE_BESTWRAP | wxTE_NOHIDESEL);
  row->Add(field_, 1, wxEXPAND | wxALL, 5);
  top->Add(row, 1, wxEXPAND);
  error_ = new wxStaticText(this, wxID_ANY, _("Error:"));
  error_->SetForegroundColour(*wxRED);
  error_->Hide();
  top->Add(error_, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_RIGHT | wxALL, 5);
  SetSizer(top);
  top->SetSizeHints(this);
  CentreOnParent();
  field_->SetFocus();

  // Bound to wxID_OK so that EndModal runs only after Accept succeeds.
  Bind(wxEVT_BUTTON, &AddVariantDialog::OnOk, this, wxID_OK);
}

bool AddVariantDialog::Accept() {
  // Cleared first so that a failed OK leaves no earlier tree behind.
  result.reset();
  const std::string text = field_->GetValue().utf8_string();
  Compiler compiler;
  std::unique_ptr<ElHolder> tree = compiler.Compile(text, variables_);
  if (!tree) {
    const long at = CharacterIndex(text, compiler.errorPosition);
    // Selects the one character at the error position.
    ShowError(wxString::FromUTF8(Compiler::ErrorText(compiler.errorCode)), at, at + 1);
    return false;
  }
  if (check) {
    const std::string refusal = check(*tree);
    if (!refusal.empty()) {
      // A refusal concerns the whole formula, so all the text is selected.
      ShowError(wxString::FromUTF8(refusal), 0, field_->GetLastPosition());
      return false;
    }
  }
  result = std::move(tree);
  return true;
}

void AddVariantDialog::ShowError(const wxString& message, long from, long to) {
  error_->SetLabel(message);
  error_->Show();
  GetSizer()->SetSizeHints(this);
  Layout();
  const long last = field_->GetLastPosition();
  // Clamped to the text length, so an error reported at or past the end still gives a valid
  // selection.
  from = std::min(from, last);
  to = std::min(to, last);
  field_->SetInsertionPoint(from);
  field_->SetSelection(from, to);
  field_->ShowPosition(from);
  field_->SetFocus();
}

void AddVariantDialog::OnOk(wxCommandEvent&) {
  if (Accept()) EndModal(wxID_OK);
}
