#pragma once
// Records the warnings and critical messages that GTK and GLib print on
// standard error (a failed size assertion, for instance), so a test can
// check that laying out a window prints none.

#include <string>
#include <vector>

class ToolkitMessages {
 public:
  ToolkitMessages();
  ~ToolkitMessages();
  ToolkitMessages(const ToolkitMessages&) = delete;
  ToolkitMessages& operator=(const ToolkitMessages&) = delete;

  /// "Domain: message", in the order they came.
  const std::vector<std::string>& Messages() const { return messages_; }
  /// Whether the toolkit's log functions were found (they are in every wxGTK program).
  bool Active() const { return !handlers_.empty(); }

 private:
  static void Handle(const char* domain, int level, const char* message, void* self);
  std::vector<std::string> messages_;
  std::vector<std::pair<std::string, unsigned>> handlers_;
};
