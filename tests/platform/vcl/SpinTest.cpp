/*
 * Checks a spin edit bounded by MinValue and MaxValue. It covers clamping of assigned values,
 * reading the text as a number, stepping with arrow keys, filtering typed characters and
 * correcting the value when the focus leaves. The fixture sets the limits 0..23 and a MaxLength of
 * 2, and the later tests rely on these.
 */
#include "platform/vcl/Spin.h"

#include "VclTestSupport.h"

using namespace vcl;
using vcltest::Make;

namespace {

class SpinTest : public vcltest::VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = CreateForm<TForm>(nullptr);
        spin = Make<TSpinEdit>(form, form, "edHour");
        spin->SetMinValue(0);
        spin->SetMaxValue(23);
        spin->SetMaxLength(2);
        other = Make<TEdit>(form, form, "edOther");
    }
    void TearDown() override {
        form->Free();
        VclTest::TearDown();
    }
    TForm* form = nullptr;
    TSpinEdit* spin = nullptr;
    TEdit* other = nullptr;
};

TEST_F(SpinTest, ValuesAreClampedToTheLimits) {
    struct Case {
        int minValue, maxValue, given, expected;
    };
    // Limits of 0 and 0 set no range, so 12345 is kept. In the other cases a value outside the
    // range moves to the nearer limit.
    for (const Case& c : {Case{0, 23, 30, 23}, Case{0, 23, -4, 0}, Case{1, 999, 500, 500}, Case{-99, 99, -100, -99},
                          Case{0, 0, 12345, 12345}}) {
        spin->SetMinValue(c.minValue);
        spin->SetMaxValue(c.maxValue);
        spin->SetValue(c.given);
        EXPECT_EQ(spin->Value(), c.expected) << c.minValue << ".." << c.maxValue << " <- " << c.given;
        EXPECT_EQ(spin->Text(), std::to_string(c.expected));
    }
}

TEST_F(SpinTest, TextThatIsNoNumberReadsAsTheMinimum) {
    spin->SetMinValue(1);
    // Text that is not a number reads as the minimum, 1.
    spin->SetText("abc");
    EXPECT_EQ(spin->Value(), 1);
    // Spaces around the digits are ignored when the value is read.
    spin->SetText(" 7 ");
    EXPECT_EQ(spin->Value(), 7);
    EXPECT_EQ(spin->Text(), " 7 ") << "reading does not rewrite the text";
}

TEST_F(SpinTest, ArrowKeysStepByTheIncrementWithinTheLimits) {
    form->Show();
    spin->SetFocus();
    spin->SetValue(22);
    // From 22, the first Up reaches 23 and the second stops at the maximum.
    PressKey(*form, VK_UP);
    PressKey(*form, VK_UP);
    EXPECT_EQ(spin->Value(), 23);
    spin->SetIncrement(5);
    // With an increment of 5, Down goes from 23 to 18.
    PressKey(*form, VK_DOWN);
    EXPECT_EQ(spin->Value(), 18);
    EXPECT_TRUE(spin->Modified());
    spin->SetReadOnly(true);
    // A read-only spin edit ignores the down button.
    spin->DownClick();
    EXPECT_EQ(spin->Value(), 18);
}

TEST_F(SpinTest, OnlyDigitsAndSignsAreTypedUpToMaxLength) {
    form->Show();
    spin->SetFocus();
    // Letters are refused, and MaxLength 2 stops the third digit, leaving "12".
    TypeText(*form, "1a2b3");
    EXPECT_EQ(spin->Text(), "12");
    spin->SelectAll();
    TypeText(*form, "-5");
    EXPECT_EQ(spin->Text(), "-5");
    // With the editor disabled, typing changes nothing.
    spin->SetEditorEnabled(false);
    spin->SelectAll();
    TypeText(*form, "9");
    EXPECT_EQ(spin->Text(), "-5");
}

TEST_F(SpinTest, LeavingBringsAValueOutsideTheLimitsBack) {
    form->Show();
    spin->SetFocus();
    TypeText(*form, "99");
    // Leaving with 99, which is above the maximum of 23, replaces the text with 23.
    other->SetFocus();
    EXPECT_EQ(spin->Text(), "23");
    spin->SetFocus();
    spin->Clear();
    other->SetFocus();
    EXPECT_EQ(spin->Text(), "") << "an empty text reads as the minimum, which is inside";
}

TEST_F(SpinTest, LimitsAndValueArePublished) {
    SetPropText(*spin, "MaxValue", "59");
    SetPropText(*spin, "Value", "75");
    EXPECT_EQ(GetPropText(*spin, "Value"), "59");
    EXPECT_EQ(GetOrdProp(*spin, "MaxLength"), 2);
    EXPECT_TRUE(IsPublishedProp(spin, "MinValue"));
}

}  // namespace
