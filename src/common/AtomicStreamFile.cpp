#include "common/AtomicStreamFile.h"

#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "common/AtomicFile.h"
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
  return WriteFileAtomically(path, image.str(), reason) ? SaveOutcome::Saved : SaveOutcome::NotWritten;
}

bool SaveStreamToFile(const std::string& path, const StreamWriter& write) {
  std::string reason;
  const SaveOutcome outcome = SaveStreamToFileQuietly(path, write, &reason);
  if (outcome == SaveOutcome::NotOpened) {
    LogSysError(Format(Tr("Can't open file %s for writing").c_str(), path.c_str()));
  } else if (outcome == SaveOutcome::NotWritten) {
    std::string text = Format(Tr("Error writing file %s").c_str(), path.c_str());
    if (!reason.empty()) text += " (" + reason + ")";
    LogError(text);
  }
  return outcome == SaveOutcome::Saved;
}
