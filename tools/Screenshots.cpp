// Takes screenshots of the main window on each page and of each dialog, for
// looking at the program's appearance:
//   formulon-screenshots OUTPUT_FOLDER XWD2PNG [ru]
// With "ru" the interface is Russian (the catalogs beside the program).
// Run it under a virtual display with a temporary HOME (make screenshots).

#include <cmath>
#include <fstream>
#include <memory>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/crt.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "app/AboutDialog.h"
#include "app/AppConfig.h"
#include "app/AppSettings.h"
#include "app/CommandIds.h"
#include "app/DoubleValidator.h"
#include "app/GetFitness.h"
#include "app/GuideWindow.h"
#include "app/Locales.h"
#include "app/MainFrame.h"
#include "app/ParamsDialog.h"
#include "app/SettingsDialog.h"
#include "app/WxReporter.h"
#include "expr/AddVariantDialog.h"
#include "expr/Compiler.h"
#include "goal/AutonumDialog.h"
#include "goal/GoalPanel.h"
#include "goal/ImportTableDialog.h"
#include "goal/PointsReader.h"
#include "goal/TableColumns.h"
#include "plot/PlotCtrl.h"
#include "plot/PlotPane.h"
#include "synthesis/ResultsPanel.h"
#include "synthesis/TablePlotData.h"
#include "synthesis/StatPanel.h"

namespace {

wxString converter;

void Settle(int ms = 300) {
  const wxLongLong end = wxGetLocalTimeMillis() + ms;
  while (wxGetLocalTimeMillis() < end) {
    wxYield();
    wxMilliSleep(10);
  }
}

bool Capture(wxTopLevelWindow* window, const wxString& path) {
  window->Raise();
  window->Update();
  Settle();
  // The X server's picture of the window, found by its title: what a user
  // sees of it, whatever visual the toolkit gave it. xwd finds only plain
  // ASCII titles, and without a window manager no title bar is drawn, so
  // the window wears a plain one while it is taken.
  const wxString title = window->GetTitle();
  window->SetTitle("formulon-screenshot");
  Settle(100);
  const wxString dump = path + ".xwd";
  const wxString command = wxString::Format(
      "sh -c \"xwd -silent -name formulon-screenshot > '%s' && python3 '%s' '%s' '%s'; rm -f '%s'\"",
      dump, converter, dump, path, dump);
  // A synchronous run disables every window meanwhile, and the toolkit may
  // repaint them greyed before xwd reads the screen.
  const bool ok = wxExecute(command, wxEXEC_SYNC | wxEXEC_NODISABLE) == 0 && wxFileExists(path);
  // A title that is not plain ASCII may leave the window's old X name in
  // place, where the next picture would find it: a plain one goes first.
  window->SetTitle("Formulon Zizi");
  window->SetTitle(title);
  wxPrintf("%s %s\n", ok ? "wrote" : "FAILED", path);
  return ok;
}

/// Shows `dialog` modally, runs `capture` once it is on screen, closes it.
template <class F>
void ShowAndCapture(wxDialog& dialog, F capture) {
  dialog.CallAfter([&dialog, capture] {
    Settle(500);
    capture();
    dialog.EndModal(wxID_CANCEL);
  });
  dialog.ShowModal();
}

/// Adds a function curve and a point curve to a plot, as the pages will.
void ShowSample(PlotCtrl* plot, VariableTable& variables, const char* formula) {
  Compiler compiler;
  if (std::unique_ptr<ElHolder> tree = compiler.Compile(formula, variables)) {
    auto f = std::make_unique<FunctionCurve>(tree.get(), &variables);
    f->SetNormalAndActivePen(MakeCurvePen(wxColour(255, 0, 0)));
    plot->AddCurve(std::move(f));
  }
  auto points = std::make_unique<PointCurve>(9);
  for (int i = 0; i < 9; ++i) points->SetPoint(i, -8 + 2 * i, std::sin((-8 + 2 * i) / 3.0) * 4);
  points->SetNormalAndActivePen(MakeCurvePen(wxColour(36, 0, 242)));
  plot->AddCurve(std::move(points));
  plot->SetCurrentCurve(1);
  plot->ShowAll();
}

/// The Goal page holding a built goal from the grid points or from an
/// expression, as a loaded project shows it.
void ShowGoal(MainFrame* frame, bool expression) {
  GoalDefinition& goal = frame->Doc().goal;
  goal.settings = GoalSettings();
  goal.goalBuilt = false;
  if (expression) {
    goal.settings = GoalSettings::Expression("sin(x)*x/2+x^2/20", -10, 10, 41, 2);
  } else {
    goal.gridPoints.clear();
    for (int i = 0; i <= 12; ++i) {
      const double x = -6 + i;
      goal.gridPoints.push_back({x, std::round((std::sin(x / 2) * 3 + x / 4) * 100) / 100});
    }
    goal.settings.pointsCount = 25;
    goal.settings.apcf = 1;
  }
  goal.MakeGoal(true);
  frame->Goal()->DocumentLoaded();
}

class ShotApp : public wxApp {
 public:
  bool OnInit() override {
    if (argc < 3) return false;
    out_ = argv[1];
    converter = argv[2];
    wxFileName::Mkdir(out_, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxInitAllImageHandlers();
    SetReporter(&reporter_);
    InstallAppConfig();
    const bool russian = argc >= 4 && argv[3] == "ru";
    Locales::RegionalName() = setlocale(LC_NUMERIC, nullptr);
    locale_.Init(russian ? wxLANGUAGE_RUSSIAN : wxLANGUAGE_DEFAULT, wxLOCALE_DONT_LOAD_DEFAULT);
    if (russian) {
      GlobalSettings().langNo = 2;
      Locales::LoadCatalogs(locale_, wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath());
    }
    Locales::UiName() = setlocale(LC_MESSAGES, nullptr);
    Locales::ApplyRegionalNumbers();
    CallAfter([this] { Run(); });
    return true;
  }

 private:
  void Run() {
    auto* frame = new MainFrame(nullptr, ID_MAIN_FRAME, "Formulon");
    frame->Show();
    Settle(500);
    ShowGoal(frame, false);
    Capture(frame, out_ + "/main-goal-points.png");
    ShowGoal(frame, true);
    Capture(frame, out_ + "/main-goal-expression.png");
    frame->Notebook()->SetSelection(1);
    Capture(frame, out_ + "/main-results.png");
    frame->Notebook()->SetSelection(2);
    Capture(frame, out_ + "/main-statistics.png");
    CaptureRun(frame);
    CaptureTable(frame);
    frame->EnterNoDocumentState();
    Capture(frame, out_ + "/main-no-document.png");
    frame->NewUntitled();

    {
      SettingsDialog dialog(frame, 10000, _("Formulon Zizi Settings"));
      dialog.SetSettings(GlobalSettings());
      ShowAndCapture(dialog, [&] {
        Capture(&dialog, out_ + "/settings-general.png");
        dialog.Notebook()->SetSelection(1);
        Capture(&dialog, out_ + "/settings-colours.png");
      });
    }
    {
      GetFitness dialog(frame, ID_GET_FITNESS_DIALOG, _("Remove Results"));
      dialog.threshold = 12.5;
      dialog.TransferDataToWindow();
      ShowAndCapture(dialog, [&] { Capture(&dialog, out_ + "/remove-results.png"); });
    }
    {
      ParamsDialog dialog(frame, ID_PARAMS_DIALOG, _("Synthesis Parameters"));
      dialog.params = frame->Doc().params;
      ShowAndCapture(dialog, [&] {
        const char* pages[] = {"/params-general.png", "/params-mutation.png", "/params-fitness.png",
                               "/params-method.png"};
        for (int i = 0; i < 4; ++i) {
          dialog.Notebook()->SetSelection(i);
          Capture(&dialog, out_ + pages[i]);
        }
        // The method page with the evolution chosen: its settings enabled.
        dialog.params.searchMethod = SynthesisParams::kSearchEvolution;
        dialog.LoadControls();
        Capture(&dialog, out_ + "/params-method-evolution.png");
      });
    }
    {
      AddVariantDialog dialog(frame, ID_ADD_VARIANT_DIALOG, _("Add Variant"), frame->Variables());
      ShowAndCapture(dialog, [&] {
        Capture(&dialog, out_ + "/add-variant.png");
        dialog.Field()->SetValue("sin(x)*2x+1");
        dialog.Accept();
        Capture(&dialog, out_ + "/add-variant-error.png");
      });
    }
    {
      AutonumDialog dialog(frame, -10.0, 10.0, 0.1);
      ShowAndCapture(dialog, [&] { Capture(&dialog, out_ + "/autonumbering.png"); });
    }
    {
      AboutDialog dialog(frame, ID_ABOUT_DIALOG, _("About Formulon Zizi"));
      ShowAndCapture(dialog, [&] { Capture(&dialog, out_ + "/about.png"); });
    }
    const wxString guidePage =
        GuideWindow::FindGuide(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath());
    if (!guidePage.empty()) {
      auto* guide = new GuideWindow(frame, guidePage);
      guide->Show();
      Settle(500);
      Capture(guide, out_ + "/guide.png");
      guide->Destroy();
    }
    frame->Destroy();
    ExitMainLoop();
  }

  /// The Results and Statistics pages during a run (worker, pending and
  /// result rows, a result drawn over the goal) and after it.
  void CaptureRun(MainFrame* frame) {
    Document& doc = frame->Doc();
    doc.goal.settings = GoalSettings::Expression("sin(x)*x", -5, 5, 30, 2);
    doc.goal.InputChanged();
    doc.params.threadCount = 4;
    doc.params.restartByTime = 0;
    doc.params.restartValue = 3000;
    frame->OnGoalChanged();
    // Two pending variants from an earlier run.
    Compiler compiler;
    for (const char* text : {"x*sin(x)+0.1", "x*cos(x)"})
      if (std::unique_ptr<ElHolder> tree = compiler.Compile(text, doc.variables)) {
        auto p = std::make_unique<PendingVariant>();
        p->Setup(doc.goal.GetGoal(true), &doc.variables, doc.params.roundingPlaces, 0, doc.params.weightFactor,
                 tree.get(), true);
        doc.pendings.Append(std::move(p));
      }
    frame->Notebook()->SetSelection(1);
    frame->Results()->Refresh(true, true);
    frame->Doc().params.threadCount = 4;
    wxCommandEvent start(wxEVT_MENU, ID_START);
    frame->GetEventHandler()->ProcessEvent(start);
    // Put two pending variants back so that all three kinds show during the run.
    Settle(2500);
    {
      Locker lock(doc.pendings.lock);
      for (const char* text : {"x*sin(x)-0.2", "sin(x)*x*0.9"})
        if (std::unique_ptr<ElHolder> tree = compiler.Compile(text, doc.variables)) {
          auto p = std::make_unique<PendingVariant>();
          p->Setup(doc.goal.GetGoal(true), &doc.variables, doc.params.roundingPlaces, 0, doc.params.weightFactor,
                   tree.get(), true);
          doc.pendings.Append(std::move(p));
        }
    }
    frame->Results()->Refresh(false, true);
    frame->Results()->GoToBest();
    Capture(frame, out_ + "/results-running.png");
    frame->Notebook()->SetSelection(2);
    Capture(frame, out_ + "/statistics-running.png");
    wxCommandEvent stop(wxEVT_MENU, ID_STOP);
    frame->GetEventHandler()->ProcessEvent(stop);
    Capture(frame, out_ + "/statistics-after-run.png");
    frame->Notebook()->SetSelection(1);
    frame->Results()->GoToBest();
    Capture(frame, out_ + "/results-after-run.png");
  }

  /// A table of measurements: the Import Table dialog, the Goal page of the
  /// table, and the Results page after a short run in both kinds of plot.
  void CaptureTable(MainFrame* frame) {
    // Energy of a body: 0.5 m v^2 + 9.81 m h, with a column of run numbers
    // that is no input.
    const wxString file = wxFileName::CreateTempFileName("formulon-table");
    {
      std::ofstream out(static_cast<const char*>(file.fn_str()));
      out << "run,mass,velocity,height,energy\n";
      for (int i = 0; i < 24; ++i) {
        const double m = 0.5 + (i * 7 % 11) * 0.25, v = 1 + (i * 5 % 9) * 0.75, h = (i * 3 % 7) * 0.5;
        out << i + 1 << ',' << m << ',' << v << ',' << h << ',' << std::round((0.5 * m * v * v + 9.81 * m * h) * 100) / 100
            << '\n';
      }
    }
    PointsReader reader(NumberStyle::Plain('.'));
    reader.AllowTable(true);
    if (!reader.ReadFile(static_cast<const char*>(file.fn_str()))) {
      wxPrintf("FAILED reading %s\n", file);
      return;
    }
    TableColumns columns = TableColumns::Offered(reader);
    columns.inputs = {1, 2, 3};  // the run number is no input
    {
      ImportTableDialog dialog(frame, "measurements.csv", TableColumns::Headings(reader),
                               reader.FirstRows(ImportTableDialog::kPreviewRows), &columns);
      ShowAndCapture(dialog, [&] { Capture(&dialog, out_ + "/import-table.png"); });
    }
    reader.ChooseTable({1, 2, 3}, 4);
    reader.ReadAgain();
    wxRemoveFile(file);
    Document& doc = frame->Doc();
    frame->Results()->ClearResults();
    doc.goal.SetTable(reader.TakeTable());
    doc.goal.MakeGoal(true);
    frame->Notebook()->SetSelection(0);
    frame->Goal()->DocumentLoaded();
    frame->Goal()->PlotArea()->SetVariable(1);
    frame->Goal()->MakeGoal(true);
    wxCommandEvent choice(wxEVT_CHOICE, ID_GOAL_PLOT_MODE);
    frame->Goal()->GetEventHandler()->ProcessEvent(choice);
    Capture(frame, out_ + "/main-goal-table.png");

    doc.params.searchMethod = SynthesisParams::kSearchEvolution;
    doc.params.threadCount = 2;
    doc.params.restartByTime = 0;
    doc.params.restartValue = 20000;
    frame->OnGoalChanged();
    frame->Notebook()->SetSelection(1);
    wxCommandEvent start(wxEVT_MENU, ID_START);
    frame->GetEventHandler()->ProcessEvent(start);
    Settle(4000);
    wxCommandEvent stop(wxEVT_MENU, ID_STOP);
    frame->GetEventHandler()->ProcessEvent(stop);
    frame->Results()->GoToBest();
    frame->Results()->PlotArea()->SetVariable(kPredictedAgainstMeasured);
    wxCommandEvent predicted(wxEVT_CHOICE, ID_RESULTS_PLOT_MODE);
    frame->Results()->GetEventHandler()->ProcessEvent(predicted);
    Capture(frame, out_ + "/results-table-predicted.png");
    frame->Results()->PlotArea()->SetVariable(1);
    wxCommandEvent against(wxEVT_CHOICE, ID_RESULTS_PLOT_MODE);
    frame->Results()->GetEventHandler()->ProcessEvent(against);
    Capture(frame, out_ + "/results-table-against.png");
    frame->Notebook()->SetSelection(2);
    Capture(frame, out_ + "/statistics-evolution.png");
    doc.params = SynthesisParams();
  }

  wxString out_;
  WxReporter reporter_;
  wxLocale locale_;
};

}  // namespace

wxIMPLEMENT_APP(ShotApp);
