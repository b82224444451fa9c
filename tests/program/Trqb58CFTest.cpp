// The program form TfrmTRQB58 on a demo installation, with the shell's own
// session and services and the application server in this process: the
// current month in each date style, the account and currency checks and
// lookups, the deposit status before every request, preset values from the
// host, and a direct run that registers the request, runs the server part in
// this process, writes the task message and ends the request.

#include "program/Trqb58CF.h"

#include "platform/rtl/Principal.h"
#include "tests/framework/ProgramFormFixture.h"
#include "tests/platform/ado/AdoTestSupport.h"
#include "tests/platform/os/OsTestSupport.h"

#include "platform/ado/VxADO.h"
#include "platform/os/SysInfo.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UIDriver.h"
#include "suite/data/DemoInstallation.h"
#include "suite/shell/LookupForm.h"
#include "suite/shell/ShellSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using rtl::Variant;

// Fixture for the form tests. Each test gets its own demo installation in a fresh temporary
// folder, the process acts as the session's user, and the headless UI driver records every dialog
// instead of showing it. Forms made through NewForm are kept in holders_, so Alive can tell
// whether a form has already freed itself.
class Trqb58Test : public ::testing::Test {
protected:
    // The demo installation laid out by SetUp. Its file paths (registry, company and server
    // databases, client folder) feed the SQL helpers and the tests that write files into the
    // client folder.
    suite::TDemoInstallation install;

    void SetUp() override {
        // mkdtemp needs the trailing XXXXXX. It replaces them in place in pattern's buffer, so
        // pattern then holds the real folder name that is used below.
        std::string pattern = os::TempFolder() + "vxtrqb58_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
        suite::TDemoInstallationOptions options;
        // The demo is built with the report counter server library and the TRQB58S server part
        // from beside the test executable, so the direct run can load the server part in this
        // process.
        options.serverLibrary = os::ExecutableFolder() + "libReportCounterS.so";
        options.serverParts = {os::ExecutableFolder() + "TRQB58S.so"};
        install = suite::LayOutDemoInstallation(folder_ + "demo", options);
        // While registry_ lives, VX_REGISTRY points at this installation's registry file. TearDown
        // resets it only after the forms are gone.
        registry_.emplace("VX_REGISTRY", install.registryFile);
        // The process acts for the session's user, as the shell's does after sign-in.
        rtl::SetProcessPrincipal({"DS", "VXDEMO", "DEMO"});
        // The system code page is set for the whole test, and TearDown puts 0 back so the next
        // test starts from the same state.
        rtl::SetSystemCodePage(936);
        // Clears the driver's queued answers and its record of shown dialogs, so Shown() counts
        // only this test's dialogs.
        vcl::HeadlessDriver().Reset();
    }
    void TearDown() override {
        // Lets any form that closed itself finish freeing before the holders are cleared. Holders
        // are cleared while the principal, the code page and the installation files are still in
        // place.
        vcl::Application->ProcessMessages();
        holders_.clear();
        rtl::SetProcessPrincipal({});
        vcl::HeadlessDriver().Reset();
        rtl::SetSystemCodePage(0);
        registry_.reset();
        // The folder goes last, after every form and connection that could still use its databases
        // is gone.
        std::filesystem::remove_all(folder_);
    }

    // The shell's session of the user (the demo user DS unless named).
    static Variant NewSession(const std::string& user = "DS") {
        // The context is built from the installation configuration that VX_REGISTRY points at. Its
        // user, with the fixed company and database names, becomes the session the form receives.
        auto context = std::make_shared<shell::TShellContext>();
        context->Installation = shell::TShellInstallation::FromConfiguration();
        context->Session = {user, "VXDEMO", "DEMO"};
        return Variant(std::static_pointer_cast<rtl::AutoObject>(std::make_shared<shell::TShellSession>(context)));
    }
    // The form as the controller makes it for the module, with the session.
    TfrmTRQB58* NewForm(const std::string& moduleFile = "TRQB58C.so", const std::string& user = "DS") {
        // The form has no owner. The holder pushed next is what frees it if it is still alive at
        // TearDown.
        auto* form = vcl::CreateForm<TfrmTRQB58>(nullptr);
        holders_.push_back(std::make_unique<frameworktest::TFormHolder<TfrmTRQB58>>(form));
        // The module file decides the program the form takes itself for. A module of another
        // program is refused, as the E000036 test shows.
        form->SetModuleFileName(os::ExecutableFolder() + moduleFile);
        form->SessionObject = NewSession(user);
        return form;
    }
    // Signs in the given user as the process principal first, so the shell session and the process
    // agree. This matters for the restriction tests, where FIN01 sees fewer accounts than DS.
    TfrmTRQB58* InitializedForm(const std::string& user = "DS") {
        rtl::SetProcessPrincipal({user, "VXDEMO", "DEMO"});  // the shell signed this user in
        TfrmTRQB58* form = NewForm("TRQB58C.so", user);
        // Initialize must succeed with no message codes. On failure the collected message texts
        // are printed next to the expectation.
        EXPECT_TRUE(form->Initialize(Variant::ArrayOf({user, "VXDEMO", "DEMO", 0, ""}))) << form->MessageTexts;
        EXPECT_EQ(form->MessageCodes, "");
        form->Show();
        return form;
    }
    // A form that frees itself on close (after Close, Release or a refusal) no longer counts. The
    // tests use a false result as proof that the form went away.
    bool Alive(const TfrmTRQB58* form) const {
        for (const auto& holder : holders_) {
            if (holder->Get() == form) return true;
        }
        return false;
    }

    // SQL on the demo company database.
    void CompanySql(const std::string& sql) {
        // Each call opens its own connection and closes it on return. No connection is held while
        // the form reads, except where a test takes a lock on purpose.
        ado::TVxADOConnection company("Provider=SQLite;Data Source=" + install.companyDatabase);
        company.ExecSQL(sql);
    }
    Variant CompanyRows(const std::string& sql) {
        ado::TVxADOConnection company("Provider=SQLite;Data Source=" + install.companyDatabase);
        // The rows come back as an array of row arrays. Tests index them as [row][column], as in
        // [0][0] for a COUNT.
        return ado::SelectRows(company, sql);
    }
    Variant ServerRows(const std::string& sql) {
        ado::TVxADOConnection server("Provider=SQLite;Data Source=" + install.serverDatabase);
        return ado::SelectRows(server, sql);
    }
    // Another program holding the company database locked while this lives.
    std::unique_ptr<adotest::ScopedExclusiveLock> LockCompanyDatabase() const {
        // The lock holds only as long as the returned pointer. Tests scope it around the single
        // call that must meet a locked database.
        return std::make_unique<adotest::ScopedExclusiveLock>("Provider=SQLite;Data Source=" + install.companyDatabase);
    }
    void SetSetting(const std::string& name, const std::string& value) {
        // Writes SY003 of the VXSETTING row whose SY002 is the given name. The form reads these
        // settings in Initialize, so it must be called before the form is made.
        CompanySql("UPDATE VXSETTING SET SY003 = '" + value + "' WHERE SY002 = '" + name + "'");
    }

    // Every dialog the headless driver recorded since its last Reset, in the order shown.
    const std::vector<vcl::TShownDialog>& Shown() { return vcl::HeadlessDriver().Shown(); }
    // Enters a code and leaves the field, as the user does.
    static void Enter(TfrmTRQB58* form, vcl::TEdit* edit, const std::string& text) {
        // Focusing the edit first and moving the focus to btnCancel afterwards makes the edit's
        // exit check run, as leaving the field by hand does.
        edit->SetFocus();
        edit->SetText(text);
        form->btnCancel->SetFocus();
    }
    // Answers the next lookup window by choosing the row shown at `row` (from 1).
    static void ChooseInLookup(const std::string& row) {
        // The action runs on the next modal window, which must be the shell's lookup window. It
        // picks the row, and the queued mrOk then closes the window as accepted. The action is
        // queued before the answer because the action must run first.
        vcl::HeadlessDriver().QueueAction(
            [row](vcl::TCustomForm& window) { dynamic_cast<shell::TfrmLookup&>(window).ChooseFromScript(row); });
        vcl::HeadlessDriver().QueueAnswer(vcl::mrOk);
    }

private:
    // The per-test temporary folder with a trailing slash. TearDown removes it.
    std::string folder_;
    // Empty until SetUp sets the registry variable. TearDown's reset puts the environment back.
    std::optional<ostest::ScopedEnv> registry_;
    // Owns every form made by NewForm. Clearing it in TearDown frees any form that is still alive.
    std::vector<std::unique_ptr<frameworktest::TFormHolder<TfrmTRQB58>>> holders_;
};

// ---- The form ---------------------------------------------------------------------------------------

TEST_F(Trqb58Test, TheFormOpensWithTheCurrentMonthAndTheDirectRunOffered) {
    // The fixed month expected below is the demo company's current month, 202405, in date style 1
    // with a slash.
    TfrmTRQB58* form = InitializedForm();
    EXPECT_EQ(form->Name(), "frmTRQB58");
    EXPECT_EQ(form->ProgramId, "TRQB58");
    // OptionCount is 5, although only four of this program's own edits (ed01 to ed04) are checked
    // here.
    EXPECT_EQ(form->OptionCount, 5);
    EXPECT_EQ(form->ed03->Text(), "2024/05");
    EXPECT_TRUE(form->LocalServer);
    EXPECT_TRUE(form->btnQuery->Enabled());
    EXPECT_EQ(form->YearMonthControls, "ed03");
    // Only the start is fixed: the account and the currency lead the required list.
    EXPECT_THAT(form->RequiredControls, StartsWith("ed01,ed04"));
    EXPECT_THAT(form->PageEndControls, testing::Contains(form->ed04));
    std::vector<vcl::TWinControl*> order;
    // Only the first four controls in tab order are checked. The page may hold more after them.
    form->tsOption1->GetTabOrderList(order);
    ASSERT_GE(order.size(), 4u);
    EXPECT_THAT(std::vector<vcl::TWinControl*>(order.begin(), order.begin() + 4),
                ElementsAre(form->ed01, form->ed04, form->ed02, form->ed03));
}

// The style setting Sys001, the month sys021 and the separator Sys002 together decide ed03. For
// style 4 and style 5 the expected texts fit a year 1911 below the calendar year: 2024 gives 113,
// and 1920 gives 9, written 09 under style 4 and 009 under style 5.
TEST_F(Trqb58Test, TheCurrentMonthIsShownInTheCompanysDateStyle) {
    const struct {
        const char* style;
        const char* month;
        const char* separator;
        const char* shown;
    } cases[] = {
        {"1", "202405", "/", "2024/05"}, {"2", "202405", "/", "05/2024"}, {"3", "202405", "-", "05-2024"},
        {"4", "202405", "/", "113/05"},  {"5", "202405", "/", "113/05"},  {"4", "192005", "/", "09/05"},
        {"5", "192005", ".", "009.05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("style ") + c.style + " " + c.month);
        // The settings are written before each InitializedForm, because the form reads them only
        // while it initializes.
        SetSetting("Sys001", c.style);
        SetSetting("sys021", c.month);
        SetSetting("Sys002", c.separator);
        TfrmTRQB58* form = InitializedForm();
        EXPECT_EQ(form->ed03->Text(), c.shown);
        // The form is closed and freed before the next case makes a new one with the next
        // settings.
        form->Close();
        vcl::Application->ProcessMessages();
    }
}

// Without its settings the form could show neither its caption nor its
// month, and a run would only fail later: it says so and closes.
TEST_F(Trqb58Test, ACompanyDatabaseLockedByAnotherProgramRefusesTheFormInWords) {
    // The lock is held for the whole test. Initialize cannot read the settings, so it shows one
    // error dialog and returns false.
    const auto lock = LockCompanyDatabase();
    TfrmTRQB58* form = NewForm();
    EXPECT_FALSE(form->Initialize(Variant::ArrayOf({"DS", "VXDEMO", "DEMO", 0, ""})));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
    EXPECT_THAT(Shown()[0].Text, StartsWith("无法读取公司资料，程序无法执行！"));
    // The dialog carries the database's own reason after the fixed first sentence.
    EXPECT_THAT(Shown()[0].Text, HasSubstr("database is locked"));
    vcl::Application->ProcessMessages();
    // After the messages are processed the refused form has freed itself.
    EXPECT_FALSE(Alive(form));
}

// A style that is not a number, a year part that is not a number, or an empty month under a
// year-based style each make Initialize fail.
TEST_F(Trqb58Test, AStyleOrYearThatIsNoNumberRefusesTheForm) {
    const struct {
        const char* style;
        const char* month;
    } cases[] = {{"x", "202405"}, {"4", "ab2405"}, {"5", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("style ") + c.style + " month " + c.month);
        SetSetting("Sys001", c.style);
        SetSetting("sys021", c.month);
        TfrmTRQB58* form = NewForm();
        EXPECT_FALSE(form->Initialize(Variant::ArrayOf({"DS", "VXDEMO", "DEMO", 0, ""})));
        // An empty PageEndControls shows that the refusal came before the option pages were set
        // up.
        EXPECT_THAT(form->PageEndControls, IsEmpty());
        form->Close();
        vcl::Application->ProcessMessages();
    }
}

// ---- Account and currency ---------------------------------------------------------------------------

TEST_F(Trqb58Test, LeavingTheAccountShowsItsBankOrReportsAnUnknownCode) {
    // Each step below adds at most one dialog, so the counts of Shown() tell which step reported.
    TfrmTRQB58* form = InitializedForm();
    Enter(form, form->ed01, "A002");
    // Leaving the account with a known code fills ed02 with that account's bank.
    EXPECT_EQ(form->ed02->Text(), "招商银行上海分行");
    EXPECT_FALSE(form->CheckFailed);
    EXPECT_THAT(Shown(), IsEmpty());

    Enter(form, form->ed01, "Z99");
    // An unknown code sets CheckFailed and keeps the focus in ed01. Its error names the account
    // field.
    EXPECT_TRUE(form->CheckFailed);
    EXPECT_EQ(form->ActiveControl(), form->ed01);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
    EXPECT_THAT(Shown()[0].Text, HasSubstr("选择银行编号"));

    // Leaving the account empty clears the bank name and shows nothing new.
    Enter(form, form->ed01, "");
    EXPECT_EQ(form->ed02->Text(), "");
    EXPECT_EQ(Shown().size(), 1u) << "an empty account is no error";
}

// The currency is valid only as a currency kept and in use on the account in ed01 at the time the
// currency field is left.
TEST_F(Trqb58Test, TheCurrencyIsCheckedAgainstTheAccountTypedAtThatMoment) {
    TfrmTRQB58* form = InitializedForm();
    Enter(form, form->ed01, "A001");
    Enter(form, form->ed04, "USD");
    EXPECT_EQ(form->lbl041->Caption(), "美元");
    EXPECT_FALSE(form->CheckFailed);

    Enter(form, form->ed01, "A003");  // A003 keeps no USD, but the currency is not checked again
    EXPECT_EQ(form->lbl041->Caption(), "美元");
    EXPECT_THAT(Shown(), IsEmpty());

    // Entering and leaving ed04 without a new text is enough to run its exit check again.
    form->ed04->SetFocus();
    form->btnCancel->SetFocus();  // leaving the currency checks it against A003
    EXPECT_TRUE(form->CheckFailed);
    EXPECT_EQ(form->ActiveControl(), form->ed04);
    ASSERT_EQ(Shown().size(), 1u);
    // The refusal names the currency field by its caption, spaces included.
    EXPECT_THAT(Shown()[0].Text, HasSubstr("币    种"));

    Enter(form, form->ed01, "A002");
    Enter(form, form->ed04, "HKD");  // kept on A002, but not in use
    EXPECT_TRUE(form->CheckFailed);

    // An empty currency clears its name label without a refusal.
    Enter(form, form->ed04, "");
    EXPECT_EQ(form->lbl041->Caption(), "");
}

// The account lookup is opened through the F2 key handler. The currency lookup and the account's
// cancelled lookup are opened through their buttons.
TEST_F(Trqb58Test, LookupsFillCodeAndNameByF2AndByTheirButtons) {
    TfrmTRQB58* form = InitializedForm();
    form->ed01->SetFocus();
    ChooseInLookup("2");
    // The key is given with ed01 as the control it was pressed in, so the handler opens the
    // account lookup.
    vcl::WORD key = vcl::VK_F2;
    form->LookupKeyPressed(key, form->ed01);
    EXPECT_EQ(form->ed01->Text(), "A002");
    EXPECT_EQ(form->ed02->Text(), "招商银行上海分行");

    // The currency lookup lists the currencies in use on the account typed.
    ChooseInLookup("1");
    // The list offered is built from the account then in ed01 (A002). Row 1 there is RMB.
    form->F2Button1->Click();
    EXPECT_EQ(form->ed04->Text(), "RMB");
    EXPECT_EQ(form->lbl041->Caption(), "人民币");

    // A cancelled lookup changes nothing.
    vcl::HeadlessDriver().QueueAnswer(vcl::mrCancel);
    form->btn01->Click();
    EXPECT_EQ(form->ed01->Text(), "A002");
    EXPECT_EQ(form->ed02->Text(), "招商银行上海分行");
    // No answer is left over, which shows that the lookup window did open and took the mrCancel.
    EXPECT_EQ(vcl::HeadlessDriver().PendingAnswers(), 0);
}

// ---- The deposit status -----------------------------------------------------------------------------

TEST_F(Trqb58Test, TheMonthsDepositStatusRefusesOrConfirmsEveryRequest) {
    // For each account and currency, the answers queued for the dialog, whether BuildRequest
    // succeeds, and the message expected. A leading C in the message label means a warning that
    // can be answered, and an E means an error that refuses.
    const struct {
        const char* account;
        const char* currency;
        std::vector<vcl::TModalResult> answers;
        bool built;
        const char* message;  // the message asked, "" for none
    } cases[] = {
        {"A003", "RMB", {}, true, ""},                       // no status
        {"A001", "RMB", {vcl::mrOk}, true, "C 200012"},      // run, not confirmed: OK goes on
        {"A001", "RMB", {vcl::mrCancel}, false, "C 200012"}, // ... Cancel refuses
        {"A001", "USD", {}, false, "E 200280"},              // confirmed
        {"A002", "RMB", {}, false, "E 200488"},              // voided
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " " + c.currency);
        vcl::HeadlessDriver().Reset();
        TfrmTRQB58* form = InitializedForm();
        // SetText without leaving the field skips the exit checks. BuildRequest alone decides from
        // the deposit status.
        form->ed01->SetText(c.account);
        form->ed04->SetText(c.currency);
        // An answer is queued only where the warning is expected. An answer that nobody takes
        // would stay queued.
        for (const vcl::TModalResult answer : c.answers) vcl::HeadlessDriver().QueueAnswer(answer);
        EXPECT_EQ(form->BuildRequest(), c.built);
        if (*c.message) {
            ASSERT_EQ(Shown().size(), 1u);
            // The label's first letter picks the dialog type: C expects mtWarning, any other
            // letter mtError.
            EXPECT_EQ(Shown()[0].DialogType, c.message[0] == 'C' ? vcl::mtWarning : vcl::mtError);
            // The message names account, year-month and currency, in that order.
            EXPECT_THAT(Shown()[0].Text,
                        ::testing::ContainsRegex(std::string(c.account) + ".*202405.*" + c.currency));
        } else {
            EXPECT_THAT(Shown(), IsEmpty());
        }
        if (c.built) {
            // Request[2] holds the option values from index 1. The month is stored as 202405, not
            // in the displayed form 2024/05.
            const Variant& values = form->Request[2];
            EXPECT_EQ(values[1], Variant(c.account));
            EXPECT_EQ(values[2], Variant("202405"));
            EXPECT_EQ(values[3], Variant(c.currency));
            // Request[1][2] pairs the month's caption with its control name, ed03.
            EXPECT_EQ(form->Request[1][2], Variant::ArrayOf({"存款年月", "ed03"}));
        }
        form->Close();
        vcl::Application->ProcessMessages();
    }
}

// Each case replaces A003's RMB rows for 202405 with one row per letter, in row order. For
// example, N then Y is refused as confirmed, N then n only warns, and n, X, ? asks nothing.
TEST_F(Trqb58Test, AConfirmedOrVoidedRowWinsOverEarlierRowsAndOnlyKnownLettersCount) {
    const struct {
        std::vector<const char*> letters;  // statuses of the month's rows, in row order
        const char* message;               // what is asked, "" for nothing
    } cases[] = {
        {{"N", "Y"}, "E 200280"}, {{"x", "N"}, "E 200488"}, {{"y"}, "E 200280"},
        {{"n", "X", "?"}, ""},    {{"N", "n"}, "C 200012"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.letters));
        vcl::HeadlessDriver().Reset();
        // Every A003 row is removed first, so only the rows inserted for this case decide.
        CompanySql("DELETE FROM NOTTS WHERE TS001 = 'A003'");
        for (std::size_t i = 0; i < c.letters.size(); ++i)
            CompanySql("INSERT INTO NOTTS (TS001, TS002, TS003, TS004, TS005, TS012) VALUES ('A003', '202405', 'RMB', " +
                       std::to_string(i + 1) + ", '20240501', '" + c.letters[i] + "')");
        TfrmTRQB58* form = InitializedForm();
        form->ed01->SetText("A003");
        form->ed04->SetText("RMB");
        // mrCancel is queued so that a warning ends the build. Where no dialog comes, the unused
        // answer is cleared by the Reset further down.
        vcl::HeadlessDriver().QueueAnswer(vcl::mrCancel);
        form->BuildRequest();
        if (*c.message) {
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_EQ(Shown()[0].DialogType, c.message[0] == 'C' ? vcl::mtWarning : vcl::mtError);
        } else {
            EXPECT_THAT(Shown(), IsEmpty());
        }
        // Drops any unused answer before Close, so it cannot answer a dialog from the next case.
        vcl::HeadlessDriver().Reset();
        form->Close();
        vcl::Application->ProcessMessages();
    }
}

TEST_F(Trqb58Test, AQuoteInTheCodesStaysInsideTheStatusQuery) {
    // Every quote in the account is doubled, so the whole text stays one literal compared with
    // TS001.
    EXPECT_EQ(TfrmTRQB58::DepositStatusSql("A001' OR '1'='1", "202405", "RMB"),
              "select TS001,TS012 FROM $$NOTTS AS NOTTS where TS001='A001'' OR ''1''=''1' AND TS002='202405' AND "
              "TS003='RMB'");
    // The confirmed month of A001/USD stays refused whatever the account text tries.
    TfrmTRQB58* form = InitializedForm();
    // With the quotes kept inside the literal, no row has this account. There is no status, so the
    // request is built and nothing is asked, while A001/USD stays confirmed.
    form->ed01->SetText("x' OR TS012='Y");
    form->ed04->SetText("USD");
    EXPECT_TRUE(form->BuildRequest());
    EXPECT_THAT(Shown(), IsEmpty());
}

// A status that cannot be read may be a confirmed month: neither a direct
// run nor a background request is registered, and the user is told why.
TEST_F(Trqb58Test, AStatusThatCannotBeReadRefusesEveryRunAndRegistersNothing) {
    // Each case breaks the company database in its own way and clicks one of the run buttons. Each
    // must end in a single error with the database's reason, no request state and no registered
    // request.
    const struct {
        const char* fault;
        const char* reason;
        const char* button;
    } cases[] = {
        {"company database locked", "database is locked", "btnQuery"},
        {"company database locked", "database is locked", "btnOk"},
        {"status table missing", "no such table", "btnQuery"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " " + c.button);
        vcl::HeadlessDriver().Reset();
        TfrmTRQB58* form = InitializedForm();
        Enter(form, form->ed01, "A001");
        Enter(form, form->ed04, "USD");
        // The button is found by its component name. It gets the focus the way a mouse click would
        // give it.
        auto* button = dynamic_cast<vcl::TButton*>(form->FindComponent(c.button));
        ASSERT_NE(button, nullptr);
        button->SetFocus();
        {
            std::unique_ptr<adotest::ScopedExclusiveLock> lock;
            // The lock or the renamed table is in place only for the Click. The inner block ends
            // before the results are checked.
            if (std::string(c.fault) == "company database locked") lock = LockCompanyDatabase();
            else CompanySql("ALTER TABLE NOTTS RENAME TO NOTTS_AWAY");
            button->Click();
        }
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
        EXPECT_THAT(Shown()[0].Text, StartsWith("无法读取公司资料，程序无法执行！"));
        EXPECT_THAT(Shown()[0].Text, HasSubstr(c.reason));
        // RequestState 0 and an empty VXREQUEST show that nothing reached the application server.
        EXPECT_EQ(form->RequestState, 0);
        EXPECT_EQ(ServerRows("SELECT COUNT(*) FROM VXREQUEST")[0][0].AsInteger(), 0);
        // The table is renamed back so the next case finds NOTTS in its place.
        if (std::string(c.fault) != "company database locked") CompanySql("ALTER TABLE NOTTS_AWAY RENAME TO NOTTS");
        form->Close();
        vcl::Application->ProcessMessages();
    }
}

// ---- Host values and schemes ------------------------------------------------------------------------

TEST_F(Trqb58Test, HostValuesFillTheNamedControlsAndAnEmptyMonthIsTheCurrentOne) {
    TfrmTRQB58* form = InitializedForm();
    form->ed03->SetText("");
    // Values come as name and value pairs. An empty value for ed03 brings back the current month,
    // shown as 2024/05.
    EXPECT_TRUE(form->ApplyHostOptionValues(Variant::ArrayOf({"ed01", "A003", "ed03", "", "ed04", "RMB"})));
    EXPECT_EQ(form->ed01->Text(), "A003");
    EXPECT_EQ(form->ed03->Text(), "2024/05");
    EXPECT_EQ(form->ed04->Text(), "RMB");

    EXPECT_TRUE(form->ApplyHostOptionValues(Variant::ArrayOf({"ed04", "USD", "ed02", "", "ed01", "A001"})));
    // The empty value given for ed02 also leaves the current month's text in ed02.
    EXPECT_EQ(form->ed02->Text(), "2024/05");
    // An unknown control name makes the call return false. The pairs before and after it are still
    // applied, as the next two expectations show.
    EXPECT_FALSE(form->ApplyHostOptionValues(Variant::ArrayOf({"ed01", "A002", "edNone", "x", "ed04", "HKD"})));
    EXPECT_EQ(form->ed01->Text(), "A002");
    EXPECT_EQ(form->ed04->Text(), "HKD");
}

// The program's options in tab order make its scheme; opening one sets the
// saved month and checks the saved codes once all of them are in place.
class TSchemeProbeForm : public TfrmTRQB58 {
public:
    using TfrmTRQB58::TfrmTRQB58;
    using TfrmTRQB58::SchemeControlList;
};

TEST_F(Trqb58Test, ASchemeKeepsTheFourTextsAndRestoresItsOwnMonth) {
    // This form is owned by owned instead of holders_, so Alive does not track it. The subclass
    // only makes the protected SchemeControlList visible.
    auto* form = vcl::CreateForm<TSchemeProbeForm>(nullptr);
    const vcl::TOwnedPtr<TSchemeProbeForm> owned(form);
    form->SetModuleFileName(os::ExecutableFolder() + "TRQB58C.so");
    form->SessionObject = NewSession();
    ASSERT_TRUE(form->Initialize(Variant::ArrayOf({"DS", "VXDEMO", "DEMO", 0, ""})));
    // The scheme lists the option texts in tab order: account, currency, bank name, month.
    EXPECT_EQ(form->SchemeControlList, "ed01.text;ed04.text;ed02.text;ed03.text;");

    form->Show();
    // The scheme's values follow the list order, separated by CRLF. The saved month 202403 comes
    // back in the display style as 2024/03.
    EXPECT_TRUE(form->ApplyScheme(form->SchemeControlList, "A001\r\nUSD\r\nsaved name\r\n202403"));
    EXPECT_EQ(form->ed03->Text(), "2024/03");
    EXPECT_EQ(form->ed01->Text(), "A001");
    EXPECT_EQ(form->ed04->Text(), "USD");
}

// A scheme opened over other values: the currency is checked against the
// scheme's own account, once, and an unknown account is reported alone.
TEST_F(Trqb58Test, OpeningASchemeChecksItsCodesOnceAllAreInPlace) {
    struct Case {
        const char* name;
        const char* account;
        const char* currency;
        const char* bank;
        const char* currencyName;
        std::vector<std::string> shown;
    };
    // All three schemes are saved first and opened afterwards, each one over values that differ
    // from its own.
    const Case cases[] = {
        {"fitting codes", "A002", "RMB", "招商银行上海分行", "人民币", {}},
        {"foreign currency", "A002", "USD", "招商银行上海分行", "", {"[币    种]输入的资料不存在，请重新输入！"}},
        {"unknown account", "Z999", "RMB", "", "", {"[选择银行编号]输入的资料不存在，请重新输入！"}},
    };
    auto* form = vcl::CreateForm<TSchemeProbeForm>(nullptr);
    const vcl::TOwnedPtr<TSchemeProbeForm> owned(form);
    form->SetModuleFileName(os::ExecutableFolder() + "TRQB58C.so");
    form->SessionObject = NewSession();
    ASSERT_TRUE(form->Initialize(Variant::ArrayOf({"DS", "VXDEMO", "DEMO", 0, ""})));
    form->Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->ed01->SetText(c.account);
        form->ed04->SetText(c.currency);
        // Saves the current texts of the listed controls under the case's name.
        ASSERT_TRUE(form->SaveScheme(form->SchemeControlList, c.name, false));
    }
    ASSERT_TRUE(form->LoadSchemeList());
    // Before each open, the fields are set to A001 and USD with matching names, so any text that
    // changes afterwards came from the scheme or from its checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->ed01->SetText("A001");
        form->ed02->SetText("中国银行北京分行");
        form->ed04->SetText("USD");
        form->lbl041->SetCaption("美元");
        vcl::HeadlessDriver().Reset();
        const vcl::TListItems& items = *form->lstCondition->Items();
        form->lstCondition->SetFocus();  // the user picks the scheme in the list
        // Selects the list item whose caption is the scheme's name. If no caption matches, nothing
        // is selected.
        for (int i = 0; i < items.Count(); ++i) {
            if (items[i]->Caption() == c.name) form->lstCondition->SetSelected(items[i]);
        }
        form->btnOpen->Click();
        EXPECT_EQ(form->ed01->Text(), c.account);
        EXPECT_EQ(form->ed04->Text(), c.currency);
        EXPECT_EQ(form->ed02->Text(), c.bank);
        // The currency name is checked only when no refusal is expected, because a refused
        // currency leaves its label unchecked here.
        if (c.shown.empty()) EXPECT_EQ(form->lbl041->Caption(), c.currencyName);
        std::vector<std::string> shown;
        for (const vcl::TShownDialog& dialog : Shown()) shown.push_back(dialog.Text);
        // The exact list of dialogs: none for fitting codes, and only the one refusal otherwise.
        // An unknown account therefore brings no second message about the currency.
        EXPECT_EQ(shown, c.shown);
    }
}

// A value refused by its exit check runs nothing: neither the mouse click that
// left the control nor a click by code while the control holds the focus.
TEST_F(Trqb58Test, ARunButtonDoesNothingWhileTheFocusedValueIsRefused) {
    // A value refused by an exit check must block a run. The cases cover the account on the first
    // page and the print date on the system page, each with a mouse click and with a click by
    // code.
    const struct {
        const char* name;
        bool onSystemPage;
        const char* text;
        bool byMouse;
        const char* message;
    } cases[] = {
        {"unknown account, clicked", false, "Z99", true, "选择银行编号"},
        {"unknown account, by code", false, "Z99", false, "选择银行编号"},
        {"wrong print date, clicked", true, "2024/13/45", true, "000005"},
        {"wrong print date, by code", true, "2024/13/45", false, "000005"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vcl::HeadlessDriver().Reset();
        TfrmTRQB58* form = InitializedForm();
        // Valid account and currency come first, so the only fault left is the text set in the
        // case.
        Enter(form, form->ed01, "A003");
        Enter(form, form->ed04, "RMB");
        vcl::TCustomEdit* edit = form->ed01;
        if (c.onSystemPage) {
            form->pgOption->SetActivePage(form->tsOption2);
            edit = form->edPrintDate;
        }
        edit->SetFocus();
        edit->SetText(c.text);
        // The mouse click moves the focus and fires the edit's exit check. A click by code leaves
        // the focus in the edit, so the button's own check has to find the refusal.
        if (c.byMouse) vcl::ClickControl(*form->btnQuery);
        else form->btnQuery->Click();
        EXPECT_EQ(form->RequestState, 0) << form->MessageTexts;
        // The focus stays in the refused edit in both ways of clicking.
        EXPECT_EQ(form->ActiveControl(), edit);
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
        // The message text and the message codes are searched together, because the print date's
        // refusal expects the code 000005 to appear there.
        EXPECT_THAT(Shown()[0].Text + form->MessageCodes, HasSubstr(c.message));
        EXPECT_EQ(ServerRows("SELECT COUNT(*) FROM VXREQUEST"), Variant::ArrayOf({Variant::ArrayOf({0})}));
        // Release frees the form on the next ProcessMessages, so each case starts with its own
        // fresh form.
        form->Release();
        vcl::Application->ProcessMessages();
    }
}

// After a refused value is corrected, the page keys and Enter on the page's
// last control check it again and turn the page; a value still refused keeps
// the page and says why.
TEST_F(Trqb58Test, TheOptionPageTurnsOnceTheRefusedValueIsCorrected) {
    // Each case gives the page-turning key and its modifiers. onCurrency selects the currency
    // field, the last control of the page, in place of the account.
    const struct {
        const char* name;
        vcl::WORD key;
        vcl::TShiftState shift;
        bool onCurrency;
    } cases[] = {
        {"Ctrl+Tab", vcl::VK_TAB, {vcl::ssCtrl}, false},
        {"Ctrl+Page Down", vcl::VK_NEXT, {vcl::ssCtrl}, false},
        {"Enter on the page end", vcl::VK_RETURN, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vcl::HeadlessDriver().Reset();
        TfrmTRQB58* form = InitializedForm();
        // For the currency case a valid account is entered first, so that only the currency is
        // refused.
        if (c.onCurrency) Enter(form, form->ed01, "A003");
        vcl::TEdit* edit = c.onCurrency ? form->ed04 : form->ed01;
        Enter(form, edit, "ZZZ");
        ASSERT_TRUE(form->CheckFailed);
        ASSERT_EQ(form->ActiveControl(), edit);

        // The first press checks the value again while it is still refused. The page stays, and a
        // second dialog repeats the refusal.
        vcl::PressKey(*edit, c.key, c.shift);
        EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption1) << "still refused";
        EXPECT_EQ(Shown().size(), 2u) << "the refusal is said again";

        edit->SetText(c.onCurrency ? "RMB" : "A003");
        // After the correction the same key clears CheckFailed and turns to tsOption2 with no new
        // dialog, so two dialogs is still the count.
        vcl::PressKey(*edit, c.key, c.shift);
        EXPECT_FALSE(form->CheckFailed);
        EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption2);
        EXPECT_EQ(Shown().size(), 2u);
        form->Release();
        vcl::Application->ProcessMessages();
    }
}

// ---- The direct run ---------------------------------------------------------------------------------

TEST_F(Trqb58Test, ADirectRunRegistersRunsInProcessWritesTheTaskMessageAndEndsTheRequest) {
    TfrmTRQB58* form = InitializedForm();
    Enter(form, form->ed01, "A003");
    Enter(form, form->ed04, "RMB");
    // Turning the log switch on makes the end message include the server part's deposit lines.
    form->chkLog->SetChecked(true);
    form->btnQuery->SetFocus();  // as the user's click does
    form->btnQuery->Click();
    // RequestState 1 means the request was registered and run. On failure the form's message texts
    // are printed.
    ASSERT_EQ(form->RequestState, 1) << form->MessageTexts;
    const std::string number = rtl::VarToStr(form->RequestNumber);
    // The first request of a fresh installation is numbered 00000001, eight digits.
    EXPECT_EQ(number, "00000001");

    // The server part ran the month: the deposit has its interest and awaits confirmation.
    EXPECT_EQ(CompanyRows("SELECT TS008, TS012 FROM NOTTS WHERE TS001 = 'A003' AND TS002 = '202405'"),
              Variant::ArrayOf({Variant::ArrayOf({1750.0, "N"})}));
    // One task message of the program's definition; the definition without a template writes none.
    const std::string today = rtl::FormatDateTime("yyyymmdd", rtl::Now());
    const Variant messages = CompanyRows("SELECT TC001, TC002, TC003, TC006, TC008, TC009 FROM ADMTC");
    ASSERT_EQ(messages.Length(), 1);
    // Today's yyyymmdd followed by a six-digit sequence that starts at 000001.
    EXPECT_EQ(messages[0][0], Variant(today + "000001"));
    EXPECT_EQ(messages[0][1], Variant("DS"));
    // Only the XML declaration with its encoding, the start of the first R1 element (the user) and
    // the closing tag are fixed.
    EXPECT_THAT(messages[0][2].AsString(), StartsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"DS\""));
    EXPECT_THAT(messages[0][2].AsString(), testing::EndsWith("</Root>"));
    EXPECT_EQ(messages[0][3], Variant("银行存款月结已完成"));
    EXPECT_EQ(messages[0][4], Variant("银行存款月结批次已执行完毕，请核对各账户的月结结果。"));
    EXPECT_EQ(messages[0][5], Variant("4"));

    // The end message shows what the server part said, with the log switch's deposit lines.
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtInformation);
    EXPECT_THAT(Shown()[0].Text, StartsWith("处理完毕! TRQB58 month batch of A003 202405 RMB"));
    EXPECT_THAT(Shown()[0].Text, HasSubstr("line 1:"));
    // The request was registered for this client and ended by it.
    EXPECT_EQ(ServerRows("SELECT RQ002, RQ004, RQ014 FROM VXREQUEST WHERE RQ001 = '" + number + "'"),
              Variant::ArrayOf({Variant::ArrayOf({"TRQB58", "DS", "C"})}));
    const Variant log = ServerRows("SELECT RL006 FROM VXREQUESTLOG WHERE RL001 = '" + number + "' ORDER BY RL002");
    ASSERT_GE(log.Length(), 1);
    // The last log row, ordered by RL002, records that the client ended the request.
    EXPECT_THAT(log[log.HighBound()][0].AsString(), StartsWith("Ended by the client"));
    EXPECT_TRUE(form->btnQuery->Enabled());

    // The month now awaits confirmation: a second run asks, and its message is numbered next.
    vcl::HeadlessDriver().QueueAnswer(vcl::mrOk);
    form->btnQuery->Click();
    EXPECT_EQ(rtl::VarToStr(form->RequestNumber), "00000002");
    // The second task message takes the next sequence number of the same day.
    EXPECT_EQ(CompanyRows("SELECT TC001 FROM ADMTC ORDER BY TC001"),
              Variant::ArrayOf({Variant::ArrayOf({today + "000001"}), Variant::ArrayOf({today + "000002"})}));
    vcl::Application->ProcessMessages();
    // A direct run from the button leaves the form open, unlike the host command 5 in the next
    // test.
    EXPECT_TRUE(Alive(form));
}

TEST_F(Trqb58Test, HostCommandFiveRunsThePresetMonthAndCloses) {
    TfrmTRQB58* form = InitializedForm();
    // The parameters nest a flag and the command 5 with its own flag and the name and value pairs
    // for the options. The empty ed03 again means the current month.
    form->ApplyRunParameters(Variant::ArrayOf(
        {false, Variant::ArrayOf({5, Variant::ArrayOf({false, Variant::ArrayOf({"ed01", "A003", "ed03", "", "ed04",
                                                                                "RMB"})})})}));
    EXPECT_EQ(form->RequestState, 1) << form->MessageTexts;
    EXPECT_EQ(CompanyRows("SELECT TS012 FROM NOTTS WHERE TS001 = 'A003' AND TS002 = '202405'"),
              Variant::ArrayOf({Variant::ArrayOf({"N"})}));
    EXPECT_EQ(CompanyRows("SELECT COUNT(*) FROM ADMTC"), Variant::ArrayOf({Variant::ArrayOf({1})}));
    vcl::Application->ProcessMessages();
    // After a run asked for by the host with command 5, the form closes itself.
    EXPECT_FALSE(Alive(form));
}

// The form that could not reach its application server has said so; a run
// the host asks for afterwards says so again, in words, and sends nothing.
TEST_F(Trqb58Test, ARunWithoutAnApplicationServerSaysItCannotBeReached) {
    std::ofstream(install.clientFolder + "CoravelC.ini")
        << "[CodePage]\nUICodePage=936\nDBCodePage=936\n[Server Information]\nComputerName=localhost\nServerPort=1\n";
    for (const int mode : {1, 5}) {  // a background submit, a direct run
        SCOPED_TRACE(mode);
        vcl::HeadlessDriver().Reset();
        TfrmTRQB58* form = NewForm();
        EXPECT_FALSE(form->Initialize(Variant::ArrayOf({"DS", "VXDEMO", "DEMO", 0, ""})));
        form->ApplyRunParameters(Variant::ArrayOf(
            {false, Variant::ArrayOf({mode, Variant::ArrayOf({false, Variant::ArrayOf({"ed01", "A003", "ed03", "",
                                                                                       "ed04", "RMB"})})})}));
        // One dialog comes from Initialize and one from the run the host asked for, and both have
        // the same text.
        ASSERT_EQ(Shown().size(), 2u);
        for (const vcl::TShownDialog& shown : Shown()) EXPECT_EQ(shown.Text, "无法连接应用服务器，程序无法执行！");
        EXPECT_EQ(form->RequestState, 0);
        vcl::Application->ProcessMessages();
    }
    // Neither mode registered anything on the server, counted once after both cases.
    EXPECT_EQ(ServerRows("SELECT COUNT(*) FROM VXREQUEST")[0][0].AsInteger(), 0);
}

// The form's checks passed before the currency changed, so only the server part can refuse. The
// request is registered, then ended as failed.
TEST_F(Trqb58Test, AServerPartRefusalShowsItsReasonAndWritesNoMessage) {
    TfrmTRQB58* form = InitializedForm();
    form->ed01->SetText("A003");
    form->ed04->SetText("RMB");
    // The currency went out of use after it was checked: the server part refuses the month.
    CompanySql("UPDATE NOTMB SET MB004 = 'N' WHERE MB001 = 'A003'");
    // The click is given with no focus change, so no exit check runs again and the run goes ahead.
    form->btnQuery->Click();
    EXPECT_EQ(form->RequestState, 0) << "a refused run issued nothing the host must know";
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
    EXPECT_THAT(Shown()[0].Text, StartsWith("有问题! 原因: \r"));
    // The registered request ends as failed with the server part's reason.
    const Variant request = ServerRows("SELECT RQ008, RQ011 FROM VXREQUEST");
    ASSERT_EQ(request.Length(), 1);
    // RQ008 holds E, and RQ011 holds the server part's reason.
    EXPECT_EQ(request[0][0], Variant("E"));
    EXPECT_THAT(request[0][1].AsString(), HasSubstr("keeps no currency RMB"));
    EXPECT_EQ(CompanyRows("SELECT COUNT(*) FROM ADMTC"), Variant::ArrayOf({Variant::ArrayOf({0})}));
    // The month's status stays empty, so the refused run changed no deposit row.
    EXPECT_EQ(CompanyRows("SELECT TS012 FROM NOTTS WHERE TS001 = 'A003' AND TS002 = '202405'"),
              Variant::ArrayOf({Variant::ArrayOf({""})}));
}

// ---- The user's data restriction --------------------------------------------------------------------

// FIN01 may use the accounts A001 and A002 only (its rights' data
// restriction NOTMA.MA001); DS has no restriction.
TEST_F(Trqb58Test, TheAccountLookupOffersOnlyTheAccountsTheUserMayUse) {
    // The lookup must list exactly these accounts, joined by commas in the order the window shows
    // them.
    const struct {
        const char* user;
        const char* offered;
    } cases[] = {{"DS", "A001,A002,A003"}, {"FIN01", "A001,A002"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        vcl::HeadlessDriver().Reset();
        TfrmTRQB58* form = InitializedForm(c.user);
        std::string offered;
        // The action reads the captions of the lookup's rows and then cancels, so nothing is
        // chosen and no answer needs queuing.
        vcl::HeadlessDriver().QueueAction([&offered](vcl::TCustomForm& window) {
            const vcl::TListItems& items = *dynamic_cast<shell::TfrmLookup&>(window).lvRows->Items();
            // Each caption after the first is preceded by a comma.
            for (int i = 0; i < items.Count(); ++i) offered += (i ? "," : "") + items[i]->Caption();
            window.SetModalResult(vcl::mrCancel);
        });
        form->ed01->SetFocus();
        vcl::WORD key = vcl::VK_F2;
        form->LookupKeyPressed(key, form->ed01);
        EXPECT_EQ(offered, c.offered);
        form->Close();
        vcl::Application->ProcessMessages();
    }
}

// A restricted user meets the same refusal for an account outside the restriction as for a code
// that does not exist, with the same field named and the focus kept.
TEST_F(Trqb58Test, AnAccountOutsideTheUsersRestrictionIsRefusedLikeAnUnknownOne) {
    const struct {
        const char* user;
        const char* account;
        bool accepted;
    } cases[] = {
        {"DS", "A003", true},
        {"FIN01", "A001", true},
        {"FIN01", "A002", true},
        {"FIN01", "A003", false},
        {"FIN01", "Z99", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.account);
        vcl::HeadlessDriver().Reset();
        TfrmTRQB58* form = InitializedForm(c.user);
        Enter(form, form->ed01, c.account);
        EXPECT_EQ(form->CheckFailed, !c.accepted);
        if (c.accepted) {
            EXPECT_THAT(Shown(), IsEmpty());
        } else {
            EXPECT_EQ(form->ActiveControl(), form->ed01);
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
            EXPECT_THAT(Shown()[0].Text, HasSubstr("选择银行编号"));
        }
        form->Close();
        vcl::Application->ProcessMessages();
    }
}

// The form checks the account before it runs; the server part run in this
// process reads the user's restriction itself all the same.
TEST_F(Trqb58Test, TheServerPartInProcessRunsOnlyAccountsTheUsersRestrictionAllows) {
    // The server part is called directly, with no form check, to show that it applies the user's
    // restriction on its own.
    const struct {
        const char* user;
        const char* account;
        const char* says;  // the refusal; nullptr: the month runs
    } cases[] = {
        {"FIN01", "A003", "user FIN01 may not use bank account A003"},
        {"FIN01", "A001", nullptr},
        {"DS", "A003", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.account);
        // Clears TS011 and TS012 of every RMB row for 202405 before each case, so an N found
        // afterwards can only come from this case's run.
        CompanySql("UPDATE NOTTS SET TS011 = '', TS012 = '' WHERE TS002 = '202405' AND TS003 = 'RMB'");
        TfrmTRQB58* form = InitializedForm(c.user);
        // A one-dimensional array indexed 1 to 5, filled in order with account, month, currency, N
        // and 20240531.
        Variant values = Variant::CreateArray({{1, 5}});
        const Variant given[] = {c.account, "202405", "RMB", "N", "20240531"};
        for (int i = 1; i <= 5; ++i) values[i] = given[i - 1];
        // The request number, the program, the company and database names, the user, the class of
        // the server part and the fixed codes are passed as given here, with the values and the
        // count 1.
        const bool ran = form->RunServerPartInProcess("00000001", "TRQB58", "", "VXDEMO", c.user, "TRQB58S.Class1",
                                                      "B", "DEMO", values, 1, "000000010001");
        EXPECT_EQ(ran, c.says == nullptr) << form->MessageTexts;
        // A refusal must carry the server part's reason naming user and account.
        if (c.says) EXPECT_THAT(form->MessageTexts, HasSubstr(c.says));
        EXPECT_EQ(CompanyRows("SELECT TS012 FROM NOTTS WHERE TS001 = '" + std::string(c.account) +
                              "' AND TS002 = '202405' AND TS003 = 'RMB'"),
                  Variant::ArrayOf({Variant::ArrayOf({c.says ? "" : "N"})}));
        form->Close();
        vcl::Application->ProcessMessages();
    }
}

// ---- Identity and language ------------------------------------------------------------------------

TEST_F(Trqb58Test, TheModuleOfAnotherSubsystemIsRefusedWithE000036) {
    // The module file is that of QRSAR05, so the form takes that program id. Initialize still
    // returns true but records the code E;000036 and closes the form.
    TfrmTRQB58* form = NewForm("QRSAR05C.so");
    EXPECT_TRUE(form->Initialize(Variant::ArrayOf({"DS", "VXDEMO", "DEMO", 0, ""})));
    EXPECT_EQ(form->ProgramId, "QRSAR05");
    EXPECT_EQ(form->MessageCodes, "E;000036; ");
    vcl::Application->ProcessMessages();  // the form closes and frees itself
    EXPECT_FALSE(Alive(form));
}

TEST_F(Trqb58Test, PackagesOfTheClassChainApplyFromTheBaseFormToTheProgramForm) {
    // Writes a language package for one class into the client's CHS folder, creating the folder if
    // needed.
    const auto write = [this](const std::string& className, const std::string& xml) {
        const std::filesystem::path file(install.clientFolder + "MultiLanguage/CHS/" + className + ".Lng");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << xml;
    };
    write("TVXForm", R"(<TVXForm><lblToday Caption="基础"/><btnCancel Caption="关闭"/></TVXForm>)");
    write("TfrmBaseBatch", R"(<TfrmBaseBatch><lblToday Caption="批次日"/><chkLog Caption="写日志"/></TfrmBaseBatch>)");
    write("TfrmTRQB58", R"(<TfrmTRQB58><lblToday Caption="作业日"/><lbl01 Caption="银行"/></TfrmTRQB58>)");
    // The packages of the base classes and of the program class all apply. Where they name the
    // same control, the program class's text wins: lblToday comes from TfrmTRQB58, btnCancel only
    // from TVXForm and chkLog only from TfrmBaseBatch.
    TfrmTRQB58* form = InitializedForm();
    EXPECT_EQ(form->lblToday->Caption(), "作业日");
    EXPECT_EQ(form->btnCancel->Caption(), "关闭");
    EXPECT_EQ(form->chkLog->Caption(), "写日志");
    EXPECT_EQ(form->lbl01->Caption(), "银行");
    // The caption ends with the demo company's name in brackets.
    EXPECT_EQ(form->Caption(), "银行存款月结批次[示范科技股份有限公司]");
}

}  // namespace
