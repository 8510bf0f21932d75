/*
 * Registers and unregisters the project file type in the current user's freedesktop.org
 * directories. FileTypePlaces supplies every path, taken from the XDG variables. ProbeFileType
 * reads mimeapps.list, the desktop entry and the icon and package files to classify the current
 * state. RegisterFileType uses that state to decide whether to write, ask, remove or do nothing.
 * Files are written atomically and compared byte for byte against the texts built here, and the
 * MIME and desktop databases are refreshed last through external tools found on PATH.
 */
#include "app/FileTypeRegistration.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "common/AtomicFile.h"
#include "common/Log.h"

extern char** environ;

const char* const kProjectMimeType = "application/x-formulon-project";
const char* const kDesktopEntryName = "formulon-zizi.desktop";

namespace {

const char* const kDefaultGroup = "[Default Applications]";

// An unset variable reads as an empty string.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Fails only when the file can't be opened or a read error occurs; the content is taken unchanged,
// line ends included.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return !in.bad();
}

// A path with no '/' comes back whole, since rfind's npos makes substr take everything.
std::string DirOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A line made only of blanks, tabs or carriage returns trims to an empty string.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

/// The value of `key` in `group` of a desktop-style key file; false when absent.
bool KeyFileValue(const std::string& text, const std::string& group, const std::string& key,
                  std::string& value) {
  bool inGroup = false;
  // A group header switches the search on or off, and only the first matching key inside the named
  // group counts.
  for (const std::string& raw : Lines(text)) {
    const std::string line = Trim(raw);
    if (!line.empty() && line[0] == '[') {
      inGroup = line == group;
      continue;
    }
    if (!inGroup) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos || Trim(line.substr(0, eq)) != key) continue;
    value = Trim(line.substr(eq + 1));
    return true;
  }
  return false;
}

/// mimeapps.list lists several entries separated by ';'; the first is the default.
std::string FirstEntry(const std::string& list) {
  const auto semi = list.find(';');
  return Trim(semi == std::string::npos ? list : list.substr(0, semi));
}

/// Sets (value non-empty) or removes (value empty, only when it names
/// `onlyIfValue`) our type's line in the default group of mimeapps.list,
/// keeping every other line as it is.
bool EditMimeApps(const std::string& path, const std::string& value, const std::string& onlyIfValue) {
  std::string text;
  const bool existed = ReadFile(path, text);
  std::vector<std::string> lines = existed ? Lines(text) : std::vector<std::string>();
  const std::string key = kProjectMimeType;
  bool inGroup = false, done = false;
  int groupLine = -1;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    const std::string line = Trim(lines[i]);
    if (!line.empty() && line[0] == '[') {
      inGroup = line == kDefaultGroup;
      if (inGroup) groupLine = static_cast<int>(i);
      continue;
    }
    if (!inGroup) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos || Trim(line.substr(0, eq)) != key) continue;
    if (!value.empty()) {
      lines[i] = key + "=" + value + ";";
    } else if (FirstEntry(line.substr(eq + 1)) == onlyIfValue) {
      lines.erase(lines.begin() + static_cast<long>(i));
    } else {
      // The default belongs to another application, so the file is left unwritten.
      return true;
    }
    done = true;
  }
  if (!done) {
    // Nothing to remove and no line present, so the file stays as it is.
    if (value.empty()) return true;
    const std::string entry = key + "=" + value + ";";
    if (groupLine < 0) {
      // A blank line keeps the new group apart from the text before it.
      if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
      lines.push_back(kDefaultGroup);
      lines.push_back(entry);
    } else {
      // The entry goes directly below the group header, so other keys keep their order.
      lines.insert(lines.begin() + groupLine + 1, entry);
    }
  }
  std::string out;
  // Every line gets a newline, so the file always ends with one even if it didn't before.
  for (const std::string& l : lines) out += l + "\n";
  return MakeDirs(DirOf(path)) && WriteFileAtomically(path, out);
}

bool IsExecutable(const std::string& name, std::string& found) {
  const std::string path = Env("PATH");
  std::istringstream in(path);
  std::string dir;
  // PATH directories are tried in order and empty entries are skipped; the first candidate with
  // execute permission wins, and an unset PATH finds nothing.
  while (std::getline(in, dir, ':')) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) {
      found = candidate;
      return true;
    }
  }
  return false;
}

/// Runs a database tool quietly and waits for it; a missing tool is no error.
void RunTool(const char* tool, const std::string& arg) {
  std::string path;
  if (!IsExecutable(tool, path)) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The tool's stdout and stderr go to /dev/null so nothing reaches the user's terminal.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // argv needs non-const char pointers, so the path and argument are copied into NUL-terminated
  // buffers; argv[0] is the full path found on PATH.
  std::vector<char> a0(path.begin(), path.end()), a1(arg.begin(), arg.end());
  a0.push_back('\0');
  a1.push_back('\0');
  char* argv[] = {a0.data(), a1.data(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ) == 0) {
    int status;
    // Waiting is retried after signal interruptions; a failed spawn is ignored.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

void UpdateDatabases(const FileTypePlaces& places) {
  RunTool("update-mime-database", places.dataHome + "/mime");
  RunTool("update-desktop-database", places.dataHome + "/applications");
}

bool FileHolds(const std::string& path, const std::string& content) {
  std::string text;
  return ReadFile(path, text) && text == content;
}

// Unlinks only a file whose whole content matches, so a user's or another program's edited file
// survives.
void RemoveIfHolds(const std::string& path, const std::string& content) {
  if (FileHolds(path, content)) ::unlink(path.c_str());
}

void Error(const char* format, const char* key) { LogError(Format(Tr(format).c_str(), key)); }

}  // namespace

std::string MimePackageText() {
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "  <mime-type type=\"") +
         kProjectMimeType +
         "\">\n"
         "    <comment>Formulon project file</comment>\n"
         "    <glob pattern=\"*.flx\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

std::string DesktopEntryText(const std::string& executable, const std::string& icon) {
  return std::string(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Formulon Zizi\n"
             "Comment=Finds a formula y = f(x) for a set of goal points\n"
             "Exec=") +
         DesktopExecLine(executable) + "\n" +
         (icon.empty() ? std::string() : "Icon=" + icon + "\n") +
         "Terminal=false\n"
         "Categories=Education;Science;Math;\n"
         "MimeType=" +
         kProjectMimeType + ";\n";
}

FileTypePlaces FileTypePlaces::FromEnvironment(const std::string& executable, const std::string& iconXpm,
                                               const std::string& appIconSvg) {
  FileTypePlaces p;
  const std::string home = Env("HOME");
  p.dataHome = Env("XDG_DATA_HOME");
  // Empty or relative XDG values are ignored in favour of the HOME-based default, e.g.
  // XDG_DATA_HOME="data" gives $HOME/.local/share.
  if (p.dataHome.empty() || p.dataHome[0] != '/') p.dataHome = home + "/.local/share";
  p.configHome = Env("XDG_CONFIG_HOME");
  if (p.configHome.empty() || p.configHome[0] != '/') p.configHome = home + "/.config";
  p.executable = executable;
  p.iconXpm = iconXpm;
  p.appIconSvg = appIconSvg;
  return p;
}

std::string FileTypePlaces::MimePackagePath() const {
  return dataHome + "/mime/packages/formulon-zizi.xml";
}
std::string FileTypePlaces::DesktopEntryPath() const {
  return dataHome + "/applications/" + kDesktopEntryName;
}
std::string FileTypePlaces::IconPath() const {
  return dataHome + "/icons/hicolor/32x32/mimetypes/application-x-formulon-project.xpm";
}
std::string FileTypePlaces::AppIconPath() const { return dataHome + "/icons/hicolor/scalable/apps/formulon-zizi.svg"; }
std::string FileTypePlaces::AppIconName() const { return appIconSvg.empty() ? std::string() : "formulon-zizi"; }
std::string FileTypePlaces::MimeAppsPath() const { return configHome + "/mimeapps.list"; }

// Two passes: the path is quoted with backslash escapes, then backslashes are doubled and '%' is
// doubled. For example /a$b/100% becomes "/a\\$b/100%%" %f.
std::string DesktopExecLine(const std::string& executable) {
  // Quoted argument of the desktop entry specification, then escaped once
  // more as a key-file string (backslashes doubled); '%' is doubled for the
  // field codes.
  std::string quoted = "\"";
  for (char c : executable) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += "\"";
  std::string out;
  for (char c : quoted) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '%')
      out += "%%";
    else
      out += c;
  }
  return out + " %f";
}

FileTypeState ProbeFileType(const FileTypePlaces& places) {
  std::string apps, value;
  // No mimeapps.list, or no default for the type, means nobody owns it.
  if (!ReadFile(places.MimeAppsPath(), apps) ||
      !KeyFileValue(apps, kDefaultGroup, kProjectMimeType, value))
    return FileTypeState::None;
  // Only the first listed entry is the default, so our entry listed second still counts as
  // another's.
  if (FirstEntry(value) != kDesktopEntryName) return FileTypeState::OwnedByOther;
  std::string entry, exec;
  if (!ReadFile(places.DesktopEntryPath(), entry) ||
      !KeyFileValue(entry, "[Desktop Entry]", "Exec", exec))
    return FileTypeState::None;
  if (exec != DesktopExecLine(places.executable)) return FileTypeState::OwnedByOther;
  // Every installed file must match exactly what this executable writes; any difference leaves the
  // state as None so registering rewrites it.
  const bool iconOurs = FileHolds(places.IconPath(), places.iconXpm) &&
                        (places.appIconSvg.empty() || FileHolds(places.AppIconPath(), places.appIconSvg)) &&
                        FileHolds(places.MimePackagePath(), MimePackageText()) &&
                        entry == DesktopEntryText(places.executable, places.AppIconName());
  return iconOurs ? FileTypeState::Ours : FileTypeState::None;
}

void RegisterFileType(bool reg, bool force, const FileTypePlaces& places,
                      const std::function<bool()>& askOverride) {
  const FileTypeState state = ProbeFileType(places);
  if (!reg) {
    // Another program's registration is never touched; in the None state our matching files are
    // still removed.
    if (state == FileTypeState::OwnedByOther) return;
    RemoveIfHolds(places.MimePackagePath(), MimePackageText());
    RemoveIfHolds(places.DesktopEntryPath(), DesktopEntryText(places.executable, places.AppIconName()));
    RemoveIfHolds(places.IconPath(), places.iconXpm);
    if (!places.appIconSvg.empty()) RemoveIfHolds(places.AppIconPath(), places.appIconSvg);
    // The empty value means remove, and only when our entry is the type's first default.
    EditMimeApps(places.MimeAppsPath(), "", kDesktopEntryName);
    UpdateDatabases(places);
    return;
  }
  if (state == FileTypeState::Ours) return;
  // An empty askOverride counts as a refusal.
  if (state == FileTypeState::OwnedByOther && !force && !(askOverride && askOverride())) return;

  // The type and its glob, then the type's default application.
  if (!MakeDirs(DirOf(places.MimePackagePath())) ||
      !WriteFileAtomically(places.MimePackagePath(), MimePackageText()))
    Error(TR_NOOP("Can't create '%s' registry key"), ".flx");
  EditMimeApps(places.MimeAppsPath(), kDesktopEntryName, "");
  // The application and its open command.
  if (!MakeDirs(DirOf(places.DesktopEntryPath())))
    Error(TR_NOOP("Can't create '%s' registry key"), "Formulon Zizi");
  else if (!WriteFileAtomically(places.DesktopEntryPath(),
                                DesktopEntryText(places.executable, places.AppIconName())))
    Error(TR_NOOP("Can't set registry value for '%s' key"), "open");
  // The project file's icon.
  if (!MakeDirs(DirOf(places.IconPath())))
    Error(TR_NOOP("Can't create '%s' registry key"), "DefaultIcon");
  else if (!WriteFileAtomically(places.IconPath(), places.iconXpm))
    Error(TR_NOOP("Can't set registry value for '%s' key"), "DefaultIcon");
  // The application's icon, which the desktop entry names.
  if (!places.appIconSvg.empty() &&
      (!MakeDirs(DirOf(places.AppIconPath())) || !WriteFileAtomically(places.AppIconPath(), places.appIconSvg)))
    Error(TR_NOOP("Can't set registry value for '%s' key"), "Icon");
  // The tools run after every file is in place, so the databases see the new package and entry.
  UpdateDatabases(places);
}
