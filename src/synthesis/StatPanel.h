#pragma once
// The "Statistics" page of the main window.

#include <wx/panel.h>

class wxHtmlWindow;
struct Document;

/// The Statistics page: an HTML report of counts, times and fitness. For now
/// it shows the report's frame; the figures join it with the statistics data.
class StatPanel : public wxPanel {
 public:
  StatPanel(wxWindow* parent, wxWindowID id);
  /// The frame's document; it outlives the panel.
  void SetDocument(Document* doc) { doc_ = doc; }
  /// A new document: the clock reset and the report rebuilt.
  void Reset();
  /// Builds and shows the report from the document's statistics.
  void BuildReport() {}
  /// The document was read: the report rebuilt from its statistics.
  void DocumentLoaded() {}

 private:
  wxHtmlWindow* html_;
  Document* doc_ = nullptr;
};
