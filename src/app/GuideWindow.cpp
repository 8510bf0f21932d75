/*
 * Shows the HTML user guide in a frame that floats over its parent and finds the guide file near
 * the executable. FindGuide returns the absolute path that the constructor then loads, or an empty
 * string when no candidate exists.
 */
#include "app/GuideWindow.h"

#include <wx/filename.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>

GuideWindow::GuideWindow(wxWindow* parent, const wxString& page)
    : wxFrame(parent, wxID_ANY, _("Formulon Zizi User Guide"), wxDefaultPosition, wxSize(720, 640),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  html_ = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO);
  sizer->Add(html_, 1, wxEXPAND);
  SetSizer(sizer);
  // The page is loaded after the sizer is set, so the HTML window already has its place in the
  // frame when it lays out the page.
  html_->LoadFile(wxFileName(page));
  if (parent) CentreOnParent();
}

wxString GuideWindow::FindGuide(const wxString& exeDir) {
  const wxString sep = wxFILE_SEP_PATH;
  const wxString candidates[] = {
      exeDir + sep + "doc" + sep + "guide.html",
      exeDir + sep + ".." + sep + "share" + sep + "formulon-zizi" + sep + "guide.html",
      exeDir + sep + ".." + sep + "doc" + sep + "guide.html",
  };
  // The candidates are tried in order and the first existing file wins, so the build-folder copy
  // comes before the installed one.
  for (const wxString& path : candidates)
    if (wxFileName::FileExists(path)) {
      wxFileName name(path);
      // Resolves the ".." steps and makes the path absolute, so the returned path no longer
      // depends on the current working folder.
      name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
      return name.GetFullPath();
    }
  return wxString();
}
