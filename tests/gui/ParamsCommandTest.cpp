// The Parameters and Add Variant commands of the main window.

#include <functional>

#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "FrameFixture.h"
#include "GuiTest.h"
#include "app/AppSettings.h"
#include "app/AppConfig.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ParamsDialog.h"
#include "engine/Variant.h"
#include "expr/AddVariantDialog.h"
#include "expr/Compiler.h"

/// Runs `edit` on the Parameters dialog as it is shown and answers with its result.
template <>
class wxExpectModal<ParamsDialog> : public wxExpectModalBase<ParamsDialog> {
 public:
  // Keeps the callback that inspects and edits the shown dialog. Its return value becomes the
  // modal result the command receives, so returning wxID_OK or wxID_CANCEL decides whether the
  // frame takes the edits.
  explicit wxExpectModal(std::function<int(ParamsDialog*)> edit) : edit_(std::move(edit)) {}

 protected:
  // The wx test harness calls this once the expected dialog is shown. By then the frame has
  // already loaded the dialog from the document, which is what the first test inspects.
  int OnInvoked(ParamsDialog* dlg) const override { return edit_(dlg); }

 private:
  std::function<int(ParamsDialog*)> edit_;
};

/// Types each text into the Add Variant dialog in turn and presses OK, until
/// one is accepted; records the error shown for each refused one.
template <>
class wxExpectModal<AddVariantDialog> : public wxExpectModalBase<AddVariantDialog> {
 public:
  wxExpectModal(std::vector<wxString> texts, std::vector<std::string>* errors)
      : texts_(std::move(texts)), errors_(errors) {}

 protected:
  // Tries the texts in order. When Accept refuses one, the dialog stays open with an error label,
  // and that label is recorded before the next text. If every text is refused, the dialog is
  // cancelled, so a list of only bad formulas tests the cancel path.
  int OnInvoked(AddVariantDialog* dlg) const override {
    EXPECT_EQ(dlg->GetTitle(), "Add Variant");
    EXPECT_EQ(dlg->GetId(), ID_ADD_VARIANT_DIALOG);
    for (const wxString& text : texts_) {
      dlg->Field()->SetValue(text);
      if (dlg->Accept()) return wxID_OK;
      errors_->push_back(dlg->ErrorLabel()->GetLabel().utf8_string());
    }
    return wxID_CANCEL;
  }

 private:
  std::vector<wxString> texts_;
  // Not owned. The test's vector must outlive the wxTEST_DIALOG call that uses it.
  std::vector<std::string>* errors_;
};

namespace {

class ParamsCommandTest : public FrameFixture {
 protected:
  /// A goal of ten points of x^2+x on [-1; 1].
  void MakeGoal() {
    GoalDefinition& goal = frame->Doc().goal;
    goal.settings = GoalSettings::Expression("x^2+x", -1, 1, 10);
    goal.InputChanged();
    // Checks that the goal can actually be built from these settings before any result or fitness
    // depends on it.
    ASSERT_NE(goal.GetGoal(true), nullptr);
    goal.goalChanged = false;  // as if read from a project file
  }
  void AddResult(const char* text) {
    Compiler compiler;
    // Compiles against the document's own variable table, so the tree uses the same variables as
    // the document's results. A failed compile stops the test at the ASSERT, before AddVariant
    // would dereference a null tree.
    auto tree = compiler.Compile(text, frame->Doc().variables);
    ASSERT_NE(tree, nullptr);
    AddVariant(frame->Doc(), *tree);
  }
};

}  // namespace

TEST_F(ParamsCommandTest, ParametersShowTheDocumentsRecordAndTellWhetherEarlierResultsExist) {
  Document& doc = frame->Doc();
  MakeGoal();
  doc.params.weightFactor = 0.5;
  AddResult("x*x");
  // Starting a new period after adding puts the result in an earlier run, which the dialog must
  // report through previousResults.
  doc.results.StartPeriod();
  bool seen = false;
  wxTEST_DIALOG(Command(ID_PARAMETERS), wxExpectModal<ParamsDialog>([&](ParamsDialog* dlg) {
                  seen = true;
                  EXPECT_EQ(dlg->GetTitle(), "Synthesis Parameters");
                  EXPECT_EQ(dlg->GetId(), ID_PARAMS_DIALOG);
                  EXPECT_EQ(dlg->params, doc.params);
                  EXPECT_TRUE(dlg->previousResults);
                  EXPECT_EQ(dlg->WeightField()->GetValue(), "0.5");  // loaded before showing
                  return wxID_CANCEL;
                }));
  EXPECT_TRUE(seen);
  // The dialog was cancelled, so the document must stay unmodified.
  EXPECT_FALSE(frame->IsModified());
}

TEST_F(ParamsCommandTest, OkWithoutChangesChangesNothing) {
  const SynthesisParams before = frame->Doc().params;
  wxTEST_DIALOG(Command(ID_PARAMETERS), wxExpectModal<ParamsDialog>([](ParamsDialog* dlg) {
                  return dlg->Accept() ? wxID_OK : wxID_CANCEL;
                }));
  EXPECT_EQ(frame->Doc().params, before);
  EXPECT_FALSE(frame->IsModified());
  // Accept writes back values equal to the loaded ones. The frame therefore sets neither the
  // modified state nor any change flag.
  EXPECT_EQ(frame->Doc().changeFlags, 0u);
}

TEST_F(ParamsCommandTest, ChangedParametersRejudgeResultsWhenTheirPageIsShown) {
  Document& doc = frame->Doc();
  MakeGoal();
  doc.params.weightFactor = 0.5;
  AddResult("x*x+x");
  // This fitness was judged with weight 0.5 and the default point fitness. It is kept to show that
  // rejudging actually changed it.
  const double before = doc.results.Head()->variant->GetFitness();
  wxTEST_DIALOG(Command(ID_PARAMETERS), wxExpectModal<ParamsDialog>([](ParamsDialog* dlg) {
                  dlg->WeightField()->SetValue("0.01");
                  dlg->Exponential()->SetValue(true);
                  return dlg->Accept() ? wxID_OK : wxID_CANCEL;
                }));
  EXPECT_EQ(doc.params.weightFactor, 0.01);
  // Choosing the Exponential radio button stores pointFitness 1.
  EXPECT_EQ(doc.params.pointFitness, 1);
  EXPECT_TRUE(frame->IsModified());
  EXPECT_EQ(doc.changeFlags, unsigned(kChangeWeight | kChangeGoal));
  EXPECT_TRUE(doc.revalidationNeeded);  // the Goal page is shown: not yet

  // Switching from the Goal page to page 1 and pumping events runs the deferred rejudging, which
  // clears revalidationNeeded and the change flags.
  frame->Notebook()->SetSelection(1);
  Pump();
  EXPECT_FALSE(doc.revalidationNeeded);
  EXPECT_EQ(doc.changeFlags, 0u);
  // A variant set up directly with the new settings (pointFitness 1, weight 0.01) gives the
  // fitness that the rejudged result must match.
  Variant fresh;
  Compiler compiler;
  fresh.Setup(doc.goal.GetGoal(true), &doc.variables, doc.params.roundingPlaces, 1, 0.01,
              compiler.Compile("x*x+x", doc.variables).get(), true);
  EXPECT_NE(doc.results.Head()->variant->GetFitness(), before);
  EXPECT_DOUBLE_EQ(doc.results.Head()->variant->GetFitness(), fresh.GetFitness());
}

TEST_F(ParamsCommandTest, ChangesOfTheRunOnlyMarkTheDocumentModified) {
  frame->Notebook()->SetSelection(1);
  Pump();
  wxTEST_DIALOG(Command(ID_PARAMETERS), wxExpectModal<ParamsDialog>([](ParamsDialog* dlg) {
                  dlg->CyclesSpin()->SetValue(40);
                  return dlg->Accept() ? wxID_OK : wxID_CANCEL;
                }));
  EXPECT_EQ(frame->Doc().params.mutationCycles, 40);
  EXPECT_TRUE(frame->IsModified());
  // A new cycle count only marks the document modified. No rejudging is requested, even with a
  // non-Goal page shown.
  EXPECT_FALSE(frame->Doc().revalidationNeeded);
}

TEST_F(ParamsCommandTest, AddVariantListsTheFormulaWithItsFitness) {
  MakeGoal();
  AddResult("x");
  frame->Doc().results.StartPeriod();  // an earlier run's result
  std::vector<std::string> errors;
  // "x x" is refused with "Wrong symbol", then "x*x+x" is accepted, so exactly one error is
  // recorded.
  wxTEST_DIALOG(Command(ID_ADD_VARIANT), wxExpectModal<AddVariantDialog>({"x x", "x*x+x"}, &errors));
  EXPECT_EQ(errors, std::vector<std::string>{"Wrong symbol"});
  Document& doc = frame->Doc();
  ASSERT_EQ(doc.results.Count(), 2u);
  ASSERT_NE(doc.results.FirstCurrent(), nullptr);
  // The earlier "x" result was pushed into a past period, so the newly added variant is the first
  // and only result of the current period.
  EXPECT_EQ(doc.results.FirstCurrent(), doc.results.Tail());  // a result of the current period
  Variant& v = *doc.results.Tail()->variant;
  EXPECT_EQ(v.Text(), "x*x+x");
  EXPECT_EQ(v.weight, doc.params.weightFactor);
  EXPECT_EQ(v.places, doc.params.roundingPlaces);
  EXPECT_EQ(v.variables, &doc.variables);
  // x*x+x is the goal formula x^2+x itself, so its fitness comes out close to 1.
  EXPECT_GT(v.GetFitness(), 0.99);
  EXPECT_TRUE(frame->IsModified());
}

TEST_F(ParamsCommandTest, AddVariantRefusesAnInfiniteRangeWhileDistinctnessIsOn) {
  MakeGoal();
  std::vector<std::string> errors;
  // 1/x has a pole at 0 inside [-1; 1] and is refused while the range check is on. 1/(x+2) has its
  // pole at -2, outside the range, and is accepted.
  wxTEST_DIALOG(Command(ID_ADD_VARIANT), wxExpectModal<AddVariantDialog>({"1/x", "1/(x+2)"}, &errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Expression may be infinite or indefinite between Min X and Max X\n"
                       "(Ensure Distinctness of Results is on)");
  ASSERT_EQ(frame->Doc().results.Count(), 1u);
  EXPECT_EQ(frame->Doc().results.Head()->variant->Text(), "1/(x+2)");

  // With the option off such a formula is taken as it is.
  frame->Doc().params.rangeCheck = 0;
  // Cleared so the second dialog run is judged only by its own refusals.
  errors.clear();
  wxTEST_DIALOG(Command(ID_ADD_VARIANT), wxExpectModal<AddVariantDialog>({"1/x"}, &errors));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(frame->Doc().results.Count(), 2u);
}

TEST_F(ParamsCommandTest, CancelledAddVariantAddsNothing) {
  std::vector<std::string> errors;
  // The incomplete "sin(" is refused once. The list then runs out and the dialog is cancelled,
  // leaving the document untouched.
  wxTEST_DIALOG(Command(ID_ADD_VARIANT), wxExpectModal<AddVariantDialog>({"sin("}, &errors));
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(frame->Doc().results.Count(), 0u);
  EXPECT_FALSE(frame->IsModified());
}
