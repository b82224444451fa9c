/*
 * Tests the glyph library, a speed button that shows a library picture by number, and a lookup
 * button bound to a control. The library gives pictures by index up to GetMaxBmpID, with frames
 * laid side by side. The speed button loads the picture for its GlyphIndex and sets its frame
 * count from the width; when there is no picture it shows the number as its caption. The lookup
 * button places itself right of its control, asks the form for a lookup when clicked and allows
 * one button per control on a surface. ControlsTest::TearDown restores any library a test swaps
 * in.
 */
#include "controls/F2Button.h"
#include "controls/GSpdBtn.h"
#include "suite/libs/GlyphRes/GlyphRes.h"

#include "ControlsTestSupport.h"

#include <stdexcept>

using namespace vcl;
using controlstest::TLookupForm;
using vcltest::Make;

namespace {

class GlyphButtonTest : public controlstest::ControlsTest {};

TEST_F(GlyphButtonTest, TheGlyphLibraryHoldsThePicturesTheFormsUse) {
    struct Case {
        int index;
        int frames;
    };
    // Index 4 holds two frames and the rest one; each picture's width is its frame count times its
    // height.
    const Case cases[] = {{4, 2}, {8, 1}, {9, 1}, {28, 1}, {29, 1}, {30, 1}, {31, 1}, {39, 1}, {44, 1}, {47, 1}, {74, 1}};
    EXPECT_EQ(GetMaxBmpID(), 74);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        TBitmap picture;
        ASSERT_TRUE(LoadBmp(&picture, c.index));
        EXPECT_EQ(picture.Width(), c.frames * picture.Height());
        // The transparent colour is the bottom-left pixel, and the middle of the first frame holds
        // a drawn colour.
        EXPECT_EQ(picture.TransparentColor(), picture.Pixel(0, picture.Height() - 1));
        EXPECT_NE(picture.Pixel(picture.Width() / c.frames / 2, picture.Height() / 2), clNone);
    }
    TBitmap untouched(3, 3);
    // Index 5 has no picture, 75 is past the maximum and a null bitmap is refused. None of these
    // touch the bitmap, which stays 3 wide.
    EXPECT_FALSE(LoadBmp(&untouched, 5));
    EXPECT_FALSE(LoadBmp(&untouched, 75));
    EXPECT_FALSE(LoadBmp(nullptr, 8));
    EXPECT_EQ(untouched.Width(), 3);
}

TEST_F(GlyphButtonTest, GlyphIndexLoadsThePictureOrShowsTheNumber) {
    struct Case {
        int index;
        std::string caption;
        bool picture;
        int frames;
    };
    // The cases run in order on one button. A loaded picture clears the caption, and an index with
    // no picture shows the number as the caption. 0 comes last so that it is a change from 9.
    const Case cases[] = {
        {8, "", true, 1},     // a picture: no caption
        {4, "", true, 2},     // two frames side by side
        {75, "75", false, 1}, // beyond GetMaxBmpID
        {5, "5", false, 1},   // a number the library has no picture for
        {9, "", true, 1},
        {0, "0", false, 1},   // changed to 0 from another number
    };
    TGSpeedButton button(nullptr);
    EXPECT_EQ(button.Caption(), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        button.SetGlyphIndex(c.index);
        EXPECT_EQ(button.GlyphIndex(), c.index);
        EXPECT_EQ(button.Caption(), c.caption);
        EXPECT_EQ(!button.Glyph()->Empty(), c.picture);
        if (c.picture) {
            EXPECT_EQ(button.NumGlyphs(), c.frames);
        }
    }
}

TEST_F(GlyphButtonTest, FramesFollowThePictureWidth) {
    // The replacement library reports 100 as its maximum and always yields a 42 by 14 picture, so
    // 42 / 14 gives 3 frames.
    SetGlyphLibrary({[] { return 100; },
                     [](TBitmap* bitmap, int) {
                         bitmap->SetSize(42, 14);
                         return true;
                     }});
    TGSpeedButton button(nullptr);
    button.SetGlyphIndex(60);
    EXPECT_EQ(button.NumGlyphs(), 3);
    EXPECT_EQ(button.Caption(), "");
}

TEST_F(GlyphButtonTest, ALoadingErrorShowsTheBoxAndKeepsTheNumber) {
    // When the loader throws, the button shows an error message box, keeps the index and shows it
    // as its caption.
    SetGlyphLibrary({[] { return 100; }, [](TBitmap*, int) -> bool { throw std::runtime_error("damaged picture"); }});
    TGSpeedButton button(nullptr);
    button.SetGlyphIndex(12);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"读取 BMP 发生错误"});
    EXPECT_EQ(driver().Shown().back().DialogType, mtError);
    EXPECT_EQ(button.GlyphIndex(), 12);
    EXPECT_EQ(button.Caption(), "12");
}

TEST_F(GlyphButtonTest, GlyphAndHintIndexArePublished) {
    TGSpeedButton button(nullptr);
    // Writing GlyphIndex by name loads the picture just as the setter does.
    SetOrdProp(button, "GlyphIndex", 74);
    SetOrdProp(button, "HintIndex", 3);
    EXPECT_EQ(button.GlyphIndex(), 74);
    EXPECT_EQ(button.HintIndex(), 3);
    EXPECT_FALSE(button.Glyph()->Empty());
}

// ---- TF2Button --------------------------------------------------------------------------------

class F2ButtonTest : public controlstest::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        form = ShownForm();
        edit = Make<TEdit>(form.get(), form.get(), "ed01");
        edit->SetBounds(100, 40, 120, 21);
        button = Make<TF2Button>(form.get(), form.get(), "btn01");
        // The counter shows that OnClick runs on every click, whether or not a lookup follows.
        button->OnClick = TNotifyEvent(nullptr, "count", [this](TObject*) { ++clicks; });
    }
    void TearDown() override {
        form.reset();
        ControlsTest::TearDown();
    }

    TOwnedPtr<TLookupForm> form;
    TEdit* edit = nullptr;
    TF2Button* button = nullptr;
    int clicks = 0;
};

TEST_F(F2ButtonTest, ANewButtonIsAFlatLookupButton) {
    // A new lookup button is flat, shows picture 8, aligns itself with a gap of 2 and has no
    // control.
    EXPECT_TRUE(button->Flat());
    EXPECT_EQ(button->GlyphIndex(), 8);
    EXPECT_TRUE(button->AutoAlign());
    EXPECT_EQ(button->Gap(), 2);
    EXPECT_EQ(button->F2Control(), nullptr);
}

TEST_F(F2ButtonTest, BindingPlacesTheButtonSquareRightOfTheControl) {
    button->SetF2Control(edit);
    // Bound to the edit at (100, 40), 120 by 21, the button becomes a 21-pixel square at 100 + 120
    // + 2 = 222.
    EXPECT_EQ(button->BoundsRect(), Bounds(222, 40, 21, 21));

    // Moving the control alone leaves the button; writing a property aligns it again.
    edit->SetBounds(10, 10, 50, 25);
    EXPECT_EQ(button->BoundsRect(), Bounds(222, 40, 21, 21));
    button->SetGap(5);
    // Writing Gap realigns the button to the moved control: 10 + 50 + 5 = 65, and 25 pixels
    // square.
    EXPECT_EQ(button->BoundsRect(), Bounds(65, 10, 25, 25));

    button->SetAutoAlign(false);
    edit->SetLeft(200);
    button->SetGap(1);
    EXPECT_EQ(button->Left(), 65);
    button->SetAutoAlign(true);
    // With AutoAlign off the button stays at 65; turning it back on aligns it at 200 + 50 + 1 =
    // 251.
    EXPECT_EQ(button->Left(), 251);
}

TEST_F(F2ButtonTest, AClickAsksTheOwnerForTheLookupOfAFocusableControl) {
    struct Case {
        const char* name;
        bool bind;
        bool enabled;
        bool visible;
        bool lookup;
    };
    // A lookup request reaches the form, and the control gets focus, only when a bound control is
    // enabled and visible.
    const Case cases[] = {
        {"enabled control", true, true, true, true},
        {"disabled control", true, false, true, false},
        {"hidden control", true, true, false, false},
        {"no control", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->Lookups.clear();
        clicks = 0;
        // Clearing the binding first lets each case bind again, since binding the control already
        // held is ignored.
        button->SetF2Control(nullptr);
        edit->SetEnabled(c.enabled);
        edit->SetVisible(c.visible);
        if (c.bind) button->SetF2Control(edit);
        button->Click();
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(form->Lookups, c.lookup ? std::vector<TControl*>{edit} : std::vector<TControl*>{});
        EXPECT_EQ(edit->Focused(), c.lookup);
    }
}

TEST_F(F2ButtonTest, AFreedControlIsForgotten) {
    button->SetF2Control(edit);
    edit->Free();
    // Freeing the control clears the binding, so a later click raises OnClick but asks for no
    // lookup.
    EXPECT_EQ(button->F2Control(), nullptr);
    button->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(form->Lookups.empty());
}

TEST_F(F2ButtonTest, OneButtonPerControlOnTheSameSurface) {
    button->SetF2Control(edit);
    auto* second = Make<TF2Button>(form.get(), form.get(), "btn02");
    second->SetF2Control(edit);
    EXPECT_EQ(second->F2Control(), nullptr);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"不能同时有两个 F2Button 指到同一个 Edit."});

    // Binding the control it already has again is refused silently.
    button->SetLeft(0);
    // Rebinding the same control is ignored: the button is not realigned from x 0 and no message
    // is shown.
    button->SetF2Control(edit);
    EXPECT_EQ(button->F2Control(), edit);
    EXPECT_EQ(button->Left(), 0);
    EXPECT_EQ(ShownMessages().size(), 1u);

    // A surface that owns no components refuses nothing.
    auto* panel = Make<vcltest::TTestPanel>(form.get(), form.get(), "pnl");
    auto* third = Make<TF2Button>(form.get(), panel, "btn03");
    // A button on a panel that owns no components is not refused, even though the first button
    // already holds the edit.
    third->SetF2Control(edit);
    EXPECT_EQ(third->F2Control(), edit);
}

TEST_F(F2ButtonTest, BoundControlIsAPublishedObjectProperty) {
    SetObjectProp(*button, "F2Control", edit);
    SetOrdProp(*button, "Gap", 4);
    EXPECT_EQ(button->F2Control(), edit);
    // Writing F2Control and Gap by name aligns the button at 100 + 120 + 4 = 224.
    EXPECT_EQ(button->Left(), 224);
}

}  // namespace
