#include "ToolkitMessages.h"

#include <dlfcn.h>

namespace {

// GLib's log API, looked up at run time: the toolkit's headers are not part
// of the build, its libraries are loaded with wxGTK.
using LogFunc = void (*)(const char*, int, const char*, void*);
using SetHandler = unsigned (*)(const char*, int, LogFunc, void*);
using RemoveHandler = void (*)(const char*, unsigned);

constexpr int kLevelCritical = 1 << 3, kLevelWarning = 1 << 4;  // G_LOG_LEVEL_CRITICAL, G_LOG_LEVEL_WARNING

template <typename F>
F Find(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

ToolkitMessages::ToolkitMessages() {
  const auto set = Find<SetHandler>("g_log_set_handler");
  if (!set) return;
  for (const char* domain : {"Gtk", "Gdk", "GLib", "GLib-GObject", "Pango"})
    handlers_.emplace_back(domain, set(domain, kLevelCritical | kLevelWarning, &ToolkitMessages::Handle, this));
}

ToolkitMessages::~ToolkitMessages() {
  const auto remove = Find<RemoveHandler>("g_log_remove_handler");
  if (!remove) return;
  for (const auto& h : handlers_) remove(h.first.c_str(), h.second);
}

void ToolkitMessages::Handle(const char* domain, int, const char* message, void* self) {
  static_cast<ToolkitMessages*>(self)->messages_.push_back(std::string(domain ? domain : "") + ": " +
                                                           (message ? message : ""));
}
