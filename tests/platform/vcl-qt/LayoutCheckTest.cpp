// The layout checks on a small cramped form: each fault is found and named,
// and listed exceptions silence only what they list.

#include "platform/vcl-qt/LayoutCheck.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl-qt/QtTestApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include <cstdlib>
#include <memory>
#include <string>

using namespace vcl;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A label too narrow for its caption, two buttons on top of each other, an
// edit beyond the right edge and two edits whose tab order runs upwards.
class TCrampedForm : public TForm {
public:
    // Client area 300 by 200; each control is placed to cause one fault: the label is 30 wide with
    // AutoSize off so its caption cannot fit, btnA (10,40)-(90,65) and btnB (60,50)-(140,75) share
    // x 60 to 90 and y 50 to 65, and edOutside reaches x 350, past the right edge.
    explicit TCrampedForm(TComponent* owner) : TForm(owner) {
        SetName("frmCramped");
        SetClientWidth(300);
        SetClientHeight(200);
        auto* label = Add<TLabel>("lblLong", Bounds(10, 10, 30, 20));
        label->SetAutoSize(false);
        label->SetCaption("A caption far too long");
        for (const char* name : {"btnA", "btnB"}) {
            // name[3] is the letter after btn and picks btnA's or btnB's rectangle; name + 3 makes
            // that letter the caption.
            auto* button = Add<TButton>(name, name[3] == 'A' ? Bounds(10, 40, 80, 25) : Bounds(60, 50, 80, 25));
            button->SetCaption(name + 3);
            // Keeping the buttons out of the tab order leaves the tab order fault to come from the
            // edits alone.
            button->SetTabStop(false);
        }
        // edSecond sits below edFirst yet comes first in tab order, so Tab moves upwards.
        Add<TEdit>("edSecond", Bounds(10, 130, 100, 24))->SetTabOrder(0);
        Add<TEdit>("edFirst", Bounds(10, 100, 100, 24))->SetTabOrder(1);
        Add<TEdit>("edOutside", Bounds(250, 100, 100, 24));
    }

private:
    // Creates a control owned by the form, parents it to the form so it is laid out there, and
    // gives it its rectangle.
    template <class T>
    T* Add(const std::string& name, const TRect& bounds) {
        auto* control = new T(this);
        control->SetName(name);
        control->SetParent(this);
        control->SetBoundsRect(bounds);
        return control;
    }
};

class LayoutCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        StartOffscreenApplication();
    }
    // The Qt driver is installed before the form is created and shown, so the form gets Qt
    // windows.
    void SetUp() override {
        driver = std::make_unique<qt::TQtDriver>();
        SetUIDriver(driver.get());
        form = CreateForm<TCrampedForm>(nullptr);
        form->Show();
    }
    // The form is freed and both message loops drained before the driver is detached and
    // destroyed.
    void TearDown() override {
        form->Free();
        Application->ProcessMessages();
        QCoreApplication::processEvents();
        SetUIDriver(nullptr);
        driver.reset();
    }

    // All three checks write into one TLayoutCheck, whose label starts every fault message.
    std::vector<std::string> Faults(const std::vector<qt::TLayoutException>& exceptions) {
        qt::TLayoutCheck check(*driver, "cramped [en]");
        check.CheckTexts(*form);
        check.CheckOverlaps(*form, exceptions);
        check.CheckTabOrder(*form, exceptions);
        return check.Faults();
    }

    std::unique_ptr<qt::TQtDriver> driver;
    TCrampedForm* form = nullptr;
};

TEST_F(LayoutCheckTest, EachFaultIsFoundAndNamesTheControlItsTextAndRectangles) {
    const std::vector<std::string> faults = Faults({});
    EXPECT_THAT(faults, Contains(AllOf(HasSubstr("cramped [en]: clipped text: lblLong \"A caption far too long\""),
                                       HasSubstr("shown in (10,10)-(40,30)"))));
    EXPECT_THAT(faults, Contains("cramped [en]: overlap: btnA \"A\" at (10,40)-(90,65) and btnB \"B\" at (60,50)-(140,75)"));
    EXPECT_THAT(faults, Contains(HasSubstr("outside its parent: edOutside \"\" at (250,100)-")));
    EXPECT_THAT(faults, Contains(AllOf(HasSubstr("tab order against reading order: edSecond (10,130)-"),
                                       HasSubstr(" then edFirst (10,100)-"))));
    EXPECT_EQ(faults.size(), 4u) << ::testing::PrintToString(faults);
}

// Each exception names a form class, two controls and a reason; an empty class still matches this
// form, the order btnB, btnA still silences the btnA-btnB overlap, and the TOtherForm entry does
// not match, so only the clipped label remains.
TEST_F(LayoutCheckTest, ListedExceptionsSilenceOnlyWhatTheyList) {
    // The fixture keeps TForm's class information, so its class name is TForm.
    const std::vector<std::string> faults = Faults({{"TForm", "btnB", "btnA", "a stack"},
                                                    {"", "edOutside", "", "scrolled in"},
                                                    {"", "edSecond", "edFirst", "bottom up"},
                                                    {"TOtherForm", "lblLong", "", "another form's"}});
    EXPECT_THAT(faults, ElementsAre(HasSubstr("clipped text: lblLong")));
}

TEST_F(LayoutCheckTest, TabPressesThatLeaveTheTabOrderAreReported) {
    // An exit check that keeps the focus: the Tab press does not reach the next stop.
    auto* second = dynamic_cast<TEdit*>(form->FindComponent("edSecond"));
    ASSERT_NE(second, nullptr);
    // The exit handler puts the focus back, so the real Tab press ends on edSecond and the check
    // reports where it went against where the order says it should go.
    second->OnExit = TNotifyEvent(second, "keep", [second](TObject*) { second->SetFocus(); });
    qt::TLayoutCheck check(*driver, "cramped [en]");
    // The upward order itself is excused, so the only fault left is the Tab press that stayed put.
    check.CheckTabOrder(*form, {{"", "edSecond", "edFirst", "bottom up"}});
    EXPECT_THAT(check.Faults(),
                ElementsAre("cramped [en]: tab order: Tab from edSecond went to edSecond, the tab order says edFirst"));
}

}  // namespace
