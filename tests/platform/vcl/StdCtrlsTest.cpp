/*
 * Checks the standard controls through simulated keys, clicks and property calls. It covers edits,
 * memos, buttons, check boxes, radio buttons, combo and list boxes, labels and group boxes, and
 * their properties by name. Each test makes its controls on a fresh form that the fixture frees.
 * Focus shows the form with a control focused, and Counter turns an int into an event handler that
 * counts calls.
 */
#include "platform/vcl/StdCtrls.h"

#include "platform/rtl/CodePage.h"
#include "VclTestSupport.h"

using namespace vcl;
using vcltest::Make;

namespace {

// A shown form to type into; every test frees it.
class StdCtrlsTest : public vcltest::VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = CreateForm<TForm>(nullptr);
    }
    void TearDown() override {
        form->Free();
        VclTest::TearDown();
    }
    // Shows the form with the control focused.
    void Focus(TWinControl* control) {
        form->Show();
        control->SetFocus();
    }
    TNotifyEvent Counter(int& count) {
        // The int is captured by reference and also passed as the event's instance pointer, so it
        // must stay alive for as long as the event can fire.
        return TNotifyEvent(&count, "count", [&count](TObject*) { ++count; });
    }

    TForm* form = nullptr;
};

// ---- Edits ---------------------------------------------------------------------------------------

TEST_F(StdCtrlsTest, TypingReplacesTheSelectionAndMovesTheCaret) {
    auto* edit = Make<TEdit>(form, form, "ed01");
    edit->SetText("hello");
    Focus(edit);
    EXPECT_EQ(edit->SelLength(), 5) << "AutoSelect selects everything on entering";
    // Typing "abc" replaces the selected "hello". Left then Shift+Left selects the "b" between a
    // and c.
    TypeText(*form, "abc");
    PressKey(*form, VK_LEFT);
    PressKey(*form, VK_LEFT, {ssShift});
    EXPECT_EQ(edit->SelText(), "b");
    // "中" replaces the selected b. Home+Delete then removes "a" and End+Backspace removes "c".
    TypeText(*form, "中");
    PressKey(*form, VK_HOME);
    PressKey(*form, VK_DELETE);
    PressKey(*form, VK_END);
    PressKey(*form, VK_BACK);
    EXPECT_EQ(edit->Text(), "中");
    // The caret index counts "中" as one character, not as its bytes.
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_TRUE(edit->Modified());
}

TEST_F(StdCtrlsTest, MaxLengthCountsBytesOfTheSystemCodePage) {
    // The code page is global, so it is saved here and put back at the end.
    const int saved = rtl::SystemCodePage();
    rtl::SetSystemCodePage(rtl::CP_GBK);
    auto* edit = Make<TEdit>(form, form, "ed01");
    edit->SetMaxLength(4);
    Focus(edit);
    // In GBK, a, b and 中 take 1 + 1 + 2 = 4 bytes. The c would be a fifth byte, so it is refused.
    TypeText(*form, "ab中c");
    EXPECT_EQ(edit->Text(), "ab中");
    edit->SetText("longer than four");
    EXPECT_EQ(edit->Text(), "longer than four") << "the limit is for typing only";
    rtl::SetSystemCodePage(saved);
}

TEST_F(StdCtrlsTest, OnChangeFollowsEveryChangeOfTheTextButReadOnlyStopsTyping) {
    auto* edit = Make<TEdit>(form, form, "ed01");
    int changes = 0;
    edit->OnChange = Counter(changes);
    edit->SetText("x");
    // Setting the same text again raises no second OnChange, and text set by code leaves Modified
    // false.
    edit->SetText("x");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(edit->Modified());
    edit->SetReadOnly(true);
    Focus(edit);
    // Read-only refuses typing and Backspace alike, so neither the text nor the count changes.
    TypeText(*form, "yz");
    PressKey(*form, VK_BACK);
    EXPECT_EQ(edit->Text(), "x");
    EXPECT_EQ(changes, 1);
    // CharCase converts the text already there, not only later typing.
    edit->SetCharCase(ecUpperCase);
    EXPECT_EQ(edit->Text(), "X");
}

// ---- Memo ----------------------------------------------------------------------------------------

TEST_F(StdCtrlsTest, MemoLinesAreAViewOfTheTextWithCrLfBreaks) {
    auto* memo = Make<TMemo>(form, form, "me04");
    // Each line added this way ends with CRLF, the last one included.
    memo->Lines()->Add("first");
    memo->Lines()->Add("second");
    EXPECT_EQ(memo->Text(), "first\r\nsecond\r\n");
    EXPECT_EQ(memo->Lines()->Count(), 2);
    // Single LF and CR breaks are turned into CRLF. No break follows the c, so there are three
    // lines.
    memo->SetText("a\nb\rc");
    EXPECT_EQ(memo->Text(), "a\r\nb\r\nc");
    EXPECT_EQ(memo->Lines()->Count(), 3);
    memo->Lines()->Put(1, "B");
    memo->Lines()->Delete(0);
    // Lines()->Text ends each line with CRLF, the last one included.
    EXPECT_EQ(memo->Lines()->Text(), "B\r\nc\r\n");
    // Only two lines remain, so index 2 is out of range.
    EXPECT_THROW(memo->Lines()->Get(2), EStringListError);
}

TEST_F(StdCtrlsTest, EnterInAMemoStartsALineAndTheCaretLineFollows) {
    auto* memo = Make<TMemo>(form, form, "me04");
    auto* button = Make<TButton>(form, form, "btnOk");
    button->SetDefault(true);
    int clicks = 0;
    button->OnClick = Counter(clicks);
    Focus(memo);
    TypeText(*form, "one");
    PressKey(*form, VK_RETURN);
    TypeText(*form, "two");
    EXPECT_EQ(memo->Text(), "one\r\ntwo");
    EXPECT_EQ(memo->CaretPos(), (TPoint{3, 1}));
    EXPECT_EQ(clicks, 0) << "the memo wants Enter, the default button does not get it";
    PressKey(*form, VK_UP);
    EXPECT_EQ(memo->CaretPos(), (TPoint{3, 0}));
    // Without WantReturns, the memo lets Enter go to the default button.
    memo->SetWantReturns(false);
    PressKey(*form, VK_RETURN);
    EXPECT_EQ(clicks, 1);
}

// ---- Buttons, check boxes, radio buttons --------------------------------------------------------

TEST_F(StdCtrlsTest, EnterClicksTheDefaultButtonUnlessAnotherButtonHasTheFocus) {
    auto* edit = Make<TEdit>(form, form, "ed01");
    auto* ok = Make<TButton>(form, form, "btnOk");
    auto* other = Make<TButton>(form, form, "btnOther");
    auto* cancel = Make<TButton>(form, form, "btnCancel");
    ok->SetDefault(true);
    cancel->SetCancel(true);
    std::vector<std::string> clicked;
    for (TButton* b : {ok, other, cancel})
        b->OnClick = TNotifyEvent(b, "log", [&clicked, b](TObject*) { clicked.push_back(b->Name()); });
    Focus(edit);
    // Enter in an edit clicks the default button, and Escape clicks the cancel button.
    PressKey(*form, VK_RETURN);
    PressKey(*form, VK_ESCAPE);
    other->SetFocus();
    // While another button has the focus, Enter and Space both click that button instead of the
    // default one.
    PressKey(*form, VK_RETURN);
    PressKey(*form, VK_SPACE);
    EXPECT_EQ(clicked, (std::vector<std::string>{"btnOk", "btnCancel", "btnOther", "btnOther"}));
}

TEST_F(StdCtrlsTest, CheckBoxStatesCycleAndEveryChangeRaisesOnClick) {
    auto* box = Make<TCheckBox>(form, form, "chkLog");
    int clicks = 0;
    box->OnClick = Counter(clicks);
    form->Show();
    // Without AllowGrayed, a click goes from unchecked to checked.
    ClickControl(*box);
    EXPECT_TRUE(box->Checked());
    box->SetAllowGrayed(true);
    // With AllowGrayed, clicks go from checked to unchecked, then to grayed, then back to checked.
    ClickControl(*box);
    EXPECT_EQ(box->State(), cbUnchecked);
    ClickControl(*box);
    EXPECT_EQ(box->State(), cbGrayed);
    ClickControl(*box);
    EXPECT_EQ(box->State(), cbChecked);
    // SetChecked(true) on a checked box changes nothing. SetChecked(false) does change it and
    // raises OnClick, so the four clicks plus this one give 5.
    box->SetChecked(true);
    box->SetChecked(false);
    EXPECT_EQ(clicks, 5);
    box->SetFocus();
    // Space from unchecked goes to grayed, the next state in the cycle.
    PressKey(*form, VK_SPACE);
    EXPECT_EQ(box->State(), cbGrayed);
}

TEST_F(StdCtrlsTest, CheckingARadioButtonUnchecksOnlyItsSiblings) {
    // Buttons a and b share pnl1 while c sits alone on pnl2, so checking b must leave c checked.
    auto* panel = Make<vcltest::TTestPanel>(form, form, "pnl1");
    auto* other = Make<vcltest::TTestPanel>(form, form, "pnl2");
    auto* a = Make<TRadioButton>(form, panel, "rdoA");
    auto* b = Make<TRadioButton>(form, panel, "rdoB");
    auto* c = Make<TRadioButton>(form, other, "rdoC");
    int clicks = 0;
    b->OnClick = Counter(clicks);
    a->SetChecked(true);
    c->SetChecked(true);
    form->Show();
    ClickControl(*b);
    // The second click finds b already checked and raises nothing.
    ClickControl(*b);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(c->Checked());
    EXPECT_EQ(clicks, 1) << "clicking a checked radio button changes nothing";
    // Only the checked button of a group is a tab stop.
    EXPECT_TRUE(b->TabStop());
    EXPECT_FALSE(a->TabStop());
    // Up moves to the previous sibling, checks it and gives it the focus.
    PressKey(*form, VK_UP);
    EXPECT_TRUE(a->Checked());
    EXPECT_EQ(form->ActiveControl(), a);
}

// ---- Combo box and list box ----------------------------------------------------------------------

TEST_F(StdCtrlsTest, ComboItemIndexAndTextFollowEachOther) {
    auto* combo = Make<TComboBox>(form, form, "cbo1");
    combo->Items()->SetCommaText("alpha,beta,gamma");
    combo->SetStyle(csDropDownList);
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), "beta");
    // A drop-down list finds the item without regard to case.
    combo->SetText("GAMMA");
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), "gamma") << "a drop-down list shows the item's own text";
    // Text that matches no item clears both the selection and the text.
    combo->SetText("none of them");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
    // Three items give indexes 0 to 2 only.
    EXPECT_THROW(combo->SetItemIndex(3), EInvalidOperation);

    combo->SetStyle(csDropDown);
    // An editable combo also matches without regard to case, but it keeps the text in the form it
    // was given.
    combo->SetText("BETA");
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "BETA") << "an editable combo keeps the text as given";
    combo->SetText("free");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "free");
}

TEST_F(StdCtrlsTest, ComboItemChangesKeepAValidIndex) {
    auto* combo = Make<TComboBox>(form, form, "cbo1");
    combo->SetStyle(csDropDownList);
    combo->Items()->SetCommaText("a,b,c");
    combo->SetItemIndex(2);
    // SetText replaces all lines at once. Index 2 still exists, so it is kept and now shows "z".
    combo->Items()->SetText("x\ny\nz");
    EXPECT_EQ(combo->ItemIndex(), 2) << "replacing the lines at once keeps the index";
    EXPECT_EQ(combo->Text(), "z");
    // Deleting the selected item leaves nothing selected.
    combo->Items()->Delete(2);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
}

TEST_F(StdCtrlsTest, OnlyTheUsersChoicesRaiseComboEvents) {
    auto* combo = Make<TComboBox>(form, form, "cbo1");
    combo->SetStyle(csDropDownList);
    combo->Items()->SetCommaText("Sunday,Monday,Tuesday");
    int changes = 0;
    combo->OnChange = Counter(changes);
    // Selections made by code raise no OnChange.
    combo->SetItemIndex(0);
    combo->SetText("Monday");
    EXPECT_EQ(changes, 0);
    Focus(combo);
    // After SetText("Monday") the index is 1, so Down goes to Tuesday at index 2.
    PressKey(*form, VK_DOWN);
    EXPECT_EQ(combo->ItemIndex(), 2);
    PressKey(*form, VK_DOWN);
    EXPECT_EQ(changes, 1) << "the last item stays";
    // Typing "s" selects the first item that starts with it, Sunday, and raises OnChange a second
    // time.
    TypeText(*form, "s");
    EXPECT_EQ(combo->Text(), "Sunday");
    int selects = 0;
    combo->OnSelect = Counter(selects);
    // Once OnSelect is assigned, a user selection raises OnSelect instead of OnChange, so changes
    // stays at 2.
    combo->SelectItem(1);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(selects, 1) << "OnSelect takes the place of OnChange";
}

TEST_F(StdCtrlsTest, TypingIntoAnEditableComboSelectsTheMatchingItem) {
    auto* combo = Make<TComboBox>(form, form, "cbo1");
    combo->Items()->SetCommaText("ab,abc");
    int changes = 0;
    combo->OnChange = Counter(changes);
    Focus(combo);
    // Typing "ab" selects item 0, and adding "x" matches no item. Each of the three typed
    // characters raises OnChange.
    TypeText(*form, "ab");
    EXPECT_EQ(combo->ItemIndex(), 0);
    TypeText(*form, "x");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(changes, 3);
    PressKey(*form, VK_DOWN, {ssAlt});
    EXPECT_TRUE(combo->DroppedDown());
}

TEST_F(StdCtrlsTest, ListBoxSelectionByKeysAndClicks) {
    auto* list = Make<TListBox>(form, form, "lst");
    list->Items()->SetCommaText("a,b,c,d");
    int clicks = 0;
    list->OnClick = Counter(clicks);
    Focus(list);
    // With no item selected, the first Down selects item 0 and the second item 1. Each one raises
    // OnClick.
    PressKey(*form, VK_DOWN);
    PressKey(*form, VK_DOWN);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(clicks, 2);
    list->SetMultiSelect(true);
    const TRect third = list->ItemRect(3);
    // Ctrl is passed in the message's key flags, so the press adds item 3 to the existing
    // selection, giving two selected items.
    list->Perform(WM_LBUTTONDOWN, TShiftState{ssCtrl}.ToInt(), PointToLParam({2, third.Top + 1}));
    EXPECT_EQ(list->SelCount(), 2);
    EXPECT_TRUE(list->Selected(3));
    // Deleting a selected item drops it from the count.
    list->Items()->Delete(3);
    EXPECT_EQ(list->SelCount(), 1);
}

// ---- Label and group box ---------------------------------------------------------------------------

TEST_F(StdCtrlsTest, AnAutoSizedLabelFitsItsShownCaption) {
    auto* label = Make<TLabel>(form, form, "lbl01");
    label->SetCaption("&Bank");
    // AutoSize measures the caption without its & prefix, so the width is that of "Bank".
    EXPECT_EQ(label->Width(), TextExtent(*label->Font(), "Bank").cx);
    EXPECT_EQ(label->Height(), label->Font()->PixelHeight());
    label->SetAlignment(taRightJustify);
    label->SetBounds(100, 0, label->Width(), label->Height());
    // With right alignment, the longer caption grows to the left.
    label->SetCaption("&Bank code");
    EXPECT_EQ(label->Left() + label->Width(), 100 + TextExtent(*label->Font(), "Bank").cx)
        << "a right-aligned label keeps its right edge";
    label->SetWordWrap(true);
    label->SetAutoSize(false);
    // At the width of "Bank", word wrap breaks "Bank code" into two lines.
    label->SetWidth(TextExtent(*label->Font(), "Bank").cx);
    EXPECT_EQ(label->DisplayLines(), (std::vector<std::string>{"Bank", "code"}));
}

TEST_F(StdCtrlsTest, FreeingTheFocusControlClearsTheLabelsLink) {
    auto* label = Make<TLabel>(form, form, "lbl01");
    auto* edit = Make<TEdit>(form, form, "ed01");
    label->SetFocusControl(edit);
    EXPECT_EQ(GetObjectProp(*label, "FocusControl"), edit);
    // The label learns that the edit is being freed and drops its link to it.
    edit->Free();
    EXPECT_EQ(label->FocusControl(), nullptr);
}

TEST_F(StdCtrlsTest, AlignedChildrenOfAGroupBoxStayBelowItsCaption) {
    auto* group = Make<TGroupBox>(form, form, "grp");
    auto* inner = Make<vcltest::TTestPanel>(form, group, "inner");
    inner->SetAlign(alClient);
    // The client area starts below the caption, one pixel plus the font height from the top, and
    // is one pixel in from each side.
    EXPECT_EQ(inner->Top(), 1 + group->Font()->PixelHeight());
    EXPECT_EQ(inner->Width(), group->Width() - 2);
}

// ---- Properties by name -----------------------------------------------------------------------------

TEST_F(StdCtrlsTest, StandardControlsPublishTheirPropertiesByName) {
    auto* combo = Make<TComboBox>(form, form, "cbo1");
    auto* memo = Make<TMemo>(form, form, "me1");
    auto* label = Make<TLabel>(form, form, "lbl1");
    auto* box = Make<TCheckBox>(form, form, "chk1");
    auto* edit = Make<TEdit>(form, form, "ed1");

    // Items is published as an object, and the list returned is the combo's own, so adding through
    // it shows in Items().
    auto* items = dynamic_cast<TStrings*>(GetObjectProp(*combo, "Items"));
    ASSERT_NE(items, nullptr);
    items->Add("one");
    EXPECT_EQ(combo->Items()->Count(), 1);
    // Enum values are set by their identifier text. Text then reads the item chosen through
    // ItemIndex.
    SetPropText(*combo, "Style", "csDropDownList");
    SetPropText(*combo, "ItemIndex", "0");
    EXPECT_EQ(GetPropText(*combo, "Text"), "one");
    EXPECT_EQ(GetObjectProp(*memo, "Lines"), memo->Lines());
    // Booleans are given as the text "True".
    SetPropText(*box, "Checked", "True");
    EXPECT_TRUE(box->Checked());
    SetPropText(*label, "Caption", "标签");
    EXPECT_EQ(label->Caption(), "标签");
    SetPropText(*edit, "Text", "typed");
    EXPECT_EQ(edit->Text(), "typed");

    // ImeName and Font are published on the controls that take typed text.
    for (TObject* object : std::initializer_list<TObject*>{combo, memo, edit}) {
        EXPECT_TRUE(IsPublishedProp(object, "ImeName")) << object->ClassName();
        EXPECT_TRUE(IsPublishedProp(object, "Font")) << object->ClassName();
    }
    EXPECT_FALSE(IsPublishedProp(label, "ImeName"));
    EXPECT_FALSE(IsPublishedProp(edit, "Caption")) << "an edit shows Text, not Caption";
    EXPECT_TRUE(IsPublishedProp(memo, "Lines"));
}

}  // namespace
