#include "app/ModalDialogs.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>

namespace {

/// Modals open through ModalScope. Only the window thread shows them.
int openModals = 0;

}  // namespace

ModalScope::ModalScope() { ++openModals; }

ModalScope::~ModalScope() {
  if (--openModals == 0) wxWakeUpIdle();
}

int ShowModalDialog(wxDialog& dialog) {
  ModalScope open;
  return dialog.ShowModal();
}

int ShowMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent) {
  ModalScope open;
  return wxMessageBox(message, caption, style, parent);
}

bool AnyModalOpen() { return openModals > 0; }

void ModalLogGui::Flush() {
  // Flushed at every idle time: counted only when a box is about to show.
  if (!m_bHasMessages) {
    wxLogGui::Flush();
    return;
  }
  ModalScope open;
  wxLogGui::Flush();
}
