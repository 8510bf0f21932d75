/*
 * Exercises ParamsDialog on its own, without a frame. Each test loads SynthesisParams into the
 * dialog as the frame would, drives the controls, then calls Accept, which validates the controls
 * and writes them back into dialog->params. Check boxes, radio buttons and the Default button are
 * clicked by processing their command events by hand, because SetValue alone raises no event and
 * the dialog's handlers would not run. Enabled states are read only after UpdateWindowUI, so that
 * update-UI handlers have applied them. Message boxes raised by Accept are answered through
 * wxTEST_DIALOG, and every test gets a fresh dialog that TearDown destroys.
 */
#include <cstring>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "GuiTest.h"
#include "app/ParamsDialog.h"

namespace {

class ParamsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog = new ParamsDialog(nullptr, 10022, "Synthesis Parameters");
  }
  void TearDown() override {
    // Destroy only schedules deletion. Pumping events lets it finish before the next test creates
    // its own dialog.
    dialog->Destroy();
    Pump(10);
  }
  /// Loads `p` as the frame does before showing.
  void Load(const SynthesisParams& p, bool previous = false) {
    // Both fields must be set before LoadControls reads them. previousResults decides whether
    // Accept asks before rounding is tightened.
    dialog->params = p;
    dialog->previousResults = previous;
    dialog->LoadControls();
  }
  /// Clicks the rounding check box.
  void ClickRounding(bool on) {
    // SetValue changes the box silently, so a wxEVT_CHECKBOX event is built and processed to run
    // the dialog's handler, exactly as a user click would.
    wxCheckBox* box = dialog->RoundingCheck();
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetInt(on ? 1 : 0);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
  }
  bool PlacesEnabled() {
    // Update-UI handlers set the enabled state of the places controls. This also checks that the
    // label and the spin always agree.
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxWindow* label = wxWindow::FindWindowById(ParamsDialog::ID_PLACES_LABEL, dialog);
    EXPECT_NE(label, nullptr);
    EXPECT_EQ(label && label->IsEnabled(), dialog->PlacesSpin()->IsEnabled());
    return dialog->PlacesSpin()->IsEnabled();
  }
  /// Every parameter away from its default.
  static SynthesisParams Unusual() {
    // Every field differs from its default, so a round trip through the controls exposes any
    // control wired to the wrong field.
    SynthesisParams p;
    p.restartByTime = 0;
    p.restartValue = 12345;
    p.rangeCheck = 0;
    p.threadCount = 3;
    p.lowPriority = 0;
    p.mutationCycles = 17;
    p.roundingPlaces = 9;
    p.cancelConstants = 0;
    p.weightFactor = 0.25;
    p.pointFitness = 1;
    p.searchMethod = SynthesisParams::kSearchEvolution;
    p.populationSize = 1234;
    p.fitConstants = 0;
    p.maxElements = 77;
    return p;
  }
  /// Clicks one of the two method radio buttons.
  void ClickMethod(wxRadioButton* radio) {
    // Same as ClickRounding: a wxEVT_RADIOBUTTON event is processed so the dialog reacts to the
    // method change.
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
    event.SetInt(1);
    event.SetEventObject(radio);
    radio->GetEventHandler()->ProcessEvent(event);
  }
  /// Whether the evolution's settings (labels, spins, check box) are enabled;
  /// all of them must agree.
  bool EvolutionEnabled() {
    // The population spin sets the expected state, and each other evolution control is compared
    // against it, with its id reported on a mismatch.
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    const bool enabled = dialog->PopulationSpin()->IsEnabled();
    for (int id : {ParamsDialog::ID_POPULATION_LABEL, ParamsDialog::ID_FIT_CHECK, ParamsDialog::ID_ELEMENTS_LABEL,
                   ParamsDialog::ID_ELEMENTS_SPIN}) {
      wxWindow* w = wxWindow::FindWindowById(id, dialog);
      EXPECT_NE(w, nullptr) << id;
      EXPECT_EQ(w && w->IsEnabled(), enabled) << id;
    }
    return enabled;
  }
  ParamsDialog* dialog = nullptr;
};

}  // namespace

TEST_F(ParamsDialogTest, LayoutHasTheFourPagesAndTheDefaultButton) {
  ASSERT_EQ(dialog->Notebook()->GetPageCount(), 4u);
  EXPECT_EQ(dialog->Notebook()->GetPageText(0), "General");
  EXPECT_EQ(dialog->Notebook()->GetPageText(1), "Mutation and Optimization");
  EXPECT_EQ(dialog->Notebook()->GetPageText(2), "Fitness");
  EXPECT_EQ(dialog->Notebook()->GetPageText(3), "Search Method");
  EXPECT_EQ(dialog->Classic()->GetLabel(), "Classic Hill Climbing");
  EXPECT_EQ(dialog->Evolution()->GetLabel(), "Evolution with Constant Fitting");
  EXPECT_EQ(dialog->PopulationSpin()->GetMin(), 10);
  EXPECT_EQ(dialog->PopulationSpin()->GetMax(), 100000);
  EXPECT_EQ(dialog->ElementsSpin()->GetMin(), 5);
  EXPECT_EQ(dialog->ElementsSpin()->GetMax(), 1000);
  EXPECT_EQ(dialog->Notebook()->GetId(), ParamsDialog::ID_NOTEBOOK);
  EXPECT_EQ(dialog->Notebook()->GetName(), "notebook");
  // Looked up by wxID_DEFAULT and cast, so a null means the button is missing or is not a
  // wxButton.
  auto* button = wxDynamicCast(wxWindow::FindWindowById(wxID_DEFAULT, dialog), wxButton);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetLabel(), "&Default");
  EXPECT_NE(wxWindow::FindWindowById(wxID_OK, dialog), nullptr);
  EXPECT_NE(wxWindow::FindWindowById(wxID_CANCEL, dialog), nullptr);
  EXPECT_EQ(dialog->WeightField()->GetName(), "text");
  EXPECT_EQ(dialog->RoundingCheck()->GetId(), ParamsDialog::ID_ROUNDING_CHECK);
  EXPECT_EQ(dialog->PlacesSpin()->GetId(), ParamsDialog::ID_PLACES_SPIN);
  EXPECT_EQ(dialog->CancelCheck()->GetId(), ParamsDialog::ID_CANCEL_CHECK);
  EXPECT_EQ(dialog->PriorityCheck()->GetId(), ParamsDialog::ID_PRIORITY_CHECK);
  EXPECT_EQ(dialog->RestartSpin()->GetMin(), 1);
  // The restart spin accepts any positive int, up to INT_MAX.
  EXPECT_EQ(dialog->RestartSpin()->GetMax(), 2147483647);
  EXPECT_EQ(dialog->CyclesSpin()->GetMin(), 1);
  EXPECT_EQ(dialog->CyclesSpin()->GetMax(), 50);
  EXPECT_EQ(dialog->PlacesSpin()->GetMin(), 0);
  EXPECT_EQ(dialog->PlacesSpin()->GetMax(), 17);
  EXPECT_EQ(dialog->ThreadsSpin()->GetToolTipText(), "Recommended value is same as number of CPUs in system");
  // Fitted to its content, not the requested 900 x 791.
  EXPECT_LT(dialog->GetSize().x, 900);
}

TEST_F(ParamsDialogTest, EveryFieldGoesToItsControlAndBackUnchanged) {
  const SynthesisParams p = Unusual();
  Load(p);
  EXPECT_FALSE(dialog->ByTime()->GetValue());
  EXPECT_TRUE(dialog->ByCount()->GetValue());
  EXPECT_EQ(dialog->RestartSpin()->GetValue(), 12345);
  EXPECT_FALSE(dialog->DistinctCheck()->GetValue());
  EXPECT_EQ(dialog->ThreadsSpin()->GetValue(), 3);
  EXPECT_FALSE(dialog->PriorityCheck()->GetValue());
  EXPECT_EQ(dialog->CyclesSpin()->GetValue(), 17);
  EXPECT_TRUE(dialog->RoundingCheck()->GetValue());
  EXPECT_EQ(dialog->PlacesSpin()->GetValue(), 9);
  EXPECT_FALSE(dialog->CancelCheck()->GetValue());
  EXPECT_FALSE(dialog->Relative()->GetValue());
  EXPECT_TRUE(dialog->Exponential()->GetValue());
  EXPECT_EQ(dialog->WeightField()->GetValue(), "0.25");
  EXPECT_FALSE(dialog->Classic()->GetValue());
  EXPECT_TRUE(dialog->Evolution()->GetValue());
  EXPECT_EQ(dialog->PopulationSpin()->GetValue(), 1234);
  EXPECT_FALSE(dialog->FitCheck()->GetValue());
  EXPECT_EQ(dialog->ElementsSpin()->GetValue(), 77);
  // Accepting unchanged controls must give back exactly the loaded record.
  ASSERT_TRUE(dialog->Accept());
  EXPECT_EQ(dialog->params, p);

  // Each control writes its own field.
  dialog->ByTime()->SetValue(true);
  dialog->RestartSpin()->SetValue(7);
  dialog->DistinctCheck()->SetValue(true);
  dialog->PriorityCheck()->SetValue(true);
  dialog->CyclesSpin()->SetValue(1);
  dialog->CancelCheck()->SetValue(true);
  dialog->Relative()->SetValue(true);
  ASSERT_TRUE(dialog->Accept());
  // Each edited control changes only its own field. Threads and rounding places were not touched
  // and keep their loaded values 3 and 9.
  EXPECT_EQ(dialog->params.restartByTime, 1);
  EXPECT_EQ(dialog->params.restartValue, 7);
  EXPECT_EQ(dialog->params.rangeCheck, 1);
  EXPECT_EQ(dialog->params.lowPriority, 1);
  EXPECT_EQ(dialog->params.mutationCycles, 1);
  EXPECT_EQ(dialog->params.cancelConstants, 1);
  EXPECT_EQ(dialog->params.pointFitness, 0);
  EXPECT_EQ(dialog->params.threadCount, 3);
  EXPECT_EQ(dialog->params.roundingPlaces, 9);
}

TEST_F(ParamsDialogTest, RoundingOffShowsFivePlacesDisabledAndKeepsMinusOne) {
  SynthesisParams p;
  // -1 in roundingPlaces means rounding is off.
  p.roundingPlaces = -1;
  Load(p, true);
  EXPECT_FALSE(dialog->RoundingCheck()->GetValue());
  // With rounding off, the spin still shows 5, greyed. Accept keeps -1 instead of storing the 5.
  EXPECT_EQ(dialog->PlacesSpin()->GetValue(), 5);
  EXPECT_FALSE(PlacesEnabled());
  ASSERT_TRUE(dialog->Accept());
  EXPECT_EQ(dialog->params.roundingPlaces, -1);

  ClickRounding(true);
  EXPECT_TRUE(PlacesEnabled());
  ClickRounding(false);
  EXPECT_FALSE(PlacesEnabled());
  // Places typed while rounding is off are not kept.
  dialog->PlacesSpin()->SetValue(2);
  ASSERT_TRUE(dialog->Accept());
  EXPECT_EQ(dialog->params.roundingPlaces, -1);
}

TEST_F(ParamsDialogTest, TighterRoundingAsksOnlyWhenEarlierResultsExist) {
  // Each row gives: whether earlier results exist, the old places (-1 is off), whether Default is
  // pressed first, the check box state and places typed, whether a question is expected and how it
  // is answered, and the expected outcome. In "lowered, no", old 5 and typed 3 with earlier
  // results ask the question. wxID_NO makes Accept return false, params keep 5, and the spin keeps
  // 3. After Default the old value becomes 5, so 4 asks and 6 does not.
  const struct Case {
    const char* name;
    bool previous;
    int oldPlaces;
    bool defaultFirst;  // "&Default" pressed before the places are set
    bool enabled;
    int places;
    bool asked;
    int answer;
    bool accepted;
    int placesAfter;
  } cases[] = {
      {"lowered, yes", true, 5, false, true, 3, true, wxID_YES, true, 3},
      {"lowered, no", true, 5, false, true, 3, true, wxID_NO, false, 5},
      {"lowered without earlier results", false, 5, false, true, 3, false, 0, true, 3},
      {"lowered to 0", true, 5, false, true, 0, true, wxID_YES, true, 0},
      {"raised", true, 5, false, true, 8, false, 0, true, 8},
      {"same", true, 5, false, true, 5, false, 0, true, 5},
      {"switched on", true, -1, false, true, 2, false, 0, true, 2},
      {"switched off", true, 5, false, false, 3, false, 0, true, -1},
      {"after Default the old value is 5", true, 3, true, true, 4, true, wxID_NO, false, 5},
      {"after Default, not below 5", true, 3, true, true, 6, false, 0, true, 6},
  };
  for (const Case& c : cases) {
    SynthesisParams p;
    p.roundingPlaces = c.oldPlaces;
    // The same dialog serves every row. Reloading resets params and controls so no row inherits
    // the previous one's state.
    Load(p, c.previous);
    if (c.defaultFirst) {
      wxCommandEvent click(wxEVT_BUTTON, wxID_DEFAULT);
      wxWindow* button = wxWindow::FindWindowById(wxID_DEFAULT, dialog);
      ASSERT_NE(button, nullptr);
      click.SetEventObject(button);
      button->GetEventHandler()->ProcessEvent(click);
    }
    ClickRounding(c.enabled);
    dialog->PlacesSpin()->SetValue(c.places);
    bool accepted = false;
    std::string message, caption;
    if (c.asked) {
      // Runs Accept while expecting one message box, capturing its text and caption and answering
      // with the row's button.
      wxTEST_DIALOG(accepted = dialog->Accept(), ExpectMessage(&message, &caption, c.answer));
      EXPECT_EQ(message, "You have selected Constants Rounding\nThis will change existing results\nDo you want to "
                         "continue?")
          << c.name;
      EXPECT_EQ(caption, wxTheApp->GetAppDisplayName().utf8_string()) << c.name;
    } else {
      accepted = dialog->Accept();  // any question fails the test
    }
    EXPECT_EQ(accepted, c.accepted) << c.name;
    // "switched off" stores -1 whatever places were typed, and never asks.
    EXPECT_EQ(dialog->params.roundingPlaces, c.placesAfter) << c.name;
    // A refusal keeps what was entered.
    if (!accepted) {
      // After a refused question the typed places stay in the spin for the user to revise.
      EXPECT_EQ(dialog->PlacesSpin()->GetValue(), c.places) << c.name;
    }
  }
}

TEST_F(ParamsDialogTest, WeightFactorMustBeANumberFromZeroToOne) {
  const struct {
    const char* text;
    const char* message;  // "" when accepted
    double weight;
  } cases[] = {
      {"0", "", 0.0},
      {"1", "", 1.0},
      {"0.5", "", 0.5},
      {"2", "Number must be in range [0; 1]:", 0.25},
      {"-1", "Number must be in range [0; 1]:", 0.25},
      {"1.0000001", "Number must be in range [0; 1]:", 0.25},
      {"abc", "abc is wrong number", 0.25},
      {"0.5x", "0.5x is wrong number", 0.25},
  };
  for (const auto& c : cases) {
    SynthesisParams p;
    p.weightFactor = 0.25;
    // Each row starts from weight 0.25. A refused text must leave it there.
    Load(p);
    dialog->WeightField()->SetValue(c.text);
    dialog->Notebook()->SetSelection(0);  // the field is on another page
    bool accepted = false;
    // An empty message means the text should be accepted without any message box.
    if (*c.message) {
      std::string message, caption;
      wxTEST_DIALOG(accepted = dialog->Accept(), ExpectMessage(&message, &caption));
      EXPECT_EQ(message, c.message) << c.text;
      EXPECT_EQ(caption, "Validation conflict") << c.text;
      // The page of the field is shown and its text selected for correcting.
      EXPECT_EQ(dialog->Notebook()->GetSelection(), 2) << c.text;
      long from = 0, to = 0;
      dialog->WeightField()->GetSelection(&from, &to);
      EXPECT_EQ(from, 0) << c.text;
      // The whole entry, from 0 to its length, is selected for retyping.
      EXPECT_EQ(to, static_cast<long>(strlen(c.text))) << c.text;
    } else {
      accepted = dialog->Accept();
    }
    EXPECT_EQ(accepted, *c.message == '\0') << c.text;
    EXPECT_EQ(dialog->params.weightFactor, c.weight) << c.text;
    EXPECT_EQ(dialog->WeightField()->GetValue(), c.text);  // the entry stays for correcting
  }
}

TEST_F(ParamsDialogTest, ThreadCountRunsFromOneToEight) {
  for (int n = 1; n <= 8; ++n) {
    Load(SynthesisParams());
    dialog->ThreadsSpin()->SetValue(n);
    ASSERT_TRUE(dialog->Accept());
    EXPECT_EQ(dialog->params.threadCount, n);
  }
  EXPECT_EQ(dialog->ThreadsSpin()->GetMin(), 1);
  EXPECT_EQ(dialog->ThreadsSpin()->GetMax(), 8);
  // wxSpinCtrl clamps out-of-range values, so 9 becomes 8 and 0 becomes 1.
  dialog->ThreadsSpin()->SetValue(9);
  EXPECT_EQ(dialog->ThreadsSpin()->GetValue(), 8);
  dialog->ThreadsSpin()->SetValue(0);
  EXPECT_EQ(dialog->ThreadsSpin()->GetValue(), 1);
}

TEST_F(ParamsDialogTest, DefaultRestoresEveryDefault) {
  Load(Unusual(), true);
  wxWindow* button = wxWindow::FindWindowById(wxID_DEFAULT, dialog);
  ASSERT_NE(button, nullptr);
  wxCommandEvent click(wxEVT_BUTTON, wxID_DEFAULT);
  click.SetEventObject(button);
  // Clicking Default sends the event through the button's handler, as in the rounding table test.
  button->GetEventHandler()->ProcessEvent(click);

  const SynthesisParams defaults;
  EXPECT_EQ(dialog->params, defaults);
  EXPECT_TRUE(dialog->previousResults);  // not touched
  EXPECT_TRUE(dialog->ByTime()->GetValue());
  EXPECT_FALSE(dialog->ByCount()->GetValue());
  // The default restart is by time, with value 20.
  EXPECT_EQ(dialog->RestartSpin()->GetValue(), 20);
  EXPECT_TRUE(dialog->DistinctCheck()->GetValue());
  EXPECT_EQ(dialog->ThreadsSpin()->GetValue(), defaults.threadCount);
  EXPECT_TRUE(dialog->PriorityCheck()->GetValue());
  EXPECT_EQ(dialog->CyclesSpin()->GetValue(), 2);
  EXPECT_TRUE(dialog->RoundingCheck()->GetValue());
  EXPECT_EQ(dialog->PlacesSpin()->GetValue(), 5);
  EXPECT_TRUE(PlacesEnabled());
  EXPECT_TRUE(dialog->CancelCheck()->GetValue());
  EXPECT_TRUE(dialog->Relative()->GetValue());
  EXPECT_FALSE(dialog->Exponential()->GetValue());
  EXPECT_EQ(dialog->WeightField()->GetValue(), "0.01");
  EXPECT_TRUE(dialog->Classic()->GetValue());
  EXPECT_FALSE(dialog->Evolution()->GetValue());
  EXPECT_EQ(dialog->PopulationSpin()->GetValue(), 200);
  EXPECT_TRUE(dialog->FitCheck()->GetValue());
  EXPECT_EQ(dialog->ElementsSpin()->GetValue(), 40);
  // The classic method is the default, so the evolution controls end up greyed.
  EXPECT_FALSE(EvolutionEnabled());
  ASSERT_TRUE(dialog->Accept());
  EXPECT_EQ(dialog->params, defaults);
}

TEST_F(ParamsDialogTest, EvolutionSettingsAreGreyedWhileTheClassicMethodIsChosen) {
  SynthesisParams p;
  p.populationSize = 50;
  Load(p);
  EXPECT_TRUE(dialog->Classic()->GetValue());
  EXPECT_FALSE(EvolutionEnabled());
  // Greyed, they still show and keep their values.
  EXPECT_EQ(dialog->PopulationSpin()->GetValue(), 50);

  // Choosing evolution through its event enables its controls so their edits can be accepted.
  ClickMethod(dialog->Evolution());
  EXPECT_TRUE(EvolutionEnabled());
  dialog->PopulationSpin()->SetValue(3000);
  dialog->FitCheck()->SetValue(false);
  dialog->ElementsSpin()->SetValue(12);
  ASSERT_TRUE(dialog->Accept());
  EXPECT_EQ(dialog->params.searchMethod, SynthesisParams::kSearchEvolution);
  EXPECT_EQ(dialog->params.populationSize, 3000);
  EXPECT_EQ(dialog->params.fitConstants, 0);
  EXPECT_EQ(dialog->params.maxElements, 12);

  ClickMethod(dialog->Classic());
  EXPECT_FALSE(EvolutionEnabled());
  ASSERT_TRUE(dialog->Accept());
  EXPECT_EQ(dialog->params.searchMethod, SynthesisParams::kSearchClassic);
  // Switching back to the classic method changes only searchMethod. The greyed population keeps
  // 3000.
  EXPECT_EQ(dialog->params.populationSize, 3000);

  // A project read with the evolution shows its settings enabled; the spins
  // keep to their ranges.
  Load(Unusual());
  EXPECT_TRUE(EvolutionEnabled());
  dialog->PopulationSpin()->SetValue(5);
  // Values outside the spin range are clamped: 5 rises to the minimum 10 and 5000 falls to the
  // maximum 1000.
  EXPECT_EQ(dialog->PopulationSpin()->GetValue(), 10);
  dialog->ElementsSpin()->SetValue(5000);
  EXPECT_EQ(dialog->ElementsSpin()->GetValue(), 1000);
}
