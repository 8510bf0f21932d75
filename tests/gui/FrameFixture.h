#pragma once
// A fixture for tests of the main window: a shown frame with the default
// settings, and commands sent to it as the menus send them.

#include <wx/config.h>

#include "GuiTest.h"
#include "app/AppSettings.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"

class FrameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    GlobalSettings().SetDefaults();
    frame = new MainFrame(nullptr, ID_MAIN_FRAME, "Formulon");
    frame->Show();
    Pump();
  }
  void TearDown() override {
    frame->Destroy();
    Pump(10);
    wxConfigBase::Get()->DeleteAll();
  }
  /// The command `id`, as a menu item or a tool sends it.
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    frame->GetEventHandler()->ProcessEvent(event);
  }

  MainFrame* frame = nullptr;
};
