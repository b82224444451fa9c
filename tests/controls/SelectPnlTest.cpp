/*
 * Tests TSelectPanel, a control that shows either a begin/end range of two edits with lookup
 * buttons, or a list of rows, or a check box that switches between the two. SetUp gives each test
 * a shown form holding a fresh panel and a separate edit. Moving the focus to that edit is how the
 * tests make the panel leave, and leaving is when the panel puts begin and end in order. The tests
 * check layout arithmetic, style switching with its remembered size, ordering by value and date
 * type, row and column handling, duplicate and sort settings, relayed events and access to
 * properties by name.
 */
#include "controls/SelectPnl.h"

#include "platform/rtl/CodePage.h"

#include "ControlsTestSupport.h"

#include <string>
#include <vector>

using namespace vcl;
using controlstest::TLookupForm;
using vcltest::Make;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A shown form holding a panel and an edit to move the focus to.
class SelectPanelTest : public controlstest::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The form is shown so that the SetFocus calls in the tests can really move the focus
        // between the panel's parts and the other edit.
        form = ShownForm();
        panel = Make<TSelectPanel>(form.get(), form.get(), "spValue");
        panel->SetCaption("Range");
        other = Make<TEdit>(form.get(), form.get(), "edOther");
        other->SetTop(200);
    }
    void TearDown() override {
        // The form is dropped before the base teardown runs, so it is destroyed while the base
        // fixture's setup is still in effect.
        form.reset();
        ControlsTest::TearDown();
    }

    // Types the two texts as the user would leave them, then moves the focus out of the panel.
    void EnterAndLeave(const std::string& begin, const std::string& end) {
        // The texts are set directly rather than typed, so any ordering seen afterwards comes from
        // the exit handling and not from change handling.
        panel->edBegin->SetText(begin);
        panel->edFinal->SetText(end);
        // The focus enters the panel first so that the move to the other edit below counts as
        // leaving the panel. A move that starts outside the panel would not be an exit.
        panel->edBegin->SetFocus();
        other->SetFocus();
    }

    Rows ListRows() const {
        Rows rows;
        // The count comes from Items but the texts come from ListBox->RowTexts. Each row starts
        // with the caption (the header test reads row[0]), and padded cells read back as empty
        // strings.
        for (int i = 0; i < panel->Items()->Count(); ++i) rows.push_back(panel->ListBox->RowTexts(i));
        return rows;
    }

    void AddRows(const Rows& rows) {
        // An ASSERT inside a void helper returns only from the helper on failure, so the calling
        // test goes on with whatever rows were added.
        for (const auto& row : rows) ASSERT_TRUE(panel->ListBox->AddRow(row));
    }

    // The fixture owns only the form; panel and other are plain pointers that are valid from SetUp
    // until TearDown.
    TOwnedPtr<TLookupForm> form;
    TSelectPanel* panel = nullptr;
    TEdit* other = nullptr;
};

// Defaults of a new panel: range style, 353 x 45, only the range page visible, and all three
// lookup buttons sharing one glyph with no F2Control.
TEST_F(SelectPanelTest, ANewPanelIsAOneRowRangeWithThreeLookupButtons) {
    EXPECT_EQ(panel->Style(), sp_Range);
    EXPECT_EQ(panel->Width(), 353);
    EXPECT_EQ(panel->Height(), 45);
    EXPECT_TRUE(panel->RangeInUse());
    EXPECT_TRUE(panel->pnRange->Visible());
    EXPECT_FALSE(panel->pnList->Visible());
    EXPECT_FALSE(panel->chkChoice->Visible());
    EXPECT_EQ(panel->lblBegin->Caption(), "起");
    EXPECT_EQ(panel->lblFinal->Caption(), "止");
    for (TF2Button* button : {panel->btnBegin, panel->btnFinal, panel->btnList}) {
        EXPECT_TRUE(button->Visible());
        EXPECT_EQ(button->GlyphIndex(), 8);
        EXPECT_EQ(button->F2Control(), nullptr);
    }
    EXPECT_EQ(panel->btnRemove->GlyphIndex(), 47);
    EXPECT_EQ(panel->btnClear->GlyphIndex(), 4);
    EXPECT_EQ(panel->btnClear->NumGlyphs(), 2);
    EXPECT_EQ(panel->ListBox->ViewStyle(), vsReport);
    EXPECT_TRUE(panel->ListBox->MultiSelect());
    EXPECT_TRUE(panel->ListBox->ReadOnly());
    EXPECT_FALSE(panel->ListBox->ShowColumnHeaders());
}

TEST_F(SelectPanelTest, OneRowLayoutPlacesLabelsEditsAndButtonsSideBySide) {
    // Caption 11 high: page at (2, 14), 348 x 28; edits 24 high centred at top 2;
    // labels one CJK character (11) wide; buttons 23 wide.
    EXPECT_EQ(panel->pnRange->BoundsRect(), Bounds(2, 14, 348, 28));
    EXPECT_EQ(panel->pnList->BoundsRect(), panel->pnRange->BoundsRect());
    EXPECT_EQ(panel->lblBegin->BoundsRect(), Bounds(2, 2, 11, 11));
    // The begin edit starts at 14, which is the label left (2) plus the label width (11) plus 1.
    // The button then follows at 14 + 134 + 2 = 150.
    EXPECT_EQ(panel->edBegin->BoundsRect(), Bounds(14, 2, 134, 24));
    EXPECT_EQ(panel->btnBegin->BoundsRect(), Bounds(150, 2, 23, 23));
    // 150 + 23 + 2 = 175, so each label follows the button before it with a 2-pixel gap. In the
    // same way the end edit is at 175 + 11 + 2 = 188 and its button at 188 + 134 + 2 = 324.
    EXPECT_EQ(panel->lblFinal->Left(), 175);
    EXPECT_EQ(panel->edFinal->BoundsRect(), Bounds(188, 2, 134, 24));
    EXPECT_EQ(panel->btnFinal->Left(), 324);

    // Hiding the lookup buttons hands their width to the two edits, which are resized as computed
    // below.
    panel->SetCanOpenWin(false);
    EXPECT_FALSE(panel->btnBegin->Visible());
    EXPECT_FALSE(panel->btnList->Visible());
    // (348 - 2 - 11 - 11 - 4) / 2 - 1 = 159; the end label follows 4 pixels on.
    EXPECT_EQ(panel->edBegin->Width(), 159);
    EXPECT_EQ(panel->lblFinal->Left(), 14 + 159 + 4);
    EXPECT_EQ(panel->edFinal->Width(), 159);
}

TEST_F(SelectPanelTest, SwitchingToTheListExchangesTheRememberedSize) {
    // Leaving range style exchanges the current size (353 x 45) with the remembered
    // OtherWidth/OtherHeight (200 x 105). The list therefore gets its own size, and the range size
    // is kept for the way back.
    panel->SetStyle(sp_Discrete);
    EXPECT_EQ(panel->Width(), 200);
    EXPECT_EQ(panel->Height(), 105);
    EXPECT_EQ(panel->OtherWidth(), 353);
    EXPECT_EQ(panel->OtherHeight(), 45);
    EXPECT_FALSE(panel->RangeInUse());
    EXPECT_TRUE(panel->pnList->Visible());
    EXPECT_FALSE(panel->pnRange->Visible());
    // List layout: the list fills the page but the buttons' column.
    EXPECT_EQ(panel->ListBox->BoundsRect(), Bounds(0, 0, panel->pnList->Width() - 23 - 3, panel->pnList->Height()));
    EXPECT_EQ(panel->btnList->Left(), panel->ListBox->Width() + 2);
    // Remove and Clear stack under the lookup button, one button height (23) apart.
    EXPECT_EQ(panel->btnRemove->Top(), 23);
    EXPECT_EQ(panel->btnClear->Top(), 46);

    // Two-row layout only applies to the range, so the setter leaves UseVertical false while the
    // list is in use.
    panel->SetUseVertical(true);
    EXPECT_FALSE(panel->UseVertical());

    // Going back to range exchanges the two sizes again, so the remembered width is now the list's
    // 200.
    panel->SetStyle(sp_Range);
    EXPECT_EQ(panel->Width(), 353);
    EXPECT_EQ(panel->Height(), 45);
    EXPECT_EQ(panel->OtherWidth(), 200);
}

TEST_F(SelectPanelTest, TwoRowRangeTakesTheSecondWordsAndTheOtherSize) {
    // A null word list is given first; the caption checked below comes only from the real list
    // that follows.
    panel->SetBeginWords(nullptr);
    TStringList begin;
    // The first word serves the one-row layout and the second the two-row layout, as the caption
    // check after SetUseVertical shows.
    begin.SetText("从\n起始");
    panel->SetBeginWords(&begin);
    // Switching to two rows gives the panel the remembered 200 x 105 size instead of 353 x 45.
    panel->SetUseVertical(true);
    EXPECT_EQ(panel->Width(), 200);
    EXPECT_EQ(panel->Height(), 105);
    EXPECT_EQ(panel->lblBegin->Caption(), "起始");
    // The two 24-high edits share the page height with three equal gaps (above, between and
    // below). For example, a page 81 high gives (81 - 48) / 3 = 11, so the begin edit is at 11 and
    // the end edit at 11 + 11 + 24 = 46.
    const int gap = (panel->pnRange->Height() - 48) / 3;
    EXPECT_EQ(panel->edBegin->Top(), gap);
    EXPECT_EQ(panel->edFinal->Top(), gap + gap + 24);
    EXPECT_EQ(panel->edFinal->Left(), panel->edBegin->Left());
    EXPECT_EQ(panel->btnBegin->Left(), panel->edBegin->Left() + panel->edBegin->Width() + 1);

    // A style change in two-row layout keeps the size.
    panel->SetStyle(sp_Discrete);
    EXPECT_EQ(panel->Width(), 200);
    EXPECT_EQ(panel->Height(), 105);
}

TEST_F(SelectPanelTest, StyleChangingMayRefuseOrRedirect) {
    std::vector<std::string> events;
    bool accept = false;
    TSelectStyle redirect = sp_Discrete;
    // The changing handler gets the current and the requested style. It can rewrite the requested
    // style through next and can refuse the change through ok.
    panel->OnStyleChanging = TStyleChangingEvent(
        nullptr, "changing", [&](TObject*, TSelectStyle now, TSelectStyle& next, bool& ok) {
            events.push_back("changing " + std::to_string(now) + ">" + std::to_string(next));
            next = redirect;
            ok = accept;
        });
    panel->OnStyleChange = TStyleChangeEvent(nullptr, "change", [&](TObject*, TSelectStyle from, TSelectStyle to) {
        events.push_back("change " + std::to_string(from) + ">" + std::to_string(to) + " stored " +
                         std::to_string(panel->Style()));
    });

    // First attempt: the handler refuses, so style, width and visible page all stay as they were.
    panel->SetStyle(sp_UserChoice);
    EXPECT_EQ(panel->Style(), sp_Range);
    EXPECT_EQ(panel->Width(), 353);
    EXPECT_TRUE(panel->pnRange->Visible());

    accept = true;
    panel->SetStyle(sp_UserChoice);
    EXPECT_EQ(panel->Style(), sp_Discrete);
    EXPECT_TRUE(panel->pnList->Visible());
    // The numbers are the enum values as printed by to_string (sp_Range 0, sp_Discrete 1,
    // sp_UserChoice 2 in this trace). Both changing calls saw a request for UserChoice, and the
    // accepted one was redirected to Discrete. The change handler still reads the old stored
    // style, so OnStyleChange runs before the new style is stored.
    EXPECT_EQ(events, (std::vector<std::string>{"changing 0>2", "changing 0>2", "change 0>1 stored 0"}));
}

TEST_F(SelectPanelTest, UserChoiceSwitchesBetweenRangeAndList) {
    int typeClicks = 0;
    panel->OnTypeClick = TNotifyEvent(nullptr, "type", [&](TObject*) { ++typeClicks; });

    // Outside user-choice style the setter ignores false: the check box stays ticked and
    // OnTypeClick does not fire.
    panel->SetUserChoice(false);
    EXPECT_TRUE(panel->UserChoice());
    EXPECT_TRUE(panel->chkChoice->Checked());
    EXPECT_EQ(typeClicks, 0);

    panel->SetStyle(sp_UserChoice);
    EXPECT_TRUE(panel->chkChoice->Visible());
    EXPECT_EQ(panel->chkChoice->Caption(), "区间选择");
    EXPECT_TRUE(panel->RangeInUse());
    EXPECT_TRUE(panel->pnRange->Visible());
    EXPECT_EQ(panel->lblBegin->Caption(), "起");

    // In user-choice style, unticking switches the panel to the list and fires OnTypeClick once.
    panel->SetUserChoice(false);
    EXPECT_FALSE(panel->UserChoice());
    EXPECT_FALSE(panel->RangeInUse());
    EXPECT_TRUE(panel->pnList->Visible());
    EXPECT_FALSE(panel->pnRange->Visible());
    EXPECT_EQ(typeClicks, 1);

    panel->chkChoice->Click();  // the user ticks it again
    EXPECT_TRUE(panel->UserChoice());
    EXPECT_TRUE(panel->pnRange->Visible());
    EXPECT_EQ(typeClicks, 2);
}

TEST_F(SelectPanelTest, LeavingThePanelPutsBeginAndEndInOrder) {
    struct Case {
        const char* what;
        TValueType type;
        TDateType dateType;
        std::string begin, end, orderedBegin, orderedEnd;
    };
    // The cases show the rules used when the panel is left. Numbers compare by value, so 20 and 3
    // swap. Strings compare byte-wise, so "20" already precedes "3", and they are trimmed.
    // OtherMask and an empty begin are never reordered. Dates compare as day counts, where an
    // unreadable or impossible date reads as 0 and therefore goes first, and a year-month text
    // counts as the first of its month. Floats come back rewritten, for example "-1" as "-1.0" and
    // "x.5" as "0.5".
    const Case cases[] = {
        {"numbers", vt_Number, dt_NoneCare, "20", "3", "3", "20"},
        {"texts byte-wise", vt_String, dt_NoneCare, "20", "3", "20", "3"},
        {"texts trimmed", vt_String, dt_NoneCare, " b ", "a", "a", "b"},
        {"times", vt_Time, dt_NoneCare, "10:30", "09:15", "09:15", "10:30"},
        {"other mask", vt_OtherMask, dt_NoneCare, "b", "a", "b", "a"},
        {"empty begin", vt_Number, dt_NoneCare, "", "3", "", "3"},
        {"year-month begin", vt_Date, dt_YYYYMMDD, "2004/12", "2004/03/15", "2004/03/15", "2004/12"},
        {"dates in order", vt_Date, dt_YYYYMMDD, "2004/03/15", "2004/12", "2004/03/15", "2004/12"},
        {"unreadable end", vt_Date, dt_YYYYMMDD, "2004/03/15", "abc", "abc", "2004/03/15"},
        {"impossible end", vt_Date, dt_YYYYMMDD, "2004/03/15", "2004/02/30", "2004/02/30", "2004/03/15"},
        {"date type not cared for", vt_Date, dt_NoneCare, "2004/12/01", "2004/1/1", "2004/1/1", "2004/12/01"},
        {"month first", vt_Date, dt_MMDDYYYY, "12/2004", "03/15/2004", "03/15/2004", "12/2004"},
        {"day first", vt_Date, dt_DDMMYYYY, "12/2004", "15/03/2004", "15/03/2004", "12/2004"},
        {"two-digit ROC years", vt_Date, dt_YYMMDD, "93/01/05", "92/12/31", "92/12/31", "93/01/05"},
        {"three-digit ROC years", vt_Date, dt_YYYMMDD, "093/01/05", "0092/12/31", "0092/12/31", "093/01/05"},
        {"floats", vt_Float, dt_NoneCare, "10.5", "10.05", "10.05", "10.5"},
        {"floats rewritten", vt_Float, dt_NoneCare, "-0.5", "-1", "-1.0", "-0.5"},
        {"floats unreadable", vt_Float, dt_NoneCare, "x.5", "2", "0.5", "2.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses the same panel. Type and date type are set anew each time, and
        // EnterAndLeave overwrites both texts, so nothing carries over between cases.
        panel->SetValueType(c.type);
        panel->SetDateType(c.dateType);
        EnterAndLeave(c.begin, c.end);
        EXPECT_EQ(panel->edBegin->Text(), c.orderedBegin);
        EXPECT_EQ(panel->edFinal->Text(), c.orderedEnd);
    }
}

TEST_F(SelectPanelTest, DateOrderingIsSuspendedWhenSwitchedOffOrDiscarded) {
    panel->SetValueType(vt_Date);
    panel->SetDateType(dt_YYYYMMDD);
    // With AutoChangeDateSite off, dates in the wrong order are left as typed.
    panel->SetAutoChangeDateSite(false);
    EnterAndLeave("2004/12/01", "2004/01/01");
    EXPECT_EQ(panel->edBegin->Text(), "2004/12/01");

    panel->SetAutoChangeDateSite(true);
    panel->SetValueType(vt_String);
    // Discard alone has no effect: " zzz " and "a" are still swapped and trimmed.
    panel->SetDiscard("zzz");
    EnterAndLeave(" zzz ", "a");
    EXPECT_EQ(panel->edBegin->Text(), "a") << "Discard is honoured only with UseDiscard";
    panel->SetUseDiscard(true);
    // With UseDiscard on, a begin that equals Discard after trimming is left in place, trimmed,
    // and the pair is not swapped.
    EnterAndLeave(" zzz ", "a");
    EXPECT_EQ(panel->edBegin->Text(), "zzz");
    EXPECT_EQ(panel->edFinal->Text(), "a");
}

TEST_F(SelectPanelTest, OnExitSeesTheOrderedRange) {
    panel->SetValueType(vt_Number);
    std::string seen;
    // OnExit is relayed with the panel as sender and runs after the ordering, so it sees 1..9
    // rather than 9..1.
    panel->OnExit = TNotifyEvent(nullptr, "exit", [&](TObject* sender) {
        EXPECT_EQ(sender, panel);
        seen = panel->edBegin->Text() + ".." + panel->edFinal->Text();
    });
    EnterAndLeave("9", "1");
    EXPECT_EQ(seen, "1..9");
    seen.clear();
    panel->edBegin->SetFocus();
    panel->edFinal->SetFocus();  // moving inside the panel is no exit
    EXPECT_EQ(seen, "");
}

TEST_F(SelectPanelTest, DateMasksOfTheFiveCompanyStyles) {
    struct Case {
        TDateType type;
        const char* mask;
        const char* blank;
        std::string later, earlier;
    };
    const Case cases[] = {
        {dt_YYYYMMDD, "9999/99/99;1; ", "    /  /  ", "2004/12/01", "2004/03/15"},
        {dt_MMDDYYYY, "99/99/9999;1; ", "  /  /    ", "12/01/2004", "03/15/2004"},
        {dt_DDMMYYYY, "99/99/9999;1; ", "  /  /    ", "01/12/2004", "15/03/2004"},
        {dt_YYMMDD, "99/99/99;1; ", "  /  /  ", "93/12/01", "93/03/15"},
        {dt_YYYMMDD, "999/99/99;1; ", "   /  /  ", "093/12/01", "093/03/15"},
    };
    // For each of the five date types, the blank text is the mask with its placeholders shown as
    // spaces. Applying a mask keeps the text already typed. A later date in begin is swapped with
    // an earlier end, and a blank begin is left where it is.
    panel->SetValueType(vt_Date);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // Both masks are cleared first so that the previous case's mask does not shape the text
        // set for this one.
        panel->edBegin->SetEditMask("");
        panel->edFinal->SetEditMask("");
        panel->edBegin->SetText(c.later);
        panel->SetDateType(c.type);
        panel->SetEditMask(c.mask);
        EXPECT_EQ(panel->EmptyMaskText(), c.blank);
        EXPECT_EQ(panel->edBegin->Text(), c.later) << "the typed text survives the new mask";

        EnterAndLeave(c.later, c.earlier);
        EXPECT_EQ(panel->edBegin->Text(), c.earlier);
        EXPECT_EQ(panel->edFinal->Text(), c.later);

        // An empty begin reads back as the blank mask text and is not swapped with the end.
        EnterAndLeave("", c.earlier);  // a begin nobody filled
        EXPECT_EQ(panel->edBegin->Text(), c.blank);
        EXPECT_EQ(panel->edFinal->Text(), c.earlier);
    }
}

TEST_F(SelectPanelTest, ANewMaskRaisesNoChangeOfTheBeginEdit) {
    int changes = 0;
    panel->edBegin->OnChange = TNotifyEvent(nullptr, "change", [&](TObject*) { ++changes; });
    panel->edBegin->SetText("2004/05/06");
    // Setting the text fires OnChange once, so the counter is reset before the mask is applied.
    changes = 0;
    // The panel's mask is passed on to both edits without firing the begin edit's OnChange. A
    // later text change fires it as usual.
    panel->SetEditMask("9999/99/99;1; ");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(panel->EditMask(), "9999/99/99;1; ");
    EXPECT_EQ(panel->edFinal->EditMask(), "9999/99/99;1; ");
    panel->edBegin->SetText("2005/01/01");
    EXPECT_EQ(changes, 1);
}

TEST_F(SelectPanelTest, DateTextsReadAsDayCounts) {
    struct Case {
        TDateType type;
        std::string text;
        std::string sameDayAsYYYYMMDD;  // empty: reads as 0
    };
    const Case cases[] = {
        {dt_YYYMMDD, "093/01/05", "2004/01/05"},
        {dt_YYMMDD, " 93 / 1 / 5 ", "2004/01/05"},
        {dt_MMDDYYYY, "02/2004", "2004/02/01"},
        {dt_DDMMYYYY, "29/02/2004", "2004/02/29"},
        {dt_YYYYMMDD, "2003/02/29", ""},
        {dt_YYYYMMDD, "2004", ""},
        {dt_YYYYMMDD, "2004/01/02/03", ""},
        {dt_YYYYMMDD, "", ""},
    };
    // A second panel without an owner, set to YYYYMMDD, gives the day count each case is expected
    // to match.
    TSelectPanel reference(nullptr);
    reference.SetDateType(dt_YYYYMMDD);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        panel->SetDateType(c.type);
        // An empty expected text means the case must read as 0: an impossible date such as 29
        // February 2003, too few or too many parts, or an empty text.
        const int expected = c.sameDayAsYYYYMMDD.empty() ? 0 : reference.DateTextToDays(c.sameDayAsYYYYMMDD);
        EXPECT_EQ(panel->DateTextToDays(c.text), expected);
        if (!c.sameDayAsYYYYMMDD.empty()) {
            // This guards against a vacuous pass: the reference must itself read the date, so that
            // 0 == 0 cannot hide a parsing failure.
            EXPECT_GT(expected, 0);
        }
    }
    // DateSign sets the separator, so once it is "-" the slash form no longer parses and reads as
    // 0.
    panel->SetDateSign("-");
    panel->SetDateType(dt_YYYYMMDD);
    EXPECT_EQ(panel->DateTextToDays("2004-01-05"), reference.DateTextToDays("2004/01/05"));
    EXPECT_EQ(panel->DateTextToDays("2004/01/05"), 0);
}

TEST_F(SelectPanelTest, AddRowCreatesColumnsAndPadsRows) {
    // An empty row is refused.
    EXPECT_FALSE(panel->ListBox->AddRow({}));
    // The first row creates three columns named Data1..Data3, and shorter rows are padded with
    // empty cells.
    AddRows({{"a", "b", "c"}, {"d"}});
    ASSERT_EQ(panel->Columns()->Count(), 3);
    EXPECT_EQ(panel->ColumnCaptions()->CommaText(), "Data1,Data2,Data3");
    EXPECT_EQ(ListRows(), (Rows{{"a", "b", "c"}, {"d", "", ""}}));
    // A longer row adds a fourth column and pads every earlier row to match.
    AddRows({{"e", "f", "g", "h"}});
    EXPECT_EQ(panel->Columns()->Count(), 4);
    EXPECT_EQ(ListRows(), (Rows{{"a", "b", "c", ""}, {"d", "", "", ""}, {"e", "f", "g", "h"}}));

    panel->ListBox->ClearRows();
    EXPECT_EQ(panel->Items()->Count(), 0);
}

TEST_F(SelectPanelTest, ColumnsAreSizedToTheirLongestTextInCodePageBytes) {
    const int codePage = rtl::SystemCodePage();
    // The system code page is switched to 936 for this test and restored at the end. The EXPECTs
    // in between do not abort, and a failing ASSERT in AddRows returns only from the helper, so
    // the restore still runs.
    rtl::SetSystemCodePage(936);
    AddRows({{"abc", "中文字"}});
    // "W" is 6 wide; "Data1" has 5 characters, "中文字" 6 bytes in code page 936.
    EXPECT_EQ(panel->Columns()->Items(0)->Width(), 30);
    EXPECT_EQ(panel->Columns()->Items(1)->Width(), 36);

    // With auto size off, the longer text "abcdefgh" leaves column 0 at 30.
    panel->SetColumnsAutoSize(false);
    AddRows({{"abcdefgh", "x"}});
    EXPECT_EQ(panel->Columns()->Items(0)->Width(), 30);
    rtl::SetSystemCodePage(codePage);
}

TEST_F(SelectPanelTest, DuplicateCaptionsAreRemovedAsTheSettingSays) {
    struct Case {
        TCheckDuplicate check;
        Rows added;
        Rows kept;
    };
    const Case cases[] = {
        {cd_None, {{"b"}, {"abc"}, {"ABC"}}, {{"b"}, {"abc"}, {"ABC"}}},
        {cd_CheckCase, {{"b"}, {"abc"}, {"ABC"}, {"abc"}}, {{"abc"}, {"ABC"}, {"b"}}},
        {cd_CaseInsensitive, {{"b"}, {"abc"}, {"ABC"}}, {{"abc"}, {"b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        panel->ListBox->ClearRows();
        panel->SetCheckDuplicate(c.check);
        // SortListBox is expected to be on exactly when a duplicate check is set, so the kept rows
        // come back sorted. CheckCase keeps "abc" and "ABC" but drops the second "abc", while
        // CaseInsensitive also drops "ABC".
        EXPECT_EQ(panel->SortListBox(), c.check != cd_None);
        AddRows(c.added);
        EXPECT_EQ(ListRows(), c.kept);
    }
}

TEST_F(SelectPanelTest, ACheckOnAListInUseRemovesDuplicatesAtOnce) {
    panel->SetSortListBox(true);
    AddRows({{"x"}, {"X"}});
    panel->SetCheckDuplicate(cd_CaseInsensitive);
    // While the range is in use, setting the check leaves existing duplicates in the list.
    EXPECT_EQ(panel->Items()->Count(), 2) << "the range is in use";

    // Resetting to cd_None first makes the later setting a real change.
    panel->SetCheckDuplicate(cd_None);
    panel->SetStyle(sp_Discrete);
    panel->SetCheckDuplicate(cd_CaseInsensitive);
    EXPECT_EQ(panel->Items()->Count(), 1);
}

TEST_F(SelectPanelTest, HeaderClicksSortByTheColumnAndThenReverse) {
    panel->SetShowColumnHeader(true);
    AddRows({{"b", "x", "2"}, {"a", "y", "1"}, {"c", "x", "1"}});
    // The header click is simulated by calling the list's handler directly with the column object.
    auto clickHeader = [&](int column) {
        panel->ListBox->OnColumnClick(panel->ListBox, panel->Columns()->Items(column));
    };
    auto captions = [&] {
        std::string order;
        for (const auto& row : ListRows()) order += row[0];
        return order;
    };

    // Column 2 holds b:2, a:1, c:1. Sorting it ascending gives a, c, b, with the tie between a and
    // c broken by caption.
    clickHeader(2);
    EXPECT_EQ(panel->SortColumn(), 2);
    EXPECT_FALSE(panel->SortDescending());
    EXPECT_EQ(captions(), "acb") << "equal texts fall back to the captions";
    // A second click on the same column reverses the order to b, c, a.
    clickHeader(2);
    EXPECT_TRUE(panel->SortDescending());
    EXPECT_EQ(captions(), "bca");
    // Clicking another column starts ascending again. Column 1 holds b:x, a:y, c:x, so the order
    // is b, c, a.
    clickHeader(1);
    EXPECT_FALSE(panel->SortDescending());
    EXPECT_EQ(captions(), "bca");
}

TEST_F(SelectPanelTest, SortedListKeepsItsOrderWithoutRegardToCase) {
    panel->SetSortListBox(true);
    AddRows({{"beta"}, {"Alpha"}, {"gamma"}, {"ALPHA2"}});
    // The sort ignores case, so "Alpha" < "ALPHA2" < "beta" < "gamma".
    EXPECT_EQ(ListRows(), (Rows{{"Alpha"}, {"ALPHA2"}, {"beta"}, {"gamma"}}));
    // Once sorting is off, new rows are appended at the end.
    panel->SetSortListBox(false);
    AddRows({{"a"}});
    EXPECT_EQ(ListRows().back(), std::vector<std::string>{"a"});
}

TEST_F(SelectPanelTest, RemoveTakesTheSelectedRowsUnlessRefusedAndClearEmptiesTheList) {
    panel->SetStyle(sp_Discrete);
    AddRows({{"a"}, {"b"}, {"c"}, {"d"}});
    panel->Items()->Item(1)->SetSelected(true);
    panel->Items()->Item(3)->SetSelected(true);

    bool accept = false;
    TObject* deleteSender = nullptr;
    // OnDeleteClick gets btnRemove as sender with ok already true. Setting ok to false keeps every
    // row.
    panel->OnDeleteClick = TDeleteClickEvent(nullptr, "delete", [&](TObject* sender, bool& ok) {
        deleteSender = sender;
        EXPECT_TRUE(ok);
        ok = accept;
    });
    panel->btnRemove->Click();
    EXPECT_EQ(deleteSender, panel->btnRemove);
    EXPECT_EQ(panel->Items()->Count(), 4);
    accept = true;
    panel->btnRemove->Click();
    // The selected rows 1 and 3 ("b" and "d") are removed.
    EXPECT_EQ(ListRows(), (Rows{{"a"}, {"c"}}));

    TObject* clearSender = nullptr;
    panel->OnClearClick = TNotifyEvent(nullptr, "clear", [&](TObject* sender) { clearSender = sender; });
    // Clear asks nothing: it empties the list, notifies with btnClear as sender and focuses the
    // list.
    panel->btnClear->Click();
    EXPECT_EQ(panel->Items()->Count(), 0);
    EXPECT_EQ(clearSender, panel->btnClear);
    EXPECT_TRUE(panel->ListBox->Focused());
}

TEST_F(SelectPanelTest, LookupButtonsFocusTheirPartAndAskTheFormForItsLookup) {
    panel->SetStyle(sp_UserChoice);
    std::vector<std::pair<TObject*, TObject*>> opened;
    panel->OnOpenWinClick = TOpenWinClickEvent(nullptr, "open", [&](TObject* parent, TObject* sender) {
        opened.emplace_back(parent, sender);
    });
    struct Case {
        TF2Button* button;
        TWinControl* part;
        bool range;
    };
    const Case cases[] = {
        {panel->btnBegin, panel->edBegin, true},
        {panel->btnFinal, panel->edFinal, true},
        {panel->btnList, panel->ListBox, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part->Name());
        // SetUserChoice shows the page that holds the part, so the button can focus it.
        panel->SetUserChoice(c.range);
        form->Lookups.clear();
        opened.clear();
        // Each button focuses its own part, asks the form's lookup for that part, and then raises
        // OnOpenWinClick with the panel and the part.
        c.button->Click();
        EXPECT_TRUE(c.part->Focused());
        EXPECT_EQ(form->Lookups, std::vector<TControl*>{c.part});
        EXPECT_EQ(opened, (std::vector<std::pair<TObject*, TObject*>>{{panel, c.part}}));
    }
}

TEST_F(SelectPanelTest, FocusGoesToTheListWhenTheListIsInUse) {
    panel->SetFocus();
    EXPECT_TRUE(panel->Focused());
    // The focus is moved away first so that the next SetFocus enters the panel afresh.
    other->SetFocus();
    panel->SetStyle(sp_Discrete);
    panel->SetFocus();
    // When the list is in use, focusing the panel hands the focus on to the list.
    EXPECT_TRUE(panel->ListBox->Focused());
}

TEST_F(SelectPanelTest, EnabledReachesEveryPart) {
    // Disabling the panel reaches parts nested inside its pages, not only its direct children.
    panel->SetEnabled(false);
    for (TControl* part : std::initializer_list<TControl*>{panel->chkChoice, panel->pnRange, panel->lblBegin,
                                                           panel->edBegin, panel->btnFinal, panel->ListBox,
                                                           panel->btnClear}) {
        EXPECT_FALSE(part->Enabled()) << part->Name();
    }
    panel->SetEnabled(true);
    EXPECT_TRUE(panel->lblFinal->Enabled());
    EXPECT_TRUE(panel->btnRemove->Enabled());
}

TEST_F(SelectPanelTest, WordListsKeepTwoWordsAndRelayTheLabels) {
    TStringList words;
    words.SetText("自\n自从\n多余");
    panel->SetBeginWords(&words);
    // Only the first two words are kept; the third is dropped.
    EXPECT_EQ(panel->BeginWords()->CommaText(), "自,自从");
    EXPECT_EQ(panel->lblBegin->Caption(), "自");
    // The label starts at 2 and is one character (11) wide, and the edit follows 1 pixel later.
    EXPECT_EQ(panel->edBegin->Left(), 2 + 11 + 1);

    words.SetText("至");
    panel->SetFinalWords(&words);
    EXPECT_EQ(panel->FinalWords()->Count(), 1);
    panel->SetStyle(sp_UserChoice);
    // With one word only, that word also serves as the two-row caption.
    EXPECT_EQ(panel->lblFinal->Caption(), "至") << "a one-word list serves the two-row layout too";

    // Editing the returned list in place is relayed too. The two-character caption is 22 wide and
    // puts the edit at 2 + 22 + 2.
    panel->BeginWords()->Put(1, "从头");
    EXPECT_EQ(panel->lblBegin->Caption(), "从头") << "editing in place lays the panel out again";
    EXPECT_EQ(panel->edBegin->Left(), 2 + 22 + 2);

    TStringList none;
    // An empty list clears the caption.
    panel->SetBeginWords(&none);
    EXPECT_EQ(panel->BeginWords()->Count(), 0);
    EXPECT_EQ(panel->lblBegin->Caption(), "");
}

TEST_F(SelectPanelTest, ChildHintsReachThePartsOnceTheListChanges) {
    // There are nine hint entries by default, yet the begin edit starts with no hint.
    EXPECT_EQ(panel->ChildHints()->Count(), 9);
    EXPECT_EQ(panel->edBegin->Hint(), "");

    TStringList two;
    two.SetText("choice\nbegin");
    // Hints are matched to parts by position, and parts beyond a shorter list get an empty hint.
    panel->SetChildHints(&two);
    EXPECT_EQ(panel->chkChoice->Hint(), "choice");
    EXPECT_EQ(panel->edBegin->Hint(), "begin");
    EXPECT_EQ(panel->btnClear->Hint(), "");

    TStringList nine;
    for (int i = 0; i < 9; ++i) nine.Add("hint" + std::to_string(i));
    panel->SetChildHints(&nine);
    // Position 5 is the list and position 8 the Clear button. Editing entry 3 in place reaches the
    // end edit.
    EXPECT_EQ(panel->ListBox->Hint(), "hint5");
    EXPECT_EQ(panel->btnClear->Hint(), "hint8");
    panel->ChildHints()->Put(3, "end");
    EXPECT_EQ(panel->edFinal->Hint(), "end");
}

TEST_F(SelectPanelTest, HintWordCaptionsAndSizesTheChoiceBox) {
    panel->SetHintWord("Range");
    EXPECT_EQ(panel->chkChoice->Caption(), "Range");
    // Five Latin characters 6 wide, plus 24; text height 11, plus 2.
    EXPECT_EQ(panel->chkChoice->Width(), 30 + 24);
    EXPECT_EQ(panel->chkChoice->Height(), 13);
}

TEST_F(SelectPanelTest, ColumnCaptionsReplaceTheColumns) {
    AddRows({{"a", "b", "c"}});
    TStringList captions;
    captions.SetText("Code\nName");
    // The captions replace the columns outright, so three columns become two.
    panel->SetColumnCaptions(&captions);
    EXPECT_EQ(panel->Columns()->Count(), 2);
    EXPECT_EQ(panel->ColumnCaptions()->CommaText(), "Code,Name");
}

TEST_F(SelectPanelTest, PropertiesAreReachedByNameAsSchemesStoreThem) {
    // Enums are read back as their identifiers and booleans as True/False, the text form in which
    // schemes store them.
    EXPECT_EQ(GetPropText(*panel, "Style"), "sp_Range");
    EXPECT_EQ(GetPropText(*panel, "ValueType"), "vt_String");
    EXPECT_EQ(GetPropText(*panel, "DateType"), "dt_NoneCare");
    EXPECT_EQ(GetPropText(*panel, "CheckDuplicate"), "cd_None");
    EXPECT_EQ(GetPropText(*panel, "UserChoice"), "True");
    EXPECT_EQ(GetPropText(*panel, "DateSign"), "/");
    EXPECT_EQ(GetPropText(*panel, "HintWord"), "区间选择");
    EXPECT_EQ(GetPropText(*panel, "GlyphIndex"), "8");
    EXPECT_EQ(GetPropText(*panel, "OtherWidth"), "200");
    EXPECT_EQ(GetPropText(*panel, "OtherHeight"), "105");

    // Style is set before UserChoice because the UserChoice setter ignores false outside
    // user-choice style.
    SetPropText(*panel, "Style", "sp_UserChoice");
    SetPropText(*panel, "UserChoice", "False");
    SetPropText(*panel, "ValueType", "vt_Date");
    SetPropText(*panel, "DateType", "dt_YYYMMDD");
    EXPECT_EQ(panel->Style(), sp_UserChoice);
    EXPECT_FALSE(panel->RangeInUse());
    EXPECT_EQ(panel->ValueType(), vt_Date);
    EXPECT_EQ(panel->DateType(), dt_YYYMMDD);
    EXPECT_EQ(GetObjectProp(*panel, "Items"), panel->Items());
    EXPECT_EQ(GetObjectProp(*panel, "BeginWords"), panel->BeginWords());
    EXPECT_TRUE(IsPublishedProp(panel, "OnOpenWinClick"));
    EXPECT_TRUE(IsPublishedProp(panel, "OnExit"));
    // An unknown enum name throws EPropertyError and leaves the style as it was.
    EXPECT_THROW(SetPropText(*panel, "Style", "sp_Nothing"), EPropertyError);
    EXPECT_EQ(panel->Style(), sp_UserChoice);
}

TEST_F(SelectPanelTest, PartEventsReachThePanelsHandlers) {
    std::vector<TObject*> keySenders;
    panel->OnKeyDown = TKeyEvent(nullptr, "key", [&](TObject* sender, WORD&, TShiftState) {
        keySenders.push_back(sender);
    });
    std::vector<TObject*> clickSenders;
    panel->OnClick = TNotifyEvent(nullptr, "click", [&](TObject* sender) { clickSenders.push_back(sender); });
    std::vector<std::pair<TObject*, TPoint>> downs;
    panel->OnMouseDown = TMouseEvent(nullptr, "down", [&](TObject* sender, TMouseButton, TShiftState, int x, int y) {
        downs.emplace_back(sender, TPoint{x, y});
    });

    panel->edBegin->Perform(WM_KEYDOWN, 'A', 0);
    panel->edFinal->Perform(WM_KEYDOWN, 'B', 0);
    // Keys pressed in either edit reach the panel's OnKeyDown with the edit as sender.
    EXPECT_EQ(keySenders, (std::vector<TObject*>{panel->edBegin, panel->edFinal}));

    panel->lblBegin->Click();
    panel->edBegin->Click();
    // A click on the label is reported with the panel as sender, a click on the edit with the edit
    // itself.
    EXPECT_EQ(clickSenders, (std::vector<TObject*>{panel, panel->edBegin}));

    panel->btnBegin->Perform(WM_LBUTTONDOWN, 0, PointToLParam({1, 2}));
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].first, panel);
    // The mouse point is turned into panel coordinates by adding the range page's offset and the
    // button's offset to the button-local point (1, 2).
    EXPECT_EQ(downs[0].second, (TPoint{panel->pnRange->Left() + panel->btnBegin->Left() + 1,
                                      panel->pnRange->Top() + panel->btnBegin->Top() + 2}));
}

TEST_F(SelectPanelTest, ListNotificationsArePassedOnWithTheRowIndex) {
    AddRows({{"a"}, {"b"}});
    std::vector<std::pair<int, bool>> selections;
    panel->OnItemSelect = TListViewSelectItemEvent(nullptr, "select", [&](TObject* sender, TListItem*, int index,
                                                                           bool selected) {
        EXPECT_EQ(sender, panel->ListBox);
        selections.emplace_back(index, selected);
    });
    bool allow = false;
    // OnItemChanging can refuse a selection. A refused selection raises no OnItemSelect.
    panel->OnItemChanging = TListViewDataChangingEvent(nullptr, "changing",
                                                       [&](TObject*, TListItem*, TItemChange, bool& ok) { ok = allow; });
    panel->Items()->Item(1)->SetSelected(true);
    EXPECT_TRUE(selections.empty()) << "the change was refused";
    allow = true;
    panel->Items()->Item(1)->SetSelected(true);
    // The accepted selection is reported with the list as sender and row index 1.
    EXPECT_EQ(selections, (std::vector<std::pair<int, bool>>{{1, true}}));
}

}  // namespace
