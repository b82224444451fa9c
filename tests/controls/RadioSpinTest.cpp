/*
 * Tests three controls. A spin edit keeps a sign only in front of its number. A radio button
 * unchecks only its own kind on the same parent and offsets its caption by font size. A radio
 * group lays out, clamps and raises clicks for its buttons. RadioSpinTest gives each test a shown
 * form, and RadioGroupTest adds a 210 by 120 group whose OnClick counts into clicks.
 */
#include "controls/VxRadioButton.h"
#include "controls/VxRadioGroup.h"
#include "controls/VxSpin.h"

#include "ControlsTestSupport.h"

using namespace vcl;
using vcltest::Make;

namespace {

class RadioSpinTest : public controlstest::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        form = ShownForm();
    }
    void TearDown() override {
        form.reset();
        ControlsTest::TearDown();
    }
    TOwnedPtr<controlstest::TLookupForm> form;
};

// ---- TVxSpinEdit --------------------------------------------------------------------------------

TEST_F(RadioSpinTest, ASignOnlyStandsInFront) {
    struct Case {
        const char* start;
        const char* typed;
        const char* text;
    };
    // The caret is placed at the end of the start text before typing. A sign after digits is
    // dropped ("12" plus "+" stays "12"), a leading sign is kept ("-5"), and a sign after the
    // digits of "+7" is dropped ("+7-" gives "+7").
    const Case cases[] = {{"12", "+", "12"}, {"12", "-", "12"}, {"", "-5", "-5"}, {"", "+7-", "+7"}, {"3", "4", "34"}};
    auto* spin = Make<TVxSpinEdit>(form.get(), form.get(), "meDay");
    spin->SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " + " + c.typed);
        spin->SetText(c.start);
        spin->SelectAll();
        spin->SetSelStart(spin->Text().size());
        TypeText(*spin, c.typed);
        EXPECT_EQ(spin->Text(), c.text);
    }
    // Typing goes on at the end after a sign was taken away.
    spin->SetText("12");
    spin->SetSelStart(2);
    TypeText(*spin, "+3");
    // With the caret after "12", the "+" is dropped and the "3" still lands at the end.
    EXPECT_EQ(spin->Text(), "123");
}

TEST_F(RadioSpinTest, OnChangeWaitsForMoreThanBlanks) {
    auto* spin = Make<TVxSpinEdit>(form.get(), form.get(), "meDay");
    std::vector<std::string> changes;
    spin->OnChange = TNotifyEvent(nullptr, "change", [&](TObject*) { changes.push_back(spin->Text()); });
    spin->SetText(" ");
    spin->SetText("");
    spin->SetText("5");
    spin->SetText("5-");
    // Blank or empty text raises no OnChange. "5" raises it, and "5-" raises it again with the
    // sign removed, so both events see "5".
    EXPECT_EQ(changes, (std::vector<std::string>{"5", "5"}));
}

TEST_F(RadioSpinTest, LimitsStillHold) {
    auto* spin = Make<TVxSpinEdit>(form.get(), form.get(), "meDay");
    spin->SetMinValue(1);
    spin->SetMaxValue(999);
    // Values outside MinValue and MaxValue are clamped: 1500 shows 999 and -4 reads 1.
    spin->SetValue(1500);
    EXPECT_EQ(spin->Text(), "999");
    spin->SetValue(-4);
    EXPECT_EQ(spin->Value(), 1);
    EXPECT_EQ(spin->ClassName(), "TVxSpinEdit");
}

// ---- TVxRadioButton -----------------------------------------------------------------------------

TEST_F(RadioSpinTest, CheckingUnchecksOnlyTheNeighboursOnTheSameParent) {
    auto* panelA = Make<vcltest::TTestPanel>(form.get(), form.get(), "grpGenTime");
    auto* panelB = Make<vcltest::TTestPanel>(form.get(), form.get(), "pnOther");
    auto* first = Make<TVxRadioButton>(form.get(), panelA, "rdoRealTime");
    auto* second = Make<TVxRadioButton>(form.get(), panelA, "rdoQueue");
    auto* plain = Make<TRadioButton>(form.get(), panelA, "rbPlain");
    auto* other = Make<TVxRadioButton>(form.get(), panelB, "rdoOther");
    std::vector<std::string> clicked;
    for (TVxRadioButton* button : {first, second, other})
        button->OnClick = TNotifyEvent(nullptr, "click", [&clicked, button](TObject*) { clicked.push_back(button->Name()); });
    // A plain radio button and a button on another panel are checked first; the later changes must
    // not uncheck either.
    plain->SetChecked(true);
    other->SetChecked(true);
    first->SetChecked(true);
    // At most one of the two same-parent buttons is a tab stop at a time.
    EXPECT_FALSE(first->TabStop() && second->TabStop());
    ClickControl(*second);

    EXPECT_FALSE(first->Checked());
    EXPECT_TRUE(second->Checked());
    EXPECT_TRUE(other->Checked());
    EXPECT_TRUE(plain->Checked());
    EXPECT_FALSE(first->TabStop());
    EXPECT_TRUE(second->TabStop());
    // Checking from code also raises OnClick (rdoOther, then rdoRealTime), and the user click
    // raises it for rdoQueue. The default size is 113 by 17.
    EXPECT_EQ(clicked, (std::vector<std::string>{"rdoOther", "rdoRealTime", "rdoQueue"}));
    EXPECT_EQ((TSize{second->Width(), second->Height()}), (TSize{113, 17}));
}

TEST_F(RadioSpinTest, TheCaptionOffsetFollowsTheFontSize) {
    struct Case {
        int size;
        int offset;
    };
    // The offset steps up in bands of font size: for example, 9 to 15 give 19 and 61 to 80 give
    // 39, while 81 and 0 give 44.
    const Case cases[] = {{1, 17},  {8, 17},  {9, 19},  {15, 19}, {16, 20}, {17, 20}, {18, 21}, {23, 21}, {24, 23},
                          {29, 23}, {30, 25}, {35, 25}, {36, 27}, {41, 27}, {42, 29}, {43, 29}, {44, 31}, {60, 31},
                          {61, 39}, {80, 39}, {81, 44}, {0, 44}};
    for (const Case& c : cases) EXPECT_EQ(TVxRadioButton::TextOffset(c.size), c.offset) << c.size;

    auto* button = Make<TVxRadioButton>(form.get(), form.get(), "rdoTime");
    button->SetCaption("定时生成信息");
    button->Font()->SetSize(9);
    // At font size 9 the caption begins at the offset, 19, both in TextRect and where it is
    // painted.
    EXPECT_EQ(button->TextRect().Left, 19);
    TBitmap bitmap(button->Width(), button->Height());
    button->PaintTo(bitmap.Canvas(), 0, 0);
    ASSERT_EQ(bitmap.Canvas().TextRuns().size(), 1u);
    EXPECT_EQ(bitmap.Canvas().TextRuns()[0].X, 19);
    EXPECT_EQ(bitmap.Canvas().TextRuns()[0].Text, "定时生成信息");
}

// ---- TVxRadioGroup -------------------------------------------------------------------------------

class RadioGroupTest : public RadioSpinTest {
protected:
    void SetUp() override {
        RadioSpinTest::SetUp();
        group = Make<TVxRadioGroup>(form.get(), form.get(), "rgKind");
        group->SetBounds(0, 0, 210, 120);
        group->OnClick = TNotifyEvent(nullptr, "click", [this](TObject*) { ++clicks; });
    }
    void SetItems(const std::string& commaText) { group->Items()->SetCommaText(commaText); }

    TVxRadioGroup* group = nullptr;
    int clicks = 0;
};

TEST_F(RadioGroupTest, ButtonsFillTheColumnsTopToBottom) {
    SetItems("a,b,c,d,e");
    group->SetColumns(2);
    ASSERT_EQ(group->ButtonCount(), 5);
    std::vector<int> lefts;
    for (int i = 0; i < 5; ++i) lefts.push_back(group->Buttons(i)->Left());
    // Five items in two columns put three buttons in the first column, top to bottom, and two in
    // the second.
    EXPECT_EQ(lefts, (std::vector<int>{8, 8, 8, 108, 108}));
    // Font height 11: usable 104, three rows of 34, the spare 2 split above.
    EXPECT_EQ(group->Buttons(1)->BoundsRect(), Bounds(8, 47, 100, 34));
    EXPECT_TRUE(group->Buttons(4)->Visible());
    EXPECT_EQ(group->Buttons(4)->Caption(), "e");
}

TEST_F(RadioGroupTest, ValuesAreClamped) {
    SetItems("a,b,c");
    struct Case {
        const char* property;
        int written;
        int read;
    };
    // Columns are clamped to 1..16, and ItemIndex to the range from -1 to the last item (2 of
    // three).
    const Case cases[] = {{"Columns", 20, 16}, {"Columns", 0, 1}, {"ItemIndex", 10, 2}, {"ItemIndex", -5, -1}};
    for (const Case& c : cases) {
        SetOrdProp(*group, c.property, c.written);
        EXPECT_EQ(GetOrdProp(*group, c.property), c.read) << c.property << " " << c.written;
    }
}

TEST_F(RadioGroupTest, CodeChoosesSilentlyAndTheUserWithOnClick) {
    SetItems("a,b,c");
    // SetItemIndex checks the chosen button and unchecks the previous one, without OnClick and
    // without setting Modified.
    group->SetItemIndex(1);
    EXPECT_TRUE(group->Buttons(1)->Checked());
    group->SetItemIndex(2);
    EXPECT_FALSE(group->Buttons(1)->Checked());
    EXPECT_TRUE(group->Buttons(2)->Checked());
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(group->Modified());

    // A user click sets ItemIndex and Modified and raises OnClick once.
    ClickControl(*group->Buttons(0));
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_TRUE(group->Modified());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(group->Buttons(2)->Checked());
}

TEST_F(RadioGroupTest, FewerItemsLowerTheIndexAndRebuild) {
    SetItems("a,b,c");
    group->SetItemIndex(2);
    // Shrinking the items moves an index past the end to the last item (2 becomes 1), rebuilds the
    // buttons and raises no click.
    SetItems("x,y");
    EXPECT_EQ(group->ItemIndex(), 1);
    ASSERT_EQ(group->ButtonCount(), 2);
    EXPECT_TRUE(group->Buttons(1)->Checked());
    EXPECT_EQ(group->Buttons(0)->Caption(), "x");
    EXPECT_EQ(clicks, 0);
}

TEST_F(RadioGroupTest, EnabledReachesEveryButton) {
    SetItems("a,b");
    group->SetEnabled(false);
    EXPECT_FALSE(group->Buttons(0)->Enabled());
    EXPECT_FALSE(group->Buttons(1)->Enabled());
    // Buttons built while the group is disabled start disabled, and enabling the group reaches
    // them too.
    SetItems("a,b,c");
    EXPECT_FALSE(group->Buttons(2)->Enabled());
    group->SetEnabled(true);
    EXPECT_TRUE(group->Buttons(2)->Enabled());
}

TEST_F(RadioGroupTest, LoadingBuildsTheButtonsOnceAtTheEnd) {
    group->BeginLoading();
    SetItems("a,b,c");
    group->SetItemIndex(1);
    // While loading, writing the items and the index builds no buttons; EndLoading builds them
    // once and applies the stored index.
    EXPECT_EQ(group->ButtonCount(), 0);
    group->EndLoading();
    ASSERT_EQ(group->ButtonCount(), 3);
    EXPECT_TRUE(group->Buttons(1)->Checked());
}

TEST_F(RadioGroupTest, AnErrorInAClickGoesToTheApplication) {
    SetItems("a,b");
    std::vector<std::string> errors;
    Application->OnException = TExceptionEvent(nullptr, "errors", [&](TObject*, const std::exception& e) {
        errors.push_back(e.what());
    });
    group->OnClick = TNotifyEvent(nullptr, "fail", [](TObject*) { throw rtl::Exception("click failed"); });
    // The exception thrown from OnClick goes to Application->OnException, and the index change
    // made by the click remains.
    ClickControl(*group->Buttons(1));
    EXPECT_EQ(errors, std::vector<std::string>{"click failed"});
    EXPECT_EQ(group->ItemIndex(), 1);
}

}  // namespace
