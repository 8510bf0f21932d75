#pragma once
// The dialog that asks which columns of a data file make a table goal.

#include <string>
#include <vector>

#include <wx/dialog.h>

#include "goal/TableColumns.h"

class wxCheckBox;
class wxChoice;
class wxGrid;

/// Shows a file's columns with the first rows as a preview, a check box per
/// column for the inputs and a choice of the output column. The column
/// chosen as output cannot be checked as an input. The choice moves in and
/// out of `columns` through TransferDataToWindow and TransferDataFromWindow;
/// OK is refused with a message while it is no table (TableColumns::Problem).
class ImportTableDialog : public wxDialog {
 public:
  /// `headings`: one for each of the file's columns ("2: volt"); `rows`: the
  /// fields of its first rows; `columns`: the columns offered, and after OK
  /// the columns chosen.
  ImportTableDialog(wxWindow* parent, const wxString& fileName, const std::vector<std::string>& headings,
                    const std::vector<std::vector<std::string>>& rows, TableColumns* columns);

  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  /// Refuses a choice that is no table, in a message box.
  bool Validate() override;
  /// OK: checks and takes the choice; true when the dialog may close.
  bool Accept();

  wxCheckBox* InputBox(int column) const { return inputs_[static_cast<size_t>(column)]; }
  wxChoice* OutputChoice() const { return output_; }
  wxGrid* Preview() const { return preview_; }
  /// Rows of the file shown in the preview at most.
  static constexpr int kPreviewRows = 8;

 private:
  /// What the controls say.
  TableColumns Chosen() const;
  /// The output column's box is unchecked and disabled, the others enabled.
  void FollowOutput();

  TableColumns* columns_;
  std::vector<wxCheckBox*> inputs_;
  wxChoice* output_ = nullptr;
  wxGrid* preview_ = nullptr;
};
