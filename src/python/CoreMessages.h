#pragma once
// What the core reports while the Python module calls it. The core hands its
// messages to one Reporter; the module's collects them from every thread
// (workers report too), and each call of the module takes those of its own
// when it ends, with the GIL: a failure raises an exception with the message
// that says why, and the problems of a call that succeeded become Python
// warnings (FormulonWarning). Texts are English: the module, like the
// command line, does not translate.

#include <Python.h>

#include <mutex>
#include <string>
#include <vector>

#include "common/Log.h"

/// Collects the core's messages, from any thread.
class ModuleReporter final : public Reporter {
 public:
  struct Message {
    LogLevel level;
    std::string text;
  };
  /// The reporter the module installs when it is imported; never destroyed,
  /// since workers may report while the interpreter ends.
  static ModuleReporter& Instance();

  void Log(LogLevel level, const std::string& text, int sysError) override;
  /// The messages collected since the last call, oldest first.
  std::vector<Message> Take();

 private:
  std::mutex mutex_;
  std::vector<Message> messages_;
};

/// The messages of one call of the module: those before it are dropped when
/// it begins. Use with the GIL held.
class CallMessages {
 public:
  /// The warning class, a RuntimeWarning, that problems are given to Python as.
  static PyObject*& WarningClass();

  CallMessages() { ModuleReporter::Instance().Take(); }
  /// Gives the errors and warnings reported so far to Python's warnings
  /// module, and with `verbose` writes the status lines ("Threads running:
  /// 2 of 8 ...") to sys.stderr. Throws pybind11::error_already_set when a
  /// warnings filter turns a warning into an error.
  void Warn(bool verbose = false);
  /// The last error or warning reported, which says why a call failed, or
  /// `fallback` when none was.
  std::string Why(const std::string& fallback);
};
