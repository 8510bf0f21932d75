// The window's side of goals of several input columns: the Import Table
// dialog, the Goal page's grid and controls for a table, and the plots of
// the Goal and Results pages.

#include <cstdio>
#include <fstream>
#include <sstream>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "FrameFixture.h"
#include "GuiTest.h"
#include "common/Log.h"
#include "document/Document.h"
#include "expr/AddVariantDialog.h"
#include "expr/Compiler.h"
#include "goal/GoalPanel.h"
#include "goal/ImportTableDialog.h"
#include "goal/PointsGrid.h"
#include "plot/PlotCtrl.h"
#include "plot/PlotPane.h"
#include "synthesis/ResultsPanel.h"
#include "synthesis/TablePlotData.h"

/// Checks the input columns `inputs` (0-based) and chooses `output` in the
/// Import Table dialog, then presses OK (or `button`); tells what it offered:
/// "inputs 0 1 2, output 3" and the preview's first row.
template <>
class wxExpectModal<ImportTableDialog> : public wxExpectModalBase<ImportTableDialog> {
 public:
  wxExpectModal(std::vector<int> inputs, int output, std::string* offered = nullptr, int button = wxID_OK)
      : inputs_(std::move(inputs)), output_(output), button_(button), offered_(offered) {}

 protected:
  int OnInvoked(ImportTableDialog* dlg) const override {
    dlg->TransferDataToWindow();  // as showing the dialog does
    const int columns = static_cast<int>(dlg->OutputChoice()->GetCount());
    if (offered_) {
      *offered_ = "inputs";
      for (int c = 0; c < columns; ++c)
        if (dlg->InputBox(c)->IsChecked()) *offered_ += " " + std::to_string(c);
      *offered_ += ", output " + std::to_string(dlg->OutputChoice()->GetSelection()) + ", preview";
      for (int c = 0; c < dlg->Preview()->GetNumberCols(); ++c)
        *offered_ += " " + dlg->Preview()->GetCellValue(0, c).utf8_string();
    }
    if (button_ != wxID_OK) return button_;
    dlg->OutputChoice()->SetSelection(output_);
    wxCommandEvent changed(wxEVT_CHOICE, dlg->OutputChoice()->GetId());
    changed.SetEventObject(dlg->OutputChoice());
    dlg->OutputChoice()->GetEventHandler()->ProcessEvent(changed);
    for (int c = 0; c < columns; ++c)
      dlg->InputBox(c)->SetValue(std::find(inputs_.begin(), inputs_.end(), c) != inputs_.end());
    return dlg->Accept() ? wxID_OK : wxID_CANCEL;
  }

 private:
  std::vector<int> inputs_;
  int output_, button_;
  std::string* offered_;
};

namespace {

std::string TempPath(const char* name) {
  static const std::string dir = [] {
    std::string pattern = (wxFileName::GetTempDir() + "/formulon-table-XXXXXX").utf8_string();
    const char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : wxFileName::GetTempDir().utf8_string();
  }();
  return dir + "/" + name;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// A file of ten rows: a row number, three inputs and energy = mass * speed + height.
std::string MeasurementsFile() {
  std::string text = "id,mass,speed,height,energy\n";
  for (int i = 1; i <= 10; ++i) {
    const double mass = i, speed = 2 + (i * 7) % 5, height = (i * 3) % 4;
    text += Format("%d,%g,%g,%g,%g\n", i, mass, speed, height, mass * speed + height);
  }
  return text;
}

/// Markers on a plot: each marker curve's points.
size_t Markers(PlotCtrl* plot) {
  size_t n = 0;
  for (size_t i = 0; i < plot->CurveCount(); ++i)
    if (auto* m = dynamic_cast<MarkerCurve*>(plot->Curve(i))) n += m->Count();
  return n;
}

/// Chooses what a page's plot shows, as the user does in its choice.
void ChoosePlot(PlotPane* pane, int variable) {
  pane->SetVariable(variable);
  wxCommandEvent event(wxEVT_CHOICE, pane->ModeChoice()->GetId());
  event.SetEventObject(pane->ModeChoice());
  pane->ModeChoice()->GetEventHandler()->ProcessEvent(event);
}

template <class F>
bool WaitFor(F done, int seconds = 30) {
  const wxLongLong end = wxGetLocalTimeMillis() + seconds * 1000;
  while (!done()) {
    if (wxGetLocalTimeMillis() > end) return false;
    wxYield();
    wxMilliSleep(5);
  }
  return true;
}

/// A Goal page in a frame of its own, holding a table goal of inputs a, b
/// and output y.
class TableGoalPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GlobalSettings().SetDefaults();
    frame = new wxFrame(nullptr, wxID_ANY, "goal", wxDefaultPosition, wxSize(900, 600));
    panel = new GoalPanel(frame, ID_GOAL_PANEL);
    panel->SetDocument(&doc, &running);
    panel->Reset();
    frame->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ++notifications; }, ID_GOAL_PANEL);
    frame->Show();
    GoalTable t;
    t.names = {"a", "b"};
    t.columns = {{3, 1, 2}, {30, 10, 20}};
    t.y = {0.3, 0.1, 0.2};
    ASSERT_EQ(doc.goal.SetTable(t), "");
    panel->DocumentLoaded();
    Pump(30);
    grid = panel->Grid();
    notifications = 0;
  }
  void TearDown() override {
    frame->Destroy();
    Pump(10);
    wxConfigBase::Get()->DeleteAll();
  }
  void Key(int code, int modifiers = wxMOD_NONE) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    event.SetEventObject(grid);
    grid->GetEventHandler()->ProcessEvent(event);
  }
  void EditCell(int row, int col, const wxString& text) {
    grid->SetGridCursor(row, col);
    grid->EnableCellEditControl();
    wxGridCellEditorPtr editor(grid->GetCellEditor(row, col));
    auto* field = wxDynamicCast(editor->GetControl(), wxTextCtrl);
    ASSERT_NE(field, nullptr);
    field->SetValue(text);
    grid->DisableCellEditControl();
  }
  void ClickHeading(int col) {
    wxGridEvent event(grid->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, grid, -1, col);
    grid->GetEventHandler()->ProcessEvent(event);
  }
  const GoalTable& Table() { return doc.goal.Table(); }

  Document doc;
  bool running = false;
  wxFrame* frame = nullptr;
  GoalPanel* panel = nullptr;
  PointsGrid* grid = nullptr;
  int notifications = 0;
};

}  // namespace

TEST_F(TableGoalPageTest, TheGridShowsEveryColumnAndEditsWholeRows) {
  ASSERT_EQ(grid->GetNumberCols(), 3);
  EXPECT_EQ(grid->GetColLabelValue(0), "a");
  EXPECT_EQ(grid->GetColLabelValue(1), "b");
  EXPECT_EQ(grid->GetColLabelValue(2), "y");
  EXPECT_EQ(grid->GetNumberRows(), 3);
  EXPECT_EQ(grid->GetCellValue(1, 1), "10");

  // A cell takes a number as the points grid does; a wrong one keeps the
  // editor open with the text, to be mended.
  EditCell(2, 2, "0.25");
  EXPECT_EQ(Table().y, (std::vector<double>{0.3, 0.1, 0.25}));
  EXPECT_EQ(notifications, 1);
  EXPECT_TRUE(panel->IsModified());
  std::string message;
  wxTEST_DIALOG((EditCell(0, 1, "3x"), Pump(30)), ExpectMessage(&message));
  EXPECT_EQ(message, "3x is wrong number");
  EXPECT_EQ(Table().columns[1][0], 30);
  EXPECT_TRUE(grid->IsCellEditControlEnabled());
  {
    wxGridCellEditorPtr editor(grid->GetCellEditor(0, 1));
    auto* field = wxDynamicCast(editor->GetControl(), wxTextCtrl);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetValue(), "3x");
    editor->Reset();
  }
  grid->DisableCellEditControl();

  // Tab walks the three columns; on the last cell it appends a row.
  grid->SetGridCursor(2, 0);
  Key(WXK_TAB);
  Key(WXK_TAB);
  EXPECT_EQ(grid->GetGridCursorCol(), 2);
  Key(WXK_TAB, wxMOD_SHIFT);
  EXPECT_EQ(grid->GetGridCursorCol(), 1);
  Key(WXK_TAB);
  Key(WXK_TAB);
  EXPECT_EQ(grid->GetNumberRows(), 4);
  EXPECT_EQ(grid->GetGridCursorRow(), 3);
  // Rows come and go whole.
  grid->SetGridCursor(0, 0);
  Key(WXK_INSERT, wxMOD_CONTROL);
  EXPECT_EQ(Table().columns[0], (std::vector<double>{0, 3, 1, 2, 0}));
  EXPECT_EQ(Table().y.size(), 5u);
  Key(WXK_DELETE, wxMOD_CONTROL);
  Key(WXK_DELETE, wxMOD_CONTROL);
  EXPECT_EQ(Table().columns[1], (std::vector<double>{10, 20, 0}));
  EXPECT_EQ(Table().y, (std::vector<double>{0.1, 0.25, 0}));
  EXPECT_EQ(grid->GetNumberRows(), 3);

  // A heading sorts the rows by its column, again the other way round.
  notifications = 0;
  ClickHeading(1);
  EXPECT_EQ(Table().columns[1], (std::vector<double>{0, 10, 20}));
  EXPECT_EQ(Table().y, (std::vector<double>{0, 0.1, 0.25}));
  ClickHeading(1);
  EXPECT_EQ(Table().columns[0], (std::vector<double>{2, 1, 0}));
  EXPECT_EQ(grid->GetCellValue(0, 2), "0.25");
  EXPECT_EQ(notifications, 2);
  EXPECT_FALSE(doc.goal.goalBuilt);
  EXPECT_TRUE(panel->MakeGoal(true));
  EXPECT_EQ(doc.goal.Data().extraColumns[0], (std::vector<double>{20, 10, 0}));
}

TEST_F(TableGoalPageTest, ControlsOfOneXAreDisabledAndSayWhy) {
  struct Control {
    wxWindow* window;
    const char* tip;  // for a table goal
  };
  const char* noRange = "A table goal takes its rows as they are: no range, point count or additional points";
  const Control controls[] = {
      {panel->MinXField(), noRange},
      {panel->MaxXField(), noRange},
      {panel->CountSpin(), noRange},
      {panel->ApcfSpin(), noRange},
      {panel->ExpressionRadio(), "A table goal comes from its rows, not from an expression"},
      {panel->ExpressionField(), "A table goal comes from its rows, not from an expression"},
      {panel->AutonumButton(), "Autonumbering fills the X column of a one-variable goal"},
      {panel->SortButton(), "Click a column heading to sort the rows by that column"},
  };
  panel->UpdateControls();
  for (const Control& c : controls) {
    SCOPED_TRACE(c.tip);
    EXPECT_FALSE(c.window->IsEnabled());
    EXPECT_EQ(c.window->GetToolTipText(), c.tip);
  }
  EXPECT_TRUE(grid->IsEnabled());
  EXPECT_TRUE(panel->PreviewButton()->IsEnabled());
  EXPECT_TRUE(panel->ImportTableButton()->IsEnabled());
  EXPECT_TRUE(panel->PlotArea()->ChoiceShown());

  // Back to one variable: the controls and their own tips are back.
  ASSERT_EQ(doc.goal.SetTable(GoalTable()), "");
  panel->UpdateControls();
  EXPECT_EQ(grid->GetNumberCols(), 2);
  EXPECT_EQ(grid->GetColLabelValue(0), "X");
  EXPECT_TRUE(panel->CountSpin()->IsEnabled());
  EXPECT_EQ(panel->CountSpin()->GetToolTipText(), "Points Count");
  EXPECT_TRUE(panel->AutonumButton()->IsEnabled());
  EXPECT_EQ(panel->AutonumButton()->GetToolTipText(), "");
  EXPECT_FALSE(panel->PlotArea()->ChoiceShown());
}

TEST_F(TableGoalPageTest, ThePreviewPlotsTheRowsBothWaysAndExportWritesTheHeader) {
  ASSERT_TRUE(panel->MakeGoal(false));
  PlotCtrl* plot = panel->Plot();
  ASSERT_TRUE(panel->PlotArea()->ChoiceShown());
  wxChoice* choice = panel->PlotArea()->ModeChoice();
  ASSERT_EQ(choice->GetCount(), 3u);
  EXPECT_EQ(choice->GetString(0), "Predicted against measured");
  EXPECT_EQ(choice->GetString(2), "y against b");
  // The rows on the diagonal (the line y = x)...
  EXPECT_EQ(Markers(plot), 3u);
  ASSERT_EQ(plot->CurveCount(), 2u);
  EXPECT_NE(dynamic_cast<FunctionCurve*>(plot->Curve(0)), nullptr);
  // ... or y against b.
  ChoosePlot(panel->PlotArea(), 1);
  EXPECT_EQ(Markers(plot), 3u);
  auto* rows = dynamic_cast<MarkerCurve*>(plot->Curve(0));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->X(1), 10);
  EXPECT_EQ(rows->Y(1), 0.1);
  EXPECT_EQ(plot->GetView().x, 10 - 20 * 0.025);

  const std::string path = TempPath("exported-table.txt");
  ASSERT_TRUE(panel->ExportTo(wxString::FromUTF8(path)));
  EXPECT_EQ(ReadFile(path), "a\tb\ty\n3\t30\t0.3\n1\t10\t0.1\n2\t20\t0.2\n");
  std::remove(path.c_str());
}

TEST(ImportTableDialogTest, TheOutputIsNoInputAndTwoInputsAreNeeded) {
  TableColumns columns{{0, 1, 2}, 3};
  ImportTableDialog dialog(nullptr, "m.csv", {"1: t", "2: p", "3: q", "4: v"}, {{"1", "2", "3", "4"}}, &columns);
  dialog.TransferDataToWindow();
  EXPECT_TRUE(dialog.InputBox(2)->IsChecked());
  EXPECT_FALSE(dialog.InputBox(3)->IsEnabled());
  EXPECT_EQ(dialog.Preview()->GetColLabelValue(3), "4: v");
  EXPECT_EQ(dialog.Preview()->GetCellValue(0, 1), "2");
  // Choosing column 3 as output unchecks it as an input.
  dialog.OutputChoice()->SetSelection(2);
  wxCommandEvent changed(wxEVT_CHOICE, dialog.OutputChoice()->GetId());
  dialog.OutputChoice()->GetEventHandler()->ProcessEvent(changed);
  EXPECT_FALSE(dialog.InputBox(2)->IsChecked());
  EXPECT_FALSE(dialog.InputBox(2)->IsEnabled());
  EXPECT_TRUE(dialog.InputBox(3)->IsEnabled());
  // One input is no table: refused, and the choice is not taken.
  dialog.InputBox(1)->SetValue(false);
  std::string message;
  wxTEST_DIALOG(EXPECT_FALSE(dialog.Accept()), ExpectMessage(&message));
  EXPECT_EQ(message, "Check at least two input columns");
  EXPECT_EQ(columns.output, 3);
  dialog.InputBox(3)->SetValue(true);
  ASSERT_TRUE(dialog.Accept());
  EXPECT_EQ(columns.inputs, (std::vector<int>{0, 3}));
  EXPECT_EQ(columns.output, 2);
}

namespace {

class TableProjectTest : public FrameFixture {
 protected:
  GoalPanel* Goal() { return frame->Goal(); }
  ResultsPanel* Results() { return frame->Results(); }
  /// Import Table through the File menu: the file, then the columns.
  void Import(const std::string& path, std::vector<int> inputs, int output, std::string* offered = nullptr) {
    wxTEST_DIALOG(Command(ID_IMPORT_TABLE), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
                  wxExpectModal<ImportTableDialog>(std::move(inputs), output, offered));
  }
};

}  // namespace

TEST_F(TableProjectTest, ImportAsksBeforeTheResultsGoAndCancelChangesNothing) {
  Document& doc = frame->Doc();
  std::unique_ptr<ElHolder> formula = Compiler().Compile("x^2", doc.variables);
  ASSERT_TRUE(Results()->AddResult(*formula));
  const std::string path = TempPath("measured.csv");
  WriteFile(path, MeasurementsFile());

  // Files that hold no table of three columns are refused before any dialog.
  const std::string pairs = TempPath("pairs.csv");
  for (const char* text : {"t,v\n1,2\n3,4\n", "1 2 3 4\n"}) {
    WriteFile(pairs, text);
    LogRecorder log;
    EXPECT_FALSE(Goal()->ImportTableFrom(wxString::FromUTF8(pairs)));
    ASSERT_EQ(log.Texts(wxLOG_Error).size(), 1u) << text;
    EXPECT_NE(log.Texts(wxLOG_Error)[0].find("holds no table of three or more columns"), std::string::npos);
  }
  // A table the goal refuses is shown in a message box before any question.
  WriteFile(pairs, "a,b,c\n1,2,3\n");
  std::string refusal;
  wxTEST_DIALOG(EXPECT_FALSE(Goal()->ImportTableFrom(wxString::FromUTF8(pairs))),
                wxExpectModal<ImportTableDialog>({0, 1}, 2), ExpectMessage(&refusal));
  EXPECT_EQ(refusal, "A table goal needs at least two rows");
  std::remove(pairs.c_str());
  EXPECT_FALSE(doc.goal.IsTable());
  EXPECT_EQ(doc.results.Count(), 1u);

  // Cancel in the dialog: nothing changes, nothing is asked.
  wxTEST_DIALOG(Command(ID_IMPORT_TABLE), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
                wxExpectModal<ImportTableDialog>({}, 0, nullptr, wxID_CANCEL));
  EXPECT_FALSE(doc.goal.IsTable());
  // No to the question: the project keeps its goal and its result.
  std::string offered, question;
  wxTEST_DIALOG(Command(ID_IMPORT_TABLE), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
                wxExpectModal<ImportTableDialog>({1, 2, 3}, 4, &offered),
                ExpectMessage(&question, nullptr, wxID_NO));
  // Every numeric column but the last is offered as an input.
  EXPECT_EQ(offered, "inputs 0 1 2 3, output 4, preview 1 1 4 3 7");
  EXPECT_EQ(question, "All 1 results and 0 pending variants will be removed.\nDo you want to continue?");
  EXPECT_FALSE(doc.goal.IsTable());
  EXPECT_EQ(doc.results.Count(), 1u);
  EXPECT_EQ(doc.variables.Names(), (std::vector<std::string>{"x"}));
  // Yes: the results go and the goal is the chosen columns.
  wxTEST_DIALOG(Command(ID_IMPORT_TABLE), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
                wxExpectModal<ImportTableDialog>({1, 2, 3}, 4), ExpectMessage(nullptr, nullptr, wxID_YES));
  ASSERT_TRUE(doc.goal.IsTable());
  EXPECT_EQ(doc.results.Count(), 0u);
  EXPECT_EQ(doc.variables.Names(), (std::vector<std::string>{"mass", "speed", "height"}));
  EXPECT_EQ(doc.goal.Table().yName, "energy");
  EXPECT_EQ(doc.goal.Table().columns[1][0], 4);  // speed of row 1: 2 + 7 % 5
  EXPECT_EQ(Goal()->Grid()->GetNumberCols(), 4);
  EXPECT_EQ(Goal()->Grid()->GetColLabelValue(3), "energy");
  EXPECT_TRUE(frame->IsModified());
  EXPECT_TRUE(doc.revalidationNeeded);  // the frame heard of the change

  // The points import goes back to one variable x, after the same question
  // (there is nothing to remove now).
  const std::string points = TempPath("points.txt");
  WriteFile(points, "0 1\n1 2\n");
  wxTEST_DIALOG(Command(ID_IMPORT_POINTS), ExpectMessage(nullptr, nullptr, wxID_OK),
                wxExpectModal<wxFileDialog>(wxString::FromUTF8(points)));
  EXPECT_FALSE(doc.goal.IsTable());
  EXPECT_EQ(doc.variables.Names(), (std::vector<std::string>{"x"}));
  EXPECT_EQ(Goal()->Grid()->GetNumberCols(), 2);
  EXPECT_EQ(doc.goal.gridPoints.size(), 2u);
  std::remove(path.c_str());
  std::remove(points.c_str());
}

TEST_F(TableProjectTest, ASearchOnATableAndTheResultsPlotInBothModes) {
  Document& doc = frame->Doc();
  const std::string path = TempPath("search.csv");
  WriteFile(path, MeasurementsFile());
  Import(path, {1, 2, 3}, 4);
  ASSERT_TRUE(doc.goal.IsTable());
  doc.params.threadCount = 1;
  doc.params.restartByTime = 0;
  doc.params.restartValue = 300;
  frame->Notebook()->SetSelection(1);
  Command(ID_START);
  ASSERT_TRUE(frame->Running());
  ASSERT_TRUE(WaitFor([&] { return doc.results.Count() >= 1; }));
  Command(ID_STOP);
  ASSERT_FALSE(frame->Running());

  // The best result, in the variables' names, drawn at the ten rows.
  Results()->GoToBest();
  ASSERT_TRUE(Results()->ResultCurveShown());
  const std::string formula = Results()->ExpressionText().utf8_string();
  EXPECT_NE(Compiler().Compile(formula, doc.variables), nullptr) << formula;
  PlotPane* pane = Results()->PlotArea();
  ASSERT_TRUE(pane->ChoiceShown());
  EXPECT_EQ(pane->Variable(), kPredictedAgainstMeasured);
  EXPECT_EQ(Markers(Results()->Plot()), 10u);  // (energy, f(row)) for each row
  ChoosePlot(pane, 2);
  EXPECT_EQ(Markers(Results()->Plot()), 20u);  // energy and f(row) against height
  EXPECT_TRUE(Results()->ResultCurveShown());
  auto* values = dynamic_cast<MarkerCurve*>(Results()->Plot()->Curve(1));
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->MarkerShape(), MarkerCurve::Shape::Cross);
  EXPECT_EQ(values->X(0), doc.goal.Table().columns[2][0]);

  // Add Variant compiles in the names and points at the wrong character.
  AddVariantDialog dialog(frame, ID_ADD_VARIANT_DIALOG, "Add Variant", frame->Variables());
  dialog.Field()->SetValue("mass*speed+x");
  EXPECT_FALSE(dialog.Accept());
  EXPECT_EQ(dialog.ErrorLabel()->GetLabel(), "Wrong function or variable");
  EXPECT_EQ(dialog.Field()->GetStringSelection(), "x");
  long from = 0, to = 0;
  dialog.Field()->GetSelection(&from, &to);
  EXPECT_EQ(from, 11);
  dialog.Field()->SetValue("mass*speed+height");
  ASSERT_TRUE(dialog.Accept());
  Results()->AddResult(*dialog.result);
  EXPECT_EQ(Results()->ExpressionText(), "mass*speed+height");
  EXPECT_EQ(Results()->MaxDifferenceText(), "0");
  dialog.Destroy();

  // Saved and opened again: the same table, variables and results.
  const GoalTable table = doc.goal.Table();
  std::vector<std::string> formulas;
  for (ResultEntry* e = doc.results.Head(); e; e = e->next) formulas.push_back(e->variant->Text());
  const std::string project = TempPath("table project.flx");
  ASSERT_TRUE(frame->WriteFile(wxString::FromUTF8(project)));
  EXPECT_FALSE(frame->IsModified());
  Command(wxID_NEW);
  ASSERT_FALSE(doc.goal.IsTable());
  EXPECT_EQ(Goal()->Grid()->GetNumberCols(), 2);
  frame->OpenPath(wxString::FromUTF8(project));
  ASSERT_TRUE(doc.goal.IsTable());
  EXPECT_EQ(doc.goal.Table(), table);
  EXPECT_EQ(doc.variables.Names(), table.names);
  std::vector<std::string> read;
  for (ResultEntry* e = doc.results.Head(); e; e = e->next) read.push_back(e->variant->Text());
  EXPECT_EQ(read, formulas);
  EXPECT_FALSE(frame->IsModified());
  EXPECT_EQ(frame->FileHistory().GetHistoryFile(0), wxString::FromUTF8(project));
  // The pages show the table: its grid and controls, and its plot.
  Goal()->UpdateControls();
  EXPECT_EQ(Goal()->Grid()->GetNumberCols(), 4);
  EXPECT_EQ(Goal()->Grid()->GetColLabelValue(1), "speed");
  EXPECT_FALSE(Goal()->CountSpin()->IsEnabled());
  EXPECT_TRUE(Goal()->PlotArea()->ChoiceShown());
  frame->Notebook()->SetSelection(1);
  Results()->GoToBest();
  ASSERT_TRUE(Results()->ResultCurveShown());
  EXPECT_TRUE(pane->ChoiceShown());
  EXPECT_EQ(Markers(Results()->Plot()), pane->Variable() == kPredictedAgainstMeasured ? 10u : 20u);
  std::remove(path.c_str());
  std::remove(project.c_str());
}
