/*
 * Tests a page control whose tabs can be owner-drawn, are painted in caption colours and are
 * guarded by a changing event. SetUp adds three pages and hides the middle one's tab, so tab
 * indexes (0, 1) differ from page indexes (0, 2). PaintedRuns paints the control to a bitmap and
 * returns the text drawn, which lets tests check captions, fonts and colours.
 */
#include "controls/ExtPage.h"

#include "ControlsTestSupport.h"

using namespace vcl;
using vcltest::Make;

namespace {

class ExtPageTest : public controlstest::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        form = ShownForm();
        pages = Make<TExtPageControl>(form.get(), form.get(), "pgOption");
        for (const char* caption : {"基本选项", "隐藏", "系统选项"}) {
            auto* page = new TTabSheet(form.get());
            page->SetCaption(caption);
            page->SetPageControl(pages);
        }
        // Hiding page 1's tab leaves two tabs: tab 0 shows page 0 and tab 1 shows page 2.
        pages->Pages(1)->SetTabVisible(false);
    }
    void TearDown() override {
        form.reset();
        ControlsTest::TearDown();
    }
    std::vector<TTextRun> PaintedRuns() {
        TBitmap bitmap(pages->Width(), pages->Height());
        pages->PaintTo(bitmap.Canvas(), 0, 0);
        return bitmap.Canvas().TextRuns();
    }

    TOwnedPtr<controlstest::TLookupForm> form;
    TExtPageControl* pages = nullptr;
};

TEST_F(ExtPageTest, TabsShowTheCaptionsOfThePagesWithVisibleTabs) {
    struct Drawn {
        int tab;
        bool active;
        bool operator==(const Drawn&) const = default;
    };
    std::vector<Drawn> drawn;
    pages->OnDrawTab = TDrawTabEvent(nullptr, "draw", [&](TCustomTabControl* control, TCanvas&, int tab, const TRect&,
                                                        bool active) {
        EXPECT_EQ(control, pages);
        drawn.push_back({tab, active});
    });
    // While OnDrawTab is assigned, the control draws no captions itself. The handler is called
    // once per visible tab, and only tab 0 is active.
    EXPECT_TRUE(PaintedRuns().empty());
    EXPECT_EQ(drawn, (std::vector<Drawn>{{0, true}, {1, false}}));

    pages->OnDrawTab = nullptr;
    std::vector<std::string> texts;
    for (const TTextRun& run : PaintedRuns()) texts.push_back(run.Text);
    // Without a handler the control draws the captions of the visible tabs and skips the hidden
    // page.
    EXPECT_EQ(texts, (std::vector<std::string>{"基本选项", "系统选项"}));
}

TEST_F(ExtPageTest, TheActiveTabIsBoldInTheCaptionColours) {
    // Page 2 is shown by tab 1, so the second text run belongs to the active tab.
    pages->SetActivePage(pages->Pages(2));
    const std::vector<TTextRun> runs = PaintedRuns();
    ASSERT_EQ(runs.size(), 2u);
    const TTextRun& inactive = runs[0];
    const TTextRun& active = runs[1];
    EXPECT_EQ(active.Text, "系统选项");
    EXPECT_TRUE(active.Style.Contains(fsBold));
    EXPECT_EQ(active.Color, ColorToRGB(clCaptionText));
    EXPECT_FALSE(inactive.Style.Contains(fsBold));
    EXPECT_EQ(inactive.Color, ColorToRGB(clInactiveCaptionText));

    TBitmap bitmap(pages->Width(), pages->Height());
    pages->PaintTo(bitmap.Canvas(), 0, 0);
    const TRect activeTab = pages->TabRect(1);
    // The active tab is filled with the active caption colour inside but not at its corner pixel.
    // The inactive tab shows the inactive caption colour one pixel below its top edge.
    EXPECT_EQ(ColorToRGB(bitmap.Pixel(activeTab.Left + 3, activeTab.Top + 3)), ColorToRGB(clActiveCaption));
    EXPECT_NE(ColorToRGB(bitmap.Pixel(activeTab.Left, activeTab.Top)), ColorToRGB(clActiveCaption));
    const TRect inactiveTab = pages->TabRect(0);
    EXPECT_EQ(ColorToRGB(bitmap.Pixel(inactiveTab.Left, inactiveTab.Top + 1)), ColorToRGB(clInactiveCaption));
}

TEST_F(ExtPageTest, ARefusedChangeKeepsThePage) {
    bool allow = false;
    int changes = 0;
    pages->OnChanging = TTabChangingEvent(nullptr, "changing", [&](TObject*, bool& allowChange) { allowChange = allow; });
    pages->OnChange = TNotifyEvent(nullptr, "change", [&](TObject*) { ++changes; });
    const TRect tab = pages->TabRect(1);
    // Clicking the middle of tab 1 asks to switch to page 2.
    const TPoint middle{(tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2};
    auto clickTab = [&] {
        pages->Perform(WM_LBUTTONDOWN, 0, PointToLParam(middle));
        pages->Perform(WM_LBUTTONUP, 0, PointToLParam(middle));
    };
    // A refused change leaves page 0 active and raises no OnChange; once allowed, the same click
    // switches pages and raises OnChange once.
    clickTab();
    EXPECT_EQ(pages->ActivePage(), pages->Pages(0));
    EXPECT_EQ(changes, 0);
    allow = true;
    clickTab();
    EXPECT_EQ(pages->ActivePage(), pages->Pages(2));
    EXPECT_EQ(changes, 1);
}

}  // namespace
