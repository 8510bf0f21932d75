#include "common/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "common/FileLock.h"

namespace {

std::atomic<void (*)(AtomicWriteStep)> observer{nullptr};
std::atomic<bool> unnamedTempFiles{true};

void Reached(AtomicWriteStep step) {
  if (auto f = observer.load()) f(step);
}

std::string DirOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr char kTempInfix[] = ".tmp-";
constexpr size_t kTempSuffixLength = 6;

// The temporary files' names for `target`: its name, cut where needed so
// that the whole name with the suffix stays within NAME_MAX (a cut never
// splits a UTF-8 sequence), then ".tmp-".
std::string TempPrefix(const std::string& target) {
  std::string name = NameOf(target);
  const size_t room = NAME_MAX - (sizeof kTempInfix - 1) - kTempSuffixLength;
  if (name.size() > room) {
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name + kTempInfix;
}

bool WriteAll(int fd, const char* p, size_t left) {
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Writes the data in two halves (a test may stop the process in between) and
// flushes the file to disk.
bool WriteAndFlush(int fd, const std::string& data) {
  const size_t half = data.size() / 2;
  if (!WriteAll(fd, data.data(), half)) return false;
  Reached(AtomicWriteStep::HalfWritten);
  if (!WriteAll(fd, data.data() + half, data.size() - half)) return false;
  if (::fsync(fd) != 0) return false;
  Reached(AtomicWriteStep::Flushed);
  return true;
}

void FlushFolder(const std::string& dir) {
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

std::string RandomSuffix() {
  static std::atomic<unsigned long long> counter{0};
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned long long v = static_cast<unsigned long long>(
                             std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (static_cast<unsigned long long>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
  std::string s;
  for (size_t i = 0; i < kTempSuffixLength; ++i) {
    s += letters[v % 62];
    v = v / 62 + 0x9E3779B97F4A7C15ull * (i + 1);
  }
  return s;
}

// Gives the unnamed file `fd` the name `name`. Without the privilege to link
// a descriptor directly, the link goes through /proc.
bool LinkUnnamed(int fd, const std::string& name) {
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno == EEXIST) return false;
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool Fail(AtomicWriteError& error, AtomicWriteError::Stage stage, int err) {
  error.stage = stage;
  error.sysError = err;
  return false;
}

}  // namespace

void SetAtomicWriteObserver(void (*f)(AtomicWriteStep)) { observer.store(f); }
void SetUnnamedTempFiles(bool enabled) { unnamedTempFiles.store(enabled); }

bool ResolveFinalLinks(const std::string& path, std::string& resolved) {
  resolved = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(resolved.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
    const ssize_t n = ::readlink(resolved.c_str(), target.data(), target.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) >= target.size()) {  // the link grew meanwhile
      --depth;
      continue;
    }
    const std::string link(target.data(), static_cast<size_t>(n));
    if (link.empty()) {
      errno = ENOENT;
      return false;
    }
    resolved = link[0] == '/' ? link : DirOf(resolved) + "/" + link;
  }
  errno = ELOOP;
  return false;
}

int RemoveStaleTempFiles(const std::string& path, long ageSeconds) {
  const std::string prefix = TempPrefix(path);
  DIR* dir = ::opendir(DirOf(path).c_str());
  if (!dir) return 0;
  const std::time_t limit = std::time(nullptr) - ageSeconds;
  int removed = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() != prefix.size() + kTempSuffixLength || name.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (ageSeconds > 0 && st.st_mtime >= limit) continue;
    if (::unlinkat(::dirfd(dir), e->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

namespace {

// The target must be a regular file the user may write, or not exist yet.
// Gives whether it exists, its status and the mode for the new file.
bool InspectTarget(const std::string& target, bool& exists, struct stat& old, mode_t& mode,
                   AtomicWriteError& error) {
  using Stage = AtomicWriteError::Stage;
  exists = ::stat(target.c_str(), &old) == 0;
  if (exists) {
    if (!S_ISREG(old.st_mode)) {
      error.stage = Stage::Open;
      error.notRegularFile = true;
      return false;
    }
    if ((old.st_mode & 0222) == 0) return Fail(error, Stage::Open, EACCES);
    const int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) return Fail(error, Stage::Open, errno);
    struct stat opened {};
    const bool regular = ::fstat(probe, &opened) == 0 && S_ISREG(opened.st_mode);
    ::close(probe);
    if (!regular) {
      error.stage = Stage::Open;
      error.notRegularFile = true;
      return false;
    }
    mode = old.st_mode & 07777;
    return true;
  }
  if (errno != ENOENT) return Fail(error, Stage::Open, errno);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  mode = 0666 & ~mask;
  return true;
}

// Takes `lock` on a target that exists now; false when another holds it.
bool LockExisting(const std::string& target, FileLock& lock, AtomicWriteError& error) {
  if (lock.TryLock(target) != FileLock::Result::InUse) return true;
  error.stage = AtomicWriteError::Stage::Open;
  error.inUse = true;
  return false;
}

}  // namespace

bool CheckReplaceable(const std::string& path, AtomicWriteError& error) {
  using Stage = AtomicWriteError::Stage;
  error = AtomicWriteError();
  std::string target;
  if (!ResolveFinalLinks(path, target)) return Fail(error, Stage::Open, errno);
  bool exists = false;
  struct stat old {};
  mode_t mode = 0;
  if (!InspectTarget(target, exists, old, mode, error)) return false;
  // A new file in the folder, as a save makes it, and away again.
  const std::string dir = DirOf(target);
  int fd = -1;
  if (unnamedTempFiles.load()) fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  std::string pattern = dir + "/" + TempPrefix(target) + std::string(kTempSuffixLength, 'X');
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Fail(error, Stage::Open, errno);
  ::close(fd);
  ::unlink(name.data());
  return true;
}

bool ReplaceFile(const std::string& path, const std::string& data, AtomicWriteError& error, FileLock* lock) {
  using Stage = AtomicWriteError::Stage;
  error = AtomicWriteError();
  std::string target;
  if (!ResolveFinalLinks(path, target)) return Fail(error, Stage::Open, errno);

  mode_t mode = 0;
  struct stat old {};
  bool exists = false;
  if (!InspectTarget(target, exists, old, mode, error)) return false;
  if (lock && !lock->Held() && exists && !LockExisting(target, *lock, error)) return false;

  const std::string dir = DirOf(target);
  // Holding the project's lock, no other save of it is under way: every
  // temporary file of its pattern was left by a killed one.
  RemoveStaleTempFiles(target, lock && lock->Held() ? 0 : 24 * 60 * 60);

  // The new file: unnamed when the file system allows it.
  std::string temp;  // its name once it has one
  bool unnamed = false;
  int fd = -1;
  if (unnamedTempFiles.load()) {
    fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    unnamed = fd >= 0;
  }
  if (fd < 0) {
    std::string pattern = dir + "/" + TempPrefix(target) + std::string(kTempSuffixLength, 'X');
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return Fail(error, Stage::Open, errno);
    temp = name.data();
  }
  auto abandon = [&](int err) {
    ::close(fd);
    if (!temp.empty()) ::unlink(temp.c_str());
    return Fail(error, Stage::Write, err);
  };
  // The new file has its name: the folder is flushed and the lock, if any,
  // moves to the new file.
  auto finish = [&] {
    Reached(AtomicWriteStep::Renamed);
    FlushFolder(dir);
    if (lock)
      lock->Adopt(fd);
    else
      ::close(fd);
    return true;
  };
  Reached(AtomicWriteStep::TempCreated);
  // Keeps the owner where the system allows it (root saving a user's file);
  // otherwise the file becomes the saver's, as any new file would.
  if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    const int refused = ::fchown(fd, old.st_uid, old.st_gid);
    (void)refused;
  }
  if (::fchmod(fd, mode) != 0) return abandon(errno);  // after fchown, which may clear set-id bits
  if (!WriteAndFlush(fd, data)) return abandon(errno);
  if (lock) {
    int rc;
    do {
      rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return abandon(errno);
  }

  if (unnamed) {
    // A new target takes its name directly; an old one is replaced by rename,
    // which needs a name first.
    bool linked = false;
    if (!exists) {
      if (LinkUnnamed(fd, target)) {
        linked = true;
      } else if (errno != EEXIST) {
        return abandon(errno);
      }
    }
    // Another program made the file meanwhile: when it is a writer holding
    // its lock, its file stays.
    if (!exists && !linked && lock && !lock->Held() && !LockExisting(target, *lock, error)) return abandon(0);
    for (int attempt = 0; !linked && temp.empty() && attempt < 100; ++attempt) {
      const std::string name = dir + "/" + TempPrefix(target) + RandomSuffix();
      if (LinkUnnamed(fd, name))
        temp = name;
      else if (errno != EEXIST)
        return abandon(errno);
    }
    if (!linked && temp.empty()) return abandon(EEXIST);
    if (linked) {
      return finish();
    }
  }
  if (!unnamed && !exists && lock && !lock->Held() && ::access(target.c_str(), F_OK) == 0 &&
      !LockExisting(target, *lock, error))
    return abandon(0);
  if (::rename(temp.c_str(), target.c_str()) != 0) return abandon(errno);
  temp.clear();
  return finish();
}

bool WriteFileAtomically(const std::string& path, const std::string& data, std::string* error) {
  AtomicWriteError e;
  if (ReplaceFile(path, data, e)) return true;
  if (error) *error = e.notRegularFile ? std::string("not a regular file") : std::strerror(e.sysError);
  return false;
}

bool MakeDirs(const std::string& dir) {
  if (dir.empty()) return false;
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const std::string parent = DirOf(dir);
  if (parent != dir && !MakeDirs(parent)) return false;
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
