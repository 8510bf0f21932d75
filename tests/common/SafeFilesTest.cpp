// The file layer under hostile or unlucky conditions: links, special files,
// read-only files, a second writer, stale temporary files.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "common/AtomicFile.h"
#include "common/FileLock.h"
#include "common/SafeOpen.h"
#include "support/FileFaults.h"

namespace {

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/fz-safe-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  // Removes the folder together with any links, FIFOs and subfolders a case left; the mkdtemp path
  // holds no quote to break the shell command.
  ~TempFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    DIR* d = ::opendir(path_.c_str());
    // Entries skips "." and "..", so the sets contain only names the tests made.
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    ::closedir(d);
    return names;
  }

 private:
  std::string path_;
};

std::string Read(const std::string& path) {
  // Binary mode makes the comparisons byte for byte.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Restores the writer's default on scope exit.
struct UnnamedTempFiles {
  explicit UnnamedTempFiles(bool on) { SetUnnamedTempFiles(on); }
  ~UnnamedTempFiles() { SetUnnamedTempFiles(true); }
};

// Runs `body` in a child process as the user nobody; returns its exit status,
// or -1 when the test runs without the right to change user.
int AsNobody(const std::function<int()>& body) {
  // Only root may switch to another user; -1 lets the caller skip the test.
  if (::geteuid() != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The group is set first, because after setuid the process could no longer change it. Exit
    // code 100 marks a failed switch.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal yields 200, which is distinct from the body's codes and from 100.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

}  // namespace

TEST(ReplaceFile, FollowsLinksAndKeepsThem) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link name -> link text
    const char* saved;                                        // the name given to the writer
    const char* real;                                         // the file that must get the content
    bool realExists;
  };
  const Case cases[] = {
      {"relative", {{"link.flx", "sub/real.flx"}}, "link.flx", "sub/real.flx", true},
      {"chain", {{"a.flx", "b.flx"}, {"b.flx", "sub/real.flx"}}, "a.flx", "sub/real.flx", true},
      {"relative to the link's folder", {{"sub/in.flx", "real.flx"}}, "sub/in.flx", "sub/real.flx", true},
      {"dangling", {{"link.flx", "sub/new.flx"}}, "link.flx", "sub/new.flx", false},
  };
  // Every case runs once with unnamed and once with named temporary files.
  for (bool unnamed : {true, false}) {
    UnnamedTempFiles mode(unnamed);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (unnamed ? " (unnamed temp)" : " (named temp)"));
      TempFolder dir;
      ::mkdir((dir / "sub").c_str(), 0755);
      // The dangling case has no real file, so the save must create the file the link names.
      if (c.realExists) Write(dir / c.real, "old");
      for (const auto& [link, text] : c.links) ASSERT_EQ(::symlink(text.c_str(), (dir / link).c_str()), 0);
      AtomicWriteError error;
      ASSERT_TRUE(ReplaceFile(dir / c.saved, "new", error)) << error.sysError;
      EXPECT_EQ(Read(dir / c.real), "new");
      for (const auto& link : c.links) {
        struct stat st {};
        ASSERT_EQ(::lstat((dir / link.first).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link.first;
      }
      // The expected top-level entries are the links, plus the sub folder, minus one when the
      // first link lies inside sub. This yields 2 for relative, 3 for chain, 1 for the link's
      // folder and 2 for dangling, which shows that no temporary file was left.
      EXPECT_EQ(dir.Entries().size(), c.links.size() - (c.links[0].first.rfind("sub/", 0) == 0 ? 1 : 0) + 1);
    }
  }
  TempFolder dir;
  ::symlink("loop.flx", (dir / "loop.flx").c_str());
  AtomicWriteError error;
  EXPECT_FALSE(ReplaceFile(dir / "loop.flx", "x", error));
  EXPECT_EQ(error.sysError, ELOOP);
}

TEST(ReplaceFile, RefusesSpecialAndReadOnlyTargetsAndLeavesThemAlone) {
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> make;  // false: cannot be made here (skipped)
    bool notRegular;
    int sysError;
  };
  const Case cases[] = {
      {"FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, true, 0},
      {"folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0755) == 0; }, true, 0},
      {"device node",
       [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, true, 0},
      {"read-only file",
       [](const std::string& p) {
         Write(p, "keep");
         return ::chmod(p.c_str(), 0444) == 0;
       },
       false, EACCES},
      {"link to a FIFO",
       [](const std::string& p) {
         // The name is a link whose target is a FIFO; since lstat is compared below, the link
         // itself must survive unchanged.
         return ::mkfifo((p + ".fifo").c_str(), 0644) == 0 && ::symlink((p + ".fifo").c_str(), p.c_str()) == 0;
       },
       true, 0},
  };
  for (bool unnamed : {true, false}) {
    UnnamedTempFiles mode(unnamed);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (unnamed ? " (unnamed temp)" : " (named temp)"));
      TempFolder dir;
      const std::string path = dir / "p.flx";
      // Making a device node needs privileges, so that case is skipped where mknod fails.
      if (!c.make(path)) {
        std::printf("skipped: %s cannot be made here (%s)\n", c.name, std::strerror(errno));
        continue;
      }
      struct stat before {};
      ::lstat(path.c_str(), &before);
      const std::set<std::string> entries = dir.Entries();
      AtomicWriteError error;
      EXPECT_FALSE(ReplaceFile(path, "new", error));
      // Each refusal happens at the Open stage, before any temporary file, which is why the
      // folder's entries stay equal.
      EXPECT_EQ(error.stage, AtomicWriteError::Stage::Open);
      EXPECT_EQ(error.notRegularFile, c.notRegular);
      EXPECT_EQ(error.sysError, c.sysError);
      struct stat after {};
      ::lstat(path.c_str(), &after);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(dir.Entries(), entries);
      // Only the read-only file has content whose survival can be checked.
      if (S_ISREG(after.st_mode)) {
        EXPECT_EQ(Read(path), "keep");
      }
    }
  }
}

TEST(ReplaceFile, AnOrdinaryUserCannotReplaceAFileItMayNotWrite) {
  // In a folder everybody may write, rename alone would replace root's file.
  TempFolder dir;
  ::chmod(dir.Path().c_str(), 0777);
  // Both files sit in a folder anyone may write; theirs belongs to root and is not writable by
  // others.
  const std::string theirs = dir / "theirs.flx", mine = dir / "mine.flx";
  Write(theirs, "root's");
  ::chmod(theirs.c_str(), 0644);
  // The child returns 1 to 4 to name the check that failed.
  const int status = AsNobody([&] {
    AtomicWriteError error;
    if (ReplaceFile(theirs, "nobody's", error)) return 1;
    if (error.sysError != EACCES) return 2;
    // In the 0777 folder nobody may create and then replace its own file.
    if (!ReplaceFile(mine, "nobody's", error)) return 3;  // its own new file is fine
    if (!ReplaceFile(mine, "again", error)) return 4;
    return 0;
  });
  if (status < 0) {
    GTEST_SKIP() << "not root: cannot run as another user";
  }
  EXPECT_EQ(status, 0);
  // These checks run in the parent after the child has exited.
  EXPECT_EQ(Read(theirs), "root's");
  EXPECT_EQ(Read(mine), "again");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"mine.flx", "theirs.flx"}));
}

TEST(ReplaceFile, KeepsModeAndOwner) {
  TempFolder dir;
  const std::string path = dir / "p.flx";
  Write(path, "old");
  ::chmod(path.c_str(), 0640);
  // Only root can hand the file to another owner; otherwise only the mode is checked.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
  AtomicWriteError error;
  ASSERT_TRUE(ReplaceFile(path, "new", error));
  struct stat st {};
  ::stat(path.c_str(), &st);
  // The 07777 mask keeps the permission and special bits and drops the file type.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
  }
  EXPECT_EQ(Read(path), "new");
}

TEST(ReplaceFile, StaleTempFilesOfItsOwnPatternAreRemoved) {
  // Named temporary files, since the stale files below follow the named pattern.
  UnnamedTempFiles mode(false);
  TempFolder dir;
  const std::string path = dir / "p.flx";
  Write(path, "old");
  // Sets both the access and modification times to `seconds` ago.
  auto age = [&](const std::string& name, long seconds) {
    const struct timeval times[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
    ::utimes((dir / name).c_str(), times);
  };
  Write(dir / "p.flx.tmp-AbC123", "stale");
  // Two days old. Among these files, only this one has p.flx's own pattern with AbC123's
  // six-character suffix and is also old, so it alone goes.
  age("p.flx.tmp-AbC123", 2 * 24 * 3600);
  Write(dir / "p.flx.tmp-young1", "another save in progress");
  age("p.flx.tmp-young1", 3600);
  Write(dir / "q.flx.tmp-AbC123", "another project's");
  age("q.flx.tmp-AbC123", 2 * 24 * 3600);
  // Its suffix is longer than six characters, so it falls outside the pattern despite its age.
  Write(dir / "p.flx.tmp-toolong7", "not our pattern");
  age("p.flx.tmp-toolong7", 2 * 24 * 3600);
  ::mkdir((dir / "p.flx.tmp-folder").c_str(), 0755);
  age("p.flx.tmp-folder", 2 * 24 * 3600);
  AtomicWriteError error;
  ASSERT_TRUE(ReplaceFile(path, "new", error));
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"p.flx", "p.flx.tmp-young1", "q.flx.tmp-AbC123",
                                                  "p.flx.tmp-toolong7", "p.flx.tmp-folder"}));
  EXPECT_EQ(Read(path), "new");
  // The one who holds the project's lock knows that no other save is under
  // way: a young temporary file was left by a killed one.
  FileLock lock;
  // With the project's lock passed in, the save below also removes the young temporary file.
  ASSERT_EQ(lock.TryLock(path), FileLock::Result::Locked);
  ASSERT_TRUE(ReplaceFile(path, "newer", error, &lock));
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"p.flx", "q.flx.tmp-AbC123", "p.flx.tmp-toolong7",
                                                  "p.flx.tmp-folder"}));
}

TEST(ReplaceFile, NamesUpToTheLimitSaveAgainAndTheirTempFilesAreFound) {
  TempFolder dir;
  for (bool unnamed : {true, false}) {
    UnnamedTempFiles mode(unnamed);
    // 255 bytes, with a two-byte character where the temporary name is cut.
    const std::string name = std::string(243, 'p') + "\xd0\xb6" + std::string(6, 'q') + ".flx";
    ASSERT_EQ(name.size(), 255u);
    const std::string path = dir / name;
    AtomicWriteError error;
    ASSERT_TRUE(ReplaceFile(path, "one", error)) << error.sysError;
    ASSERT_TRUE(ReplaceFile(path, "two", error)) << error.sysError;
    EXPECT_EQ(Read(path), "two");
    EXPECT_EQ(dir.Entries(), std::set<std::string>{name});
    // A file of its temporary pattern left by a killed save is found.
    const std::string stale = std::string(243, 'p') + ".tmp-AbC123";
    Write(dir / stale, "stale");
    // A maximum age of 0 lets a file of any age count, so the single stale file is removed.
    EXPECT_EQ(RemoveStaleTempFiles(path, 0), 1);
    ::unlink(path.c_str());
  }
}

TEST(CheckReplaceable, RefusesWhatASaveWouldRefuseAndTouchesNothing) {
  TempFolder dir;
  Write(dir / "p.flx", "old");
  ::mkfifo((dir / "fifo.flx").c_str(), 0644);
  struct Case {
    std::string path;
    bool ok, notRegular;
    int sysError;
  };
  // The last name is 252 + 4 = 256 bytes, one more than allowed, hence ENAMETOOLONG.
  const Case cases[] = {
      {dir / "p.flx", true, false, 0},
      {dir / "new.flx", true, false, 0},
      {dir / "fifo.flx", false, true, 0},
      {dir / "missing/p.flx", false, false, ENOENT},
      {dir / (std::string(252, 'n') + ".flx"), false, false, ENAMETOOLONG},
  };
  for (bool unnamed : {true, false}) {
    UnnamedTempFiles mode(unnamed);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      AtomicWriteError error;
      EXPECT_EQ(CheckReplaceable(c.path, error), c.ok);
      EXPECT_EQ(error.notRegularFile, c.notRegular);
      EXPECT_EQ(error.sysError, c.sysError);
    }
    // Checking created nothing and left both the file and the FIFO untouched.
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"p.flx", "fifo.flx"}));
    EXPECT_EQ(Read(dir / "p.flx"), "old");
  }
}

TEST(FileLock, OneWriterAndTheLockFollowsTheSaves) {
  TempFolder dir;
  const std::string path = dir / "p.flx";
  Write(path, "v1");
  FileLock first, second;
  // Two FileLock objects in one process still exclude each other.
  ASSERT_EQ(first.TryLock(path), FileLock::Result::Locked);
  EXPECT_EQ(second.TryLock(path), FileLock::Result::InUse);

  // Each save replaces the file; the lock must stay on the file the name denotes.
  AtomicWriteError error;
  for (bool unnamed : {true, false}) {
    UnnamedTempFiles mode(unnamed);
    // Passing the held lock lets the save go ahead, and the lock moves to the file that replaces
    // the old one.
    ASSERT_TRUE(ReplaceFile(path, unnamed ? "v2" : "v3", error, &first));
    EXPECT_EQ(second.TryLock(path), FileLock::Result::InUse);
    // A writer without the lock is refused and changes nothing.
    FileLock other;
    // The other lock holds nothing, so the save is refused with inUse set.
    EXPECT_FALSE(ReplaceFile(path, "intruder", error, &other));
    EXPECT_TRUE(error.inUse);
  }
  // The named pass ran last, so v3 is the content.
  EXPECT_EQ(Read(path), "v3");
  first.Release();
  EXPECT_EQ(second.TryLock(path), FileLock::Result::Locked);

  // A first save to a new name locks the new file.
  FileLock creator, late;
  // Missing for a name with no file, yet the creator can still take the lock on the file its first
  // save creates.
  EXPECT_EQ(creator.TryLock(dir / "new.flx"), FileLock::Result::Missing);
  ASSERT_TRUE(ReplaceFile(dir / "new.flx", "n", error, &creator));
  EXPECT_TRUE(creator.Held());
  EXPECT_EQ(late.TryLock(dir / "new.flx"), FileLock::Result::InUse);

  ::mkfifo((dir / "fifo").c_str(), 0644);
  EXPECT_EQ(late.TryLock(dir / "fifo"), FileLock::Result::NotRegular);
}

// Another writer's save replaces the file between a taker's open and its
// lock. The lock the taker then gets sits on a file nobody reads again: it
// must look again at the file the name denotes, which that writer may have
// locked meanwhile (the taker is refused) or not (the taker locks it).
TEST(FileLock, AFileReplacedBetweenOpenAndLockIsLookedAtAgain) {
  for (const bool otherLocks : {true, false}) {
    SCOPED_TRACE(otherLocks ? "the other writer locks its new file" : "nobody locks the new file");
    TempFolder dir;
    const std::string path = dir / "p.flx";
    Write(path, "old");
    FileLock taker, other;
    {
      BeforeNextFlock save([&] {
        Write(dir / "p.flx.tmp", "new");
        // rename replaces the name, so the file the taker opened is no longer the one the name
        // denotes.
        ASSERT_EQ(::rename((dir / "p.flx.tmp").c_str(), path.c_str()), 0);
        if (otherLocks) {
          EXPECT_EQ(other.TryLock(path), FileLock::Result::Locked);
        }
      });
      EXPECT_EQ(taker.TryLock(path), otherLocks ? FileLock::Result::InUse : FileLock::Result::Locked);
      EXPECT_TRUE(save.Ran());
    }
    EXPECT_EQ(taker.Held(), !otherLocks);
    // One writer at a time: whoever holds it, a late taker is refused.
    FileLock late;
    EXPECT_EQ(late.TryLock(path), FileLock::Result::InUse);
  }
}

TEST(InputFile, OpensRegularFilesOnlyAndAtOnce) {
  TempFolder dir;
  Write(dir / "points.txt", "1 2\n3 4\n");
  ::mkfifo((dir / "fifo").c_str(), 0644);
  ::mkdir((dir / "folder").c_str(), 0755);
  ::symlink("fifo", (dir / "link-to-fifo").c_str());
  struct Case {
    std::string path;
    bool opens, notRegular;
    int sysError;
  };
  const Case cases[] = {
      {dir / "points.txt", true, false, 0},    {dir / "fifo", false, true, 0},
      {dir / "link-to-fifo", false, true, 0},  {dir / "folder", false, true, 0},
      {"/dev/null", false, true, 0},           {dir / "missing", false, false, ENOENT},
  };
  alarm(30);  // a reader that blocks on the FIFO ends the test binary instead of hanging it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    InputFile in;
    EXPECT_EQ(in.Open(c.path), c.opens);
    EXPECT_EQ(in.NotRegularFile(), c.notRegular);
    EXPECT_EQ(in.SysError(), c.sysError);
    if (c.opens) {
      double a = 0, b = 0, x = 0, y = 0;
      // The numbers 1, 2, 3 and 4 add up to 10.
      in.Stream() >> a >> b >> x >> y;
      EXPECT_TRUE(in.Stream());
      EXPECT_EQ(a + b + x + y, 10);
      // A fifth read runs off the end: eof is set but bad is not.
      in.Stream() >> a;
      EXPECT_TRUE(in.Stream().eof());
      EXPECT_FALSE(in.Stream().bad());
    } else {
      // A failed open leaves the stream false and a reason to show.
      EXPECT_FALSE(in.Stream());
      EXPECT_FALSE(in.ReasonText().empty());
    }
  }
  // Cancelling the alarm keeps it from ending later tests in the same binary.
  alarm(0);
}
