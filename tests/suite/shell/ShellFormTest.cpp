// The shell's own window, headless: the user signs in with the keyboard and
// opens a program of the list; a wrong password opens nothing.

#include "ShellTestFixture.h"

#include "platform/os/DynLib.h"
#include "platform/rtl/Principal.h"
#include "suite/data/DemoInstallation.h"
#include "suite/shell/ShellForm.h"
#include "suite/shell/SignIn.h"

#include <gmock/gmock.h>

namespace shell::test {
namespace {

using ::testing::HasSubstr;

// Loads the test module, makes sure no principal is signed in, then builds a TfrmShell and shows
// it. The form's program resolver records each id it is asked for and answers the module's
// GetController export. Tests drive the form only with simulated keys sent to the focused control.
// They then inspect its controls, the process principal and the dialogs the headless driver
// recorded. TearDown frees the form and runs pending messages before signing out again, so that
// releases and closes posted during a test complete first.
class ShellFormTest : public ShellModuleTest {
protected:
    void SetUp() override {
        ShellModuleTest::SetUp();
        // A principal left by an earlier test would otherwise make the form start signed in.
        SignOutProcess();
        // The library error is printed so that a failed load shows its cause.
        ASSERT_TRUE(module_->Loaded()) << os::LastLibraryError();
        // Every program of the list is served by the test module.
        form_ = std::make_unique<TfrmShell>(Context()->Installation, [this](const std::string& id) {
            askedFor_.push_back(id);
            // Every id gets the same export, so whichever program is chosen, the test module
            // serves it.
            return module_->Proc<TGetControllerProc>(GetControllerExportName);
        });
        form_->Show();
    }

    void TearDown() override {
        form_.reset();
        // Messages posted while the form is destroyed are handled here, before the principal is
        // cleared.
        vcl::Application->ProcessMessages();
        SignOutProcess();
        ShellModuleTest::TearDown();
    }

    // Types into the focused control and presses keys there, as a keyboard would.
    void Type(const std::string& text) { vcl::TypeText(*form_, text); }
    void Press(vcl::WORD key, vcl::TShiftState shift = {}) { vcl::PressKey(*form_, key, shift); }
    // Answers "-" when nothing has focus, so comparisons still print a readable value.
    std::string Focused() const { return form_->ActiveControl() ? form_->ActiveControl()->Name() : "-"; }

    // User DS, the password, then the database and the company as offered, and Enter.
    void SignInWithKeys(const std::string& password) {
        // Relies on edUser having focus at the start; Tab then moves to the password, and Enter
        // signs in with the database and company the form preselected.
        Type("DS");
        Press(vcl::VK_TAB);
        Type(password);
        Press(vcl::VK_RETURN);
    }

    std::unique_ptr<TfrmShell> form_;
    std::vector<std::string> askedFor_;
};

TEST_F(ShellFormTest, OffersTheInstallationsDatabasesAndTheirCompanies) {
    // Items text ends each entry with CRLF: one database, DEMO, and two companies.
    EXPECT_EQ(form_->cbDatabase->Items()->Text(), "DEMO\r\n");
    EXPECT_EQ(form_->cbCompany->Items()->Text(), "TESTCO\r\nVXDEMO\r\n");
    EXPECT_EQ(Focused(), "edUser");
    EXPECT_EQ(form_->edPassword->PasswordChar(), U'*');
}

TEST_F(ShellFormTest, KeysAloneSignInOpenTheChosenProgramAndEscCloses) {
    SignInWithKeys(std::string(suite::kDemoPassword));
    ASSERT_TRUE(form_->SignedIn());
    // The password field is emptied once sign-in succeeds.
    EXPECT_EQ(form_->edPassword->Text(), "");
    // The preselected company is TESTCO, the first one offered.
    EXPECT_EQ(rtl::ProcessPrincipal(), (rtl::TPrincipal{"DS", "TESTCO", "DEMO"}));
    ASSERT_EQ(form_->lvPrograms->Items()->Count(), 1);
    EXPECT_EQ(form_->lvPrograms->Items()->Item(0)->Caption(), "TRQB58");
    EXPECT_EQ(form_->lvPrograms->Items()->Item(0)->SubItems()->Strings(0), "Bank Deposit Month-End Batch");
    // Focus moves to the program list, so the next Enter opens the selected row.
    EXPECT_EQ(Focused(), "lvPrograms");

    // Enter on the list makes the resolver ask for exactly one id, TRQB58.
    Press(vcl::VK_RETURN);
    EXPECT_EQ(askedFor_, std::vector<std::string>{"TRQB58"});
    ASSERT_NE(form_->Program(), nullptr);
    vcl::TCustomForm* program = form_->Program()->Form();
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->Visible());
    rtl::Variant information;
    // GetInformation answers 0 on success; user and company come from what the shell passed to the
    // module's Initialize.
    ASSERT_EQ(form_->Program()->Controller().GetInformation(information), 0);
    EXPECT_EQ(information[0].AsString(), "DS");
    EXPECT_EQ(information[1].AsString(), "TESTCO");

    // The program's form goes: its session ends once messages run.
    program->Release();
    vcl::Application->ProcessMessages();
    EXPECT_EQ(form_->Program(), nullptr);

    // Escape hides the shell's own window.
    Press(vcl::VK_ESCAPE);
    EXPECT_FALSE(form_->Visible());
}

TEST_F(ShellFormTest, AWrongPasswordIsRefusedAndOpensNothing) {
    SignInWithKeys("guess-123");
    EXPECT_FALSE(form_->SignedIn());
    EXPECT_EQ(form_->Program(), nullptr);
    EXPECT_TRUE(askedFor_.empty());
    // A refused sign-in leaves the process principal empty.
    EXPECT_EQ(rtl::ProcessPrincipal(), rtl::TPrincipal{});
    EXPECT_EQ(form_->edPassword->Text(), "");
    // Focus returns to the password field, so the user can retype at once.
    EXPECT_EQ(Focused(), "edPassword");
    const auto& shown = vcl::HeadlessDriver().Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].DialogType, vcl::mtError);
    EXPECT_THAT(shown[0].Text, HasSubstr("Sign-in refused: Wrong user id or password"));
    // The error text never echoes what was typed as the password.
    EXPECT_THAT(shown[0].Text, ::testing::Not(HasSubstr("guess-123")));

    // The right one then signs in.
    Type(std::string(suite::kDemoPassword));
    // Focus is still on the password, so typing and Enter alone retry.
    Press(vcl::VK_RETURN);
    EXPECT_TRUE(form_->SignedIn());
}

TEST_F(ShellFormTest, MissingFieldsAreAskedForBeforeAnyCheck) {
    // Enter with every field empty.
    Press(vcl::VK_RETURN);
    EXPECT_FALSE(form_->SignedIn());
    // Only the request for the missing fields is shown; no sign-in check follows, and focus goes
    // to the first field.
    ASSERT_EQ(vcl::HeadlessDriver().Shown().size(), 1u);
    EXPECT_EQ(vcl::HeadlessDriver().Shown()[0].Text, "Enter the user, the password, the company and the database.");
    EXPECT_EQ(Focused(), "edUser");
}

}  // namespace
}  // namespace shell::test
