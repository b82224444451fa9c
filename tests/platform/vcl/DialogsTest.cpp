// Message dialogs shown through the headless driver.

#include "VclTestSupport.h"

#include <gmock/gmock.h>

using namespace vcl;
using namespace vcltest;
using ::testing::ElementsAre;

namespace {

class DialogsTest : public VclTest {};

// Looks a button up by component name and throws if nothing of that name is a TMessageButton, so a
// wrong name fails the test instead of dereferencing null.
TMessageButton& Button(TCustomForm& dialog, const char* name) {
    auto* button = dynamic_cast<TMessageButton*>(dialog.FindComponent(name));
    if (!button) throw std::runtime_error(std::string("no button ") + name);
    return *button;
}

TEST_F(DialogsTest, AMessageDialogIsAnsweredByTheDriverAndRecorded) {
    // The queued answer is used by the next dialog shown; PendingAnswers at 0 shows that it was
    // used up.
    driver().QueueAnswer(mrNo);
    EXPECT_EQ(MessageDlg("确实要删除此方案吗？", mtConfirmation, mbYesNoCancel), mrNo);
    ASSERT_EQ(driver().Shown().size(), 1u);
    const TShownDialog& shown = driver().Shown()[0];
    EXPECT_EQ(shown.Kind, skMessageDialog);
    EXPECT_EQ(shown.DialogType, mtConfirmation);
    EXPECT_EQ(shown.Caption, "Confirm");
    EXPECT_EQ(shown.Text, "确实要删除此方案吗？");
    // Each button is recorded with its component name and caption; Cancel's caption has no
    // accelerator.
    EXPECT_THAT(shown.Buttons, ElementsAre(TShownButton{"Yes", "&Yes"}, TShownButton{"No", "&No"},
                                           TShownButton{"Cancel", "Cancel"}));
    EXPECT_EQ(shown.Answer, mrNo);
    EXPECT_EQ(driver().PendingAnswers(), 0);
}

TEST_F(DialogsTest, CaptionsFollowTheDialogType) {
    // The mtCustom caption comes from the application title, so the title is set here and restored
    // at the end.
    const std::string title = Application->Title();
    Application->SetTitle("Batch");
    const std::pair<TMsgDlgType, const char*> cases[] = {
        {mtWarning, "Warning"}, {mtError, "Error"}, {mtInformation, "Information"},
        {mtConfirmation, "Confirm"}, {mtCustom, "Batch"},
    };
    for (const auto& [type, caption] : cases) {
        MessageDlg("text", type, {mbOK});
        EXPECT_EQ(driver().Shown().back().Caption, caption);
    }
    // ShowMessage is shown as mtCustom, and so gets the title as its caption.
    ShowMessage("plain");
    EXPECT_EQ(driver().Shown().back().DialogType, mtCustom);
    EXPECT_EQ(driver().Shown().back().Caption, "Batch");
    Application->SetTitle(title);
}

TEST_F(DialogsTest, WithoutAnAnswerTheDefaultButtonIsChosen) {
    // With nothing queued, the driver returns the default button's result. For No plus Ignore that
    // is mrNo, for AbortRetryIgnore it is mrRetry.
    const std::pair<TMsgDlgButtons, TModalResult> cases[] = {
        {mbYesNoCancel, mrYes},       {mbOKCancel, mrOk}, {mbAbortRetryIgnore, mrRetry},
        {TMsgDlgButtons{mbNo, mbIgnore}, mrNo}, {mbYesAllNoAllCancel, mrYes},
    };
    for (const auto& [buttons, expected] : cases) {
        EXPECT_EQ(MessageDlg("?", mtWarning, buttons), expected);
    }
}

TEST_F(DialogsTest, ButtonsAreNamedAndTheirCaptionsCanBeChangedBeforeShowing) {
    TOwnedPtr<TMessageForm> dialog(CreateMessageDialog("Save?", mtWarning, mbYesNoCancel + TMsgDlgButtons{mbHelp}));
    SetStrProp(*dialog->FindComponent("Yes"), "Caption", "是(&Y)");
    // Component lookup ignores case: "no" finds the button named "No".
    SetStrProp(*dialog->FindComponent("no"), "Caption", "否(&N)");
    // Help gets mrNone, so clicking it would not close the dialog.
    EXPECT_EQ(GetOrdProp(*dialog->FindComponent("Help"), "ModalResult"), mrNone);
    // The queued action runs on the shown form and closes it by clicking No.
    driver().QueueAction([](TCustomForm& shown) { ClickControl(Button(shown, "No")); });
    EXPECT_EQ(dialog->ShowModal(), mrNo);
    EXPECT_THAT(driver().Shown()[0].Buttons,
                ElementsAre(TShownButton{"Yes", "是(&Y)"}, TShownButton{"No", "否(&N)"},
                            TShownButton{"Cancel", "Cancel"}, TShownButton{"Help", "&Help"}));
}

TEST_F(DialogsTest, KeysWorkTheDialogAsOnScreen) {
    struct KeyCase {
        std::vector<WORD> keys;
        TModalResult expected;
    };
    // Focus starts on the default Yes button; each Tab moves it one button to the right, and Space
    // or Return presses the focused button.
    const KeyCase cases[] = {
        {{VK_RETURN}, mrYes},              // the default button has the focus
        {{VK_ESCAPE}, mrCancel},           // the cancel button
        {{VK_TAB, VK_RETURN}, mrNo},       // the focused button
        {{VK_TAB, VK_TAB, VK_SPACE}, mrCancel},
    };
    for (const KeyCase& c : cases) {
        // Captures c by reference. This is safe only because MessageDlg runs the action before the
        // loop moves on.
        driver().QueueAction([&](TCustomForm& shown) {
            for (WORD key : c.keys) PressKey(shown, key);
        });
        EXPECT_EQ(MessageDlg("Continue?", mtConfirmation, mbYesNoCancel), c.expected);
    }
}

TEST_F(DialogsTest, TheMessageIsLaidOutBesideTheIconAboveTheButtons) {
    TOwnedPtr<TMessageForm> dialog(CreateMessageDialog("abc\r\nde", mtInformation, mbOKCancel));
    const TControl* text = static_cast<TControl*>(dialog->FindComponent("Message"));
    // The message starts at x 50 beside the icon. "abc", the wider line, is 18 wide, and two lines
    // of 11 give height 22, so the bottom is 8 + 22 = 30.
    EXPECT_EQ(text->BoundsRect(), (TRect{50, 8, 68, 30}));  // two lines of height 11, "abc" 18 wide
    const TControl& ok = Button(*dialog, "OK");
    const TControl& cancel = Button(*dialog, "Cancel");
    // Buttons sit at top 48, 18 below the message's bottom. Successive buttons are 83 apart, and
    // the form leaves at least 8 after the last one.
    EXPECT_EQ(ok.Top(), 48);
    EXPECT_EQ(cancel.Left() - ok.Left(), 83);
    EXPECT_GE(dialog->ClientWidth(), cancel.Left() + cancel.Width() + 8);
    EXPECT_EQ(dialog->Message(), "abc\r\nde");
}

TEST_F(DialogsTest, ButtonsFreedBeforeShowingAreForgotten) {
    TOwnedPtr<TMessageForm> dialog(CreateMessageDialog("x", mtWarning, mbOKCancel));
    // Freeing OK clears the default button, and freeing the label empties Message(). With no
    // answer queued, ShowModal then gives mrCancel, and only Cancel is recorded.
    dialog->FindComponent("OK")->Free();
    EXPECT_EQ(dialog->DefaultButton(), nullptr);
    dialog->FindComponent("Message")->Free();
    EXPECT_EQ(dialog->Message(), "");
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_THAT(driver().Shown()[0].Buttons, ElementsAre(TShownButton{"Cancel", "Cancel"}));
}

TEST_F(DialogsTest, ADialogCanBeAnsweredByAnotherDriver) {
    struct TRecordingDriver : TUIDriver {
        // Sets the result first and then steps the modal loop until the form reports that it is
        // done. It also records each caption, so the test sees which dialog it ran.
        TModalResult RunModal(TCustomForm& form) override {
            captions.push_back(form.Caption());
            form.SetModalResult(mrIgnore);
            while (!form.ModalStepDone()) {}
            return form.ModalResult();
        }
        std::vector<std::string> captions;
    } recording;
    SetUIDriver(&recording);
    const TModalResult result = MessageDlg("x", mtError, mbAbortRetryIgnore);
    // The test's driver is removed right after use; the standard driver's empty Shown list proves
    // it did not see the dialog.
    SetUIDriver(nullptr);
    EXPECT_EQ(result, mrIgnore);
    EXPECT_THAT(recording.captions, ElementsAre("Error"));
    EXPECT_TRUE(driver().Shown().empty());
}

}  // namespace
