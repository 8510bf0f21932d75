/*
 * Injects file faults into the test program by defining its own read, flock, rename and renameat,
 * which pass straight to the kernel through syscall unless a guard object is alive. FailRenames
 * makes renames fail with EIO, FailReadsAfter cuts reads of one file at a byte offset,
 * BeforeNextFlock runs an action once before the next lock, and FileSizeLimit lowers the file-size
 * limit; each undoes its setting when destroyed.
 */
#include "FileFaults.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

// A count rather than a flag, so FailRenames guards can nest; renames fail while any of them is
// alive.
std::atomic<int> failing{0};
std::atomic<int> refused{0};

bool Refuse() {
  if (failing.load() == 0) return false;
  ++refused;
  errno = EIO;
  return true;
}

// The file whose reads fail, by device and inode; armed while a FailReadsAfter lives.
std::atomic<bool> readFaultArmed{false};
dev_t readFaultDevice = 0;
ino_t readFaultInode = 0;
off_t readFaultLimit = 0;
std::atomic<int> failedReads{0};

std::mutex flockLock;
std::function<void()> beforeFlock;  // armed by BeforeNextFlock, taken by the next flock
bool flockActionRan = false;

}  // namespace

// The file is matched by device and inode, so every descriptor open on it is cut. With a limit of
// 100 and the offset at 90, a request for 4096 bytes reads 10; the next read, at 100, fails with
// EIO and is counted.
extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  struct stat st {};
  if (readFaultArmed.load() && ::fstat(fd, &st) == 0 && st.st_dev == readFaultDevice &&
      st.st_ino == readFaultInode) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at >= readFaultLimit) {
      ++failedReads;
      errno = EIO;
      return -1;
    }
    count = std::min(count, static_cast<size_t>(readFaultLimit - at));
  }
  return ::syscall(SYS_read, fd, buffer, count);
}

FailReadsAfter::FailReadsAfter(const std::string& path, off_t bytes) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  readFaultDevice = st.st_dev;
  readFaultInode = st.st_ino;
  readFaultLimit = bytes;
  failedReads = 0;
  readFaultArmed = true;
}
FailReadsAfter::~FailReadsAfter() { readFaultArmed = false; }
int FailReadsAfter::Failed() const { return failedReads.load(); }

extern "C" int flock(int fd, int operation) {
  std::function<void()> action;
  {
    std::lock_guard<std::mutex> guard(flockLock);
    // Swapping the action out under the lock makes it run once, for the first flock only; it runs
    // after the lock is released, so it may itself call flock or arm another action without
    // deadlocking.
    action.swap(beforeFlock);
  }
  if (action) {
    action();
    std::lock_guard<std::mutex> guard(flockLock);
    flockActionRan = true;
  }
  return static_cast<int>(::syscall(SYS_flock, fd, operation));
}

BeforeNextFlock::BeforeNextFlock(std::function<void()> action) {
  std::lock_guard<std::mutex> guard(flockLock);
  beforeFlock = std::move(action);
  flockActionRan = false;
}
BeforeNextFlock::~BeforeNextFlock() {
  std::lock_guard<std::mutex> guard(flockLock);
  beforeFlock = nullptr;
}
bool BeforeNextFlock::Ran() const {
  std::lock_guard<std::mutex> guard(flockLock);
  return flockActionRan;
}

extern "C" int rename(const char* from, const char* to) {
  if (Refuse()) return -1;
  return static_cast<int>(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) {
  if (Refuse()) return -1;
  return static_cast<int>(::syscall(SYS_renameat, fromDir, from, toDir, to));
}

FailRenames::FailRenames() {
  refused = 0;
  ++failing;
}
FailRenames::~FailRenames() { --failing; }
int FailRenames::Refused() const { return refused.load(); }

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  // SIGXFSZ is ignored so that a write past the limit fails with EFBIG instead of ending the
  // process.
  savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  getrlimit(RLIMIT_FSIZE, &saved_);
  rlimit limit = saved_;
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  // The old limit comes back before the old handler, so no write can pass the lowered limit while
  // the default signal action is in place.
  setrlimit(RLIMIT_FSIZE, &saved_);
  std::signal(SIGXFSZ, savedHandler_);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ListFolder(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  // readdir gives no set order, so names are sorted to make listings comparable; an empty or
  // unopenable folder gives "".
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}
