#pragma once
// The user guide: an HTML page installed with the program, shown in a window
// of its own beside the main window.

#include <wx/frame.h>

class wxHtmlWindow;

/// A window that shows the user guide. It is not modal, so the guide can stay
/// open beside the main window while the user works.
class GuideWindow : public wxFrame {
 public:
  /// Shows `page` (a file path). The window deletes itself when closed.
  GuideWindow(wxWindow* parent, const wxString& page);

  /// Where the guide is for a program in `exeDir`: "doc/guide.html" beside the
  /// executable (the build folder), or "share/formulon-zizi/guide.html" beside
  /// its "bin" folder once installed, or "doc/guide.html" one folder up (the
  /// test programs of the build folder). Empty when none of them exists.
  static wxString FindGuide(const wxString& exeDir);

  wxHtmlWindow* Html() const { return html_; }

 private:
  wxHtmlWindow* html_;
};
