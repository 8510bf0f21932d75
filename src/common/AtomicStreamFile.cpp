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

bool SaveStreamToFile(const std::string& path, const StreamWriter& write) {
  // A folder that cannot take the temporary file fails the save before the
  // writer runs, so nothing of the document is touched for nothing.
  if (::access(FolderOf(path).c_str(), W_OK | X_OK) != 0) {
    LogSysError(Format(Tr("Can't open file %s for writing").c_str(), path.c_str()));
    return false;
  }
  std::ostringstream image(std::ios::binary);
  if (!write(image) || !image) {
    LogError(Format(Tr("Error writing file %s").c_str(), path.c_str()));
    return false;
  }
  std::string reason;
  if (!WriteFileAtomically(path, image.str(), &reason)) {
    LogError(Format(Tr("Error writing file %s").c_str(), path.c_str()) + " (" + reason + ")");
    return false;
  }
  return true;
}
