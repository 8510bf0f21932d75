/*
 * Moves a double between a bound variable and a text field or static label, and checks it when a
 * dialog is accepted. TransferToWindow writes the number through FormatValue. Validate and
 * TransferFromWindow read the text through ReadText and ParseValue. Only Validate applies the
 * optional range and reports a refusal through Refuse; it also stores the number, so a later
 * TransferFromWindow parses the same text again.
 */
#include "app/DoubleValidator.h"

#include <cstdlib>

#include <wx/bookctrl.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/Locales.h"
#include "app/ModalDialogs.h"

DoubleValidator::DoubleValidator(double* value) : value_(value) {}

DoubleValidator::DoubleValidator(const DoubleValidator& other)
    : wxValidator(),
      rangeEnabled(other.rangeEnabled),
      minimum(other.minimum),
      maximum(other.maximum),
      value_(other.value_) {
  // wxValidator::Copy takes the base state, including the attached window, which the
  // default-constructed base leaves empty; Clone depends on it.
  Copy(other);
}

wxString DoubleValidator::FormatValue(double value) {
  std::ostringstream& s = Locales::ValidatorStream();
  // The stream is shared, so its text and error flags are reset before each use; precision 14
  // keeps 14 significant digits, e.g. 1.0/3 gives 0.33333333333333 and 1e20 gives 1e+20.
  s.str(std::string());
  s.clear();
  s.precision(14);
  s << value;
  return wxString::FromUTF8(s.str());
}

bool DoubleValidator::ParseValue(const wxString& text, double& value) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  const char* start = bytes.data();
  char* end = nullptr;
  const double v = std::strtod(start, &end);
  // strtod skips leading blanks and stops at the first character it can't use, so " 2.5" reads as
  // 2.5 while "2.5x" fails.
  if (*end != '\0') return false;
  value = v;
  return true;
}

bool DoubleValidator::ReadText(wxString& text) const {
  if (auto* field = wxDynamicCast(GetWindow(), wxTextCtrl)) {
    text = field->GetValue();
    return true;
  }
  if (auto* label = wxDynamicCast(GetWindow(), wxStaticText)) {
    text = label->GetLabel();
    return true;
  }
  return false;
}

void DoubleValidator::Refuse(const wxString& message, wxWindow* parent) const {
  wxWindow* field = GetWindow();
  // The page of a notebook that holds the field is shown first, so that the
  // user sees which field the message means.
  for (wxWindow* w = field; w && w->GetParent(); w = w->GetParent())
    if (auto* book = wxDynamicCast(w->GetParent(), wxBookCtrlBase)) {
      const int page = book->FindPage(w);
      if (page != wxNOT_FOUND && book->GetSelection() != page) book->SetSelection(static_cast<size_t>(page));
    }
  ShowMessageBox(message, _("Validation conflict"), wxOK | wxICON_EXCLAMATION, parent);
  if (auto* text = wxDynamicCast(field, wxTextCtrl)) {
    text->SetFocus();
    text->SelectAll();
  }
}

bool DoubleValidator::Validate(wxWindow* parent) {
  wxString text;
  // A missing variable, or a control that is neither a text field nor a static text, fails without
  // any message.
  if (!value_ || !ReadText(text)) return false;
  double v = 0;
  if (!ParseValue(text, v)) {
    Refuse(wxString::Format(_("%s is wrong number"), text), parent);
    return false;
  }
  // Written as "not inside" so that a text read as NaN ("nan") is refused too.
  if (rangeEnabled && !(v >= minimum && v <= maximum)) {
    Refuse(wxString::Format(_("Number must be in range [%s; %s]:"), FormatValue(minimum), FormatValue(maximum)),
           parent);
    return false;
  }
  *value_ = v;
  return true;
}

bool DoubleValidator::TransferToWindow() {
  if (!value_) return false;
  const wxString text = FormatValue(*value_);
  if (auto* field = wxDynamicCast(GetWindow(), wxTextCtrl)) {
    field->SetValue(text);
    return true;
  }
  if (auto* label = wxDynamicCast(GetWindow(), wxStaticText)) {
    label->SetLabel(text);
    return true;
  }
  return false;
}

bool DoubleValidator::TransferFromWindow() {
  wxString text;
  double v = 0;
  if (!value_ || !ReadText(text) || !ParseValue(text, v)) return false;
  *value_ = v;
  return true;
}
