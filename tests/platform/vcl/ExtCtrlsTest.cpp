/*
 * Tests three ExtCtrls controls, each placed on a 400x300 form that TearDown frees: panel insets
 * for aligned children, splitter dragging and limits, and radio group layout and selection. Each
 * test builds its controls with the form as owner and then checks pixel bounds, so the expected
 * numbers follow from the borders, bevels and widths set in that test.
 */
#include "platform/vcl/ExtCtrls.h"

#include "VclTestSupport.h"

using namespace vcl;
using vcltest::Make;

namespace {

class ExtCtrlsTest : public vcltest::VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = CreateForm<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
    }
    void TearDown() override {
        form->Free();
        VclTest::TearDown();
    }
    TForm* form = nullptr;
};

TEST_F(ExtCtrlsTest, AlignedChildrenStayInsideBordersAndBevels) {
    auto* panel = Make<TPanel>(form, form, "pnlTime");
    panel->SetBounds(0, 0, 200, 50);
    auto* inner = Make<vcltest::TTestPanel>(form, panel, "inner");
    inner->SetAlign(alClient);
    // The default raised outer bevel takes 1 pixel on each side: 200x50 gives {1, 1, 199, 49}.
    EXPECT_EQ(inner->BoundsRect(), (TRect{1, 1, 199, 49})) << "the raised outer bevel";
    panel->SetBevelInner(bvLowered);
    panel->SetBorderWidth(2);
    panel->SetBorderStyle(bsSingle);
    // Outer bevel 1 + single border 1 + border width 2 + inner bevel 1 = 5 on each side. With the
    // outer bevel removed, the left edge moves to 4.
    EXPECT_EQ(inner->BoundsRect(), (TRect{5, 5, 195, 45}));
    SetPropText(*panel, "BevelOuter", "bvNone");
    EXPECT_EQ(inner->Left(), 4);
}

TEST_F(ExtCtrlsTest, DraggingASplitterResizesItsNeighbourNotBelowMinSize) {
    auto* left = Make<vcltest::TTestPanel>(form, form, "pnLeft");
    left->SetBounds(0, 0, 120, 100);
    left->SetAlign(alLeft);
    auto* splitter = Make<TSplitter>(form, form, "Splitter1");
    splitter->SetLeft(130);
    auto* rest = Make<vcltest::TTestPanel>(form, form, "pnRest");
    rest->SetAlign(alClient);
    // Placed at 130, the splitter snaps to 120, against the right edge of the left-aligned panel,
    // which becomes the control it resizes.
    ASSERT_EQ(splitter->Left(), 120);
    ASSERT_EQ(splitter->ResizedControl(), left);
    int moved = 0;
    splitter->OnMoved = TNotifyEvent(splitter, "moved", [&moved](TObject*) { ++moved; });
    // The mouse moves from x 1 to x 41, a drag of 40. The left panel grows from 120 to 160, and
    // the client panel then starts at 163, past the 3-pixel splitter.
    splitter->Perform(WM_LBUTTONDOWN, 0, PointToLParam({1, 10}));
    splitter->Perform(WM_LBUTTONUP, 0, PointToLParam({41, 10}));
    EXPECT_EQ(left->Width(), 160);
    EXPECT_EQ(splitter->Left(), 160);
    EXPECT_EQ(rest->Left(), 163);
    // A move of -500 is clamped so the left panel stops at MinSize.
    splitter->MoveBy(-500);
    EXPECT_EQ(left->Width(), splitter->MinSize());
    // The handler refuses any size over 100, so MoveBy(200) changes nothing. OnMoved counts only
    // the drag and the clamped move: 2.
    splitter->OnCanResize = TCanResizeEvent(splitter, "gate", [](TObject*, int& size, bool& accept) {
        accept = size <= 100;
    });
    splitter->MoveBy(200);
    EXPECT_EQ(left->Width(), splitter->MinSize());
    EXPECT_EQ(moved, 2);
}

TEST_F(ExtCtrlsTest, ARadioGroupMakesOneButtonPerItemInColumns) {
    auto* group = Make<TRadioGroup>(form, form, "rgMode");
    group->SetBounds(0, 0, 210, 105);
    // Five items in two columns fill the first column with 3 buttons. Buttons 0 to 2 sit at x 8
    // and buttons 3 and 4 sit 100 further right.
    group->Items()->SetCommaText("a,b,c,d,e");
    group->SetColumns(2);
    ASSERT_EQ(group->ButtonCount(), 5);
    EXPECT_EQ(group->Buttons(2)->Left(), 8);
    EXPECT_EQ(group->Buttons(3)->Left(), 8 + 100) << "3 buttons in the first column, 2 in the second";
    EXPECT_EQ(group->Buttons(4)->Caption(), "e");
    // 20 columns is clamped to 16, and ItemIndex 10 is clamped to the last item, 4.
    group->SetColumns(20);
    EXPECT_EQ(group->Columns(), 16);
    group->SetItemIndex(10);
    EXPECT_EQ(group->ItemIndex(), 4);
    EXPECT_TRUE(group->Buttons(4)->Checked());

    int clicks = 0;
    group->OnClick = TNotifyEvent(group, "count", [&clicks](TObject*) { ++clicks; });
    // Setting ItemIndex in code raises no OnClick; a click on a button raises it once and unchecks
    // the previously checked button.
    group->SetItemIndex(1);
    EXPECT_EQ(clicks, 0) << "code raises no OnClick";
    form->Show();
    ClickControl(*group->Buttons(3));
    EXPECT_EQ(group->ItemIndex(), 3);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(group->Buttons(1)->Checked());
    // Deleting the selected item 3 moves the selection to the item before it, 2, and the group
    // drops to three buttons.
    group->Items()->Delete(4);
    group->Items()->Delete(3);
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_EQ(group->ButtonCount(), 3);
    // Disabling the group also disables its buttons.
    group->SetEnabled(false);
    EXPECT_FALSE(group->Buttons(0)->Enabled());
}

}  // namespace
