/*
 * Builds the column-choice dialog from a file's headings and first rows, then keeps the check
 * boxes and the output choice in step: choosing an output unchecks and disables that column's box.
 * The caller's TableColumns fills the controls when the dialog is initialised. It receives the
 * choice only after OK passes Validate, so a refused or cancelled choice leaves it as it was.
 * Column i is the i-th heading, the i-th check box and the i-th entry of the output choice
 * throughout.
 */
#include "goal/ImportTableDialog.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "app/ModalDialogs.h"

ImportTableDialog::ImportTableDialog(wxWindow* parent, const wxString& fileName,
                                     const std::vector<std::string>& headings,
                                     const std::vector<std::vector<std::string>>& rows, TableColumns* columns)
    : wxDialog(parent, wxID_ANY, _("Import Table"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL),
      columns_(columns) {
  // Command events from the controls stay in the dialog instead of rising to the parent window.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
  const int count = static_cast<int>(headings.size());
  wxArrayString labels;
  for (const std::string& h : headings) labels.Add(wxString::FromUTF8(h));

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY,
                            wxString::Format(_("%s has %d columns.\nCheck the input columns of the table and choose "
                                               "its output column."),
                                             fileName, count)),
           0, wxALL, 10);

  auto* inputs = new wxStaticBoxSizer(wxVERTICAL, this, _("Inputs"));
  // At most four boxes per row, with 5 pixels between rows and 15 between columns; six columns
  // give a row of four and a row of two.
  auto* boxes = new wxGridSizer(std::min(count, 4), 5, 15);
  for (int i = 0; i < count; ++i) {
    // The boxes are children of the static box, as its sizer expects.
    auto* box = new wxCheckBox(inputs->GetStaticBox(), wxID_ANY, labels[static_cast<size_t>(i)]);
    inputs_.push_back(box);
    boxes->Add(box, 0, wxALIGN_CENTER_VERTICAL);
  }
  inputs->Add(boxes, 0, wxALL, 5);
  top->Add(inputs, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

  auto* outputRow = new wxBoxSizer(wxHORIZONTAL);
  outputRow->Add(new wxStaticText(this, wxID_ANY, _("&Output:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  output_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, labels);
  outputRow->Add(output_, 0, wxALIGN_CENTER_VERTICAL);
  top->Add(outputRow, 0, wxALL, 10);

  top->Add(new wxStaticText(this, wxID_ANY, _("First rows of the file:")), 0, wxLEFT | wxRIGHT, 10);
  preview_ = new wxGrid(this, wxID_ANY);
  // A file with fewer rows than kPreviewRows gets a grid of just those rows.
  const int shown = std::min(static_cast<int>(rows.size()), kPreviewRows);
  preview_->CreateGrid(shown, count, wxGrid::wxGridSelectCells);
  preview_->EnableEditing(false);
  preview_->DisableDragRowSize();
  preview_->SetDefaultCellAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE_VERTICAL);
  for (int c = 0; c < count; ++c) preview_->SetColLabelValue(c, labels[static_cast<size_t>(c)]);
  for (int r = 0; r < shown; ++r) {
    const std::vector<std::string>& fields = rows[static_cast<size_t>(r)];
    // A short row leaves its last cells blank, and fields past the number of headings are not
    // shown.
    for (int c = 0; c < count && c < static_cast<int>(fields.size()); ++c)
      preview_->SetCellValue(r, c, wxString::FromUTF8(fields[static_cast<size_t>(c)]));
  }
  // Row labels are sized for three digits plus a margin.
  preview_->SetRowLabelSize(preview_->GetTextExtent("888").x + 10);
  preview_->SetColLabelSize(preview_->GetCharHeight() + 8);
  preview_->AutoSizeColumns(false);
  // Wide files scroll inside the preview rather than widening the dialog.
  const wxSize best = preview_->GetBestSize();
  // The initial size is the best size plus 10, capped at 640 by 300 pixels, so long files scroll
  // as well.
  preview_->SetInitialSize(wxSize(std::min(best.x + 10, 640), std::min(best.y + 10, 300)));
  top->Add(preview_, 1, wxEXPAND | wxALL, 10);

  top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_RIGHT | wxALL, 5);
  SetSizerAndFit(top);
  Centre(wxBOTH);

  output_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { FollowOutput(); });
  // This handler takes the place of the dialog's own OK handling: the dialog closes only when
  // Accept succeeds, and otherwise stays open after the message shown by Validate.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (Accept()) EndModal(wxID_OK);
  }, wxID_OK);
  output_->SetFocus();
}

// Inputs are listed in column order; the output is wxNOT_FOUND when nothing is selected.
TableColumns ImportTableDialog::Chosen() const {
  TableColumns chosen;
  for (size_t i = 0; i < inputs_.size(); ++i)
    if (inputs_[i]->IsChecked()) chosen.inputs.push_back(static_cast<int>(i));
  chosen.output = output_->GetSelection();
  return chosen;
}

// Example: with output 2, box 2 is unchecked and disabled and every other box is enabled and keeps
// its check; with no selection, every box is enabled.
void ImportTableDialog::FollowOutput() {
  const int output = output_->GetSelection();
  for (size_t i = 0; i < inputs_.size(); ++i) {
    const bool isOutput = static_cast<int>(i) == output;
    if (isOutput) inputs_[i]->SetValue(false);
    inputs_[i]->Enable(!isOutput);
  }
}

// Indices outside the file's columns are ignored: such an input checks no box, and such an output
// leaves nothing selected. FollowOutput runs last, so an output that is also listed among the
// inputs loses its check.
bool ImportTableDialog::TransferDataToWindow() {
  for (size_t i = 0; i < inputs_.size(); ++i)
    inputs_[i]->SetValue(std::find(columns_->inputs.begin(), columns_->inputs.end(), static_cast<int>(i)) !=
                         columns_->inputs.end());
  output_->SetSelection(columns_->output >= 0 && columns_->output < static_cast<int>(inputs_.size())
                            ? columns_->output
                            : wxNOT_FOUND);
  FollowOutput();
  return wxDialog::TransferDataToWindow();
}

bool ImportTableDialog::TransferDataFromWindow() {
  // The base class runs the controls' validators first; columns_ is overwritten only when they
  // pass.
  if (!wxDialog::TransferDataFromWindow()) return false;
  *columns_ = Chosen();
  return true;
}

bool ImportTableDialog::Validate() {
  if (!wxDialog::Validate()) return false;
  // Problem gets the file's column count and returns an empty string for an acceptable choice,
  // otherwise the text to show.
  const std::string problem = Chosen().Problem(static_cast<int>(inputs_.size()));
  if (problem.empty()) return true;
  ShowMessageBox(wxString::FromUTF8(problem), _("Import Table"), wxOK | wxICON_EXCLAMATION, this);
  return false;
}

// Validate runs before the transfer, so a refused choice never reaches columns_.
bool ImportTableDialog::Accept() { return Validate() && TransferDataFromWindow(); }
