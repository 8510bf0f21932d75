#include "common/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

FileLock::Result FileLock::TryLock(const std::string& path) {
  Release();
  sysError_ = 0;
  // A save by another process may replace the file between our open and our
  // flock; the lock then sits on a file nobody will read again. Try anew.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      sysError_ = errno;
      return sysError_ == ENOENT ? Result::Missing : Result::Failed;
    }
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      const bool regular = S_ISREG(held.st_mode);
      sysError_ = regular ? errno : 0;
      ::close(fd);
      return regular ? Result::Failed : Result::NotRegular;
    }
    int rc;
    do {
      rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      const int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK) return Result::InUse;
      sysError_ = err;
      return Result::Failed;
    }
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      fd_ = fd;
      return Result::Locked;
    }
    ::close(fd);
  }
  sysError_ = EAGAIN;
  return Result::Failed;
}

void FileLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the flock
  fd_ = -1;
}

void FileLock::Adopt(int fd) {
  Release();
  fd_ = fd;
}
