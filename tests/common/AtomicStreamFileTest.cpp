/*
 * Tests SaveStreamToFile, which writes through a caller's StreamWriter and puts the result in
 * place of the target only when the whole write succeeds. Each case checks the target's bytes,
 * that only the target remains in the folder, and the single logged error. FailRenames and
 * FileSizeLimit from the test support inject their faults for the scope of one case.
 */
#include "common/AtomicStreamFile.h"

#include <stdlib.h>

#include <ostream>

#include <gtest/gtest.h>

#include "support/CaptureReporter.h"
#include "support/FileFaults.h"

namespace {

std::string TempDir() {
  char pattern[] = "/tmp/streamsave-XXXXXX";
  return mkdtemp(pattern);
}

StreamWriter Bytes(const std::string& bytes) {
  // The writer's result is the stream's state after the insert, so a write cut short by the size
  // limit reports false.
  return [bytes](std::ostream& out) { return static_cast<bool>(out << bytes); };
}

}  // namespace

TEST(AtomicStreamFile, ReplacesTheFileWithTheWritersBytes) {
  const std::string dir = TempDir();
  const std::string path = dir + "/p.flx";
  // A length of 9 keeps the embedded NUL, checking that bytes after a zero are written too.
  ASSERT_TRUE(SaveStreamToFile(path, Bytes(std::string("new\0bytes", 9))));
  EXPECT_EQ(ReadWholeFile(path), std::string("new\0bytes", 9));
  // A folder listing of just p.flx shows that no temporary file is left behind.
  EXPECT_EQ(ListFolder(dir), "p.flx");
}

// A save that fails at any step leaves the old file byte for byte and no
// temporary file.
TEST(AtomicStreamFile, AFailedSaveLeavesTheOldFile) {
  const std::string old(300, 'o');
  // At 5000 bytes the content is larger than the 1024-byte limit used below, and a different size
  // from the old file.
  const std::string bigger(5000, 'n');
  struct Case {
    const char* name;
    std::function<bool(const std::string& path)> save;
    const char* message;
  };
  const Case cases[] = {
      {"the writer fails half way",
       [](const std::string& path) {
         return SaveStreamToFile(path, [](std::ostream& out) {
           out << "half of it";
           // The writer puts out bytes and then reports failure, so the save must throw away
           // content that was partly written.
           return false;
         });
       },
       "Error writing file "},
      {"the rename fails after the content is complete",
       [&](const std::string& path) {
         FailRenames fail;
         const bool ok = SaveStreamToFile(path, Bytes(bigger));
         EXPECT_GE(fail.Refused(), 1);
         return ok;
       },
       "Error writing file "},
      {"the disk is full (file size limit)",
       [&](const std::string& path) {
         FileSizeLimit limit(1024);
         return SaveStreamToFile(path, Bytes(bigger));
       },
       "Error writing file "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = TempDir();
    const std::string path = dir + "/p.flx";
    ASSERT_TRUE(SaveStreamToFile(path, Bytes(old)));
    CaptureReporter log;
    EXPECT_FALSE(c.save(path));
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_EQ(ListFolder(dir), "p.flx");
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // rfind at position 0 checks that the error begins with the message and path; anything after
    // them is allowed.
    EXPECT_EQ(errors[0].rfind(c.message + path, 0), 0u) << errors[0];
  }
}

TEST(AtomicStreamFile, AFolderThatCannotTakeTheFileStopsBeforeTheWriter) {
  CaptureReporter log;
  bool called = false;
  // The missing folder is never created, so the open fails before the writer runs, and the failure
  // is logged as a SysError.
  const std::string path = TempDir() + "/missing/p.flx";
  EXPECT_FALSE(SaveStreamToFile(path, [&](std::ostream&) { return called = true; }));
  EXPECT_FALSE(called);
  EXPECT_EQ(log.Texts(LogLevel::SysError), std::vector<std::string>{"Can't open file " + path + " for writing"});
}
