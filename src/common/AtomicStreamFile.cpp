#include "common/AtomicStreamFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "common/AtomicFile.h"
#include "common/FileLock.h"
#include "common/Log.h"

namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

SaveOutcome SaveStreamToFileQuietly(const std::string& path, const StreamWriter& write,
                                    std::string* reason) {
  // A folder that cannot take the temporary file fails the save before the
  // writer runs, so nothing of the document is touched for nothing.
  if (::access(FolderOf(path).c_str(), W_OK | X_OK) != 0) return SaveOutcome::NotOpened;
  std::ostringstream image(std::ios::binary);
  if (!write(image) || !image) return SaveOutcome::NotWritten;
  // The project's lock, as the command-line tool takes it, is held while the
  // file is replaced: a run of that tool on the same project refuses to
  // start, and a running one makes this save fail instead of being lost.
  FileLock lock;
  AtomicWriteError error;
  if (ReplaceFile(path, image.str(), error, &lock)) return SaveOutcome::Saved;
  if (error.inUse) return SaveOutcome::InUse;
  if (reason) *reason = error.notRegularFile ? Tr("not a regular file") : std::strerror(error.sysError);
  return SaveOutcome::NotWritten;
}

bool SaveStreamToFile(const std::string& path, const StreamWriter& write) {
  std::string reason;
  const SaveOutcome outcome = SaveStreamToFileQuietly(path, write, &reason);
  if (outcome == SaveOutcome::InUse) {
    LogError(Format(Tr("%s is in use by another process").c_str(), path.c_str()));
  } else if (outcome == SaveOutcome::NotOpened) {
    LogSysError(Format(Tr("Can't open file %s for writing").c_str(), path.c_str()));
  } else if (outcome == SaveOutcome::NotWritten) {
    std::string text = Format(Tr("Error writing file %s").c_str(), path.c_str());
    if (!reason.empty()) text += " (" + reason + ")";
    LogError(text);
  }
  return outcome == SaveOutcome::Saved;
}
