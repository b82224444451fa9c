/*
 * Checks an edit that fits its text into an edit mask of the form "mask;save;blank". It covers
 * typed keys, assigned text, deletions, validation on leaving and the property by name. The
 * fixture shows a form with the mask edit focused and a plain edit to move the focus to. EditText
 * is what the control shows, with the blank character in each empty position. Text is the value: a
 * middle field of 0 drops the literals, and blanks read as spaces.
 */
#include "platform/vcl/Mask.h"

#include "VclTestSupport.h"

using namespace vcl;
using vcltest::Make;

namespace {

class MaskTest : public vcltest::VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = CreateForm<TForm>(nullptr);
        edit = Make<TMaskEdit>(form, form, "meDate");
        other = Make<TEdit>(form, form, "edOther");
        form->Show();
        edit->SetFocus();
    }
    void TearDown() override {
        form->Free();
        VclTest::TearDown();
    }

    TForm* form = nullptr;
    TMaskEdit* edit = nullptr;
    TEdit* other = nullptr;
};

struct TypingCase {
    const char* mask;
    const char* typed;
    const char* editText;
    const char* text;
};

TEST_F(MaskTest, TypingFillsInputPositionsAndKeepsLiterals) {
    // In these masks, 9 takes an optional digit, 0 a required digit, L or l a letter, # a digit or
    // sign, and > or < switch the case. A backslash makes the next character a literal. With !,
    // Text moves the blanks of "1__" to the front as "  1".
    const TypingCase cases[] = {
        {"9999/99/99;1; ", "20240501", "2024/05/01", "2024/05/01"},
        {"9999/99/99;1; ", "2024", "2024/  /  ", "2024/  /  "},
        {"9999/99/99;1; ", "", "    /  /  ", "    /  /  "},
        {"9999/99/99;0; ", "20240501", "2024/05/01", "20240501"},
        {"9999/99/99;1;_", "2024", "2024/__/__", "2024/  /  "},
        {"9999/99;1; ", "202405", "2024/05", "2024/05"},
        // A character the position does not take is refused.
        {"9999/99/99;1; ", "20a2x4", "2024/  /  ", "2024/  /  "},
        // Typing the literal moves past it, leaving the rest of the field blank.
        {"99/99/9999;1;_", "5/3/2024", "5_/3_/2024", "5 /3 /2024"},
        // The literal after a full field, which the caret passed by itself, counts as typed.
        {"9999/99/99;1; ", "2024/05/01", "2024/05/01", "2024/05/01"},
        {"999/99/99;1; ", "113/02/29", "113/02/29", "113/02/29"},
        {"999/99/99;1; ", "92/05/07", "92 /05/07", "92 /05/07"},
        {">LL-999;0;*", "ab123", "AB-123", "AB123"},
        {"<ll;1;_", "AB", "ab", "ab"},
        {"\\A\\99;1;_", "7", "A97", "A97"},
        {"!999;1;_", "1", "1__", "  1"},
        {"##0;1;_", "-5", "-5_", "-5 "},
        {"00:00;1;_", "1230", "12:30", "12:30"},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " <- " + c.typed);
        edit->SetEditMask(c.mask);
        // Each case starts from an empty field with everything selected, so typing begins at the
        // first position.
        edit->Clear();
        edit->SelectAll();
        TypeText(*form, c.typed);
        EXPECT_EQ(edit->EditText(), c.editText);
        EXPECT_EQ(edit->Text(), c.text);
    }
}

struct FitCase {
    const char* mask;
    const char* given;
    const char* editText;
};

TEST_F(MaskTest, AssignedTextIsFittedIntoTheMask) {
    const FitCase cases[] = {
        {"9999/99/99;1; ", "2024/05/01", "2024/05/01"},
        {"9999/99/99;1; ", "20240501", "2024/05/01"},
        {"9999/99/99;1; ", "    /  /  ", "    /  /  "},
        {"9999/99/99;1; ", "", "    /  /  "},
        {"99/99/9999;1;_", "5/3/2024", "5_/3_/2024"},
        {"9999/99;1; ", "2024/05/31", "2024/05"},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " <- " + c.given);
        edit->SetEditMask(c.mask);
        // Text that already holds the literals is taken as it is, and bare digits fill the input
        // positions in order. Text that runs beyond the mask is cut off, so "2024/05/31" gives
        // "2024/05".
        edit->SetText(c.given);
        EXPECT_EQ(edit->EditText(), c.editText);
        EXPECT_FALSE(edit->Modified());
    }
}

TEST_F(MaskTest, BackspaceAndDeleteEmptyPositionsWithoutShiftingLiterals) {
    edit->SetEditMask("9999/99/99;1; ");
    edit->SelectAll();
    TypeText(*form, "202405");
    // Backspace after "202405", shown as "2024/05/  ", blanks the 5 without pulling any later
    // characters to the left.
    PressKey(*form, VK_BACK);
    EXPECT_EQ(edit->EditText(), "2024/0 /  ");
    // The second Backspace blanks the 0. The third steps over the literal "/" and blanks the 4.
    PressKey(*form, VK_BACK);
    PressKey(*form, VK_BACK);
    EXPECT_EQ(edit->EditText(), "202 /  /  ");
    PressKey(*form, VK_HOME);
    // Delete at the start blanks the first position in place.
    PressKey(*form, VK_DELETE);
    EXPECT_EQ(edit->EditText(), " 02 /  /  ");
}

TEST_F(MaskTest, ChangingTheMaskRefitsTheValueAndShowsTheBlankText) {
    edit->SetText("20240501");
    // A mask set on text that has none is applied to it, so "20240501" becomes "2024/05/01".
    edit->SetEditMask("9999/99/99;1; ");
    EXPECT_EQ(edit->EditText(), "2024/05/01");
    TMaskEdit empty(nullptr);
    empty.SetEditMask("99/9999;1; ");
    EXPECT_EQ(empty.EditText(), "  /    ");
    EXPECT_EQ(FormatMaskText("9999/99/99;1; ", ""), "    /  /  ");
    EXPECT_EQ(FormatMaskText("9999/99/99;0; ", "2024/05/01"), "20240501");
    EXPECT_EQ(FormatMaskText("", "as is"), "as is");
}

TEST_F(MaskTest, EveryUserChangeRaisesOnChangeOnce) {
    edit->SetEditMask("9999/99/99;1; ");
    int changes = 0;
    edit->OnChange = TNotifyEvent(nullptr, "count", [&](TObject*) { ++changes; });
    edit->SelectAll();
    // The x is refused, so only the 2 changes the text and OnChange runs once.
    TypeText(*form, "2x");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(edit->Modified());
}

TEST_F(MaskTest, AnIncompleteEntryIsRejectedOnlyWhereRequired) {
    edit->SetEditMask("0000/00/00;1;_");
    edit->SelectAll();
    TypeText(*form, "2024");
    // Positions marked 0 are required, so the check throws while only "2024" has been typed.
    EXPECT_THROW(edit->ValidateEdit(), EDBEditError);
    EXPECT_EQ(edit->SelStart(), 5) << "the caret goes to the first gap";
    // Index 5 is just after "2024/", so this typing fills the rest of the date.
    TypeText(*form, "0501");
    EXPECT_NO_THROW(edit->ValidateEdit());

    edit->SetEditMask("9999/99/99;1; ");
    edit->SetText("2024");
    EXPECT_NO_THROW(edit->ValidateEdit()) << "optional positions may stay blank";
}

TEST_F(MaskTest, LeavingAnIncompleteEntryReportsItAndKeepsTheFocus) {
    edit->SetEditMask("0000/00/00;1;_");
    int exits = 0;
    edit->OnExit = TNotifyEvent(nullptr, "count", [&](TObject*) { ++exits; });
    edit->SelectAll();
    TypeText(*form, "2024");
    // Tab on an incomplete entry shows one error dialog, keeps the focus in the edit and raises no
    // OnExit.
    PressKey(*form, VK_TAB);
    EXPECT_EQ(form->ActiveControl(), edit);
    EXPECT_EQ(exits, 0);
    ASSERT_EQ(driver().Shown().size(), 1u);
    EXPECT_EQ(driver().Shown()[0].DialogType, mtError);

    // The caret was left at the gap, so "0501" completes the date and the next Tab leaves the
    // edit.
    TypeText(*form, "0501");
    PressKey(*form, VK_TAB);
    EXPECT_EQ(form->ActiveControl(), other);
    EXPECT_EQ(exits, 1);
}

TEST_F(MaskTest, WithoutAMaskItIsAPlainEdit) {
    // The fixture sets no mask, so EditText and Text hold the same string.
    TypeText(*form, "free text");
    EXPECT_EQ(edit->Text(), "free text");
    EXPECT_EQ(edit->EditText(), "free text");
    EXPECT_FALSE(edit->IsMasked());
}

TEST_F(MaskTest, EditMaskIsAPublishedProperty) {
    SetPropText(*edit, "EditMask", "9999/99;1; ");
    EXPECT_EQ(edit->EditText(), "    /  ");
    // The property name is looked up without regard to case.
    EXPECT_EQ(GetPropText(*edit, "editmask"), "9999/99;1; ");
    EXPECT_TRUE(IsPublishedProp(edit, "ImeName"));
}

}  // namespace
