#pragma once
// The "Statistics" page of the main window.

#include <wx/panel.h>

class wxHtmlWindow;
class SynthesisController;
struct Document;

/// The Statistics page: an HTML report of counts, times and fitness, in
/// total, for the current period and per worker. The period clock is the
/// controller's; the page's clock operations pass to it.
class StatPanel : public wxPanel {
 public:
  StatPanel(wxWindow* parent, wxWindowID id);
  /// The frame's document; it outlives the panel.
  void SetDocument(Document* doc) { doc_ = doc; }
  /// The controller whose workers and period clock the report shows.
  void SetController(SynthesisController* controller) { controller_ = controller; }
  /// A new document: the clock reset and the report rebuilt.
  void Reset();
  /// Builds and shows the report from the document's statistics; when a lock
  /// cannot be taken the page stays as it was.
  void BuildReport();
  /// The document was read: the clock continues from the period's seconds.
  void DocumentLoaded();

  // The period clock.
  void StartClock() {}
  void UpdateTime();
  void StopClock();
  void ResetClock();
  void RestoreClock();

  wxHtmlWindow* Html() const { return html_; }
  /// The page last shown (for checks).
  const wxString& Page() const { return page_; }

 private:
  wxHtmlWindow* html_;
  Document* doc_ = nullptr;
  SynthesisController* controller_ = nullptr;
  wxString page_;
};
