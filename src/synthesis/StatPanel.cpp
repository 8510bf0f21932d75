/*
 * Shows the statistics report in an HTML window. BuildReport gathers figures from the document and
 * the controller's workers, renders them and swaps the page in. The clock calls pass to the
 * controller, which owns the period clock.
 */
#include "synthesis/StatPanel.h"

#include <wx/fontmap.h>
#include <wx/html/htmlwin.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "app/CommandIds.h"
#include "document/Document.h"
#include "expr/HtmlTagHandlers.h"
#include "synthesis/StatReport.h"
#include "synthesis/SynthesisController.h"

StatPanel::StatPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE) {
  UseHtmlTagHandlers();
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  html_ = new wxHtmlWindow(this, ID_REPORT_HTML, wxDefaultPosition, wxSize(200, 150),
                           wxHW_SCROLLBAR_AUTO | wxBORDER_NONE | wxHW_NO_SELECTION);
  sizer->Add(html_, 1, wxEXPAND);
  SetSizer(sizer);
}

void StatPanel::Reset() {
  ResetClock();
  BuildReport();
}

void StatPanel::DocumentLoaded() {
  RestoreClock();
  BuildReport();
}

void StatPanel::UpdateTime() {
  if (controller_) controller_->UpdateTime();
}

void StatPanel::StopClock() {
  if (controller_) controller_->StopClock();
}

void StatPanel::ResetClock() {
  // Zeroing the period's seconds before RestoreClock makes the controller's clock go on from 0.
  if (!doc_ || !controller_) return;
  doc_->stats.currentStats.seconds = 0;
  controller_->RestoreClock();
}

void StatPanel::RestoreClock() {
  if (controller_) controller_->RestoreClock();
}

void StatPanel::BuildReport() {
  if (!doc_) return;
  // Brings the period's seconds up to date first, so the report's times are current.
  UpdateTime();
  ReportFigures figures;
  if (!CollectReport(*doc_, controller_ ? &controller_->Workers() : nullptr, figures)) return;
  // The page is UTF-8 text; the meta element says so.
  const std::string html = ReportHtml(figures, "UTF-8");
  // The scroll position is saved and set again around SetPage, and Freeze/Thaw holds off redrawing
  // in between, so a rebuild keeps the reader's place.
  int x = 0, y = 0;
  html_->GetViewStart(&x, &y);
  html_->Freeze();
  page_ = wxString::FromUTF8(html);
  html_->SetPage(page_);
  html_->Scroll(x, y);
  html_->Thaw();
}
