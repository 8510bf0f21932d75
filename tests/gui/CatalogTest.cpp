// The user-interface language and the message catalogs beside the executable.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/intl.h>

#include "app/Locales.h"
#include "app/WxReporter.h"
#include "common/Log.h"

namespace {

namespace fs = std::filesystem;

// The program's entry is a core message, so it can only be reached through Tr.
const char* const kProgramPo =
    "msgid \"Wrong number\"\n"
    "msgstr \"Неверное число\"\n";
// A text of the toolkit's own, which the program's catalog does not have.
const char* const kToolkitPo =
    "msgid \"Close\"\n"
    "msgstr \"Закрыть\"\n";

/// A folder standing for the executable's, with Russian catalogs compiled
/// into its "locale" folder; the core's texts are translated through the
/// window program's reporter.
class CatalogTest : public ::testing::Test {
 protected:
  // Without the Russian system locale wxLocale::Init could not succeed, so the test is skipped.
  // Otherwise a fresh temporary folder stands for the executable's folder, and WxReporter replaces
  // the current reporter so that Tr goes through the loaded wx catalogs.
  void SetUp() override {
    if (!wxLocale::IsAvailable(wxLANGUAGE_RUSSIAN))
      GTEST_SKIP() << "the ru_RU.UTF-8 locale is not generated on this machine "
                      "(scripts/install-deps.sh generates it)";
    std::string name = (fs::temp_directory_path() / "formulon-catalogs-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    exeDir_ = name;
    previous_ = SetReporter(&reporter_);
    installed_ = true;
  }
  void TearDown() override {
    // installed_ stops a skipped SetUp from putting back a reporter it never took.
    if (installed_) SetReporter(previous_);
    if (!exeDir_.empty()) fs::remove_all(exeDir_);
  }

  /// Compiles `entries` (a .po body) into locale/ru/LC_MESSAGES/<domain>.mo.
  void MakeCatalog(const std::string& domain, const char* entries) {
    MakeCatalogIn(fs::path(exeDir_) / "locale", domain, entries);
  }
  /// The same under `localeDir` (a folder holding ru/LC_MESSAGES).
  void MakeCatalogIn(const fs::path& localeDir, const std::string& domain, const char* entries) {
    const fs::path folder = localeDir / "ru" / "LC_MESSAGES";
    fs::create_directories(folder);
    // The .po file is written beside the locale folder, not inside it, so the catalog tree holds
    // only the compiled .mo files. The header entry declares Russian and UTF-8 so that msgfmt
    // reads the Cyrillic text.
    const fs::path po = fs::path(exeDir_) / (domain + ".po");
    {
      std::ofstream out(po);
      out << "msgid \"\"\nmsgstr \"\"\n\"Language: ru\\n\"\n"
             "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
          << entries;
    }
    const std::string command = "msgfmt --check-format -o '" + (folder / (domain + ".mo")).string() +
                                "' '" + po.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0)
        << command << " failed (msgfmt comes with gettext, see scripts/install-deps.sh)";
  }

  std::string exeDir_;

 private:
  WxReporter reporter_;
  Reporter* previous_ = nullptr;
  bool installed_ = false;
};

TEST_F(CatalogTest, RussianLoadsTheProgramsCatalogThenTheToolkitsAndTranslatesTheCore) {
  ASSERT_NO_FATAL_FAILURE(MakeCatalog("formulon-line", kProgramPo));
  ASSERT_NO_FATAL_FAILURE(MakeCatalog("formulon-line-wx", kToolkitPo));
  wxLocale locale;
  // wxLOCALE_DONT_LOAD_DEFAULT keeps the toolkit from loading catalogs of its own, so every
  // translation seen here comes from LoadCatalogs.
  ASSERT_TRUE(locale.Init(wxLANGUAGE_RUSSIAN, wxLOCALE_DONT_LOAD_DEFAULT));

  // Given the executable's folder, LoadCatalogs finds both domains under its locale subfolder and
  // reports success.
  EXPECT_TRUE(Locales::LoadCatalogs(locale, wxString::FromUTF8(exeDir_)));
  EXPECT_TRUE(locale.IsLoaded("formulon-line"));
  EXPECT_TRUE(locale.IsLoaded("formulon-line-wx"));
  EXPECT_EQ(wxGetTranslation("Close").utf8_string(), "Закрыть");
  // The core's messages are translated by the window program's reporter.
  EXPECT_EQ(Tr("Wrong number"), "Неверное число");
  // A text with no entry comes back unchanged.
  EXPECT_EQ(Tr("No such text"), "No such text");
}

TEST_F(CatalogTest, AnInstalledProgramFindsItsCatalogsInShareLocale) {
  // PREFIX/bin/formulon-zizi with PREFIX/share/locale/ru/LC_MESSAGES/*.mo.
  const fs::path prefix(exeDir_);
  fs::create_directories(prefix / "bin");
  ASSERT_NO_FATAL_FAILURE(MakeCatalogIn(prefix / "share" / "locale", "formulon-line", kProgramPo));
  ASSERT_NO_FATAL_FAILURE(MakeCatalogIn(prefix / "share" / "locale", "formulon-line-wx", kToolkitPo));
  wxLocale locale;
  ASSERT_TRUE(locale.Init(wxLANGUAGE_RUSSIAN, wxLOCALE_DONT_LOAD_DEFAULT));

  // Given PREFIX/bin, the catalogs are found in the sibling PREFIX/share/locale.
  EXPECT_TRUE(Locales::LoadCatalogs(locale, wxString::FromUTF8((prefix / "bin").string())));
  EXPECT_EQ(Tr("Wrong number"), "Неверное число");
  EXPECT_EQ(wxGetTranslation("Close").utf8_string(), "Закрыть");
}

TEST_F(CatalogTest, WithoutTheProgramsCatalogTheToolkitsIsNotLoaded) {
  ASSERT_NO_FATAL_FAILURE(MakeCatalog("formulon-line-wx", kToolkitPo));
  wxLocale locale;
  ASSERT_TRUE(locale.Init(wxLANGUAGE_RUSSIAN, wxLOCALE_DONT_LOAD_DEFAULT));

  // The toolkit's catalog is present but is not loaded when the program's catalog is missing, and
  // LoadCatalogs returns false. Both texts stay in English.
  EXPECT_FALSE(Locales::LoadCatalogs(locale, wxString::FromUTF8(exeDir_)));
  EXPECT_FALSE(locale.IsLoaded("formulon-line-wx"));
  EXPECT_EQ(wxGetTranslation("Close").utf8_string(), "Close");
  EXPECT_EQ(Tr("Wrong number"), "Wrong number");
}

// In these cases LangNo 1 gives English and 2 gives Russian whatever the system language is. 0, 3
// and -1 follow the system, except that Ukrainian and Russian (Ukraine) map to Russian.
TEST(UiLanguageTest, LangNoChoosesEnglishRussianOrTheSystemLanguage) {
  // wxLANGUAGE_DEFAULT in `expected` means the system's language: the toolkit's
  // "default" or the system language itself.
  struct Case {
    int langNo;
    int system;
    int expected;
  };
  const std::vector<Case> cases = {
      {1, wxLANGUAGE_GERMAN, wxLANGUAGE_ENGLISH},
      {1, wxLANGUAGE_UKRAINIAN, wxLANGUAGE_ENGLISH},
      {1, wxLANGUAGE_RUSSIAN, wxLANGUAGE_ENGLISH},
      {2, wxLANGUAGE_ENGLISH_US, wxLANGUAGE_RUSSIAN},
      {2, wxLANGUAGE_GERMAN, wxLANGUAGE_RUSSIAN},
      {0, wxLANGUAGE_GERMAN, wxLANGUAGE_DEFAULT},
      {0, wxLANGUAGE_ENGLISH_US, wxLANGUAGE_DEFAULT},
      {0, wxLANGUAGE_RUSSIAN, wxLANGUAGE_DEFAULT},
      {0, wxLANGUAGE_RUSSIAN_UKRAINE, wxLANGUAGE_RUSSIAN},
      {0, wxLANGUAGE_UKRAINIAN, wxLANGUAGE_RUSSIAN},
      {3, wxLANGUAGE_FRENCH, wxLANGUAGE_DEFAULT},
      {3, wxLANGUAGE_UKRAINIAN, wxLANGUAGE_RUSSIAN},
      {-1, wxLANGUAGE_RUSSIAN_UKRAINE, wxLANGUAGE_RUSSIAN},
  };
  for (const Case& c : cases) {
    const int got = Locales::ChooseUiLanguage(c.langNo, c.system);
    // For a system-language expectation, either the toolkit's default or the system language
    // itself is accepted.
    if (c.expected == wxLANGUAGE_DEFAULT)
      EXPECT_TRUE(got == wxLANGUAGE_DEFAULT || got == c.system)
          << "LangNo " << c.langNo << ", system " << c.system << ": got " << got;
    else
      EXPECT_EQ(got, c.expected) << "LangNo " << c.langNo << ", system " << c.system;
  }
}

}  // namespace
