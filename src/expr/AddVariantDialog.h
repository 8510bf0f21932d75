#pragma once
// The Add Variant dialog.

#include <functional>
#include <memory>
#include <string>

#include <wx/dialog.h>

#include "expr/ElHolder.h"
#include "expr/VariableTable.h"

class wxStaticText;
class wxTextCtrl;

/// Asks for a formula in the project's variables (x, or the names of a table
/// goal's inputs) and compiles it on OK. A compile error is shown
/// under the field with the offending character selected, and the dialog
/// stays open with the text kept; so does a formula that `check` refuses.
/// After wxID_OK, `result` holds the compiled tree (owned by the dialog: the
/// caller copies it).
class AddVariantDialog : public wxDialog {
 public:
  /// Decides whether a compiled formula may be added: an empty text accepts
  /// it, any other text is shown as the reason it was not.
  using Check = std::function<std::string(const ElHolder&)>;

  enum : int { ID_FORMULA_TEXT = 10050 };

  AddVariantDialog(wxWindow* parent, wxWindowID id, const wxString& title, const VariableTable& variables,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                   long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);

  /// OK: compiles the whole text (not trimmed: a space or a line break is a
  /// "Wrong symbol"). True when the dialog may close with `result` set.
  bool Accept();

  std::unique_ptr<ElHolder> result;
  Check check;

  wxTextCtrl* Field() const { return field_; }
  wxStaticText* ErrorLabel() const { return error_; }

 private:
  void OnOk(wxCommandEvent& event);
  /// Shows `message` under the field and selects characters [from, to) of it.
  void ShowError(const wxString& message, long from, long to);

  const VariableTable& variables_;
  wxTextCtrl* field_ = nullptr;
  wxStaticText* error_ = nullptr;
};
