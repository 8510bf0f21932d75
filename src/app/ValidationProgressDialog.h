#pragma once
// The window's side of a long revalidation: a thousand results on a goal of
// millions of points take minutes, during which the window shows how far it
// is and lets the user stop.

#include <wx/progdlg.h>
#include <wx/string.h>
#include <wx/window.h>

#include <chrono>
#include <functional>
#include <memory>

#include "app/ModalDialogs.h"
#include "document/Document.h"

/// Watches the revalidations of the window's thread (install it with a
/// RevalidationWatch around the work): after half a second a progress dialog
/// with the count and a Cancel button appears, modal to the application;
/// Cancel stops the revalidation at once, even inside one judgement.
class ValidationProgressDialog : public RevalidationObserver {
 public:
  explicit ValidationProgressDialog(wxWindow* parent) : parent_(parent) {}
  ~ValidationProgressDialog() override;

  void Begin(std::size_t total) override;
  bool Continue(std::size_t done) override;
  void End() override;

  /// Whether the user stopped the last revalidation.
  bool Stopped() const { return stopped_; }

  /// Tests replace the dialog: called at every step instead of the dialog's
  /// Update, with the count and the text shown; false is Cancel.
  std::function<bool(std::size_t done, const wxString& text)> updateForTests;

 private:
  using Clock = std::chrono::steady_clock;
  wxWindow* parent_;
  std::unique_ptr<wxProgressDialog> dialog_;
  /// The dialog counts as an open modal: idle work waits until it closes.
  std::unique_ptr<ModalScope> modal_;
  std::size_t total_ = 0;
  Clock::time_point next_;
  bool stopped_ = false;
};
