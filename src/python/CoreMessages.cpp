/*
 * Collects the core's messages in one process-wide buffer guarded by a mutex and hands them to
 * Python when a module call ends. Log appends from any thread; Take swaps the buffer out, so each
 * message is handed over at most once. Warn turns problems into Python warnings, while Why picks
 * the last problem as the reason for a failure.
 */
#include "python/CoreMessages.h"

#include <pybind11/pybind11.h>

#include <cstring>

namespace py = pybind11;

namespace {

// Errors, warnings and system errors count as problems; status lines and any other level do not.
bool IsProblem(LogLevel level) {
  return level == LogLevel::Error || level == LogLevel::Warning || level == LogLevel::SysError;
}

}  // namespace

ModuleReporter& ModuleReporter::Instance() {
  static ModuleReporter* reporter = new ModuleReporter;
  return *reporter;
}

void ModuleReporter::Log(LogLevel level, const std::string& text, int sysError) {
  std::string line = text;
  // Only a system error with a nonzero code gets the C library's text for that code appended in
  // parentheses, and this formatting happens before the lock is taken.
  if (level == LogLevel::SysError && sysError != 0) line += Format(" (%s)", std::strerror(sysError));
  std::lock_guard<std::mutex> lock(mutex_);
  // A flood (a worker failing over and over) keeps its first messages.
  if (messages_.size() < 1000) messages_.push_back({level, std::move(line)});
}

std::vector<ModuleReporter::Message> ModuleReporter::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Message> taken;
  // Swapping hands the whole buffer to the caller and leaves messages_ empty.
  taken.swap(messages_);
  return taken;
}

PyObject*& CallMessages::WarningClass() {
  static PyObject* warning = nullptr;
  return warning;
}

void CallMessages::Warn(bool verbose) {
  for (const ModuleReporter::Message& m : ModuleReporter::Instance().Take()) {
    if (IsProblem(m.level)) {
      // Stack level 2 ties the warning to the Python caller's line. A nonzero return means a
      // filter raised, and the rest of this batch has already been taken from the buffer.
      if (PyErr_WarnEx(WarningClass(), m.text.c_str(), 2) != 0) throw py::error_already_set();
    } else if (verbose && m.level == LogLevel::Status) {
      // Status lines go through sys.stderr's write with a newline added, so they follow any
      // redirection of sys.stderr made in Python.
      py::module_::import("sys").attr("stderr").attr("write")(m.text + "\n");
    }
  }
}

std::string CallMessages::Why(const std::string& fallback) {
  std::string why = fallback;
  for (const ModuleReporter::Message& m : ModuleReporter::Instance().Take())
    if (IsProblem(m.level)) why = m.text;
  return why;
}
