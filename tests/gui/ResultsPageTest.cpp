#include <unistd.h>

#include <cstdio>
#include <chrono>
#include <set>
#include <sstream>

#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>

#include "FrameFixture.h"
#include "GuiTest.h"
#include "app/AppConfig.h"
#include "app/AppSettings.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "document/ProjectFile.h"
#include "expr/Compiler.h"
#include "synthesis/ResultsPanel.h"
#include "synthesis/StatPanel.h"

namespace {

std::unique_ptr<Variant> Judged(double fitness) {
  auto v = std::make_unique<Variant>();
  v->fitness = v->allScore = fitness;
  v->mainDirty = v->allDirty = false;
  return v;
}

/// Waits, handling events, until `done` holds; false after `seconds`.
template <class F>
bool WaitFor(F done, int seconds = 20) {
  const wxLongLong end = wxGetLocalTimeMillis() + seconds * 1000;
  while (!done()) {
    if (wxGetLocalTimeMillis() > end) return false;
    wxYield();
    wxMilliSleep(5);
  }
  return true;
}

class ResultsPageTest : public FrameFixture {
 protected:
  /// Reads a project whose goal is x^2 over [0, 2] with 20 points.
  void OpenProjectWithGoal(int threads, int restartMutations = 2000) {
    Document doc;
    doc.goal.settings = GoalSettings::Expression("x^2", 0, 2, 20);
    doc.params.threadCount = threads;
    doc.params.restartByTime = 0;
    doc.params.restartValue = restartMutations;
    std::stringstream file;
    ASSERT_TRUE(WriteDocument(file, doc));
    ASSERT_TRUE(frame->ReadDocument(file));
  }
  ResultsPanel* Page() { return frame->Results(); }
  wxString Cell(int row, int column) { return Page()->List()->GetItemText(row, column); }

};

}  // namespace

TEST_F(ResultsPageTest, RowsOfWorkersPendingsAndResultsAndThePositionLabel) {
  Document& doc = frame->Doc();
  doc.pendings.Append(std::make_unique<PendingVariant>(*Judged(0.3), 0, 0));
  for (double f : {0.7, 0.9, 0.5}) doc.results.Append(Judged(f));
  ResultsList::Workers workers;
  GoalData goal;
  for (int i = 0; i < 2; ++i)
    workers.push_back(std::make_unique<Synthesis>(i, doc.params, goal, doc.results, doc.variables, doc.stats,
                                                  doc.pendings));
  Page()->SetWorkers(&workers);
  frame->Notebook()->SetSelection(1);
  Page()->Refresh(true, false);
  wxListCtrl* list = Page()->List();
  ASSERT_EQ(list->GetItemCount(), 6);
  const char* expected[] = {"not ready", "not ready", "30.00000", "90.00000", "70.00000", "50.00000"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Cell(i, 1), expected[i]) << i;
  EXPECT_EQ(Page()->PositionText(), "1 / 3");  // the first result row is selected

  // The user selects the 0.7 row.
  list->SetItemState(4, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED,
                     wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
  Pump(10);
  EXPECT_EQ(Page()->PositionText(), "2 / 3");
  EXPECT_EQ(Page()->FiniteText(), "May Not");  // no goal: the check fails
  EXPECT_TRUE(Page()->ResultCurveShown());
  // A worker row without a variant shows "-".
  list->SetItemState(0, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED,
                     wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
  Pump(10);
  EXPECT_EQ(Page()->FiniteText(), "-");
  EXPECT_EQ(Page()->PositionText(), "0 / 3");

  // Remove below 50 keeps 0.9, 0.7, 0.5; clear empties everything.
  doc.results.Append(Judged(0.2));
  Page()->Refresh(false, false);
  Page()->RemoveBelow(50);
  EXPECT_EQ(list->GetItemCount(), 6);
  EXPECT_EQ(Cell(5, 1), "50.00000");
  // Clear asks first; No keeps everything.
  std::string question, caption;
  wxTEST_DIALOG(Command(ID_CLEAR_RESULTS), ExpectMessage(&question, &caption, wxID_NO));
  EXPECT_EQ(question, "All 3 results and 1 pending variants will be removed.\nDo you want to continue?");
  EXPECT_EQ(caption, "Confirmation");
  EXPECT_EQ(doc.results.Count(), 3u);
  EXPECT_EQ(list->GetItemCount(), 6);
  wxTEST_DIALOG(Command(ID_CLEAR_RESULTS), ExpectMessage(nullptr, nullptr, wxID_YES));
  EXPECT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(doc.results.Count(), 0u);
  EXPECT_EQ(doc.pendings.Count(), 0u);
  Page()->SetWorkers(&frame->Controller().Workers());
}

// Follow best is off: better results arriving during a run go above the
// result the user is looking at; it stays selected and where it was on screen.
TEST_F(ResultsPageTest, RowsInsertedAboveKeepTheSelectedResultInPlace) {
  Document& doc = frame->Doc();
  for (int i = 1; i <= 100; ++i) doc.results.Append(Judged(i * 0.001));
  frame->Notebook()->SetSelection(1);
  Page()->Refresh(true, false);
  ASSERT_FALSE(Page()->FollowBest());
  wxListCtrl* list = Page()->List();
  ASSERT_EQ(list->GetItemCount(), 100);
  list->EnsureVisible(60);
  Pump(10);
  const long top = list->GetTopItem();
  ASSERT_GT(top, 10);  // the list is scrolled, with rows above the view
  const long chosen = top + 2;
  // A click: the row the refresh selected no longer is.
  list->SetItemState(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0, wxLIST_STATE_SELECTED);
  list->SetItemState(chosen, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
  Pump(10);
  const wxString text = Cell(static_cast<int>(chosen), 1);
  const wxString position = Page()->PositionText();

  for (double f : {0.5, 0.6, 0.7}) doc.results.Append(Judged(f));
  Page()->Refresh(false, false);
  Pump(10);
  const long selected = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  EXPECT_EQ(selected, chosen + 3);
  EXPECT_EQ(Cell(static_cast<int>(selected), 1), text);
  EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), selected);
  EXPECT_EQ(list->GetTopItem(), top + 3);  // the same rows on screen
  EXPECT_NE(Page()->PositionText(), position);  // 3 more above it, 3 more in all

  // Scrolled out of sight, it stays selected and the view stays where the user put it.
  list->EnsureVisible(0);
  Pump(10);
  ASSERT_EQ(list->GetTopItem(), 0);
  doc.results.Append(Judged(0.8));
  Page()->Refresh(false, false);
  Pump(10);
  EXPECT_EQ(list->GetTopItem(), 0);
  EXPECT_EQ(Cell(static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)), 1), text);

  // At the top of the list the new rows show, and the selected row moves down
  // until it reaches the bottom of the view, where it stays.
  list->SetItemState(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0, wxLIST_STATE_SELECTED);
  list->SetItemState(1, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
  Pump(10);
  const wxString second = Cell(1, 1);
  doc.results.Append(Judged(0.71));
  Page()->Refresh(false, false);
  Pump(10);
  EXPECT_EQ(list->GetTopItem(), 0);
  EXPECT_EQ(Cell(2, 1), second);
  EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 2);
  const int page = list->GetCountPerPage();
  for (int i = 0; i < page + 5; ++i) doc.results.Append(Judged(0.72 + i * 0.001));
  Page()->Refresh(false, false);
  Pump(10);
  const long moved = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  EXPECT_EQ(Cell(static_cast<int>(moved), 1), second);
  EXPECT_GT(list->GetTopItem(), 0);
  EXPECT_EQ(moved, list->GetTopItem() + page - 1);  // the bottom row
}

// The model asks to see a row while the control still has the old row count;
// the row must be in view once the control has the new one.
TEST_F(ResultsPageTest, TheRowSelectedByARefreshIsScrolledIntoView) {
  wxListCtrl* list = Page()->List();
  auto selected = [&] { return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); };
  auto inView = [&](long row) {
    return row >= list->GetTopItem() && row < list->GetTopItem() + list->GetCountPerPage();
  };
  frame->Notebook()->SetSelection(1);
  // A project of 1,500 results read again after the list was scrolled down.
  Document saved;
  saved.goal.settings = GoalSettings::Expression("x^2", 0, 2, 20);
  Compiler compiler;
  for (int i = 0; i < 1500; ++i) {
    auto v = Judged((i * 7 % 1500 + 1) / 1501.0);
    v->Setup(nullptr, &saved.variables, -1, 0, 0.01, compiler.Compile("x+" + std::to_string(i), saved.variables).get(),
             false);
    saved.results.Append(std::move(v));
  }
  std::stringstream file;
  ASSERT_TRUE(WriteDocument(file, saved));
  const std::string bytes = file.str();
  {
    std::stringstream in(bytes);
    ASSERT_TRUE(frame->ReadDocument(in));
  }
  Pump(10);
  list->EnsureVisible(1200);
  Pump(10);
  ASSERT_GT(list->GetTopItem(), 100);
  {
    std::stringstream in(bytes);
    ASSERT_TRUE(frame->ReadDocument(in));
  }
  Pump(10);
  EXPECT_EQ(Page()->PositionText(), "1 / 1500");
  EXPECT_EQ(selected(), 0);
  EXPECT_TRUE(inView(0)) << "top row " << list->GetTopItem();

  // By fitness, a typed formula that scores nothing goes to the bottom and is shown there.
  list->EnsureVisible(0);
  Pump(10);
  ASSERT_NE(Page()->AddResult(*compiler.Compile("ln(x-10)", frame->Doc().variables)), nullptr);
  Pump(10);
  EXPECT_EQ(selected(), 1500);
  EXPECT_EQ(Page()->PositionText(), "1501 / 1501");
  EXPECT_TRUE(inView(1500)) << "top row " << list->GetTopItem();

  // By number with follow-best: a new best that lands below the rows the
  // control had is shown.
  frame->ResetDocument();
  Command(ID_SORT_BY_NUMBER);
  Command(ID_FOLLOW_BEST);
  Document& doc = frame->Doc();
  for (int i = 0; i < 3; ++i) doc.results.Append(Judged(0.1));
  Page()->Refresh(false, false);
  ASSERT_EQ(list->GetItemCount(), 3);
  doc.results.Append(Judged(0.9));  // the best, pushed down by the 200 after it
  for (int i = 0; i < 200; ++i) doc.results.Append(Judged(0.2));
  Page()->Refresh(false, false);
  Pump(10);
  EXPECT_EQ(selected(), 200);
  EXPECT_EQ(Cell(200, 1), "90.00000");
  EXPECT_TRUE(inView(200)) << "top row " << list->GetTopItem();
}

// A list whose row count changed paints nothing until it has laid its rows
// out; with follow-best a timer pass left it so until the next idle time,
// and the list went white for a frame. The rows are laid out by the refresh
// itself: the window that draws them is as tall as the rows at once.
TEST_F(ResultsPageTest, ATimerPassWithFollowBestLeavesTheRowsLaidOut) {
  frame->Notebook()->SetSelection(1);
  Command(ID_FOLLOW_BEST);
  wxListCtrl* list = Page()->List();
  Document& doc = frame->Doc();
  for (int i = 0; i < 5; ++i) doc.results.Append(Judged(0.1));
  Page()->Refresh(false, false);
  Pump(50);
  wxRect rect;
  ASSERT_TRUE(list->GetItemRect(0, rect));
  wxWindow* rows = nullptr;  // the window below the column headings
  for (wxWindow* child : list->GetChildren())
    if (child->GetPosition().y > 0) rows = child;
  ASSERT_NE(rows, nullptr);
  for (int i = 0; i < 300; ++i) doc.results.Append(Judged(i == 150 ? 0.9 : 0.2));
  Page()->Refresh(false, false);  // no idle time before the check
  EXPECT_GE(rows->GetVirtualSize().y, 305 * rect.height);
}

// Every row shows its formula and size; the mouse over a formula gives its
// full text; Remove Duplicates keeps the oldest of each text.
TEST_F(ResultsPageTest, FormulasInTheListAndDuplicatesRemoved) {
  frame->Notebook()->SetSelection(1);
  Compiler compiler;
  for (const char* text : {"x*sin(x)", "x+1", "x*sin(x)"})
    ASSERT_NE(Page()->AddResult(*compiler.Compile(text, frame->Doc().variables)), nullptr);
  wxListCtrl* list = Page()->List();
  ASSERT_EQ(list->GetItemCount(), 3);
  ASSERT_EQ(list->GetColumnCount(), 5);
  for (int c : {3, 4}) {
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    ASSERT_TRUE(list->GetColumn(c, heading));
    EXPECT_EQ(heading.GetText(), c == 3 ? "Elements" : "Formula");
  }
  std::multiset<wxString> formulas, sizes;
  for (int i = 0; i < 3; ++i) {
    formulas.insert(Cell(i, 4));
    sizes.insert(Cell(i, 3));
  }
  EXPECT_EQ(formulas, (std::multiset<wxString>{"x*sin(x)", "x*sin(x)", "x+1"}));
  EXPECT_EQ(sizes, (std::multiset<wxString>{"4", "4", "3"}));
  EXPECT_GT(list->GetColumnWidth(4), list->GetColumnWidth(1));  // the formula takes the room

  // The tooltip of the window that draws the rows follows the formula under the mouse.
  wxRect rect;
  ASSERT_TRUE(list->GetItemRect(0, rect));
  int formulaX = 0;
  for (int c = 0; c < 4; ++c) formulaX += list->GetColumnWidth(c);
  const wxPoint inList(formulaX + 5, rect.y + rect.height / 2);
  bool tipped = false;
  for (wxWindow* child : list->GetChildren()) {
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(child->ScreenToClient(list->ClientToScreen(inList)));
    motion.SetEventObject(child);
    child->GetEventHandler()->ProcessEvent(motion);
    if (child->GetToolTipText() == Cell(0, 4)) tipped = true;
  }
  EXPECT_TRUE(tipped);

  Command(ID_REMOVE_DUPLICATES);
  ASSERT_EQ(list->GetItemCount(), 2);
  std::vector<std::uint32_t> ids;
  for (ResultEntry* e = frame->Doc().results.Head(); e; e = e->next) ids.push_back(e->id);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_TRUE(frame->IsModified());
}

// Ctrl+Delete in the list removes the selected rows. With none selected it
// removes the focused row only when that is a result: a pending variant that
// merely has the focus stays.
TEST_F(ResultsPageTest, RemoveWithNothingSelectedTakesOnlyAFocusedResult) {
  Document& doc = frame->Doc();
  doc.pendings.Append(std::make_unique<PendingVariant>(*Judged(0.3), 0, 0));
  for (double f : {0.7, 0.9, 0.5}) doc.results.Append(Judged(f));
  frame->Notebook()->SetSelection(1);
  Page()->Refresh(true, false);
  wxListCtrl* list = Page()->List();
  ASSERT_EQ(list->GetItemCount(), 4);  // pending 30 %, results 90 %, 70 % and 50 %
  auto next = [&](long after, long state) { return list->GetNextItem(after, wxLIST_NEXT_ALL, state); };
  auto pressDelete = [&] {
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_DELETE;
    key.m_controlDown = true;
    key.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(key);
    Pump(10);
  };
  auto focusOnly = [&](long row) {
    for (long i = next(-1, wxLIST_STATE_SELECTED); i >= 0; i = next(i, wxLIST_STATE_SELECTED))
      list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    list->SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    Pump(10);
    ASSERT_EQ(next(-1, wxLIST_STATE_SELECTED), -1);
    ASSERT_EQ(next(-1, wxLIST_STATE_FOCUSED), row);
  };
  focusOnly(0);  // the pending row
  pressDelete();
  EXPECT_EQ(list->GetItemCount(), 4);
  EXPECT_EQ(doc.pendings.Count(), 1u);
  EXPECT_EQ(doc.results.Count(), 3u);

  focusOnly(2);  // the 70 % result
  pressDelete();
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(doc.pendings.Count(), 1u);
  EXPECT_EQ(doc.results.Count(), 2u);
  EXPECT_EQ(Cell(1, 1), "90.00000");
  EXPECT_EQ(Cell(2, 1), "50.00000");

  // Selected, a row goes whatever has the focus.
  focusOnly(0);
  list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  Pump(10);
  pressDelete();
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(doc.pendings.Count(), 1u);
  EXPECT_EQ(doc.results.Count(), 1u);
  EXPECT_EQ(Cell(1, 1), "50.00000");
}

TEST_F(ResultsPageTest, StatisticsFigures) {
  Document& doc = frame->Doc();
  doc.stats.currentStats.processed = 1234567;
  doc.stats.currentStats.seconds = 3725;
  doc.results.Append(Judged(0.987));
  frame->Statistics()->BuildReport();
  const wxString page = frame->Statistics()->Page();
  for (const char* text : {">1.23M<", ">01:02:05<", ">331<", ">98.7%<", "Current period", "charset=UTF-8"})
    EXPECT_NE(page.Find(text), wxNOT_FOUND) << text;
  doc.stats.currentStats.seconds = 90061;
  frame->Statistics()->BuildReport();
  EXPECT_NE(frame->Statistics()->Page().Find(">1 01:01:01<"), wxNOT_FOUND);
}

TEST_F(ResultsPageTest, StartStopAndStartAgainTakesThePendingVariantsFirst) {
  OpenProjectWithGoal(2, 100000000);  // no worker ends its round meanwhile
  frame->Notebook()->SetSelection(1);
  wxUpdateUIEvent::SetUpdateInterval(0);
  Command(ID_START);
  ASSERT_TRUE(frame->Running());
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(ID_START));
  EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(ID_PARAMETERS));
  EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(ID_STOP));
  const ResultsList& rows = Page()->Rows();
  // Nothing was selected: the first worker's row is, and its details show
  // once it has a variant.
  EXPECT_EQ(rows.SelectedRow(), 0);
  EXPECT_EQ(Page()->List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
  // Both workers have a variant to show.
  ASSERT_TRUE(WaitFor([&] {
    return rows.WorkerRows() == 2 && rows.RowAt(0).fitness > 0 && rows.RowAt(1).fitness > 0;
  }));
  EXPECT_EQ(rows.RowAt(0).icon, kIconWorker);
  EXPECT_TRUE(WaitFor([&] { return !Page()->ExpressionText().empty(); }));
  EXPECT_NE(Page()->FiniteText(), "-");

  EXPECT_TRUE(frame->Running());
  Command(ID_STOP);
  EXPECT_FALSE(frame->Running());
  const size_t pendings = frame->Doc().pendings.Count();
  EXPECT_EQ(pendings, 2u);  // one per worker
  EXPECT_EQ(rows.WorkerRows(), 0);
  EXPECT_EQ(rows.PendingEnd(), 2);
  EXPECT_EQ(Page()->List()->GetItemCount(), rows.RowCount());
  EXPECT_EQ(rows.ResultRows(), static_cast<int>(frame->Doc().results.Count()));
  EXPECT_EQ(Cell(0, 1), wxString::FromUTF8(FitnessText(rows.RowAt(0).fitness, false)));
  EXPECT_TRUE(frame->IsModified());

  Command(ID_START);
  ASSERT_TRUE(frame->Running());
  // The workers take the pending variants before growing new ones: their
  // rows go at the first timer pass.
  EXPECT_TRUE(WaitFor([&] { return rows.PendingEnd() == rows.WorkerRows(); }));
  EXPECT_EQ(frame->Doc().pendings.Count(), 0u);
  frame->AbortSynthesis();
}

TEST_F(ResultsPageTest, SavingDuringARunKeepsTheWorkersVariantsAndTheRunGoesOn) {
  OpenProjectWithGoal(2, 100000000);
  frame->Notebook()->SetSelection(1);
  Command(ID_START);
  ASSERT_TRUE(frame->Running());
  const ResultsList& rows = Page()->Rows();
  ASSERT_TRUE(WaitFor([&] {
    return rows.WorkerRows() == 2 && rows.RowAt(0).fitness > 0 && rows.RowAt(1).fitness > 0;
  }));
  char pattern[] = "/tmp/formulon-run-save-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/run.flx";
  ASSERT_TRUE(frame->WriteFile(wxString::FromUTF8(path)));
  EXPECT_TRUE(frame->Running());
  // Unsaved again at once: the run goes on changing the project.
  EXPECT_TRUE(frame->IsModified());
  Document saved;
  ASSERT_TRUE(LoadProjectFile(path, saved));
  EXPECT_EQ(saved.pendings.Count(), 2u);  // the two workers' variants
  EXPECT_EQ(frame->Doc().pendings.Count(), 0u);  // the run keeps them itself
  Command(ID_STOP);
  EXPECT_EQ(frame->Doc().pendings.Count(), 2u);
  std::remove(path.c_str());
  rmdir(pattern);
}

TEST_F(ResultsPageTest, AWorkerThatFailsIsReportedAndTheRunGoesOn) {
  OpenProjectWithGoal(2);
  LogRecorder log;
  Command(ID_START);
  ASSERT_TRUE(frame->Running());
  frame->Controller().Workers()[1]->VariantLock().InjectFailures(1);
  ASSERT_TRUE(WaitFor([&] { return !log.Texts(wxLOG_Error).empty(); }));
  EXPECT_EQ(log.Texts(wxLOG_Error), std::vector<std::string>{"A thread 1 was terminated: error: Can't lock Mutex"});
  EXPECT_TRUE(frame->Running());
  frame->Notebook()->SetSelection(2);
  Pump(300);
  EXPECT_NE(frame->Statistics()->Page().Find("Thread finished due to the error"), wxNOT_FOUND);
  Command(ID_STOP);
  EXPECT_FALSE(frame->Running());
}

TEST_F(ResultsPageTest, ClosingDuringARunAbortsIt) {
  OpenProjectWithGoal(8);
  Command(ID_START);
  ASSERT_TRUE(frame->Running());
  Pump(100);
  frame->AbortSynthesis();  // what closing does first
  EXPECT_FALSE(frame->Running());
  EXPECT_TRUE(frame->Controller().Workers().empty());
}

// Not a timed assertion: prints what one timer pass costs with 10,000 stored
// results and eight workers, on each page.
TEST_F(ResultsPageTest, TimerPassWithTenThousandResults) {
  OpenProjectWithGoal(8);
  Document& doc = frame->Doc();
  {
    Locker lock(doc.results.lock);
    for (int i = 0; i < 10000; ++i) doc.results.Append(Judged((i * 7919 % 10000) / 10000.0));
  }
  frame->Notebook()->SetSelection(1);
  Page()->Refresh(true, false);
  Command(ID_START);
  ASSERT_TRUE(frame->Running());
  for (int page : {1, 2}) {
    frame->Notebook()->SetSelection(static_cast<size_t>(page));
    Pump(50);
    double worst = 0, total = 0;
    const int passes = 20;
    for (int i = 0; i < passes; ++i) {
      wxMilliSleep(110);
      const auto start = std::chrono::steady_clock::now();
      frame->OnTimer();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      worst = std::max(worst, ms);
      total += ms;
    }
    std::printf("timer pass on page %d with %u results, 8 workers: mean %.2f ms, worst %.2f ms\n", page,
                doc.results.Count(), total / passes, worst);
  }
  EXPECT_GE(Page()->Rows().ResultRows(), 10000);
  frame->AbortSynthesis();
}

// A long revalidation shows its count and may be stopped. A read stopped so
// fails (the frame knows the user stopped it, so no error is shown); one let
// run reads the project. Stopped on the Results page after a change of the
// weight, the results keep the values they had and are judged the next time.
TEST_F(ResultsPageTest, ALongValidationShowsItsCountAndCanBeStopped) {
  Document doc;
  doc.goal.settings = GoalSettings::Expression("sin(x)", 0, 10, 200000);
  ASSERT_NE(doc.goal.GetGoal(true), nullptr);
  for (const char* text : {"sin(x)", "sin(x)*0.9", "x/10"}) {
    Compiler compiler;
    ASSERT_NE(AddVariant(doc, *compiler.Compile(text, doc.variables)), nullptr);
  }
  std::stringstream image;
  ASSERT_TRUE(WriteDocument(image, doc));
  const std::string bytes = image.str();

  std::vector<wxString> shown;
  bool cancel = true;
  frame->Validation().updateForTests = [&](std::size_t, const wxString& text) {
    shown.push_back(text);
    return !cancel;
  };
  std::stringstream stopped(bytes);
  EXPECT_FALSE(frame->ReadDocument(stopped));
  EXPECT_TRUE(frame->ReadStopped());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.front(), "Validating results: 0 of 3");

  cancel = false;
  shown.clear();
  std::stringstream whole(bytes);
  ASSERT_TRUE(frame->ReadDocument(whole));
  EXPECT_FALSE(frame->ReadStopped());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Validating results: 3 of 3");

  frame->Notebook()->SetSelection(1);
  std::vector<double> before;
  for (ResultEntry* e = frame->Doc().results.Head(); e; e = e->next) before.push_back(e->variant->fitness);
  SynthesisParams heavier = frame->Doc().params;
  heavier.weightFactor = 0.3;
  cancel = true;
  frame->OnParametersChanged(frame->Doc().params, heavier);
  EXPECT_TRUE(frame->Doc().revalidationNeeded);
  std::vector<double> kept;
  for (ResultEntry* e = frame->Doc().results.Head(); e; e = e->next) {
    EXPECT_FALSE(e->variant->allDirty);  // nothing left to judge while the list shows it
    kept.push_back(e->variant->fitness);
  }
  EXPECT_EQ(kept, before);

  cancel = false;
  frame->OnPageChanged(1, false);
  EXPECT_FALSE(frame->Doc().revalidationNeeded);
  std::vector<double> after;
  for (ResultEntry* e = frame->Doc().results.Head(); e; e = e->next) after.push_back(e->variant->fitness);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_NE(after[i], before[i]);  // judged with the new weight
}
