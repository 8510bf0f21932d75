/*
 * Tests the desktop file-type registration against a fresh data and config home under /tmp.
 * ProbeFileType reports whether the type is unregistered, registered for this executable, or held
 * by another program. RegisterFileType's first flag registers (true) or unregisters (false), and
 * its second skips the question. The tests write or remove the MIME package, desktop entry, icons
 * and mimeapps default. The fixture's Ask callback counts how often the user would be asked, so
 * each test checks both the files and the questions, and the logged errors are compared word for
 * word.
 */
#include "app/FileTypeRegistration.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/AtomicFile.h"
#include "support/CaptureReporter.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

void Write(const std::string& path, const std::string& text) {
  // The parent folders are made first, so a test can plant files where the registration has not
  // yet created anything; the path must contain a '/'.
  MakeDirs(path.substr(0, path.rfind('/')));
  std::ofstream(path) << text;
}

class FileTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/filetype-XXXXXX";
    // Each test gets its own root, so no registration state carries over between tests.
    const std::string root = mkdtemp(pattern);
    places.dataHome = root + "/data";
    places.configHome = root + "/config";
    // The space in the path exercises the quoting of the desktop entry's Exec line checked below.
    places.executable = "/opt/formulon zizi/bin/formulon-zizi";
    places.iconXpm = "/* XPM */\nicon\n";
    places.appIconSvg = "<svg>app</svg>\n";
  }
  // Counts the questions; answers with `answer`.
  std::function<bool()> Ask(bool answer) {
    // The lambda captures the fixture, so questions accumulate across every Ask handed out in one
    // test.
    return [this, answer] {
      ++questions;
      return answer;
    };
  }
  FileTypePlaces places;
  int questions = 0;
  CaptureReporter log;
};

}  // namespace

TEST_F(FileTypeTest, RegistersAndUnregisters) {
  EXPECT_EQ(ProbeFileType(places), FileTypeState::None);
  // With nothing registered before, no question is asked even though an answer is supplied.
  RegisterFileType(true, false, places, Ask(true));
  EXPECT_EQ(questions, 0);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  EXPECT_EQ(ProbeFileType(places), FileTypeState::Ours);
  EXPECT_NE(Read(places.MimePackagePath()).find("<glob pattern=\"*.flx\"/>"), std::string::npos);
  EXPECT_NE(Read(places.DesktopEntryPath())
                .find("Exec=\"/opt/formulon zizi/bin/formulon-zizi\" %f"),
            std::string::npos);
  EXPECT_EQ(Read(places.IconPath()), places.iconXpm);
  EXPECT_NE(Read(places.MimeAppsPath()).find("application/x-formulon-project=formulon-zizi.desktop;"),
            std::string::npos);
  // The desktop entry names the application's icon, which is in the icon theme.
  EXPECT_NE(Read(places.DesktopEntryPath()).find("\nIcon=formulon-zizi\n"), std::string::npos);
  EXPECT_EQ(places.AppIconPath(), places.dataHome + "/icons/hicolor/scalable/apps/formulon-zizi.svg");
  EXPECT_EQ(Read(places.AppIconPath()), places.appIconSvg);

  // Unregistering removes all four files and only the type's line from mimeapps.
  RegisterFileType(false, false, places, Ask(true));
  EXPECT_EQ(ProbeFileType(places), FileTypeState::None);
  EXPECT_FALSE(Exists(places.MimePackagePath()));
  EXPECT_FALSE(Exists(places.DesktopEntryPath()));
  EXPECT_FALSE(Exists(places.IconPath()));
  EXPECT_FALSE(Exists(places.AppIconPath()));
  EXPECT_EQ(Read(places.MimeAppsPath()).find("x-formulon-project"), std::string::npos);
}

TEST_F(FileTypeTest, AnotherProgramsTypeAsksUnlessForcedAndIsNeverRemoved) {
  const std::string other =
      "[Added Associations]\ntext/plain=gedit.desktop;\n\n"
      "[Default Applications]\napplication/x-formulon-project=other.desktop;\n";
  // The mimeapps default names a desktop entry that is not ours, which is what makes the probe
  // report OwnedByOther.
  Write(places.MimeAppsPath(), other);
  EXPECT_EQ(ProbeFileType(places), FileTypeState::OwnedByOther);

  RegisterFileType(false, false, places, Ask(true));  // unregister: nothing of theirs goes
  EXPECT_EQ(Read(places.MimeAppsPath()), other);

  RegisterFileType(true, false, places, Ask(false));  // asked, refused
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(Read(places.MimeAppsPath()), other);
  EXPECT_FALSE(Exists(places.DesktopEntryPath()));

  // The forced registration replaces only the default for this type; the other program's unrelated
  // association survives.
  RegisterFileType(true, true, places, Ask(false));  // the settings' button: no question
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(ProbeFileType(places), FileTypeState::Ours);
  const std::string apps = Read(places.MimeAppsPath());
  EXPECT_NE(apps.find("text/plain=gedit.desktop;"), std::string::npos);  // other lines kept
  EXPECT_EQ(apps.find("other.desktop"), std::string::npos);
}

TEST_F(FileTypeTest, OurEntryForAnotherExecutableIsAnotherProgram) {
  FileTypePlaces elsewhere = places;
  // The file names are the same but the executable differs, so ownership is decided by the desktop
  // entry's Exec line, not by the entry's name.
  elsewhere.executable = "/usr/bin/formulon-zizi";
  RegisterFileType(true, false, elsewhere, Ask(true));
  EXPECT_EQ(ProbeFileType(places), FileTypeState::OwnedByOther);

  // The entry written for the other executable counts as another program's, so unregistering from
  // places leaves it in place.
  RegisterFileType(false, false, places, Ask(true));  // the other install's files stay
  EXPECT_TRUE(Exists(places.DesktopEntryPath()));
  EXPECT_EQ(ProbeFileType(elsewhere), FileTypeState::Ours);

  // Taking over a type held by another install costs exactly one question.
  RegisterFileType(true, false, places, Ask(true));  // asked, taken over
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(ProbeFileType(places), FileTypeState::Ours);
}

TEST_F(FileTypeTest, ADifferentIconRegistersAgainWithoutAsking) {
  RegisterFileType(true, false, places, Ask(true));
  // An icon that differs from iconXpm makes the probe answer None rather than OwnedByOther, so the
  // next registration rewrites it without a question.
  Write(places.IconPath(), "changed");
  EXPECT_EQ(ProbeFileType(places), FileTypeState::None);
  RegisterFileType(true, false, places, Ask(false));
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(Read(places.IconPath()), places.iconXpm);
}

TEST_F(FileTypeTest, UnwritablePlacesAreReportedStepByStep) {
  // Files where the folders should be: every step fails and says so.
  Write(places.dataHome + "/mime", "not a folder");
  Write(places.dataHome + "/applications", "not a folder");
  Write(places.dataHome + "/icons", "not a folder");
  RegisterFileType(true, false, places, Ask(true));
  // Each step logs its own error and the registration carries on after a failure, which yields
  // four messages in a fixed order.
  EXPECT_EQ(log.Texts(LogLevel::Error),
            (std::vector<std::string>{"Can't create '.flx' registry key",
                                      "Can't create 'Formulon Zizi' registry key",
                                      "Can't create 'DefaultIcon' registry key",
                                      "Can't set registry value for 'Icon' key"}));
}

TEST(DesktopExecLine, QuotesAndEscapes) {
  // The path is quoted and followed by the %f file argument.
  EXPECT_EQ(DesktopExecLine("/usr/bin/fz"), "\"/usr/bin/fz\" %f");
  // In the resulting file, '$' and '"' each get two backslashes before them, and '%' is doubled to
  // '%%'.
  EXPECT_EQ(DesktopExecLine("/a b/$x\"%"), "\"/a b/\\\\$x\\\\\"%%\" %f");
}
