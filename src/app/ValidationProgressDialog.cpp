#include "app/ValidationProgressDialog.h"

#include <wx/intl.h>

#include <algorithm>
#include <climits>

#include "app/AppConfig.h"

namespace {

wxString CountText(std::size_t done, std::size_t total) {
  return wxString::Format(_("Validating results: %zu of %zu"), done, total);
}

}  // namespace

ValidationProgressDialog::~ValidationProgressDialog() = default;

void ValidationProgressDialog::Begin(std::size_t total) {
  total_ = total;
  stopped_ = false;
  // Quick ones show nothing.
  next_ = Clock::now() + std::chrono::milliseconds(500);
}

bool ValidationProgressDialog::Continue(std::size_t done) {
  if (stopped_) return false;
  if (updateForTests) {
    stopped_ = !updateForTests(done, CountText(done, total_));
    return !stopped_;
  }
  const Clock::time_point now = Clock::now();
  if (now < next_) return true;
  next_ = now + std::chrono::milliseconds(100);
  // The dialog counts in int.
  const int maximum = static_cast<int>(std::min<std::size_t>(std::max<std::size_t>(total_, 1), INT_MAX));
  const int value = static_cast<int>(std::min<std::size_t>(done, static_cast<std::size_t>(maximum)));
  if (!dialog_) {
    // Sized for the widest count the text will show.
    modal_ = std::make_unique<ModalScope>();
    dialog_ = std::make_unique<wxProgressDialog>(kAppName, CountText(total_, total_) + "      ", maximum, parent_,
                                                 wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME);
  }
  // Update also lets the window handle its events, Cancel among them.
  if (!dialog_->Update(value, CountText(done, total_))) stopped_ = true;
  return !stopped_;
}

void ValidationProgressDialog::End() {
  dialog_.reset();
  modal_.reset();
}
