/*
 * Copies stat's device, inode, size and nanosecond modification time, with symbolic links
 * followed, so equal snapshots mean the same file unchanged.
 */
#include "common/FileIdentity.h"

#include <sys/stat.h>

#include <cerrno>

FileIdentity::State FileIdentity::Of(const std::string& path, FileIdentity& identity) {
  struct stat st {};
  // ENOTDIR also counts as Missing: a path whose folder part is a file names nothing.
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? State::Missing : State::Unknown;
  identity.device = static_cast<std::uint64_t>(st.st_dev);
  identity.inode = static_cast<std::uint64_t>(st.st_ino);
  identity.size = static_cast<std::int64_t>(st.st_size);
  identity.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return State::Known;
}
