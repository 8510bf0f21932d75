#pragma once
// Telling whether a file is still the one a program read or wrote.

#include <cstdint>
#include <string>

/// One version of a file: its device and inode tell a file put in its place
/// (a rename, a save by another program), its size and modification time a
/// file rewritten in place (cp over it).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;

  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && mtimeNs == o.mtimeNs;
  }
  bool operator!=(const FileIdentity& o) const { return !(*this == o); }

  enum class State { Known, Missing, Unknown };
  /// The identity of the file `path` denotes (symbolic links followed).
  /// Missing when there is no such file; Unknown when it cannot be examined
  /// (errno tells why).
  static State Of(const std::string& path, FileIdentity& identity);
};
