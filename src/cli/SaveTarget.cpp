#include "cli/SaveTarget.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cli/CliOutput.h"
#include "common/AtomicFile.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

// The name without folder and ".flx"; `extension` gets ".flx" when it was there.
std::string StemOf(const std::string& path, std::string& extension) {
  std::string name = path.substr(FolderOf(path).size());
  extension.clear();
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".flx") == 0) {
    extension = ".flx";
    name.resize(name.size() - 4);
  }
  return name;
}

// `stem` + `tail`, the stem cut (never inside a UTF-8 sequence) so that the
// whole fits a file name.
std::string Fit(std::string stem, const std::string& tail) {
  if (stem.size() + tail.size() > NAME_MAX) {
    size_t cut = NAME_MAX > tail.size() ? NAME_MAX - tail.size() : 0;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return stem + tail;
}

std::string Reason(const AtomicWriteError& error) {
  if (error.inUse) return "in use by another process";
  if (error.notRegularFile) return "not a regular file";
  return Format("error %d: %s", error.sysError, std::strerror(error.sysError));
}

// The folders tried, in order, for a recovered run.
std::vector<std::string> RecoveryFolders() {
  std::vector<std::string> folders;
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  if (state && state[0] == '/')
    folders.push_back(std::string(state) + "/formulon-zizi");
  else if (home && home[0] == '/')
    folders.push_back(std::string(home) + "/.local/state/formulon-zizi");
  const char* tmp = std::getenv("TMPDIR");
  folders.push_back(tmp && tmp[0] == '/' ? tmp : "/tmp");
  return folders;
}

}  // namespace

std::string FreeSiblingName(const std::string& path) {
  std::string extension;
  const std::string stem = StemOf(path, extension);
  for (int n = 1;; ++n) {
    const std::string candidate = FolderOf(path) + Fit(stem, "-" + std::to_string(n) + extension);
    if (!Exists(candidate)) return candidate;
  }
}

std::string RecoveryName(const std::string& folder, const std::string& path) {
  std::string extension;
  const std::string stem = StemOf(path, extension);
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "-recovered-%Y%m%d-%H%M%S", &local);
  for (int n = 0;; ++n) {
    const std::string tail = stamp + (n ? "-" + std::to_string(n) : std::string()) + ".flx";
    const std::string candidate = folder + "/" + Fit(stem, tail);
    if (!Exists(candidate)) return candidate;
  }
}

bool SaveTarget::Lock(bool json) {
  if (LockProjectFile(path_, lock_)) return true;
  if (json) ReportFailure(TheReporter().lastProblem, true);
  return false;
}

void SaveTarget::Remember() {
  identityKnown_ = FileIdentity::Of(path_, identity_) == FileIdentity::State::Known;
}

bool SaveTarget::Prepare(Document& doc, bool json) {
  FileIdentity now;
  if (FileIdentity::Of(path_, now) == FileIdentity::State::Missing) {
    // Created now, locked before it has its name: a second run saving to the
    // same new name is refused from its start instead of losing its run at
    // the end.
    if (!SaveProjectFile(path_, doc, WriteHooks(), &lock_)) {
      if (json) ReportFailure(TheReporter().lastProblem, true);
      return false;
    }
    Remember();
    return true;
  }
  AtomicWriteError error;
  if (!CheckReplaceable(path_, error)) {
    ReportFailure(Format("Can't save the run to %s (%s); nothing was run", path_.c_str(), Reason(error).c_str()),
                  json);
    return false;
  }
  Remember();
  return true;
}

void SaveTarget::FollowOutsideChange() {
  if (moved_ || !identityKnown_) return;
  FileIdentity now;
  // A file deleted meanwhile is simply made again.
  if (FileIdentity::Of(path_, now) != FileIdentity::State::Known || now == identity_) return;
  const std::string changed = path_;
  path_ = FreeSiblingName(changed);
  moved_ = true;
  lock_.Release();
  LogError(Format("%s was changed by another program during the run; it is kept as it is, and the run is saved to %s",
                  changed.c_str(), path_.c_str()));
}

void SaveTarget::Autosave(Document& doc, const WriteHooks& hooks) {
  FollowOutsideChange();
  if (SaveProjectFile(path_, doc, hooks, &lock_)) Remember();
}

int SaveTarget::SaveFinal(Document& doc) {
  FollowOutsideChange();
  if (SaveProjectFile(path_, doc, WriteHooks(), &lock_)) return moved_ ? kExitFailure : kExitOk;
  // The run must not be lost: it goes where a file can be made.
  for (const std::string& folder : RecoveryFolders()) {
    if (!MakeDirs(folder)) continue;
    const std::string recovery = RecoveryName(folder, path_);
    bool saved;
    {
      ScopedQuietReporter quiet;  // a failure here is followed by the next folder
      FileLock lock;
      saved = SaveProjectFile(recovery, doc, WriteHooks(), &lock);
    }
    if (saved) {
      LogError(Format("The run could not be saved to %s; it is saved to %s", path_.c_str(), recovery.c_str()));
      path_ = recovery;
      moved_ = true;
      return kExitFailure;
    }
  }
  LogError(Format("The run could not be saved to %s, nor to a recovery file", path_.c_str()));
  return kExitFailure;
}
