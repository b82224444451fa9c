// What the model tells a UI driver (focus, destruction, posted messages, text
// metrics) and the input halves a driver feeds back.

#include "platform/vcl/StdCtrls.h"
#include "VclTestSupport.h"

#include <gmock/gmock.h>

using namespace vcl;
using namespace vcltest;
using ::testing::ElementsAre;

namespace {

// Records the hooks as "focus FORM CONTROL", "destroying NAME", "posted";
// measures every character 10 pixels wide and 20 high.
class TRecordingDriver : public TUIDriver {
public:
    // Installs itself as the global driver for its lifetime and uninstalls itself on destruction,
    // so only hooks fired while the object is in scope are logged.
    TRecordingDriver() { SetUIDriver(this); }
    ~TRecordingDriver() override { SetUIDriver(nullptr); }

    // Modal runs go to the headless driver, so its queued answers still apply.
    TModalResult RunModal(TCustomForm& form) override { return HeadlessDriver().RunModal(form); }
    void FocusChanged(TCustomForm& form, TWinControl* control) override {
        log.push_back("focus " + form.Name() + " " + (control ? control->Name() : "-"));
    }
    void ControlDestroying(TControl& control) override { log.push_back("destroying " + control.Name()); }
    void MessagePosted() override { log.push_back("posted"); }
    TSize TextExtent(const TFont&, std::string_view text) override {
        // Width counts code points, not bytes: "abc中" is four code points, so 4 × 10 = 40 pixels.
        return {10 * static_cast<int>(Utf8ToCodePoints(text).size()), 20};
    }

    std::vector<std::string> log;
};

// A form with two edits, a label and a default OK button.
class UIDriverTest : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = CreateForm<TForm>(nullptr);
        form->SetName("frm");
        ed1 = Make<TEdit>(form, form, "ed1");
        ed2 = Make<TEdit>(form, form, "ed2");
        ed2->SetTop(30);
        btnOk = Make<TButton>(form, form, "btnOk");
        btnOk->SetTop(60);
        btnOk->SetDefault(true);
        btnOk->SetModalResult(mrOk);
    }
    void TearDown() override {
        // Frees the form only if the test has not already done so; a test that frees the form sets
        // the pointer to nullptr.
        if (form) form->Free();
        VclTest::TearDown();
    }
    TForm* form = nullptr;
    TEdit* ed1 = nullptr;
    TEdit* ed2 = nullptr;
    TButton* btnOk = nullptr;
};

TEST_F(UIDriverTest, TheDriverHearsFocusMovesDestructionAndPostedMessages) {
    TRecordingDriver recording;
    form->Show();
    ed2->SetFocus();
    Application->PostMessage(form->Handle(), WM_NULL, 0, 0);
    form->Free();
    form = nullptr;
    // Showing the form focuses ed1, the first edit. Freeing the form reports its children in
    // reverse creation order (btnOk, ed2, ed1) before the form itself.
    EXPECT_THAT(recording.log, ElementsAre("focus frm ed1", "focus frm ed2", "posted", "destroying btnOk",
                                           "destroying ed2", "destroying ed1", "destroying frm"));
}

TEST_F(UIDriverTest, AFocusMoveAnExitCheckRefusesIsNotReported) {
    ed1->OnExit = TNotifyEvent(ed1, "stay", [this](TObject*) { ed1->SetFocus(); });
    form->Show();
    // Recording starts after Show, so the initial focus is not logged. The OnExit handler pulls
    // focus back to ed1; only that refocus is reported, and ed2 never appears.
    TRecordingDriver recording;
    ed2->SetFocus();
    EXPECT_TRUE(ed1->Focused());
    EXPECT_THAT(recording.log, ElementsAre("focus frm ed1"));
}

TEST_F(UIDriverTest, LayoutMeasuresTextThroughTheDriver) {
    const TRecordingDriver recording;
    ed1->SetAutoSize(false);
    ed1->SetAutoSize(true);
    // With the recording driver's 20-pixel text height, the re-enabled auto-size gives the edit a
    // height of 30.
    EXPECT_EQ(ed1->Height(), 30);
    auto* label = Make<TLabel>(form, form, "lbl");
    label->SetAutoSize(true);
    label->SetCaption("abc中");
    EXPECT_EQ(label->Width(), 40);
    EXPECT_EQ(label->Height(), 20);
}

TEST_F(UIDriverTest, WithoutADriverTextFollowsTheHeadlessRule) {
    TFont font;
    font.SetHeight(-12);
    // Under the headless rule with font height -12, 'a' and 'b' are 6 wide each and 中 is 12, with
    // a height of 12. In bold the letters widen to 7 each, and the tab adds no width.
    EXPECT_EQ(TextExtent(font, "ab中"), (TSize{6 + 6 + 12, 12}));
    font.SetStyle({fsBold});
    EXPECT_EQ(TextExtent(font, "a\tb"), (TSize{7 + 7, 12}));
}

TEST_F(UIDriverTest, KeyDownTypesEveryCharacterOfTheKeyboardText) {
    form->Show();
    // The keyboard text, not the virtual key, decides what is typed: both characters of "É中"
    // arrive even though the key is 'E'.
    KeyDown(*form, 'E', {ssShift}, "É中");
    KeyUp(*form, 'E', {ssShift});
    EXPECT_EQ(ed1->Text(), "É中");
}

TEST_F(UIDriverTest, ADialogKeyTypesNothingAndItsKeyUpGoesWhereTheFocusIsThen) {
    std::vector<std::string> keyUps;
    for (TEdit* edit : {ed1, ed2})
        edit->OnKeyUp = TKeyEvent(edit, "up", [&keyUps, edit](TObject*, WORD&, TShiftState) {
            keyUps.push_back(edit->Name());
        });
    form->Show();
    // Tab is handled as a dialog key, so focus moves to ed2 and no character reaches ed1. The
    // later key-up is delivered to ed2, where focus now is.
    KeyDown(*form, VK_TAB, {}, "\t");
    EXPECT_EQ(ed1->Text(), "");
    EXPECT_TRUE(ed2->Focused());
    KeyUp(*form, VK_TAB, {});
    EXPECT_THAT(keyUps, ElementsAre("ed2"));
}

TEST_F(UIDriverTest, ControlAtPosFindsTheTopmostChildItIsAllowedToFind) {
    auto* under = Make<TLabel>(form, form, "under");
    under->SetBounds(200, 0, 50, 20);
    auto* over = Make<TLabel>(form, form, "over");
    over->SetBounds(220, 0, 50, 20);
    auto* hidden = Make<TLabel>(form, form, "hidden");
    hidden->SetBounds(200, 100, 50, 20);
    hidden->Hide();
    auto* disabled = Make<TLabel>(form, form, "disabled");
    disabled->SetBounds(200, 200, 50, 20);
    disabled->SetEnabled(false);
    struct Case {
        TPoint point;
        bool allowDisabled;
        bool allowWinControls;
        TControl* expected;
    };
    // over spans x 220 to 269, so 269 hits and 270 misses. At 225, where under and over overlap,
    // the later-made over wins. hidden is never found, even with both flags; disabled needs
    // allowDisabled; and ed1 at (5,5) is found only when windowed controls are allowed.
    const Case cases[] = {
        {{205, 5}, false, false, under},      {{225, 5}, false, false, over},
        {{269, 19}, false, false, over},      {{270, 5}, false, false, nullptr},
        {{205, 105}, true, true, nullptr},    {{205, 205}, false, false, nullptr},
        {{205, 205}, true, false, disabled},  {{5, 5}, false, false, nullptr},
        {{5, 5}, false, true, ed1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(form->ControlAtPos(c.point, c.allowDisabled, c.allowWinControls), c.expected)
            << c.point.X << "," << c.point.Y;
}

TEST_F(UIDriverTest, TheCaretFollowsTheShownTextBeforeIt) {
    const TRecordingDriver recording;
    ed1->SetHeight(30);
    ed1->SetText("ab中d");
    ed1->SetSelStart(3);
    // "ab中" before the caret is three code points, or 30 pixels, placed after an offset of 2. The
    // 20-pixel text sits from 5 to 25 in the 30-pixel edit, and the caret is 1 pixel wide.
    EXPECT_EQ(ed1->CaretRect(), (TRect{2 + 30, 5, 2 + 30 + 1, 25}));
    ed1->SetPasswordChar(U'*');
    // With a password character, the caret position is measured on the shown text, so one
    // character before it places the caret at 2 + 10.
    ed1->SetSelStart(1);
    EXPECT_EQ(ed1->CaretRect().Left, 2 + 10);
}

TEST_F(UIDriverTest, AnyDriverTakesAnswersFromTheSharedQueue) {
    // An answer queued through the headless driver is visible through ModalAnswers and consumed by
    // ApplyNext, which returns false once the queue is empty.
    driver().QueueAnswer(mrRetry);
    EXPECT_EQ(ModalAnswers().Pending(), 1);
    EXPECT_TRUE(ModalAnswers().ApplyNext(*form));
    EXPECT_EQ(form->ModalResult(), mrRetry);
    EXPECT_FALSE(ModalAnswers().ApplyNext(*form));
    EXPECT_EQ(driver().PendingAnswers(), 0);
}

}  // namespace
