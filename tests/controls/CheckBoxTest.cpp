/*
 * Exercises a bitmap check box on a shown form: its default size and pictures, how clicks, key
 * presses, property writes and accelerators change its state, how a picture's width sets its frame
 * count, and where the picture and caption are painted. SetUp gives each test a fresh form and
 * box. TearDown frees the form before the base teardown restores the glyph library. OnClick bumps
 * the clicks counter, which lets tests tell user toggles from silent state writes.
 */
#include "controls/BtChkBox.h"

#include "ControlsTestSupport.h"

using namespace vcl;
using vcltest::Make;

namespace {

class BitCheckBoxTest : public controlstest::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        form = ShownForm();
        // The form is both owner and parent, so freeing it in TearDown also frees the box.
        box = Make<TBitCheckBox>(form.get(), form.get(), "chkNotify");
        box->SetCaption("完成后通知");
        // Every OnClick adds one to clicks; tests reset or read it to tell which changes raised
        // the event.
        box->OnClick = TNotifyEvent(nullptr, "count", [this](TObject*) { ++clicks; });
    }
    void TearDown() override {
        form.reset();
        ControlsTest::TearDown();
    }
    // The box painted alone, on a bitmap of its size.
    std::unique_ptr<TBitmap> Painted() {
        // The bitmap matches the box's current size, so pixel coordinates in tests are relative to
        // the box's top-left corner.
        auto bitmap = std::make_unique<TBitmap>(box->Width(), box->Height());
        box->PaintTo(bitmap->Canvas(), 0, 0);
        return bitmap;
    }

    TOwnedPtr<controlstest::TLookupForm> form;
    TBitCheckBox* box = nullptr;
    int clicks = 0;
};

TEST_F(BitCheckBoxTest, ANewBoxHasItsSizeAndDefaultPictures) {
    EXPECT_EQ(box->Width(), 97);
    EXPECT_EQ(box->Height(), 17);
    EXPECT_TRUE(box->TabStop());
    EXPECT_EQ(box->Alignment(), taRightJustify);
    EXPECT_EQ(box->State(), cbUnchecked);
    // All three default pictures are 19 by 14 and hold one frame each.
    for (TBitmap* glyph : {box->UncheckedGlyph(), box->CheckedGlyph(), box->GrayedGlyph()}) {
        EXPECT_EQ(glyph->Width(), 19);
        EXPECT_EQ(glyph->Height(), 14);
    }
    EXPECT_FALSE(box->CheckedGlyph()->SamePixels(*box->UncheckedGlyph()));
    EXPECT_FALSE(box->CheckedGlyph()->SamePixels(*box->GrayedGlyph()));
    EXPECT_EQ(box->CheckedNumGlyphs(), 1);
}

TEST_F(BitCheckBoxTest, ClicksCycleTheStatesAndRaiseOnClick) {
    struct Case {
        bool allowGrayed;
        std::vector<TCheckBoxState> states;
    };
    // With graying allowed, clicks from unchecked go to grayed, then checked, then unchecked;
    // without it the box just toggles between checked and unchecked.
    const Case cases[] = {{true, {cbGrayed, cbChecked, cbUnchecked}}, {false, {cbChecked, cbUnchecked, cbChecked}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowGrayed);
        // State and clicks are reset per case, so the second case starts from unchecked wherever
        // the first ended.
        box->SetState(cbUnchecked);
        box->SetAllowGrayed(c.allowGrayed);
        clicks = 0;
        for (std::size_t i = 0; i < c.states.size(); ++i) {
            // The second step uses the space key, which checks that keyboard toggles cycle the
            // same way and also count as clicks (three per case).
            if (i == 1) PressKey(*box, VK_SPACE);
            else ClickControl(*box);
            EXPECT_EQ(box->State(), c.states[i]);
        }
        EXPECT_EQ(clicks, 3);
    }
}

TEST_F(BitCheckBoxTest, WritingTheStateRaisesNoClick) {
    box->SetChecked(true);
    EXPECT_EQ(box->State(), cbChecked);
    // Writing the published State and Checked properties changes the state without raising
    // OnClick; grayed reads as not checked.
    SetEnumProp(*box, "State", "cbGrayed");
    EXPECT_FALSE(box->Checked());
    SetOrdProp(*box, "Checked", 0);
    EXPECT_EQ(box->State(), cbUnchecked);
    EXPECT_EQ(clicks, 0);
}

TEST_F(BitCheckBoxTest, TheAcceleratorFocusesAndTogglesWithoutClick) {
    box->SetCaption("&Log");
    // Only the letter after "&" is accepted; lowercase 'l' matches the "L", moves focus and
    // toggles to checked without OnClick.
    EXPECT_FALSE(box->DialogChar(U'x'));
    EXPECT_TRUE(box->DialogChar(U'l'));
    EXPECT_TRUE(box->Focused());
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 0);
    box->SetEnabled(false);
    // A disabled box refuses its accelerator and keeps its state.
    EXPECT_FALSE(box->DialogChar(U'L'));
    EXPECT_TRUE(box->Checked());
}

TEST_F(BitCheckBoxTest, PicturesSetTheirFrameCount) {
    struct Case {
        const char* name;
        int width;
        int height;
        int frames;
    };
    // The cases run in order on one box. The frame count is width divided by height, capped at 2,
    // so 57 / 19 = 3 becomes 2. A width that is not a multiple of the height (20 by 19) keeps the
    // previous count, here 2.
    const Case cases[] = {{"two frames", 38, 19, 2}, {"one frame", 19, 19, 1}, {"three clamp to two", 57, 19, 2},
                          {"not a multiple keeps the count", 20, 19, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap picture(c.width, c.height);
        box->SetCheckedGlyph(&picture);
        EXPECT_EQ(box->CheckedGlyph()->Width(), c.width);
        EXPECT_EQ(box->CheckedNumGlyphs(), c.frames);
    }
    // Written counts are clamped too: 0 becomes 1 and 5 becomes 2.
    box->SetCheckedNumGlyphs(0);
    EXPECT_EQ(box->CheckedNumGlyphs(), 1);
    box->SetCheckedNumGlyphs(5);
    EXPECT_EQ(box->CheckedNumGlyphs(), 2);
    // A null picture restores the default checked picture.
    box->SetCheckedGlyph(nullptr);
    EXPECT_TRUE(box->CheckedGlyph()->SamePixels(*DefaultCheckGlyph(cbChecked)));
}

TEST_F(BitCheckBoxTest, TheSecondFrameIsDrawnWhileDisabled) {
    // A 38 x 19 picture: a red frame for enabled, a blue one for disabled.
    TBitmap picture(38, 19);
    picture.Canvas().Brush().SetColor(clRed);
    picture.Canvas().FillRect({0, 0, 19, 19});
    picture.Canvas().Brush().SetColor(clBlue);
    picture.Canvas().FillRect({19, 0, 38, 19});
    picture.SetTransparentColor(clFuchsia);
    box->SetCheckedGlyph(&picture);
    box->SetChecked(true);
    box->SetBounds(0, 0, 97, 21);
    // The 19-pixel picture is centred in the 21-pixel height, (21 - 19) / 2 = 1. It sits at x 0
    // while the caption is right-justified.
    EXPECT_EQ(box->GlyphOrigin(), (TPoint{0, 1}));
    EXPECT_EQ(Painted()->Pixel(5, 10), clRed);
    box->SetEnabled(false);
    // When the box is disabled, the second (blue) frame is drawn in place of the first.
    EXPECT_EQ(Painted()->Pixel(5, 10), clBlue);

    box->SetAlignment(taLeftJustify);
    // Left-justified text moves the picture to the right edge, 97 - 19 = 78, so pixel 90 lies
    // inside it.
    EXPECT_EQ(box->GlyphOrigin(), (TPoint{97 - 19, 1}));
    EXPECT_EQ(Painted()->Pixel(90, 10), clBlue);
}

TEST_F(BitCheckBoxTest, TheCaptionSitsBesideThePicture) {
    box->Font()->SetHeight(-12);
    box->SetCaption("&Log");
    // "Log" drawn without the "&": 3 characters of 6 pixels; the "&" is not counted.
    EXPECT_EQ(box->TextRect(), (TRect{23, 0, 41, 15}));
    box->SetAlignment(taLeftJustify);
    EXPECT_EQ(box->TextRect(), (TRect{1, 0, 19, 15}));
}

TEST_F(BitCheckBoxTest, ADisabledCaptionIsEmbossedWithThe3DLook) {
    struct Case {
        bool ctl3D;
        std::vector<TColor> colours;
    };
    // With the 3D look a disabled caption is drawn twice, highlight first and then gray text;
    // without it, it is drawn once in gray text.
    const Case cases[] = {{true, {ColorToRGB(clBtnHighlight), ColorToRGB(clGrayText)}}, {false, {ColorToRGB(clGrayText)}}};
    box->SetEnabled(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ctl3D);
        box->SetCtl3D(c.ctl3D);
        TBitmap bitmap(box->Width(), box->Height());
        box->PaintTo(bitmap.Canvas(), 0, 0);
        std::vector<TColor> colours;
        for (const TTextRun& run : bitmap.Canvas().TextRuns()) {
            EXPECT_EQ(run.Text, "完成后通知");
            colours.push_back(run.Color);
        }
        EXPECT_EQ(colours, c.colours);
        if (c.ctl3D) {
            const auto& runs = bitmap.Canvas().TextRuns();
            // The highlight run is drawn one pixel right of and one pixel below the gray run.
            EXPECT_EQ(runs[0].X, runs[1].X + 1);
            EXPECT_EQ(runs[0].Y, runs[1].Y + 1);
        }
    }
}

}  // namespace
