#pragma once
// One writer per file: an advisory lock (flock) that every program writing a
// project takes, so that a second writer is refused instead of silently
// overwriting the first one's work.

#include <string>

/// An exclusive advisory lock on a file, held until Release or destruction.
///
/// The lock belongs to the file's inode. A save replaces the file by a new
/// inode (WriteFileAtomically); when given this lock, the writer locks the new
/// file before it takes the name and then moves the lock to it (Adopt), so the
/// lock stays on whatever file the name denotes. A lock taken on a file that a
/// concurrent save has just replaced is noticed and taken again on the new
/// file.
class FileLock {
 public:
  enum class Result {
    Locked,      ///< the lock is held
    InUse,       ///< another process (or another FileLock) holds it
    Missing,     ///< there is no file of that name yet; nothing is held
    NotRegular,  ///< the name denotes a FIFO, device, folder ...; nothing is held
    Failed,      ///< the file cannot be opened; SysError tells why
  };

  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  /// Tries to take the lock on the file `path` denotes (symbolic links
  /// followed) without waiting. Releases a lock held before.
  Result TryLock(const std::string& path);
  bool Held() const { return fd_ >= 0; }
  void Release();
  int SysError() const { return sysError_; }

  /// Takes over `fd`, which must already hold the flock on the file that has
  /// just replaced the locked one; the old lock is released. Used by the writer.
  void Adopt(int fd);

 private:
  int fd_ = -1;
  int sysError_ = 0;
};
