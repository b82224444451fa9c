/*
 * Tests for bitmap buttons and speed buttons, run against the headless driver from the shared test
 * support. Modal forms get their input from actions queued on the driver; the driver runs each
 * action once the form is shown and records the form's buttons and its answer. Kind tests check
 * that SetKind sets the caption, modal result and default and cancel roles together, and that
 * changing the modal result makes the kind custom. The speed-button fixture builds three buttons
 * in group 1 on a shown form and reads their Down states as a string of 0s and 1s.
 */
#include "platform/vcl/Buttons.h"

#include "VclTestSupport.h"

using namespace vcl;
using vcltest::Make;

namespace {

// A dialog with OK and Cancel bitmap buttons, as the options dialogs have them.
class TOkCancelForm : public TForm {
public:
    explicit TOkCancelForm(TComponent* owner) : TForm(owner) {
        SetName("frmDialog");
        edName = Make<TEdit>(this, this, "edName");
        btnOk = Make<TBitBtn>(this, this, "BitBtn1");
        btnOk->SetKind(bkOK);
        btnOk->SetCaption("确定");
        btnCancel = Make<TBitBtn>(this, this, "BitBtn2");
        btnCancel->SetKind(bkCancel);
        btnCancel->SetCaption("取消");
    }
    TEdit* edName;
    TBitBtn* btnOk;
    TBitBtn* btnCancel;
};

class ButtonsTest : public vcltest::VclTest {};

// The queued action clicks Cancel once the modal form is shown; the driver records one shown form,
// its two buttons as (name, caption) in creation order, and the answer.
TEST_F(ButtonsTest, ACancelKindButtonClosesAModalFormWithCancel) {
    TOwnedPtr<TOkCancelForm> form(CreateForm<TOkCancelForm>(nullptr));
    driver().QueueAction([](TCustomForm& shown) { ClickControl(*static_cast<TOkCancelForm&>(shown).btnCancel); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    ASSERT_EQ(driver().Shown().size(), 1u);
    EXPECT_EQ(driver().Shown()[0].Buttons,
              (std::vector<TShownButton>{{"BitBtn1", "确定"}, {"BitBtn2", "取消"}}));
    EXPECT_EQ(driver().Shown()[0].Answer, mrCancel);
}

// bkOK makes its button the default, so Return after the typing answers mrOk; Escape reaches
// bkCancel's cancel role. Each ShowModal call gets its own queued action.
TEST_F(ButtonsTest, EnterAndEscapeReachTheDefaultAndCancelKinds) {
    TOwnedPtr<TOkCancelForm> form(CreateForm<TOkCancelForm>(nullptr));
    driver().QueueAction([](TCustomForm& shown) {
        TypeText(shown, "name");
        PressKey(shown, VK_RETURN);
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->edName->Text(), "name");
    driver().QueueAction([](TCustomForm& shown) { PressKey(shown, VK_ESCAPE); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(ButtonsTest, KindSetsCaptionResultAndRoleUntilOneChanges) {
    TBitBtn button(nullptr);
    struct Case {
        TBitBtnKind kind;
        const char* caption;
        TModalResult result;
        bool isDefault;
        bool isCancel;
    };
    // The kinds set caption, result and roles together: bkNo is a cancel button, bkAbort has
    // neither role, and bkClose gives mrNone.
    for (const Case& c : {Case{bkOK, "OK", mrOk, true, false}, Case{bkCancel, "Cancel", mrCancel, false, true},
                          Case{bkYes, "&Yes", mrYes, true, false}, Case{bkNo, "&No", mrNo, false, true},
                          Case{bkAbort, "Abort", mrAbort, false, false}, Case{bkClose, "&Close", mrNone, false, false}}) {
        button.SetKind(c.kind);
        EXPECT_EQ(button.Caption(), c.caption);
        EXPECT_EQ(button.ModalResult(), c.result);
        EXPECT_EQ(button.Default(), c.isDefault);
        EXPECT_EQ(button.Cancel(), c.isCancel);
        EXPECT_EQ(button.Kind(), c.kind);
    }
    button.SetKind(bkOK);
    // Changing the caption leaves the kind as it is; changing the modal result makes it bkCustom,
    // which the property text shows as well.
    button.SetCaption("确定");
    EXPECT_EQ(button.Kind(), bkOK) << "the caption is the button's own";
    button.SetModalResult(mrNone);
    EXPECT_EQ(button.Kind(), bkCustom);
    EXPECT_EQ(GetPropText(button, "Kind"), "bkCustom");
}

TEST_F(ButtonsTest, ACloseKindButtonClosesItsForm) {
    auto* form = CreateForm<TForm>(nullptr);
    auto* close = Make<TBitBtn>(form, form, "btnClose");
    close->SetKind(bkClose);
    int clicks = 0;
    close->OnClick = TNotifyEvent(close, "count", [&clicks](TObject*) { ++clicks; });
    // caFree frees the form, but only once Application->ProcessMessages runs, so the form count is
    // still 1 straight after the click. The checks expect the click not to call OnClick.
    form->OnClose = TCloseEvent(form, "free", [](TObject*, TCloseAction& action) { action = caFree; });
    form->Show();
    ClickControl(*close);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Screen->FormCount(), 1) << "the form goes once messages are processed";
    Application->ProcessMessages();
    EXPECT_EQ(Screen->FormCount(), 0);
}

TEST_F(ButtonsTest, AGlyphStripGivesItsFrameCount) {
    TBitBtn button(nullptr);
    // The glyph's frame count follows its width and height: 32×16 gives 2 and 16×16 gives 1;
    // SetNumGlyphs(9) comes out as 4.
    TBitmap glyph(32, 16);
    button.SetGlyph(&glyph);
    EXPECT_EQ(button.NumGlyphs(), 2);
    EXPECT_EQ(button.Glyph()->Width(), 32);
    TBitmap single(16, 16);
    button.SetGlyph(&single);
    EXPECT_EQ(button.NumGlyphs(), 1);
    button.SetNumGlyphs(9);
    EXPECT_EQ(button.NumGlyphs(), 4);
    auto* reached = dynamic_cast<TBitmap*>(GetObjectProp(button, "Glyph"));
    // The Glyph property returns the button's own bitmap object.
    ASSERT_EQ(reached, button.Glyph());
}

TEST_F(ButtonsTest, DisabledButtonsDrawTheirDisabledFrame) {
    TSpeedButton button(nullptr);
    button.SetBounds(0, 0, 20, 20);
    // Frame 1 is red and frame 2 is blue; the disabled button shows frame 2 at its centre, (10,
    // 10), and the enabled one shows frame 1.
    TBitmap glyph(20, 10);
    glyph.Canvas().Brush().SetColor(clRed);
    glyph.Canvas().FillRect({0, 0, 10, 10});
    glyph.Canvas().Brush().SetColor(clBlue);
    glyph.Canvas().FillRect({10, 0, 20, 10});
    glyph.SetPixel(0, 9, clWhite);
    glyph.SetPixel(10, 9, clWhite);
    button.SetGlyph(&glyph);
    ASSERT_EQ(button.NumGlyphs(), 2);
    TBitmap surface(20, 20);
    button.SetEnabled(false);
    button.PaintTo(surface.Canvas(), 0, 0);
    EXPECT_EQ(surface.Pixel(10, 10), clBlue);
    button.SetEnabled(true);
    button.PaintTo(surface.Canvas(), 0, 0);
    EXPECT_EQ(surface.Pixel(10, 10), clRed);
}

// ---- Speed buttons --------------------------------------------------------------------------------

class SpeedButtonTest : public vcltest::VclTest {
protected:
    // All three buttons share GroupIndex 1, and the form is shown before any click.
    void SetUp() override {
        VclTest::SetUp();
        form = CreateForm<TForm>(nullptr);
        for (const char* name : {"btnA", "btnB", "btnC"}) {
            auto* button = Make<TSpeedButton>(form, form, name);
            button->SetGroupIndex(1);
            group.push_back(button);
        }
        form->Show();
    }
    void TearDown() override {
        form->Free();
        VclTest::TearDown();
    }
    std::string Downs() const {
        // One character per button in group order: "010" means only btnB is down.
        std::string downs;
        for (const TSpeedButton* button : group) downs += button->Down() ? "1" : "0";
        return downs;
    }
    TForm* form = nullptr;
    std::vector<TSpeedButton*> group;
};

TEST_F(SpeedButtonTest, AGroupKeepsOneButtonDown) {
    struct Step {
        int click;
        const char* downs;
    };
    // Clicking btnC while it is already down keeps "001": a group button does not come up when
    // clicked again.
    for (const Step& step : {Step{0, "100"}, Step{2, "001"}, Step{2, "001"}, Step{1, "010"}}) {
        ClickControl(*group[step.click]);
        EXPECT_EQ(Downs(), step.downs) << "after clicking " << step.click;
    }
    // Without AllowAllUp, raising the only down button is refused.
    group[1]->SetDown(false);
    EXPECT_EQ(Downs(), "010") << "without AllowAllUp the last one stays down";
}

TEST_F(SpeedButtonTest, AllowAllUpLetsTheDownButtonComeUp) {
    group[0]->SetAllowAllUp(true);
    // Setting AllowAllUp on one button sets it for the whole group.
    EXPECT_TRUE(group[2]->AllowAllUp()) << "the group shares AllowAllUp";
    int clicks = 0;
    group[1]->OnClick = TNotifyEvent(group[1], "count", [&clicks](TObject*) { ++clicks; });
    ClickControl(*group[1]);
    // The first click puts btnB down and the second brings it up; OnClick runs both times.
    ClickControl(*group[1]);
    EXPECT_EQ(Downs(), "000");
    EXPECT_EQ(clicks, 2);
    group[2]->SetDown(true);
    group[2]->SetDown(false);
    EXPECT_EQ(Downs(), "000");
}

TEST_F(SpeedButtonTest, WithoutAGroupAButtonOnlyClicks) {
    auto* plain = Make<TSpeedButton>(form, form, "btnPlain");
    plain->SetFlat(true);
    plain->SetDown(true);
    // A flat button with no group comes up when clicked, even after SetDown(true).
    ClickControl(*plain);
    EXPECT_FALSE(plain->Down());
    group[0]->SetDown(true);
    // Taking a down button out of its group raises it.
    group[0]->SetGroupIndex(0);
    EXPECT_FALSE(group[0]->Down());
    // Setting Down through the property text also makes btnB the group's only down button, with
    // state bsExclusive.
    SetPropText(*group[1], "Down", "True");
    EXPECT_EQ(Downs(), "010");
    EXPECT_EQ(group[1]->State(), bsExclusive);
}

}  // namespace
