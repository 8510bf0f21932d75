#pragma once
// The dialog that asks which columns of a points file hold x and y, when the
// file has more than two.

#include <wx/arrstr.h>
#include <wx/dialog.h>

class wxChoice;

/// Two choices, X and Y, over the file's columns. The chosen 0-based columns
/// go to `x` and `y` through the choices' validators when OK closes it.
class ColumnsDialog : public wxDialog {
 public:
  /// `columns`: one label a column ("2: volt", or "2" when the file names none).
  ColumnsDialog(wxWindow* parent, const wxString& fileName, const wxArrayString& columns, int* x, int* y);

  wxChoice* XChoice() const { return choices_[0]; }
  wxChoice* YChoice() const { return choices_[1]; }

 private:
  wxChoice* choices_[2] = {};
};
