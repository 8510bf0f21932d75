/*
 * Polls Python's signal handlers from core work running without the GIL, keeping a raised
 * exception until Rethrow.
 */
#include "python/SignalCheck.h"

namespace py = pybind11;

SignalCheck::~SignalCheck() {
  if (error_) {
    // Releasing the stored Python exception changes reference counts, so it needs the GIL.
    py::gil_scoped_acquire gil;
    error_.reset();
  }
}

bool SignalCheck::Raised() {
  if (error_) return true;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < std::chrono::milliseconds(kIntervalMs)) return false;
  last_ = now;
  py::gil_scoped_acquire gil;
  if (PyErr_CheckSignals() != 0) error_ = std::make_unique<py::error_already_set>();
  return error_ != nullptr;
}

void SignalCheck::Rethrow() {
  if (!error_) return;
  py::error_already_set error = std::move(*error_);
  error_.reset();
  throw error;
}
