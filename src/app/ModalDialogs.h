#pragma once
// The modal dialogs and message boxes of the window program. Every one is
// shown through these functions (scripts/check-modal-helpers.sh sees to it),
// which count those open: work done at idle time (the check for a project
// file that another program changed) waits while the user has a question or
// a dialog before him, and runs at the first idle time after the last one
// closed. The toolkit keeps running idle handlers inside a modal's loop.

#include <wx/log.h>

class wxDialog;
class wxString;
class wxWindow;

/// Counts one open modal for its lifetime. When the last one ends, the
/// toolkit is asked for an idle time, so that what waited runs at once.
class ModalScope {
 public:
  ModalScope();
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
};

/// `dialog.ShowModal()`, counted as open while it runs.
int ShowModalDialog(wxDialog& dialog);
/// `wxMessageBox`, counted as open while it runs.
int ShowMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent = nullptr);
/// Whether a modal dialog or message box is open. (GTK's message boxes are
/// no top-level windows of the toolkit: only the count knows of them.)
bool AnyModalOpen();

/// The window program's log target: the message boxes in which it shows the
/// errors and warnings count as open modals.
class ModalLogGui : public wxLogGui {
 public:
  void Flush() override;
};
