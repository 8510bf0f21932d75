#pragma once
// Faults injected into file saving: a rename that fails after the new content
// is complete, and a file size limit that makes writing fail half way; a file
// that cannot be read beyond a point; and another process's doings between a
// file's opening and its locking.

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <string>

/// While alive, every rename() and renameat() of this process fails with EIO
/// and leaves both names as they were (the test binary's own definitions of
/// the two functions take the place of the C library's).
class FailRenames {
 public:
  FailRenames();
  ~FailRenames();
  FailRenames(const FailRenames&) = delete;
  FailRenames& operator=(const FailRenames&) = delete;
  /// How many renames were refused.
  int Refused() const;
};

/// While alive, read() on any descriptor of the file `path` (the same file,
/// whatever name opened it) fails with EIO once `bytes` of it have been read,
/// as on a failing disk; a read that would cross that point stops there. The
/// test binary's own definition of read takes the place of the C library's.
class FailReadsAfter {
 public:
  FailReadsAfter(const std::string& path, off_t bytes);
  ~FailReadsAfter();
  FailReadsAfter(const FailReadsAfter&) = delete;
  FailReadsAfter& operator=(const FailReadsAfter&) = delete;
  /// How many reads failed.
  int Failed() const;
};

/// While alive, the next flock() of this process first runs `action` (the
/// test binary's own definition of flock takes the place of the C library's),
/// as another process may act between a taker's open and its lock. Calls made
/// by the action itself lock as usual.
class BeforeNextFlock {
 public:
  explicit BeforeNextFlock(std::function<void()> action);
  ~BeforeNextFlock();
  BeforeNextFlock(const BeforeNextFlock&) = delete;
  BeforeNextFlock& operator=(const BeforeNextFlock&) = delete;
  /// Whether the action has run.
  bool Ran() const;
};

/// While alive, files of this process cannot grow beyond `bytes` (a write
/// beyond fails with EFBIG, as on a full disk; SIGXFSZ is ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = nullptr;
};

/// The whole content of a file ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);
/// The names in `dir` other than "." and "..", sorted.
std::string ListFolder(const std::string& dir);
