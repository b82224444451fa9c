// The dialog frame's keys, caption and lookup combo boxes, and the portal user list.

#include "NotifyFixture.h"

#include "notify/PortalUser.h"
#include "notify/VXDialogCF.h"
#include "support/LibRTTI.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace notifytest;
using ::testing::ElementsAre;

// A dialog with two edits and a memo that records its F-key operations.
class TRecordingDialog : public TfrmVXDialog {
public:
    // Each control has the dialog as owner and parent, with tab stops on, so that Enter and focus
    // can move between them in creation order.
    explicit TRecordingDialog(vcl::TComponent* owner) : TfrmVXDialog(owner) {
        edFirst = AddEdit<vcl::TEdit>("edFirst", 8);
        edSecond = AddEdit<vcl::TEdit>("edSecond", 40);
        meNotes = AddEdit<vcl::TMemo>("meNotes", 72);
    }
    vcl::TEdit* edFirst;
    vcl::TEdit* edSecond;
    vcl::TMemo* meNotes;
    // Each entry is the key name and the control's name, or "-" when no control came with the
    // call.
    std::vector<std::string> Calls;  // "F3 edSecond"

    void HandleF2(vcl::WORD& key, vcl::TControl* control) override { Record("F2", key, control); }
    void HandleF3(vcl::WORD& key, vcl::TControl* control) override { Record("F3", key, control); }
    void HandleF4(vcl::WORD& key, vcl::TControl* control) override { Record("F4", key, control); }

private:
    // Creates a control owned and parented by the dialog at left 8, width 120 and height 24, at
    // the given top, with a tab stop.
    template <class T>
    T* AddEdit(const char* name, int top) {
        auto* edit = new T(this);
        edit->SetName(name);
        edit->SetParent(this);
        edit->SetBounds(8, top, 120, 24);
        edit->SetTabStop(true);
        return edit;
    }
    // Records the call, then passes it to the base TfrmVXDialog::HandleF2. The first test relies
    // on that base handler focusing the control.
    void Record(const char* name, vcl::WORD& key, vcl::TControl* control) {
        Calls.push_back(std::string(name) + " " + (control ? control->Name() : "-"));
        TfrmVXDialog::HandleF2(key, control);
    }
};

class DialogTest : public NotifyTest {
protected:
    // Creates the dialog on the fixture's owner, shows it modelessly and focuses edFirst, so key
    // presses start there. The TOwnedPtr frees the dialog when the test ends.
    vcl::TOwnedPtr<TRecordingDialog> ShownRecordingDialog() {
        vcl::TOwnedPtr<TRecordingDialog> dialog(vcl::CreateForm<TRecordingDialog>(owner));
        dialog->Show();
        dialog->edFirst->SetFocus();
        return dialog;
    }
};

TEST_F(DialogTest, FunctionKeysAndLookupMessagesReachTheirOperationsWithTheControl) {
    const auto dialog = ShownRecordingDialog();
    vcl::PressKey(*dialog->edFirst, vcl::VK_F2);
    vcl::PressKey(*dialog->edFirst, vcl::VK_F3);
    vcl::PressKey(*dialog->edFirst, vcl::VK_F4);
    // F5 has no handler in the dialog, so it must add nothing to Calls.
    vcl::PressKey(*dialog->edFirst, vcl::VK_F5);
    // The three WM_USER messages carry edSecond in lParam. They must reach the F2, F3 and F4
    // handlers, in that order, with that control.
    for (vcl::UINT message : {vcl::WM_USER + 10, vcl::WM_USER + 11, vcl::WM_USER + 12})
        dialog->Perform(message, 0, vcl::ControlToLParam(dialog->edSecond));
    EXPECT_THAT(dialog->Calls,
                ElementsAre("F2 edFirst", "F3 edFirst", "F4 edFirst", "F2 edSecond", "F3 edSecond", "F4 edSecond"));
    EXPECT_TRUE(dialog->edSecond->Focused()) << "the base operations focus the control";
}

TEST_F(DialogTest, EnterMovesOnExceptInMemos) {
    const auto dialog = ShownRecordingDialog();
    // Enter in an edit moves the focus to the next tab stop.
    vcl::PressKey(*dialog->edFirst, vcl::VK_RETURN);
    EXPECT_TRUE(dialog->edSecond->Focused());
    dialog->meNotes->SetFocus();
    vcl::PressKey(*dialog->meNotes, vcl::VK_RETURN);
    EXPECT_TRUE(dialog->meNotes->Focused());
    EXPECT_EQ(dialog->meNotes->Text(), "\r\n") << "the memo takes Enter as a line break";
}

TEST_F(DialogTest, TheDialogTakesItsOwnersCaption) {
    // The caption is set before the dialog is created, and the dialog copies it at creation.
    owner->SetCaption("银行存款月结");
    const vcl::TOwnedPtr<TRecordingDialog> dialog(vcl::CreateForm<TRecordingDialog>(owner));
    EXPECT_EQ(dialog->Caption(), "银行存款月结");
    EXPECT_EQ(dialog->BorderStyle(), vcl::bsDialog);
    EXPECT_TRUE(dialog->KeyPreview());
}

// A combo box bound to a data field, as the lookup combo boxes are.
class TBoundCombo : public vcl::TComboBox {
public:
    using TComboBox::TComboBox;
    // Registers TBoundCombo under TComboBox with a DataField property, so property lookup by name
    // finds it. The function-local static builds the info once, on the first call.
    static const vcl::TClassInfo& StaticClass() {
        static const vcl::TClassInfo info = vcl::TClassInfo::Define<TBoundCombo>(
            "TBoundCombo", &vcl::TComboBox::StaticClass(), [](vcl::TPropertyTable<TBoundCombo>& p) {
                p.Property("DataField", &TBoundCombo::DataField, &TBoundCombo::SetDataField);
            });
        return info;
    }
    // Returning this class's info lets code that inspects the instance see DataField.
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }
    const std::string& DataField() const { return dataField_; }
    void SetDataField(const std::string& field) { dataField_ = field; }

private:
    std::string dataField_;
};

TEST_F(DialogTest, OnABig5WorkstationBoundLookupCombosShowTheKeyOfTheirItem) {
    const struct {
        int codePage;
        const char* shown;
    } cases[] = {{936, "01\t总部"}, {950, "01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        rtl::SetSystemCodePage(c.codePage);
        const vcl::TOwnedPtr<TRecordingDialog> dialog(vcl::CreateForm<TRecordingDialog>(owner));
        auto* combo = new TBoundCombo(dialog.get());
        combo->SetParent(dialog.get());
        combo->SetDataField("MA001");
        combo->Items()->Add("01\t总部");
        combo->SetItemIndex(0);
        // The unbound combo keeps the whole item under either code page.
        auto* unbound = new vcl::TComboBox(dialog.get());
        unbound->SetParent(dialog.get());
        unbound->Items()->Add("02\t分部");
        unbound->SetItemIndex(0);
        dialog->Show();
        EXPECT_EQ(combo->Text(), c.shown);
        EXPECT_EQ(unbound->Text(), "02\t分部");
    }
}

// ---- The portal user list ------------------------------------------------------------------------------

const rtl::Variant kUsers = rtl::Variant::ArrayOf(
    {rtl::Variant::ArrayOf({"P01", "Alice"}), rtl::Variant::ArrayOf({"P02", "鲍勃"})});

TEST_F(DialogTest, ThePortalListGivesTheCurrentUserOnOkAndNothingOnCancel) {
    rtl::Variant chosen;
    // The queued action runs once the list is shown modally. It selects row 2, the second user
    // below the header row, and clicks BitBtn1.
    Driver().QueueAction([](vcl::TCustomForm& form) {
        auto& list = dynamic_cast<TfrmPortalUser&>(form);
        list.grUser->SetRow(2);
        list.BitBtn1->Click();
    });
    EXPECT_TRUE(ChoosePortalUser(owner, kUsers, chosen));
    ASSERT_TRUE(chosen.IsArray());
    // The chosen user has three elements: the id, the name and an empty third value.
    EXPECT_EQ(chosen.Length(), 3);
    EXPECT_EQ(chosen[0].AsString(), "P02");
    EXPECT_EQ(chosen[1].AsString(), "鲍勃");
    EXPECT_TRUE(chosen[2].IsEmpty());

    // When the list is answered with mrCancel, ChoosePortalUser returns false and resets chosen to
    // an empty string.
    Driver().QueueAnswer(vcl::mrCancel);
    EXPECT_FALSE(ChoosePortalUser(owner, kUsers, chosen));
    EXPECT_EQ(chosen.AsString(), "");
    // Shown() recorded both modal showings, and the first was the list form.
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[0].Name, "frmPortalUser");
}

TEST_F(DialogTest, ThePortalListShowsEveryUserUnderItsHeader) {
    TfrmPortalUser* list = vcl::CreateForm<TfrmPortalUser>(owner);
    list->ShowUsers(kUsers);
    // Three rows: the header plus the two users, in the given order.
    ASSERT_EQ(list->grUser->RowCount(), 3);
    EXPECT_EQ(list->grUser->Cells(0, 0), "用户编号");
    EXPECT_EQ(list->grUser->Cells(1, 0), "用户名称");
    EXPECT_EQ(list->grUser->Cells(0, 2), "P02");
    EXPECT_EQ(list->grUser->Cells(1, 2), "鲍勃");
    bool canClose = true;
    list->grUser->SetRow(1);
    // FormCloseQuery with row 1 current allows closing and stores row 1's user, P01, as
    // ChosenUser.
    list->FormCloseQuery(list, canClose);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(list->ChosenUser[0].AsString(), "P01");
}

TEST_F(DialogTest, PortalUsersAreReadFromTheAnswersRecordsInOrder) {
    // Records count wherever they are nested, even inside X, and are kept in document order.
    // Fields are matched by their name attribute, not by position, and a missing Name gives an
    // empty string.
    const rtl::Variant users = PortalUsersOf(
        "<A><Status code=\"0\"/><Record><Field name=\"Name\" value=\"a\"/><Field name=\"Id\" value=\"1\"/></Record>"
        "<X><Record><Field name=\"Id\" value=\"2\"/></Record></X></A>");
    ASSERT_EQ(users.Length(), 2);
    EXPECT_EQ(users[0][0].AsString(), "1");
    EXPECT_EQ(users[0][1].AsString(), "a");
    EXPECT_EQ(users[1][0].AsString(), "2");
    EXPECT_EQ(users[1][1].AsString(), "");
}

}  // namespace
