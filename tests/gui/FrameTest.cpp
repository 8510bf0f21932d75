/*
 * Checks the main window through FrameFixture, which builds a shown frame with default settings
 * and sends commands as menus do. The tests cover the menus, toolbar and notebook pages with a
 * project and after Close Project, which items are enabled on each page, zooming the selected
 * page's plot, and the sort and follow marks. They also check the Remove Results threshold, the
 * guide window, keys, and geometry and settings read back from the config by a new frame. Tests
 * that destroy the frame build a new one, because TearDown destroys `frame` again.
 */
#include <wx/html/htmlwin.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "FrameFixture.h"
#include "GuiTest.h"
#include "ToolkitMessages.h"
#include "app/AppConfig.h"
#include "app/AppSettings.h"
#include "app/CommandIds.h"
#include "app/GetFitness.h"
#include "app/GuideWindow.h"
#include "app/MainFrame.h"
#include "goal/GoalPanel.h"
#include "plot/PlotCtrl.h"
#include "synthesis/ResultsPanel.h"

/// Types a threshold into the Remove Results dialog and presses OK, after
/// checking the value it showed.
template <>
class wxExpectModal<GetFitness> : public wxExpectModalBase<GetFitness> {
 public:
  // `type` is the text typed into the field. `shown` receives the value the dialog showed first,
  // so the caller's string must outlive the dialog.
  wxExpectModal(const wxString& type, wxString* shown) : type_(type), shown_(shown) {}

 protected:
  int OnInvoked(GetFitness* dlg) const override {
    // The harness answers in place of ShowModal, so the field is filled here the way showing it
    // would, and `shown_` reads what the frame handed over.
    dlg->TransferDataToWindow();  // as showing the dialog does
    *shown_ = dlg->Field()->GetValue();
    dlg->Field()->SetValue(type_);
    // Validate runs first. Rejected text answers Cancel and nothing is transferred back. Accepted
    // text such as "12.5" becomes the frame's threshold.
    return dlg->Validate() && dlg->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
  }

 private:
  wxString type_;
  wxString* shown_;
};

namespace {

class FrameTest : public FrameFixture {
 protected:
  // A recursive update-UI pass sends the enable handlers their events, so the menu reflects the
  // current page rather than the state from the last idle time.
  bool Enabled(int id) {
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return frame->GetMenuBar()->IsEnabled(id);
  }
};

}  // namespace

TEST_F(FrameTest, StartsWithAnUntitledProjectAndTheFullBars) {
  EXPECT_EQ(frame->GetTitle(), "Formulon Zizi - [Untitled1]");
  EXPECT_EQ(frame->GetName(), "frame");
  // 1 is the state with an open project, and 2 is the state after Close Project, as the next test
  // shows.
  EXPECT_EQ(frame->DocumentState(), 1);
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_EQ(bar, frame->DocumentMenuBar());
  const char* menus[] = {"&File", "&View", "&Synthesis", "Res&ults", "&Help"};
  ASSERT_EQ(bar->GetMenuCount(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(bar->GetMenuLabel(i), menus[i]);
  for (int id : std::initializer_list<int>{wxID_NEW, wxID_OPEN, wxID_CLOSE, wxID_SAVE, wxID_SAVEAS, ID_IMPORT_POINTS,
                 ID_EXPORT_POINTS, ID_RECENT, wxID_EXIT, ID_ZOOM_IN, ID_ZOOM_OUT, ID_ZOOM_ENTIRE,
                 ID_START, ID_STOP, ID_PARAMETERS, ID_SETTINGS, ID_SORT_BY_FITNESS,
                 ID_SORT_BY_NUMBER, ID_FOLLOW_NONE, ID_FOLLOW_BEST, ID_ADD_VARIANT,
                 ID_REMOVE_SELECTED, ID_CLEAR_RESULTS, ID_REMOVE_BELOW, wxID_ABOUT})
    EXPECT_NE(bar->FindItem(id), nullptr) << id;
  EXPECT_EQ(bar->FindItem(ID_START)->GetItemLabel(), "&Start\tF5");
  EXPECT_EQ(bar->FindItem(ID_START)->GetHelp(), "Starts the synthesis");
  EXPECT_EQ(bar->FindItem(ID_ZOOM_IN)->GetItemLabel(), "Zoom &In\tCtrl+KP_ADD");

  wxToolBar* tools = frame->GetToolBar();
  ASSERT_EQ(tools, frame->DocumentToolBar());
  EXPECT_EQ(tools->GetId(), ID_TOOLBAR);
  EXPECT_EQ(tools->GetToolsCount(), 12u);  // nine tools and three separators
  EXPECT_EQ(tools->GetToolShortHelp(ID_START), "Synthesis start");
  EXPECT_EQ(tools->GetToolLongHelp(ID_PARAMETERS), "Shows the synthesis parameters");

  ASSERT_EQ(frame->Notebook()->GetPageCount(), 3u);
  EXPECT_EQ(frame->Notebook()->GetPage(0)->GetId(), ID_GOAL_PANEL);
  EXPECT_EQ(frame->Notebook()->GetPage(1)->GetId(), ID_RESULTS_PANEL);
  EXPECT_EQ(frame->Notebook()->GetPage(2)->GetId(), ID_STAT_PANEL);
  EXPECT_EQ(frame->Notebook()->GetPageImage(2), 2);
  EXPECT_EQ(frame->GetStatusBar()->GetId(), ID_STATUSBAR);
}

TEST_F(FrameTest, CloseProjectAndNewSwitchTheStates) {
  Command(wxID_CLOSE);
  EXPECT_EQ(frame->DocumentState(), 2);
  EXPECT_EQ(frame->GetTitle(), "Formulon Zizi");
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_EQ(bar, frame->NoDocumentMenuBar());
  ASSERT_EQ(bar->GetMenuCount(), 2u);
  EXPECT_EQ(bar->GetMenuLabel(0), "&File");
  EXPECT_EQ(bar->GetMenuLabel(1), "&Help");
  for (int id : std::initializer_list<int>{wxID_NEW, wxID_OPEN, ID_NODOC_RECENT, wxID_EXIT, wxID_ABOUT})
    EXPECT_NE(bar->FindItem(id), nullptr) << id;
  // These items belong only to the project menu bar. The no-project bar is a separate object, so
  // they cannot be found at all.
  for (int id : std::initializer_list<int>{wxID_CLOSE, wxID_SAVE, ID_START, ID_ZOOM_IN, ID_SORT_BY_FITNESS, ID_SETTINGS})
    EXPECT_EQ(bar->FindItem(id), nullptr) << id;
  EXPECT_EQ(frame->GetToolBar(), frame->NoDocumentToolBar());
  EXPECT_EQ(frame->NoDocumentToolBar()->GetToolsCount(), 2u);
  EXPECT_FALSE(frame->Notebook()->IsShown());

  Command(wxID_NEW);
  EXPECT_EQ(frame->DocumentState(), 1);
  EXPECT_EQ(frame->GetTitle(), "Formulon Zizi - [Untitled2]");
  EXPECT_EQ(frame->GetMenuBar(), frame->DocumentMenuBar());
  EXPECT_EQ(frame->GetToolBar(), frame->DocumentToolBar());
  EXPECT_TRUE(frame->Notebook()->IsShown());
}

// The first layout of the frame, every page and a growing and shrinking
// window: GTK asserts (on standard error) when a control is given a size it
// cannot take, such as a frame squeezed into a negative height.
TEST(FrameLayout, StartingSwitchingPagesAndResizingPrintNoToolkitWarnings) {
  GlobalSettings().SetDefaults();
  ToolkitMessages messages;
  ASSERT_TRUE(messages.Active());
  auto* frame = new MainFrame(nullptr, ID_MAIN_FRAME, "Formulon");
  frame->Show();
  // The long pump lets the first layout finish before the start size is taken as the base for
  // resizing.
  Pump(200);
  const wxSize start = frame->GetSize();
  // The sequence switches between pages in several directions. On each switch the frame grows by
  // 300 by 200 and shrinks back.
  for (size_t page : {1, 2, 0, 2, 1}) {
    frame->Notebook()->SetSelection(page);
    Pump();
    frame->SetSize(start.x + 300, start.y + 200);
    Pump();
    frame->SetSize(start);
    Pump();
  }
  frame->Destroy();
  Pump(10);
  // This frame is not the fixture's, so the config is cleared here as TearDown would.
  wxConfigBase::Get()->DeleteAll();
  std::string all;
  for (const std::string& m : messages.Messages()) all += m + "\n";
  EXPECT_TRUE(messages.Messages().empty()) << all;
}

TEST_F(FrameTest, EnablingRulesFollowThePage) {
  struct Case {
    int page;
    bool zoom, removeSelected;
  };
  // Zoom is enabled on the goal and results pages but not on page 2. Remove Selected is enabled
  // only on the results page. Clear and Remove Below are enabled everywhere.
  for (const Case& c : {Case{0, true, false}, Case{1, true, true}, Case{2, false, false}}) {
    frame->Notebook()->SetSelection(static_cast<size_t>(c.page));
    EXPECT_EQ(Enabled(ID_ZOOM_IN), c.zoom) << c.page;
    EXPECT_EQ(Enabled(ID_ZOOM_ENTIRE), c.zoom) << c.page;
    EXPECT_EQ(Enabled(ID_REMOVE_SELECTED), c.removeSelected) << c.page;
    EXPECT_TRUE(Enabled(ID_CLEAR_RESULTS));
    EXPECT_TRUE(Enabled(ID_REMOVE_BELOW));
  }
  // Not running: start, parameters and the points files are there, stop is not.
  EXPECT_TRUE(Enabled(ID_START));
  EXPECT_FALSE(Enabled(ID_STOP));
  EXPECT_TRUE(Enabled(ID_PARAMETERS));
  EXPECT_TRUE(Enabled(ID_IMPORT_POINTS));
  EXPECT_TRUE(Enabled(wxID_SAVE));
}

TEST_F(FrameTest, ZoomCommandsActOnTheSelectedPagesPlot) {
  PlotCtrl* goalPlot = frame->ZoomTarget();
  goalPlot->SetView(PlotRect{-10, -10, 20, 20});
  Command(ID_ZOOM_IN);
  PlotRect v = goalPlot->GetView();
  // Zoom In divides the width by 1.5 and keeps the centre. The width becomes 20 / 1.5 ≈ 13.33, and
  // the centre stays at -10 + 20/2 = 0.
  EXPECT_NEAR(v.width, 20 / 1.5, 1e-12);
  EXPECT_NEAR(v.x + v.width / 2, 0, 1e-12);
  Command(ID_ZOOM_OUT);
  EXPECT_NEAR(goalPlot->GetView().width, 20, 1e-9);

  frame->Notebook()->SetSelection(1);
  PlotCtrl* resultsPlot = frame->ZoomTarget();
  ASSERT_NE(resultsPlot, goalPlot);
  auto points = std::make_unique<PointCurve>(2);
  points->SetPoint(1, 1, 1);
  resultsPlot->AddCurve(std::move(points));
  Command(ID_ZOOM_IN);
  // Adding the curve fits the view to 21 wide, the rect that Zoom Entire restores below. Zooming
  // in then gives 21 / 1.5 = 14.
  EXPECT_NEAR(resultsPlot->GetView().width, 21 / 1.5, 1e-12);
  Command(ID_ZOOM_ENTIRE);  // back to the last fitted view
  EXPECT_EQ(resultsPlot->GetView(), (PlotRect{-10.5, -10.5, 21, 21}));
}

TEST_F(FrameTest, SortAndFollowModesAreMarkedAndOnlyChangesModify) {
  // Sorting by fitness is the starting mode, so this command changes nothing. Only a real change
  // marks the project, which shows as " *" in the title.
  Command(ID_SORT_BY_FITNESS);  // already the mode
  EXPECT_FALSE(frame->IsModified());
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  wxMenuBar* bar = frame->GetMenuBar();
  EXPECT_TRUE(bar->IsChecked(ID_SORT_BY_FITNESS));
  EXPECT_FALSE(bar->IsChecked(ID_SORT_BY_NUMBER));
  EXPECT_TRUE(bar->IsChecked(ID_FOLLOW_NONE));

  Command(ID_SORT_BY_NUMBER);
  EXPECT_FALSE(frame->Results()->SortByFitness());
  EXPECT_TRUE(frame->IsModified());
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_TRUE(bar->IsChecked(ID_SORT_BY_NUMBER));
  EXPECT_FALSE(bar->IsChecked(ID_SORT_BY_FITNESS));
  EXPECT_EQ(frame->GetTitle(), "Formulon Zizi - [Untitled1 *]");

  Command(ID_FOLLOW_BEST);
  EXPECT_TRUE(frame->Results()->FollowBest());
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_TRUE(bar->IsChecked(ID_FOLLOW_BEST));
  Command(ID_FOLLOW_NONE);
  EXPECT_FALSE(frame->Results()->FollowBest());
}

TEST_F(FrameTest, RemovalThresholdIsRememberedWithinTheRun) {
  EXPECT_EQ(frame->RemoveThreshold(), 0.0);
  wxString shown;
  // The threshold starts at 0, so the dialog shows "0". Each accepted value is kept on the frame
  // and offered the next time.
  wxTEST_DIALOG(Command(ID_REMOVE_BELOW), wxExpectModal<GetFitness>("12.5", &shown));
  EXPECT_EQ(shown, "0");
  EXPECT_EQ(frame->RemoveThreshold(), 12.5);
  wxTEST_DIALOG(Command(ID_REMOVE_BELOW), wxExpectModal<GetFitness>("3", &shown));
  EXPECT_EQ(shown, "12.5");
  EXPECT_EQ(frame->RemoveThreshold(), 3.0);
}

// Desktop habits: Save As on Ctrl+Shift+S, "..." on commands that open a
// dialog, the guide on F1, the zoom keys of the main keyboard.
TEST_F(FrameTest, DesktopKeysAndTheUserGuide) {
  wxMenuBar* bar = frame->GetMenuBar();
  EXPECT_EQ(bar->FindItem(wxID_SAVEAS)->GetItemLabel(), "Save Project &As...\tCtrl+Shift+S");
  EXPECT_EQ(bar->FindItem(ID_IMPORT_POINTS)->GetItemLabel(), "&Import Input Points Data...");
  EXPECT_EQ(bar->FindItem(ID_EXPORT_POINTS)->GetItemLabel(), "&Export Input Points Data...");
  ASSERT_NE(bar->FindItem(ID_HELP_CONTENTS), nullptr);
  EXPECT_EQ(bar->FindItem(ID_HELP_CONTENTS)->GetItemLabel(), "&Contents\tF1");
  // Help Contents must also exist on the no-project menu bar, which CloseDocument switches to.
  frame->CloseDocument();
  ASSERT_EQ(frame->DocumentState(), 2);
  EXPECT_NE(frame->GetMenuBar()->FindItem(ID_HELP_CONTENTS), nullptr);  // also without a project
  Command(wxID_NEW);
  ASSERT_EQ(frame->DocumentState(), 1);

  // The guide opens in a window of its own, once.
  auto guides = [] {
    int n = 0;
    for (wxWindow* w : wxTopLevelWindows)
      if (dynamic_cast<GuideWindow*>(w)) ++n;
    return n;
  };
  // Two commands must still give a single guide window. The second brings back the first rather
  // than adding one.
  Command(ID_HELP_CONTENTS);
  Command(ID_HELP_CONTENTS);
  Pump(50);
  EXPECT_EQ(guides(), 1);
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* guide = dynamic_cast<GuideWindow*>(w)) {
      EXPECT_NE(guide->Html()->ToText().Find("Number of Threads"), wxNOT_FOUND);
      EXPECT_NE(guide->Html()->ToText().Find("Search methods"), wxNOT_FOUND);
      guide->Close();
    }
  Pump(50);
  EXPECT_EQ(guides(), 0);

  // Ctrl+= (Ctrl++ without Shift) zooms the Goal page's plot in.
  PlotCtrl* plot = frame->Goal()->Plot();
  const double width = plot->GetView().width;
  // The simulator sends real input events to the focused window, so the frame is raised and the
  // plot focused first.
  frame->Raise();
  plot->SetFocus();
  Pump(20);
  wxUIActionSimulator keys;
  // This is '=' with Ctrl and no Shift, the main keyboard's plus key.
  keys.Char('=', wxMOD_CONTROL);
  Pump(50);
  EXPECT_LT(plot->GetView().width, width);
}

// At its first start the window takes most of the screen, not its minimum size.
TEST_F(FrameTest, TheFirstStartFillsMostOfTheScreen) {
  const int screenX = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
  const int screenY = wxSystemSettings::GetMetric(wxSYS_SCREEN_Y);
  // The integer arithmetic rounds down. A 1920 by 1080 screen needs at least 1440 by 810.
  EXPECT_GE(frame->GetSize().x, screenX * 3 / 4);
  EXPECT_GE(frame->GetSize().y, screenY * 3 / 4);
  EXPECT_LE(frame->GetSize().x, screenX);
  EXPECT_LE(frame->GetSize().y, screenY);
}

TEST_F(FrameTest, GeometrySurvivesARestart) {
  // The odd amounts above the minimum make a restored size distinguishable from the layout's own
  // minimum.
  const wxSize size = frame->GetMinSize() + wxSize(57, 33);
  frame->SetSize(size);
  frame->Move(123, 77);
  Pump();
  // SaveGeometry writes to the config, and the constructor reads it back. That is why the size and
  // position are checked before Show.
  frame->SaveGeometry();
  frame->Destroy();
  Pump(10);

  // Assigning `frame` again gives TearDown a live window to destroy.
  frame = new MainFrame(nullptr, ID_MAIN_FRAME, "Formulon");
  EXPECT_EQ(frame->GetSize(), size);
  EXPECT_EQ(frame->GetPosition(), wxPoint(123, 77));
  frame->Show();
  Pump();
}

TEST_F(FrameTest, ASmallerStoredSizeNeverShrinksTheLayout) {
  const wxSize layout = frame->GetMinSize();
  {
    // The group scopes the writes under FrameInfo. Width and height fractions of 0.01 and an
    // unreadable centre must still leave a frame no smaller than its layout.
    ConfigGroup group(*wxConfigBase::Get(), "FrameInfo");
    wxConfigBase::Get()->Write("WidthF", "0.01");
    wxConfigBase::Get()->Write("HeightF", "0.01");
    wxConfigBase::Get()->Write("HavePostion", true);
    wxConfigBase::Get()->Write("CenterXF", "bad");
  }
  frame->Destroy();
  Pump(10);
  frame = new MainFrame(nullptr, ID_MAIN_FRAME, "Formulon");
  EXPECT_GE(frame->GetSize().x, layout.x);
  EXPECT_GE(frame->GetSize().y, layout.y);
  frame->Show();
}

TEST_F(FrameTest, TitleHidesFoldersWhenSettingsSaySo) {
  // The setting is read when the frame is built, so the frame is rebuilt for it to take effect.
  GlobalSettings().disableFilePath = true;
  frame->Destroy();
  Pump(10);
  frame = new MainFrame(nullptr, ID_MAIN_FRAME, "Formulon");
  EXPECT_FALSE(frame->ShowFilePath());
  EXPECT_EQ(frame->GetTitle(), "Formulon Zizi - [Untitled1]");
  frame->Show();
}
