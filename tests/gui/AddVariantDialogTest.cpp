/*
 * Checks AddVariantDialog against a variable table holding only x. A formula that will not compile
 * leaves result null, shows the message, keeps the text and selects the character at fault. A
 * compiled formula becomes result, bound to the same variable table. A check hook may refuse a
 * compiled formula, and its message is then shown with the whole text selected. Each test presses
 * OK through Accept after setting the field.
 */
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "GuiTest.h"
#include "expr/AddVariantDialog.h"

namespace {

class AddVariantDialogTest : public ::testing::Test {
 protected:
  // The dialog is given variables, and result->variables points back at it, so the table must stay
  // alive until TearDown has destroyed the dialog.
  void SetUp() override { dialog = new AddVariantDialog(nullptr, 10013, "Add Variant", variables); }
  void TearDown() override {
    // Destroy on a top-level window defers its deletion to idle time, so events are pumped before
    // the next test builds a new dialog.
    dialog->Destroy();
    Pump(10);
  }
  /// Types `text` and presses OK.
  bool Ok(const wxString& text) {
    dialog->Field()->SetValue(text);
    return dialog->Accept();
  }
  wxString Selected() const { return dialog->Field()->GetStringSelection(); }
  VariableTable variables{"x"};
  AddVariantDialog* dialog = nullptr;
};

}  // namespace

TEST_F(AddVariantDialogTest, StartsWithAnEmptyFieldAndNoError) {
  EXPECT_EQ(dialog->GetName(), "dialog");
  EXPECT_EQ(dialog->Field()->GetId(), AddVariantDialog::ID_FORMULA_TEXT);
  EXPECT_TRUE(dialog->Field()->IsMultiLine());
  EXPECT_TRUE(dialog->Field()->IsEmpty());
  EXPECT_FALSE(dialog->ErrorLabel()->IsShown());
  EXPECT_EQ(dialog->result, nullptr);
}

// from counts characters, not bytes. The two-byte Cyrillic letter at position 2 is selected as one
// character, and selected is compared as UTF-8.
TEST_F(AddVariantDialogTest, CompileErrorsShowTheMessageAndSelectTheOffendingCharacter) {
  const struct {
    const char* text;  // UTF-8
    const char* message;
    long from;
    const char* selected;
  } cases[] = {
      {"", "Expression is empty", 0, ""},
      {"x *2", "Wrong symbol", 1, " "},
      {"x\n+1", "Wrong symbol", 1, "\n"},
      {"sin(x", "No closing parantheses", 3, "("},
      {"2x", "No operation for argument", 1, "x"},
      {"x+", "No second argument for operation", 1, "+"},
      {"foo(x)", "Wrong function or variable", 0, "f"},
      {"(x))", "Wrong closing parantheses", 3, ")"},
      {"sin()", "Function needs an argument", 0, "s"},
      {"1+\xD1\x85", "Wrong symbol", 2, "\xD1\x85"},  // a Cyrillic letter: one character, two bytes
  };
  for (const auto& c : cases) {
    const wxString text = wxString::FromUTF8(c.text);
    EXPECT_FALSE(Ok(text)) << c.text;
    EXPECT_EQ(dialog->result, nullptr) << c.text;
    EXPECT_TRUE(dialog->ErrorLabel()->IsShown()) << c.text;
    EXPECT_EQ(dialog->ErrorLabel()->GetLabel(), c.message) << c.text;
    EXPECT_EQ(dialog->Field()->GetValue(), text) << c.text;  // kept for correcting
    long from = -1, to = -1;
    dialog->Field()->GetSelection(&from, &to);
    EXPECT_EQ(from, c.from) << c.text;
    EXPECT_EQ(Selected().utf8_string(), c.selected) << c.text;
  }
}

TEST_F(AddVariantDialogTest, ACompiledFormulaIsTheResult) {
  EXPECT_FALSE(Ok("x+"));
  ASSERT_TRUE(Ok("sin(x)*2"));
  ASSERT_NE(dialog->result, nullptr);
  EXPECT_EQ(dialog->result->Text(), "sin(x)*2");
  EXPECT_EQ(dialog->result->variables, &variables);
}

TEST_F(AddVariantDialogTest, ARefusedFormulaIsExplainedWithTheTextSelected) {
  // A non-empty string from check refuses the formula and becomes the shown message; an empty
  // string lets it through.
  dialog->check = [](const ElHolder& tree) {
    return tree.Text() == "1/x" ? std::string("refused") : std::string();
  };
  EXPECT_FALSE(Ok("1/x"));
  EXPECT_EQ(dialog->result, nullptr);
  EXPECT_EQ(dialog->ErrorLabel()->GetLabel(), "refused");
  EXPECT_EQ(Selected(), "1/x");
  EXPECT_TRUE(Ok("1/(x+2)"));
  ASSERT_NE(dialog->result, nullptr);
}
