// The window in Russian: the catalogs that the build compiles are found beside
// the program and translate the menus, the dialogs and the messages.

#include <clocale>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>

#include "GuiTest.h"
#include "app/AboutDialog.h"
#include "app/AppConfig.h"
#include "app/AppSettings.h"
#include "app/CommandIds.h"
#include "app/GetFitness.h"
#include "app/Locales.h"
#include "app/MainFrame.h"
#include "common/Log.h"

namespace {

/// The build folder: the gui_tests binary is in its "tests" folder, the
/// program and its "locale" folder one level up.
wxString BuildDir() {
  // Starts from the full path of the test binary; RemoveLastDir drops its folder and GetPath
  // leaves the file name off, so the result is the folder one level up, where LoadCatalogs looks
  // for "locale".
  wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
  exe.RemoveLastDir();
  return exe.GetPath();
}

class RussianInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips rather than fails on systems without the Russian locale, since Init below could not
    // succeed there.
    if (!wxLocale::IsAvailable(wxLANGUAGE_RUSSIAN))
      GTEST_SKIP() << "the ru_RU.UTF-8 locale is not generated (scripts/install-deps.sh does it)";
    GlobalSettings().SetDefaults();
    GlobalSettings().langNo = 2;
    locale_.reset(new wxLocale);
    // wxLOCALE_DONT_LOAD_DEFAULT keeps wxWidgets from loading catalogs here, so the only catalogs
    // are those LoadCatalogs finds under the build folder.
    ASSERT_TRUE(locale_->Init(Locales::ChooseUiLanguage(2, wxLocale::GetSystemLanguage()),
                              wxLOCALE_DONT_LOAD_DEFAULT));
    ASSERT_TRUE(Locales::LoadCatalogs(*locale_, BuildDir()))
        << "no formulon-line.mo under " << BuildDir().utf8_string() << "/locale";
  }
  void TearDown() override {
    // Destroy on a top-level window defers its deletion to idle time, so events are pumped before
    // the locale the frame was built under is released.
    if (frame_) frame_->Destroy();
    Pump(10);
    locale_.reset();
    // With the wxLocale gone, reapplies the stored locale names to the C library, and the config
    // is emptied so settings the frame wrote do not reach the next test.
    Locales::ApplyRegionalNumbers();
    GlobalSettings().SetDefaults();
    if (wxConfigBase::Get()) wxConfigBase::Get()->DeleteAll();
  }

  std::unique_ptr<wxLocale> locale_;
  MainFrame* frame_ = nullptr;
};

// Gathers the label of every wxStaticText at any depth, each child's own label before those of its
// descendants, as UTF-8.
std::vector<std::string> StaticTexts(wxWindow* parent) {
  std::vector<std::string> texts;
  for (wxWindow* child : parent->GetChildren()) {
    if (auto* text = dynamic_cast<wxStaticText*>(child)) texts.push_back(text->GetLabel().utf8_string());
    for (const std::string& t : StaticTexts(child)) texts.push_back(t);
  }
  return texts;
}

TEST_F(RussianInterfaceTest, MenusDialogsAndMessagesAreRussian) {
  // Kept in frame_ so TearDown destroys it even when an assertion below ends the test early.
  frame_ = new MainFrame(nullptr, ID_MAIN_FRAME, "Formulon");
  wxMenuBar* bar = frame_->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  const std::vector<std::string> menus = {"&Файл", "&Вид", "Си&нтез", "&Результаты", "&Справка"};
  // The count is asserted first so that the index loop below stays in range.
  ASSERT_EQ(bar->GetMenuCount(), menus.size());
  for (size_t i = 0; i < menus.size(); ++i) EXPECT_EQ(bar->GetMenuLabel(i).utf8_string(), menus[i]);
  EXPECT_EQ(wxMenuItem::GetLabelText(bar->GetLabel(wxID_OPEN)).utf8_string(), "Открыть проект...");

  GetFitness dialog(frame_, ID_GET_FITNESS_DIALOG, _("Remove Results"));
  EXPECT_EQ(dialog.GetTitle().utf8_string(), "Удаление результатов");
  const std::vector<std::string> texts = StaticTexts(&dialog);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Пригодность:"), texts.end());

  // The core's messages reach the user through the same catalog.
  EXPECT_EQ(Tr("Goal data is not ready"), "Данные цели не готовы");
  EXPECT_EQ(Tr("A thread %d was terminated: %s"), "Поток %d прерван: %s");
}

TEST(RussianLocalesTest, TheToolkitsOwnTextsFollowTheInterfaceLanguage) {
  // Setting en_US.UTF-8 tests that it exists and also switches every category;
  // ApplyRegionalNumbers then sets them again from the two names.
  if (!wxLocale::IsAvailable(wxLANGUAGE_RUSSIAN) || !std::setlocale(LC_ALL, "en_US.UTF-8"))
    GTEST_SKIP() << "ru_RU.UTF-8 or en_US.UTF-8 is not generated (scripts/install-deps.sh does it)";
  // A Russian interface on a system with English regional formats.
  const std::string regional = Locales::RegionalName(), ui = Locales::UiName();
  Locales::RegionalName() = "en_US.UTF-8";
  Locales::UiName() = "ru_RU.UTF-8";
  Locales::ApplyRegionalNumbers();
  // Messages and collation follow the interface name, numbers the regional one.
  EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "ru_RU.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "en_US.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_COLLATE, nullptr), "ru_RU.UTF-8");
  Locales::RegionalName() = regional;
  Locales::UiName() = ui;
}

TEST(RussianLocalesTest, TheAboutPagesDateIsInTheInterfaceLanguageEvenWithClassicRegionalFormats) {
  if (!wxLocale::IsAvailable(wxLANGUAGE_RUSSIAN)) GTEST_SKIP() << "ru_RU.UTF-8 is not generated";
  const std::string regional = Locales::RegionalName(), ui = Locales::UiName();
  // With classic regional formats, the build date must still carry a Russian word, so its text
  // follows the interface name.
  Locales::RegionalName() = "C";
  Locales::UiName() = "ru_RU.UTF-8";
  Locales::ApplyRegionalNumbers();
  EXPECT_NE(AboutDialog::BuildDateText().utf8_string().find("марта"), std::string::npos)
      << AboutDialog::BuildDateText().utf8_string();
  Locales::RegionalName() = regional;
  Locales::UiName() = ui;
  // Resets every category to classic before reapplying, so later tests do not start with Russian
  // messages.
  std::setlocale(LC_ALL, "C");
  Locales::ApplyRegionalNumbers();
}

}  // namespace
