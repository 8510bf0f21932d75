/*
 * Exercises the Goal page through wxWidgets GUI tests. A fixture builds a frame holding a
 * GoalPanel bound to a Document and a running flag, and counts the menu events the panel sends
 * under its own id as change notifications. Helpers act as a user would, sending key, radio-button
 * and spin events straight to the controls' handlers so that the panel's own handlers run. Modal
 * dialogs are answered by wxTEST_DIALOG expectations, among them two specialisations that fill the
 * autonumbering and column-choice dialogs. The tests cover enable rules, preview caching, compile
 * errors, grid keys and cell validation, autonumbering, sorting, file import and export under
 * several locales, and section writing and loading.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "GuiTest.h"
#include "RegionalScope.h"
#include "app/AppConfig.h"
#include "app/AppSettings.h"
#include "app/CommandIds.h"
#include "app/Locales.h"
#include "app/MainFrame.h"
#include "document/Document.h"
#include "goal/AutonumDialog.h"
#include "goal/ColumnsDialog.h"
#include "goal/GoalPanel.h"
#include "goal/GoalSection.h"
#include "goal/PointsGrid.h"
#include "plot/PlotCtrl.h"
#include "support/LocaleScope.h"

/// Types Min, Max and Step into the autonumbering dialog and presses OK; the
/// dialog's own messages are expected by the caller's next expectations.
template <>
class wxExpectModal<AutonumDialog> : public wxExpectModalBase<AutonumDialog> {
 public:
  // The three texts are kept as wxString until the dialog appears; `shown`, when given, receives
  // what the dialog displayed before anything was typed.
  wxExpectModal(const char* min, const char* max, const char* step, std::string* shown = nullptr)
      : min_(min), max_(max), step_(step), shown_(shown) {}

 protected:
  // Captures the three fields as first shown, joined by single spaces (for example "-10 10 0.1" on
  // first use), then overwrites them. It returns wxID_OK only when Accept() passes; otherwise it
  // returns wxID_CANCEL, which a test can tell apart from a dialog that was never shown.
  int OnInvoked(AutonumDialog* dlg) const override {
    dlg->TransferDataToWindow();  // as showing the dialog does
    if (shown_)
      *shown_ = (dlg->MinField()->GetValue() + " " + dlg->MaxField()->GetValue() + " " +
                 dlg->StepField()->GetValue())
                    .utf8_string();
    dlg->MinField()->SetValue(min_);
    dlg->MaxField()->SetValue(max_);
    dlg->StepField()->SetValue(step_);
    // Accept() decides the result, so any message box it raises must already be queued in the
    // caller's wxTEST_DIALOG list after this expectation.
    return dlg->Accept() ? wxID_OK : wxID_CANCEL;
  }

 private:
  wxString min_, max_, step_;
  std::string* shown_;
};

/// Chooses the X and Y columns in the columns dialog (0-based; -1 keeps the
/// offered one) and presses OK, or Cancel; tells the choices it offered.
template <>
class wxExpectModal<ColumnsDialog> : public wxExpectModalBase<ColumnsDialog> {
 public:
  // The button defaults to OK; passing wxID_CANCEL tests the path where the user backs out.
  wxExpectModal(int x, int y, std::string* offered = nullptr, int button = wxID_OK)
      : x_(x), y_(y), button_(button), offered_(offered) {}

 protected:
  // `offered` gets the initial X and Y selections followed by every X choice in brackets, for
  // example "0 1: [1: time] [2: volt] [3: amp]" for a three-column file.
  int OnInvoked(ColumnsDialog* dlg) const override {
    dlg->TransferDataToWindow();  // as showing the dialog does
    if (offered_) {
      *offered_ = std::to_string(dlg->XChoice()->GetSelection()) + " " +
                  std::to_string(dlg->YChoice()->GetSelection()) + ":";
      for (const wxString& s : dlg->XChoice()->GetStrings()) *offered_ += " [" + s.utf8_string() + "]";
    }
    // A negative index leaves the dialog's own proposal selected.
    if (x_ >= 0) dlg->XChoice()->SetSelection(x_);
    if (y_ >= 0) dlg->YChoice()->SetSelection(y_);
    // Data is pulled from the controls only on OK, so a Cancel leaves the dialog's stored choice
    // as it was; the returned id stands for what ShowModal would return.
    if (button_ == wxID_OK) dlg->TransferDataFromWindow();
    return button_;
  }

 private:
  int x_, y_, button_;
  std::string* offered_;
};

namespace {

using Points = std::vector<GoalPoint>;


// Files of this test process, in a folder of its own, so that tests running
// at the same time elsewhere never share them.
std::string TempPath(const char* name) {
  // The static lambda runs once per process. mkdtemp rewrites the XXXXXX in place, which is why
  // the pattern is passed as mutable data; if it fails, the shared temp folder is used instead.
  static const std::string dir = [] {
    std::string pattern = (wxFileName::GetTempDir() + "/formulon-goal-XXXXXX").utf8_string();
    const char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : wxFileName::GetTempDir().utf8_string();
  }();
  // The name may contain a subfolder that was never created, as the export failure test relies on.
  return dir + "/" + name;
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps "\n" as written, so exported text can be compared byte for byte.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  // Opening truncates any earlier content, so each case starts from exactly `text`.
  std::ofstream out(path, std::ios::binary);
  out << text;
}

/// A Goal page in a frame of its own, with its document and running flag.
class GoalPanelTest : public ::testing::Test {
 protected:
  // Defaults are restored before the panel is built so it starts from standard settings. The
  // document is attached before Reset, and the count is cleared last so that events from
  // construction, Show and layout are not counted.
  void SetUp() override {
    GlobalSettings().SetDefaults();
    frame = new wxFrame(nullptr, wxID_ANY, "goal", wxDefaultPosition, wxSize(900, 600));
    panel = new GoalPanel(frame, ID_GOAL_PANEL);
    panel->SetDocument(&doc, &running);
    panel->Reset();
    frame->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ++notifications; }, ID_GOAL_PANEL);
    frame->Show();
    // Lets the frame lay out and drain pending events before the grid is fetched.
    Pump(30);
    grid = panel->Grid();
    notifications = 0;
  }
  // Destroy is deferred to idle time, so the pump lets the frame actually go; DeleteAll drops
  // config entries such as the remembered import folder, so tests stay independent.
  void TearDown() override {
    frame->Destroy();
    Pump(10);
    wxConfigBase::Get()->DeleteAll();
  }

  // Sends a key-down event with the Ctrl and Shift flags directly to the grid's handler, so grid
  // key handling runs without the window needing keyboard focus.
  void Key(int code, int modifiers = wxMOD_NONE) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    event.SetEventObject(grid);
    grid->GetEventHandler()->ProcessEvent(event);
  }
  void SetPoints(const Points& p) { grid->ReplacePoints(p); }
  // Selecting a radio button programmatically does not emit a selection event in wxWidgets, so the
  // event is built and processed by hand to reach the panel's handler.
  void ChooseExpression(bool on) {
    (on ? static_cast<wxRadioButton*>(panel->ExpressionRadio()) : panel->PointsRadio())->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, on ? int(ID_EXPRESSION_RADIO) : int(GoalPanel::ID_POINTS_RADIO));
    event.SetEventObject(on ? panel->ExpressionRadio() : panel->PointsRadio());
    (on ? panel->ExpressionRadio() : panel->PointsRadio())->GetEventHandler()->ProcessEvent(event);
  }
  // The spin value is set first and then carried in the event too, so the handler sees the same
  // number whichever one it reads.
  void SetCount(int value) {
    panel->CountSpin()->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, GoalPanel::ID_COUNT);
    event.SetEventObject(panel->CountSpin());
    event.SetInt(value);
    panel->CountSpin()->GetEventHandler()->ProcessEvent(event);
  }
  // The expression source is chosen first; the min, max and expression fields are set with
  // SetValue, and only the two spin controls get hand-made events.
  void TypeExpressionGoal(const char* text, const char* min, const char* max, int count, int apcf) {
    ChooseExpression(true);
    panel->ExpressionField()->SetValue(text);
    panel->MinXField()->SetValue(min);
    panel->MaxXField()->SetValue(max);
    SetCount(count);
    panel->ApcfSpin()->SetValue(apcf);
    wxSpinEvent event(wxEVT_SPINCTRL, GoalPanel::ID_APCF);
    event.SetEventObject(panel->ApcfSpin());
    panel->ApcfSpin()->GetEventHandler()->ProcessEvent(event);
  }
  /// Types `text` into cell (row, col) through its editor and closes it.
  void EditCell(int row, int col, const wxString& text) {
    grid->SetGridCursor(row, col);
    grid->EnableCellEditControl();
    wxGridCellEditorPtr editor(grid->GetCellEditor(row, col));
    auto* field = wxDynamicCast(editor->GetControl(), wxTextCtrl);
    ASSERT_NE(field, nullptr);
    field->SetValue(text);
    // Closing the editor commits the typed text, which is where cell validation runs.
    grid->DisableCellEditControl();
  }

  // The panel keeps the addresses of `doc` and `running`, so both live as long as the fixture; a
  // test changes `running` directly and then calls UpdateControls.
  Document doc;
  bool running = false;
  wxFrame* frame = nullptr;
  GoalPanel* panel = nullptr;
  PointsGrid* grid = nullptr;
  // Incremented for each menu event the panel sends with ID_GOAL_PANEL.
  int notifications = 0;
};

}  // namespace

TEST_F(GoalPanelTest, EnableRulesFollowTheSourceAndTheRun) {
  SetPoints({{0, 0}, {2, 1}});
  struct Case {
    bool expression, running;
  };
  // All four combinations of source and running state; each case sets both before UpdateControls
  // so no case depends on the one before.
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    ChooseExpression(c.expression);
    running = c.running;
    panel->UpdateControls();
    // While a run is going, every listed control is disabled; when idle, the source decides which
    // inputs are open.
    const bool idle = !c.running;
    SCOPED_TRACE(std::to_string(c.expression) + " " + std::to_string(c.running));
    EXPECT_EQ(panel->PointsRadio()->IsEnabled(), idle);
    EXPECT_EQ(panel->CountSpin()->IsEnabled(), idle);
    EXPECT_EQ(panel->ApcfSpin()->IsEnabled(), idle);
    EXPECT_EQ(panel->Plot()->IsEnabled(), idle);
    EXPECT_EQ(panel->ExpressionField()->IsEnabled(), idle && c.expression);
    EXPECT_EQ(panel->MinXField()->IsEnabled(), idle && c.expression);
    EXPECT_EQ(panel->MaxXField()->IsEnabled(), idle && c.expression);
    EXPECT_EQ(grid->IsEnabled(), idle && !c.expression);
    EXPECT_EQ(panel->AutonumButton()->IsEnabled(), idle && !c.expression);
    EXPECT_EQ(panel->SortButton()->IsEnabled(), idle && !c.expression);  // the points are not sorted
    // Preview is enabled whenever idle, for either source.
    EXPECT_EQ(panel->PreviewButton()->IsEnabled(), idle);
  }
}

TEST_F(GoalPanelTest, PreviewBuildsTheDocumentsGoalOnceUntilAnInputChanges) {
  TypeExpressionGoal("x^2", "0", "2", 3, 1);
  // Editing the inputs notifies the frame and marks the page modified before any preview.
  EXPECT_GT(notifications, 0);
  EXPECT_TRUE(panel->IsModified());
  // The button event is processed directly, just as a click would deliver it.
  panel->PreviewButton()->GetEventHandler()->ProcessEvent(
      *wxCommandEvent(wxEVT_BUTTON, GoalPanel::ID_PREVIEW).Clone());
  ASSERT_TRUE(doc.goal.goalBuilt);
  // Exactly the goal that the core builds from the same inputs (formulon-cli goal).
  VariableTable variables{"x"};
  GoalDefinition cli(variables);
  cli.settings = GoalSettings::Expression("x^2", 0, 2, 3, 1);
  ASSERT_TRUE(cli.MakeGoal(true));
  EXPECT_EQ(doc.goal.Data().x, cli.Data().x);
  EXPECT_EQ(doc.goal.Data().y, cli.Data().y);
  // These are the squares of 0.5 and 1.5, the midpoints of the gaps between the three goal x
  // values 0, 1 and 2, which one additional point per gap adds.
  EXPECT_EQ(doc.goal.Data().additionalY, (std::vector<double>{0.25, 2.25}));
  EXPECT_EQ(panel->Plot()->CurveCount(), 3u);  // the function, all points, the goal points

  panel->UpdateControls();
  EXPECT_FALSE(panel->PreviewButton()->IsEnabled());
  // A second GetGoal after a preview must reuse the built goal, which BuildCount shows by staying
  // the same.
  const int builds = doc.goal.BuildCount();
  EXPECT_NE(panel->GetGoal(false), nullptr);
  EXPECT_EQ(doc.goal.BuildCount(), builds);
  // Changing an input invalidates the built goal, clears the plot and writes the new Max X into
  // the settings straight away.
  panel->MaxXField()->SetValue("3");
  panel->UpdateControls();
  EXPECT_TRUE(panel->PreviewButton()->IsEnabled());
  EXPECT_FALSE(doc.goal.goalBuilt);
  EXPECT_EQ(panel->Plot()->CurveCount(), 0u);
  EXPECT_EQ(doc.goal.settings.maxX, 3.0);
}

TEST_F(GoalPanelTest, PreviewReportsAndSelectsACompileError) {
  TypeExpressionGoal("sin(x)+*2", "0", "1", 5, 0);
  LogRecorder log;
  // MakeGoal(false) fails on the compile error and logs exactly one warning.
  EXPECT_FALSE(panel->MakeGoal(false));
  const int position = doc.goal.LastFailure().errorPosition;
  // The position is zero-based: in "sin(x)+*2" the characters s,i,n,(,x,) sit at 0 to 5, so "+" is
  // 6, while the message counts from 1 and says 7.
  EXPECT_EQ(position, 6);  // the "+" that has no right operand
  ASSERT_EQ(log.Texts(wxLOG_Warning).size(), 1u);
  EXPECT_NE(log.Texts(wxLOG_Warning)[0].find("Character Number: 7"), std::string::npos);
  long from = 0, to = 0;
  panel->ExpressionField()->GetSelection(&from, &to);
  // The failing character is selected, one character wide, so the user sees where to fix it.
  EXPECT_EQ(from, position);
  EXPECT_EQ(to, position + 1);
  // A number field that holds no number is reported by its validator.
  panel->ExpressionField()->SetValue("x");
  panel->MinXField()->SetValue("1,5");
  std::string message;
  // The bad number is reported in a message box, not through the log, and MakeGoal still fails.
  wxTEST_DIALOG(EXPECT_FALSE(panel->MakeGoal(false)), ExpectMessage(&message));
  EXPECT_EQ(message, "1,5 is wrong number");
}

// With the program's own log the warning is a message box; the offending
// character is selected once the box is closed.
TEST_F(GoalPanelTest, TheCompileErrorStaysSelectedAfterTheMessageBox) {
  TypeExpressionGoal("sin(x)*2+x^$3", "0", "1", 5, 0);
  // wxLogGui shows warnings as message boxes; the previous target is restored at once so later
  // tests keep their own logging.
  wxLogGui boxes;
  wxLog* previous = wxLog::SetActiveTarget(&boxes);
  std::string message;
  // The pump runs inside the expectation because the box may appear only once pending events are
  // processed.
  wxTEST_DIALOG((panel->PreviewButton()->GetEventHandler()->ProcessEvent(
                     *wxCommandEvent(wxEVT_BUTTON, GoalPanel::ID_PREVIEW).Clone()),
                 Pump(30)),
                ExpectMessage(&message));
  wxLog::SetActiveTarget(previous);
  // "$" is at zero-based 11 in "sin(x)*2+x^$3", so the message names 12 and the selection covers
  // 11 to 12.
  EXPECT_NE(message.find("Character Number: 12"), std::string::npos) << message;
  long from = 0, to = 0;
  panel->ExpressionField()->GetSelection(&from, &to);
  EXPECT_EQ(from, 11);
  EXPECT_EQ(to, 12);
}

TEST_F(GoalPanelTest, CountFollowsTheGridUntilTheUserSetsIt) {
  SetPoints({{0, 0}, {1, 1}});
  // With the count following the grid, its value equals the number of points, here 2.
  EXPECT_EQ(panel->CountSpin()->GetValue(), 2);
  EXPECT_TRUE(panel->CountFollowsGrid());
  grid->SetGridCursor(1, 0);
  // Ctrl+Insert on row 1 adds a row, and the count and the document setting follow to 3.
  Key(WXK_INSERT, wxMOD_CONTROL);
  EXPECT_EQ(grid->Points().size(), 3u);
  EXPECT_EQ(panel->CountSpin()->GetValue(), 3);
  EXPECT_EQ(doc.goal.settings.pointsCount, 3);

  // A user-set count stops the following, so the next insert leaves the value at 10.
  SetCount(10);
  EXPECT_FALSE(panel->CountFollowsGrid());
  Key(WXK_INSERT, wxMOD_CONTROL);
  EXPECT_EQ(panel->CountSpin()->GetValue(), 10);
  // The minimum still tracks the number of points, now 4, while the value stays at 10.
  EXPECT_EQ(panel->CountSpin()->GetMin(), 4);
}

TEST_F(GoalPanelTest, TheSourceSetsTheCountRange) {
  SetPoints({{0, 0}, {1, 1}, {2, 4}, {3, 9}, {4, 16}});
  ChooseExpression(true);
  // With the expression source, the smallest count allowed is 2.
  EXPECT_EQ(panel->CountSpin()->GetMin(), 2);
  SetCount(3);
  EXPECT_EQ(panel->CountSpin()->GetValue(), 3);
  ChooseExpression(false);
  // Switching back to points raises both the minimum and the value to the 5 grid points and stores
  // the count and source in the settings.
  EXPECT_EQ(panel->CountSpin()->GetMin(), 5);
  EXPECT_EQ(panel->CountSpin()->GetValue(), 5);
  EXPECT_EQ(doc.goal.settings.pointsCount, 5);
  EXPECT_FALSE(doc.goal.settings.expressionSource);
}

TEST_F(GoalPanelTest, KeysInsertDeleteAppendAndMove) {
  SetPoints({{1, 10}, {2, 20}});
  struct Step {
    int key, modifiers;
    size_t points;  // afterwards
    int row, col;   // the cursor afterwards
  };
  grid->SetGridCursor(0, 0);
  // Each step gives the key, then the expected number of points and the cursor row and column
  // after it; the steps run in order, each starting where the last one left off.
  const Step steps[] = {
      {WXK_TAB, wxMOD_NONE, 2, 0, 1},         // X -> Y
      {WXK_TAB, wxMOD_NONE, 2, 1, 0},         // Y -> next row
      {WXK_TAB, wxMOD_NONE, 2, 1, 1},
      {WXK_TAB, wxMOD_NONE, 3, 2, 0},         // Y of the last row appends
      {WXK_TAB, wxMOD_SHIFT, 3, 1, 1},        // X -> Y of the previous row
      {WXK_TAB, wxMOD_SHIFT, 3, 1, 0},        // Y -> X
      {WXK_DOWN, wxMOD_NONE, 3, 2, 0},        // an ordinary move
      {WXK_DOWN, wxMOD_NONE, 4, 3, 0},        // the last row appends and moves there
      {WXK_INSERT, wxMOD_CONTROL, 5, 3, 0},   // before the cursor row
      {WXK_DELETE, wxMOD_CONTROL, 4, 3, 0},
      {WXK_DELETE, wxMOD_CONTROL, 3, 2, 0},   // the last row: the cursor moves up first
  };
  for (const Step& s : steps) {
    Key(s.key, s.modifiers);
    // The step's index in the table labels any failure.
    SCOPED_TRACE(std::to_string(&s - steps));
    EXPECT_EQ(grid->Points().size(), s.points);
    EXPECT_EQ(grid->GetNumberRows(), static_cast<int>(s.points));
    EXPECT_EQ(grid->GetGridCursorRow(), s.row);
    EXPECT_EQ(grid->GetGridCursorCol(), s.col);
  }
  // Every row added by a key starts as {0, 0}.
  EXPECT_EQ(grid->Points(), (Points{{1, 10}, {2, 20}, {0, 0}}));
  grid->SetGridCursor(0, 0);
  Key(WXK_TAB, wxMOD_SHIFT);  // X of row 0: nothing
  EXPECT_EQ(grid->GetGridCursorCol(), 0);

  // Ctrl+Delete down to an empty grid, which cannot make a goal.
  for (int i = 0; i < 3; ++i) Key(WXK_DELETE, wxMOD_CONTROL);
  EXPECT_TRUE(grid->Points().empty());
  EXPECT_EQ(grid->GetNumberRows(), 0);
  EXPECT_TRUE(panel->IsModified());
  LogRecorder log;
  // With no points, MakeGoal fails with this one warning.
  EXPECT_FALSE(panel->MakeGoal(false));
  EXPECT_EQ(log.Texts(wxLOG_Warning), std::vector<std::string>{"Points number in grid must be more than one"});
  // Sorting an empty grid leaves Min X and Max X alone.
  panel->SortByX();
  // "-10" is the Min X that the page holds after Reset.
  EXPECT_EQ(panel->MinXField()->GetValue(), "-10");
}

TEST_F(GoalPanelTest, TheCellEditorPassesGridKeysOn) {
  SetPoints({{1, 10}});
  grid->SetGridCursor(0, 1);
  grid->EnableCellEditControl();
  wxGridCellEditorPtr editor(grid->GetCellEditor(0, 1));
  wxControl* field = editor->GetControl();
  ASSERT_NE(field, nullptr);
  // Types into the open editor without closing it, so the Tab below has to commit the edit itself.
  static_cast<wxTextCtrl*>(field)->SetValue("7");
  wxKeyEvent event(wxEVT_KEY_DOWN);
  event.m_keyCode = WXK_TAB;
  event.SetEventObject(field);
  // Tab reaches the editor's own handler, not the grid's, which shows that the editor forwards it.
  field->GetEventHandler()->ProcessEvent(event);
  // The edit is kept, a row is appended and the cursor is at its start.
  EXPECT_EQ(grid->Points(), (Points{{1, 7}, {0, 0}}));
  EXPECT_EQ(grid->GetGridCursorRow(), 1);
  EXPECT_EQ(grid->GetGridCursorCol(), 0);
}

TEST_F(GoalPanelTest, AWrongNumberInACellChangesNothing) {
  SetPoints({{1, 10}, {2, 20}});
  // Both modified flags are cleared first, so a refused edit can be shown to leave them untouched.
  grid->SetModified(false);
  doc.goal.goalChanged = false;
  const struct {
    const char* text;
    const char* message;  // "" when taken
    Points points;
  } cases[] = {
      {"1.5abc", "1.5abc is wrong number", {{1, 10}, {2, 20}}},
      {"abc", "abc is wrong number", {{1, 10}, {2, 20}}},
      {"2.5", "", {{1, 10}, {2.5, 20}}},
      {"-1e3", "", {{1, 10}, {-1000, 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    notifications = 0;
    std::string message, caption;
    // The cursor is moved away to row 0 first, so the check that row 1 holds it again shows that
    // the refusal moved it back.
    grid->SetGridCursor(0, 0);
    if (*c.message) {
      // A refused number raises a "Validation conflict" box; the pump lets it appear while
      // expectations are active.
      wxTEST_DIALOG((EditCell(1, 0, c.text), Pump(30)), ExpectMessage(&message, &caption));
      EXPECT_EQ(caption, "Validation conflict");
      EXPECT_EQ(notifications, 0);
      EXPECT_FALSE(grid->IsModified());
      EXPECT_FALSE(panel->IsModified());
      EXPECT_EQ(grid->GetGridCursorRow(), 1);  // the cell is focused again
      // The editor is open again with the typed text, to be mended.
      EXPECT_TRUE(grid->IsCellEditControlEnabled());
      wxGridCellEditorPtr editor(grid->GetCellEditor(1, 0));
      auto* field = wxDynamicCast(editor->GetControl(), wxTextCtrl);
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->GetValue(), c.text);
      // Resetting the editor acts as Escape, so the old value is kept before the editor closes.
      editor->Reset();  // Escape: the old value stays
      grid->DisableCellEditControl();
    } else {
      EditCell(1, 0, c.text);
      EXPECT_EQ(notifications, 1);
      EXPECT_TRUE(grid->IsModified());
      // Any accepted edit sends one notification, marks the grid modified and clears its sorted
      // state.
      EXPECT_FALSE(grid->IsSorted());
    }
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(grid->Points(), c.points);
  }
  // The accepted "-1e3" is shown back in plain notation.
  EXPECT_EQ(grid->GetCellValue(1, 0), "-1000");
}

TEST_F(GoalPanelTest, CellsUnderAGroupingFormatReadBack) {
  // The test is skipped when the locale is missing; under en_US a cell is written without
  // grouping, as "1234.5".
  RegionalScope regional("en_US.UTF-8");
  REQUIRE_LOCALE(regional.scope);
  SetPoints({{1234.5, 0}, {2, 0}});
  EXPECT_EQ(grid->GetCellValue(0, 0), "1234.5");
  std::string message;
  // Text with a group separator is refused even though the locale writes numbers that way.
  wxTEST_DIALOG((EditCell(0, 0, "1,234.6"), Pump(30)), ExpectMessage(&message));
  EXPECT_EQ(message, "1,234.6 is wrong number");
  EXPECT_EQ(grid->Points()[0].x, 1234.5);
}

TEST_F(GoalPanelTest, Autonumbering) {
  // An empty grid is numbered without a question.
  std::string shown;
  // The grid holds no data, so no question comes first; the dialog first shows the defaults "-10
  // 10 0.1".
  wxTEST_DIALOG(grid->Autonumber(), wxExpectModal<AutonumDialog>("0", "1", "0.3", &shown));
  EXPECT_EQ(shown, "-10 10 0.1");
  ASSERT_EQ(grid->Points().size(), 5u);
  // 0 to 1 by 0.3 gives 0, 0.3, 0.6, 0.9 and then 1, so Max itself closes the list; DOUBLE_EQ is
  // used because 3 times 0.3 is not exactly 0.9 in floating point.
  EXPECT_DOUBLE_EQ(grid->Points()[3].x, 0.9);
  EXPECT_EQ(grid->Points()[4], (GoalPoint{1, 0}));
  EXPECT_TRUE(grid->IsSorted());
  // Autonumbering moves the following count to the new number of points.
  EXPECT_EQ(panel->CountSpin()->GetValue(), 5);

  // Refused values keep the dialog open with their message; data stays.
  const struct {
    const char *min, *max, *step, *message;
  } refused[] = {
      {"0", "1", "0", "Wrong Step\nStep must be greater than 0\nStep must be less or equal to Max - Min"},
      {"0", "1", "2", "Wrong Step\nStep must be greater than 0\nStep must be less or equal to Max - Min"},
      {"1", "1", "0.1", "Min must be less then Max"},
      {"0", "1", "1e-300", "Step is too small: autonumbering may make at most 10000000 points"},
  };
  // The grid now holds data, so the wxTEST_DIALOG sequence is: the question box, then the dialog,
  // then the box raised by the refused values.
  for (const auto& r : refused) {
    std::string message, confirm;
    wxTEST_DIALOG(grid->Autonumber(), ExpectMessage(&confirm, nullptr, wxID_OK),
                  wxExpectModal<AutonumDialog>(r.min, r.max, r.step, &shown), ExpectMessage(&message));
    EXPECT_EQ(confirm, "All data in the grid will be deleted.\nDo you want to continue?");
    EXPECT_EQ(message, r.message);
    // Refused values are not remembered; the dialog offers the last accepted ones.
    EXPECT_EQ(shown, "0 1 0.3");  // the values last used
    EXPECT_EQ(grid->Points().size(), 5u);
  }
  // Cancelling the question changes nothing.
  wxTEST_DIALOG(grid->Autonumber(), ExpectMessage(nullptr, nullptr, wxID_CANCEL));
  EXPECT_EQ(grid->Points().size(), 5u);
}

TEST_F(GoalPanelTest, SortByXMergesAndShowsTheRange) {
  // Two x values appear twice, with different y values, in an unsorted order.
  SetPoints({{2, 5}, {1, 0}, {1, 7}, {2, 0}});
  panel->UpdateControls();
  EXPECT_TRUE(panel->SortButton()->IsEnabled());
  notifications = 0;
  panel->SortButton()->GetEventHandler()->ProcessEvent(*wxCommandEvent(wxEVT_BUTTON, GoalPanel::ID_SORT).Clone());
  // After sorting there is one point per x; the expected y values are 7 for x 1 and 5 for x 2.
  EXPECT_EQ(grid->Points(), (Points{{1, 7}, {2, 5}}));
  EXPECT_EQ(grid->GetNumberRows(), 2);
  EXPECT_GT(notifications, 0);
  // Sorting also writes the grid's x range into Min X and Max X.
  EXPECT_EQ(panel->MinXField()->GetValue(), "1");
  EXPECT_EQ(panel->MaxXField()->GetValue(), "2");
  panel->UpdateControls();
  // A sorted grid disables the Sort button.
  EXPECT_FALSE(panel->SortButton()->IsEnabled());

  // "Clear all points" of the context menu: no question, one notification.
  notifications = 0;
  wxCommandEvent clear(wxEVT_MENU, 10006);
  grid->GetEventHandler()->ProcessEvent(clear);
  EXPECT_EQ(grid->Points(), (Points{{0, 0}}));
  EXPECT_EQ(notifications, 1);
  EXPECT_TRUE(grid->IsModified());
  EXPECT_TRUE(grid->IsSorted());
  // Clearing leaves one {0, 0} row, which HasData does not count as data, and it marks the grid
  // modified and sorted.
  EXPECT_FALSE(grid->HasData());
}

TEST_F(GoalPanelTest, RowLabelsWidenWithTheDigitsOfTheCount) {
  const int narrow = grid->GetRowLabelSize();
  SetPoints(Points(999, GoalPoint{0, 0}));
  // Up to three digits keep the standard label width; five digits widen it.
  EXPECT_EQ(grid->GetRowLabelSize(), narrow);  // three digits fit the standard width
  SetPoints(Points(12345, GoalPoint{1, 1}));
  EXPECT_GT(grid->GetRowLabelSize(), narrow);
  EXPECT_EQ(grid->GetNumberRows(), 12345);
  // Row labels count from 1, so row index 12344 shows "12345".
  EXPECT_EQ(grid->GetRowLabelValue(12344), "12345");
}

TEST_F(GoalPanelTest, PointsTextRoundTripsUnderRegionalFormats) {
  const struct {
    const char* locale;
    const char* separator;
    Points points;
    const char* text;
  } cases[] = {
      {"C", ".", {{0.5, 1}, {2, -3}}, "0.5\t1\n2\t-3\n"},
      {"de_DE.UTF-8", ",", {{0.5, 1}, {2, -3}}, "0,5\t1\n2\t-3\n"},
      {"en_US.UTF-8", ".", {{1234.5, 2}, {0.25, 1e20}}, "1,234.5\t2\n0.25\t1e+20\n"},
  };
  const std::string path = TempPath("goal-points.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    RegionalScope regional(c.locale);
    // A missing locale is reported as a failure rather than skipped, so the regional cases cannot
    // pass unnoticed.
    if (!regional.scope.Active()) {
      ADD_FAILURE() << c.locale << " not installed; run scripts/install-deps.sh";
      continue;
    }
    // The file filter names the current decimal point.
    EXPECT_NE(GoalPanel::PointsFileFilter().Find(wxString("Text files ('") + c.separator + "' as decimal point)"),
              wxNOT_FOUND);
    SetPoints(c.points);
    ASSERT_TRUE(panel->ExportTo(path));
    EXPECT_EQ(ReadFile(path), c.text);
    // One different point is loaded first, so a successful import is shown to replace the grid.
    SetPoints({{9, 9}});
    notifications = 0;
    ASSERT_TRUE(panel->ImportFrom(path));
    EXPECT_EQ(grid->Points(), c.points);
    EXPECT_EQ(notifications, 1);
    // An import sends one notification and leaves the grid unsorted.
    EXPECT_FALSE(grid->IsSorted());
  }
  std::remove(path.c_str());
}

TEST_F(GoalPanelTest, AFileThatCannotBeReadChangesNothing) {
  const std::string path = TempPath("goal-bad-points.txt");
  const struct {
    const char* text;
    bool ok;
    Points points;
    const char* error;
  } cases[] = {
      {"1 2 3 4", true, {{1, 2}, {3, 4}}, ""},
      {"1\n2\n3\n4\n", true, {{1, 2}, {3, 4}}, ""},
      {"1 2 3", true, {{1, 2}}, ""},
      {"1 2 3\n", false, {{5, 5}, {6, 6}}, "goal-bad-points.txt:1: the x value '3' has no y value after it"},
      {"1 2\n3 x\n", false, {{5, 5}, {6, 6}}, "goal-bad-points.txt:2: 'x' is not a number"},
      {"", false, {{5, 5}, {6, 6}}, "holds no pair of numbers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetPoints({{5, 5}, {6, 6}});
    WriteFile(path, c.text);
    LogRecorder log;
    // On failure the grid keeps its {5,5},{6,6} points and exactly one error is logged.
    EXPECT_EQ(panel->ImportFrom(path), c.ok);
    EXPECT_EQ(grid->Points(), c.points);
    const std::vector<std::string> errors = log.Texts(wxLOG_Error);
    if (c.ok) {
      EXPECT_TRUE(errors.empty());
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
  }
  std::remove(path.c_str());
  LogRecorder log;
  // Importing the removed file fails with an open error that names the path.
  EXPECT_FALSE(panel->ImportFrom(path));
  ASSERT_EQ(log.Texts(wxLOG_Error).size(), 1u);
  EXPECT_NE(log.Texts(wxLOG_Error)[0].find("Can't open file: " + path + " for reading"), std::string::npos);

  // Export replaces a file whole or leaves it alone.
  const std::string target = TempPath("goal-missing-folder/points.txt");
  LogRecorder writeLog;
  // The parent folder does not exist, so export fails, logs one error and creates nothing.
  EXPECT_FALSE(panel->ExportTo(wxString::FromUTF8(target)));
  ASSERT_EQ(writeLog.Texts(wxLOG_Error).size(), 1u);
  EXPECT_NE(writeLog.Texts(wxLOG_Error)[0].find("Can't open file: " + target + " for writing"), std::string::npos);
  EXPECT_FALSE(wxFileExists(wxString::FromUTF8(target)));
}

TEST_F(GoalPanelTest, ImportReadsDataFilesAndSaysHow) {
  const std::string path = TempPath("goal-data.csv");
  // A header, three columns: the dialog offers them, the user picks x and y.
  WriteFile(path, "# measured\ntime,volt,amp\n0,1.5,10\n1,2.5,20\n");
  std::string offered;
  LogRecorder log;
  // The dialog offers columns 0 and 1 by default; the test picks time for x and amp for y.
  wxTEST_DIALOG(EXPECT_TRUE(panel->ImportFrom(path)), wxExpectModal<ColumnsDialog>(0, 2, &offered));
  EXPECT_EQ(offered, "0 1: [1: time] [2: volt] [3: amp]");
  EXPECT_EQ(grid->Points(), (Points{{0, 10}, {1, 20}}));
  const std::vector<std::string> status = log.Texts(wxLOG_Status);
  ASSERT_EQ(status.size(), 1u);
  // One status line describes how the file was read: separator, decimal point, header line,
  // comment count, chosen columns and points read.
  EXPECT_EQ(status[0], path + ": columns separated by ',', '.' as decimal point, header on line 2, comment lines: 1, "
                              "x from column 1 (time) and y from column 3 (amp) of 3; points read: 2");
  EXPECT_TRUE(log.Texts(wxLOG_Warning).empty());

  // Cancelling the choice changes nothing.
  wxTEST_DIALOG(EXPECT_FALSE(panel->ImportFrom(path)), wxExpectModal<ColumnsDialog>(-1, -1, nullptr, wxID_CANCEL));
  EXPECT_EQ(grid->Points(), (Points{{0, 10}, {1, 20}}));

  // A column that holds no numbers there: the error names the line; the grid stays.
  WriteFile(path, "a b c\n1 2 x\n");
  LogRecorder bad;
  wxTEST_DIALOG(EXPECT_FALSE(panel->ImportFrom(path)), wxExpectModal<ColumnsDialog>(0, 2));
  ASSERT_EQ(bad.Texts(wxLOG_Error).size(), 1u);
  EXPECT_EQ(bad.Texts(wxLOG_Error)[0], path + ":2: 'x' is not a number");
  EXPECT_EQ(grid->Points(), (Points{{0, 10}, {1, 20}}));

  // Repeated measurements are imported as they are, with a warning.
  WriteFile(path, "1 1.9\n1 2.1\n2 3.9\n");
  LogRecorder repeated;
  EXPECT_TRUE(panel->ImportFrom(path));
  EXPECT_EQ(grid->Points().size(), 3u);
  ASSERT_EQ(repeated.Texts(wxLOG_Warning).size(), 1u);
  // Repeated x values are imported as they are, with one warning naming the first repeated x.
  EXPECT_EQ(repeated.Texts(wxLOG_Warning)[0], path + ": 1 point(s) repeat the x of another point (the first such x is "
                                                     "1); the goal keeps one point for each x");
  std::remove(path.c_str());
}

TEST_F(GoalPanelTest, ImportAndExportGoThroughTheFileDialogsAndRememberTheFolder) {
  const std::string path = TempPath("goal-dialog-points.txt");
  const std::string dir = path.substr(0, path.rfind('/'));
  WriteFile(path, "1 2\n3 4\n");
  // The file dialog returns the path, and the folder it lies in is stored under
  // LastDirs/LastImportExportDir.
  wxTEST_DIALOG(panel->ImportPoints(), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  EXPECT_EQ(grid->Points(), (Points{{1, 2}, {3, 4}}));
  wxString remembered;
  wxConfigBase::Get()->Read("LastDirs/LastImportExportDir", &remembered);
  EXPECT_EQ(remembered.utf8_string(), dir);

  // The grid holds data now: cancelling the question changes nothing.
  wxTEST_DIALOG(panel->ImportPoints(), ExpectMessage(nullptr, nullptr, wxID_CANCEL));
  EXPECT_EQ(grid->Points().size(), 2u);
  // Nor does cancelling the file dialog.
  wxTEST_DIALOG(panel->ImportPoints(), ExpectMessage(nullptr, nullptr, wxID_OK),
                wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
  EXPECT_EQ(grid->Points().size(), 2u);

  const std::string out = TempPath("goal-dialog-export.txt");
  wxTEST_DIALOG(panel->ExportPoints(), wxExpectModal<wxFileDialog>(wxString::FromUTF8(out)));
  // Export writes the same tab-separated form that import reads.
  EXPECT_EQ(ReadFile(out), "1\t2\n3\t4\n");
  std::remove(path.c_str());
  std::remove(out.c_str());
}

TEST_F(GoalPanelTest, TheSectionHoldsWhatTheControlsShow) {
  TypeExpressionGoal("x^2", "0", "2", 3, 0);
  // Storing the controls into the document clears the page's modified state.
  panel->StoreToDocument();
  std::ostringstream out;
  ASSERT_TRUE(WriteGoalSection(out, doc.goal));
  const std::string bytes = out.str();
  EXPECT_FALSE(panel->IsModified());
  ASSERT_GE(bytes.size(), 8u);
  // The section is expected to end with the expression's text in this exact byte form and to start
  // with the byte checked next.
  EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string("\x04\x00\x00\x00x^2\x00", 8));
  EXPECT_EQ(bytes[0], '\x54');
}

TEST_F(GoalPanelTest, ALoadedBuiltGoalWhoseExpressionNoLongerCompilesIsReported) {
  // A section that says the goal was built, with an expression that does not compile.
  Document other;
  other.goal.settings.expressionSource = true;
  other.goal.settings.expression = "x+*3";
  other.goal.goalBuilt = true;
  std::ostringstream out;
  ASSERT_TRUE(WriteGoalSection(out, other.goal));
  std::istringstream in(out.str());
  LogRecorder log;
  ASSERT_TRUE(ReadGoalSection(in, 0x11, doc.goal));
  // Loading a built goal tries to rebuild it; the compile failure gives one warning naming the
  // expression.
  panel->DocumentLoaded();
  ASSERT_EQ(log.Texts(wxLOG_Warning).size(), 1u);
  EXPECT_NE(log.Texts(wxLOG_Warning)[0].find("Expression: x+*3"), std::string::npos);
  EXPECT_EQ(panel->ExpressionField()->GetValue(), "x+*3");
  EXPECT_TRUE(panel->ExpressionRadio()->GetValue());
  // The selection of the failing character comes after pending events are processed.
  Pump(10);  // the selection follows the reading
  long from = 0, to = 0;
  panel->ExpressionField()->GetSelection(&from, &to);
  EXPECT_EQ(to - from, 1);
  EXPECT_FALSE(panel->IsModified());
  // A load that fails to build leaves the page unmodified and the plot empty.
  EXPECT_EQ(panel->Plot()->CurveCount(), 0u);
}

TEST_F(GoalPanelTest, ALoadedPointsGoalShowsItsGridAndPreview) {
  Document other;
  other.goal.gridPoints = {{0, 0}, {1, 10}, {3, 30}};
  other.goal.settings.pointsCount = 5;
  other.goal.settings.apcf = 1;
  // Three grid points with count 5 and apcf 1 are built before writing, so the section carries a
  // built goal.
  ASSERT_TRUE(other.goal.MakeGoal(true));
  std::ostringstream out;
  ASSERT_TRUE(WriteGoalSection(out, other.goal));
  std::istringstream in(out.str());
  ASSERT_TRUE(ReadGoalSection(in, 0x11, doc.goal));
  panel->DocumentLoaded();
  EXPECT_EQ(grid->GetNumberRows(), 3);
  EXPECT_EQ(grid->GetCellValue(2, 1), "30");
  EXPECT_EQ(panel->CountSpin()->GetValue(), 5);
  EXPECT_EQ(panel->ApcfSpin()->GetValue(), 1);
  // A points goal has no function curve, so only the points and goal points are plotted.
  EXPECT_EQ(panel->Plot()->CurveCount(), 2u);  // all points, goal points
  // From grid points at 0, 1 and 3 the five goal x values add 0.5 and 2 between them.
  EXPECT_EQ(doc.goal.Data().x, (std::vector<double>{0, 0.5, 1, 2, 3}));
  // Controls may send change events late; none may count as an edit or reach the frame as a
  // notification.
  Pump(50);  // late change events of the controls must not count as edits
  EXPECT_FALSE(panel->IsModified());
  EXPECT_TRUE(doc.goal.goalBuilt);
  EXPECT_EQ(notifications, 0);
  // Reset returns the page to its defaults: one {0, 0} row, count 2, Min X "-10", no curves and no
  // modification.
  panel->Reset();
  EXPECT_EQ(grid->Points(), (Points{{0, 0}}));
  EXPECT_EQ(panel->CountSpin()->GetValue(), 2);
  EXPECT_EQ(panel->MinXField()->GetValue(), "-10");
  EXPECT_EQ(panel->Plot()->CurveCount(), 0u);
  EXPECT_FALSE(panel->IsModified());
}

// The Goal commands of the main window.
TEST(GoalCommands, ImportAndExportAreAvailableAndMarkTheDocument) {
  GlobalSettings().SetDefaults();
  // Here the whole main window is built, with its own document, instead of the fixture's panel.
  auto* frame = new MainFrame(nullptr, ID_MAIN_FRAME, "Formulon");
  frame->Show();
  Pump();
  const std::string path = TempPath("goal-frame-points.txt");
  WriteFile(path, "0 1\n2 3\n4 5\n");
  wxCommandEvent command(wxEVT_MENU, ID_IMPORT_POINTS);
  // The import menu command goes through the file dialog and ends in the frame's document.
  wxTEST_DIALOG(frame->GetEventHandler()->ProcessEvent(command),
                wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  EXPECT_EQ(frame->Doc().goal.gridPoints.size(), 3u);
  EXPECT_TRUE(frame->IsModified());
  // The frame's document is marked for revalidation once the panel's notification reaches it.
  EXPECT_EQ(frame->Doc().revalidationNeeded, true);  // the frame heard of the change
  // The status bar must not say that the command is not available.
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText().Find("not available"), wxNOT_FOUND);
  std::remove(path.c_str());
  frame->Destroy();
  Pump(10);
  // The config is cleared here because this test does not use the fixture's TearDown.
  wxConfigBase::Get()->DeleteAll();
}
