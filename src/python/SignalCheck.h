#pragma once
// Ctrl+C while the core works without the GIL. Python runs its signal
// handlers only when asked (PyErr_CheckSignals, in the main thread), so a
// long call of the core that released the GIL asks now and then; when a
// handler raises (Ctrl+C raises KeyboardInterrupt), the work stops as its
// Stop command would, and the exception is raised once the core's data are
// whole again.

#include <pybind11/pybind11.h>

#include <chrono>
#include <memory>

#include "document/Document.h"

/// Runs Python's signal handlers at most every kIntervalMs and keeps the
/// exception one raised.
class SignalCheck {
 public:
  static constexpr int kIntervalMs = 100;

  SignalCheck() = default;
  SignalCheck(const SignalCheck&) = delete;
  SignalCheck& operator=(const SignalCheck&) = delete;
  /// Drops an exception not raised (takes the GIL for it).
  ~SignalCheck();

  /// Whether a handler has raised: the work should stop. Call without the
  /// GIL; takes it to run the handlers, when kIntervalMs have passed since
  /// the last time.
  bool Raised();
  /// Raises the handler's exception, when one was raised. Call with the GIL.
  void Rethrow();

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
  std::unique_ptr<pybind11::error_already_set> error_;
};

/// Stops a revalidation when a signal handler raises: reading a project
/// judges every formula anew, which takes long on a goal of millions of rows.
class SignalObserver final : public RevalidationObserver {
 public:
  explicit SignalObserver(SignalCheck& check) : check_(check) {}
  bool Continue(std::size_t) override { return !check_.Raised(); }

 private:
  SignalCheck& check_;
};
