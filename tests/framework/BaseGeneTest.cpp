// The generic program form: session array, program identity, services,
// connection to the application server, run parameters, showing and pages.

#include "framework/BaseGene.h"

#include "ProgramFormFixture.h"

#include "platform/rtl/ComObj.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace frameworktest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using BaseGeneTest = ProgramFormTest;

// ---- Session array and program identity -------------------------------------------------------

TEST_F(BaseGeneTest, AFullSessionArrayAttachesTheServicesAndIdentifiesTheProgram) {
    // The single CheckValue on ADMMB is the program master lookup that supplies ProgramName and
    // WantLog. ProductID 37 on the validator shows that the product code is passed on to it.
    auto* form = InitializedForm();
    EXPECT_EQ(form->UserId, "ADMIN");
    EXPECT_EQ(form->CompanyId, "C01");
    EXPECT_EQ(form->DatabaseName, "COMPANYDB");
    EXPECT_EQ(form->HostWindow, 4711);
    EXPECT_EQ(form->ProgramId, "TRQB58");
    EXPECT_EQ(form->ServerClassName, "TRQB58S.Class1");
    EXPECT_EQ(form->ProgramName, "银行存款月结");
    EXPECT_EQ(form->ProgramCaption, "银行存款月结");
    EXPECT_TRUE(form->WantLog);
    EXPECT_EQ(form->CompanyTitle, "示范公司");
    EXPECT_EQ(form->ProductCode, 37);
    EXPECT_EQ(form->ProgramKind, "R");
    EXPECT_EQ(form->EnvironmentCount, 9);
    EXPECT_EQ(form->ReservedOptionCount, 1);
    EXPECT_EQ(form->OptionCount, 1);
    EXPECT_EQ(form->DateControls, "edPrintDate");
    // Initialize does not show the form; Visible stays false until Show is called.
    EXPECT_FALSE(form->Visible());
    EXPECT_THAT(session->Counter->SysInfoCompanies, ElementsAre("C01"));
    EXPECT_THAT(session->Validator->Calls, ElementsAre("CheckValue ADMMB 01 COMPANYDB"));
    EXPECT_EQ(session->Validator->ProductID, 37);
    EXPECT_TRUE(form->LookupService.IsEmpty());  // the generic form does not ask for the lookup window
    // An empty MessageCodes and no shown box mean that a full five-element session raises no
    // message at all.
    EXPECT_EQ(form->MessageCodes, "");
    EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(BaseGeneTest, ASecondInitializeIsRefusedWithoutTouchingAnything) {
    auto* form = InitializedForm();
    // The second array names another user, company and database; none of them replaces the first,
    // and SysInfoCompanies staying at one entry shows the settings are not read again.
    EXPECT_FALSE(form->Initialize(rtl::Variant::ArrayOf({"OTHER", "C02", "OTHERDB", 1, ""})));
    EXPECT_EQ(form->UserId, "ADMIN");
    EXPECT_EQ(form->CompanyId, "C01");
    EXPECT_EQ(session->Counter->SysInfoCompanies.size(), 1u);
}

TEST_F(BaseGeneTest, AThreeElementSessionReportsE000038AndTheFormClosesItself) {
    auto* form = NewForm();
    // A three-element array still makes Initialize return true. HostWindow stays 0 for lack of a
    // fourth element, and the form records E;000038, asks for its text and shows one error box.
    EXPECT_TRUE(form->Initialize(rtl::Variant::ArrayOf({"ADMIN", "C01", "COMPANYDB"})));
    EXPECT_EQ(form->HostWindow, 0);
    EXPECT_EQ(form->MessageCodes, "E;000038; ");
    EXPECT_EQ(form->ProgramId, "TRQB58");  // the session is still taken
    EXPECT_THAT(session->MessagesAsked, ElementsAre("E 000038"));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
    EXPECT_EQ(Shown()[0].Text, "E 000038 ");
    ASSERT_TRUE(Alive(form));  // closes once the message loop runs
    // ProcessMessages runs the queued close, after which the fixture no longer finds the form
    // alive.
    vcl::Application->ProcessMessages();
    EXPECT_FALSE(Alive(form));
}

TEST_F(BaseGeneTest, AFormOfAnotherSubsystemReportsE000036AndCloses) {
    auto* form = NewForm();
    // The name frmABCD01 does not match the program TRQB58 taken from the module; Initialize still
    // returns true, records E;000036 and queues the close.
    form->SetName("frmABCD01");
    EXPECT_TRUE(form->Initialize(FullSession()));
    EXPECT_EQ(form->MessageCodes, "E;000036; ");
    vcl::Application->ProcessMessages();
    EXPECT_FALSE(Alive(form));
}

TEST_F(BaseGeneTest, AnythingButASessionArrayIsReportedAsAFreeText) {
    auto* form = NewForm();
    // A plain string makes Initialize return false with E;-1, whose '-' marks a code that is
    // logged but not shown, as ParseMessageCode's Shown flag tests, so no box appears.
    EXPECT_FALSE(form->Initialize(rtl::Variant("ADMIN")));
    EXPECT_EQ(form->MessageCodes, "E;-1; ");
    EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(BaseGeneTest, TheProgramMasterGivesNameAndLogSwitchOrTheProgramIdStands) {
    // In the master row, the first element is the local name and the fifth is the log switch,
    // where "Y" turns WantLog on. With code page 437, the English name from ProgramMasterRow is
    // used when present, else the first element. A row too short to reach the fifth element, or no
    // row, leaves the program id as the name and logging off.
    const struct {
        const char* label;
        rtl::Variant row;  // empty: no record
        const char* uiCodePage;
        const char* name;
        bool wantLog;
    } cases[] = {
        {"record", ProgramMasterRow("银行存款月结", "Y"), "936", "银行存款月结", true},
        {"no log", ProgramMasterRow("银行存款月结", "N"), "936", "银行存款月结", false},
        {"English", ProgramMasterRow("银行存款月结", "Y"), "437", "Deposit month batch", true},
        {"English without name", rtl::Variant::ArrayOf({"月结", "", "", "", "Y"}), "437", "月结", true},
        {"short record", rtl::Variant::ArrayOf({"月结", ""}), "936", "TRQB58", false},
        {"no record", rtl::Variant(), "936", "TRQB58", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteClientIni("127.0.0.1", c.uiCodePage);
        // Records is cleared each round so that a row left by an earlier case cannot answer this
        // one.
        session->Validator->Records.clear();
        if (!c.row.IsEmpty()) session->Validator->Records["ADMMB/TRQB58"] = c.row;
        auto* form = InitializedForm();
        EXPECT_EQ(form->ProgramName, c.name);
        EXPECT_EQ(form->WantLog, c.wantLog);
    }
}

TEST_F(BaseGeneTest, EachServiceTheSessionCannotSupplyIsLeftEmptyAlone) {
    // The counter is withheld first: the validator still supplies the name, but the company title
    // and date settings fall back to style 1 and separator "/", and CallCounter returns an empty
    // variant instead of failing.
    session->HasCounter = false;
    auto* form = InitializedForm();
    EXPECT_TRUE(form->CounterService.IsEmpty());
    EXPECT_TRUE(form->ValidatorService.IsObject());
    EXPECT_EQ(form->ProgramName, "银行存款月结");
    EXPECT_EQ(form->CompanyTitle, "");
    EXPECT_EQ(form->GetDateStyle(), 1);
    EXPECT_EQ(form->GetDateSeparator(), "/");
    EXPECT_TRUE(form->CallCounter("SimpleSQL", rtl::Variant::ArrayOf({"select 1", "A"})).IsEmpty());

    session->HasCounter = true;
    // Then the validator is withheld: ProgramName falls back to the program id, and CheckValue
    // returns false without writing its output row.
    session->HasValidator = false;
    form = InitializedForm();
    EXPECT_TRUE(form->CounterService.IsObject());
    EXPECT_EQ(form->ProgramName, "TRQB58");
    rtl::Variant row = "untouched";
    EXPECT_FALSE(form->CheckValue("NOTMA", "01", rtl::Variant::ArrayOf({"B01"}), row));
    EXPECT_EQ(row, rtl::Variant("untouched"));
}

// A counter service that cannot read the settings means a company database
// out of reach: the form says so with the reason (a ";" in it would split
// the message's arguments), asks the company data nothing more, and closes.
TEST_F(BaseGeneTest, SettingsThatCannotBeReadRefuseTheSessionInWords) {
    session->Counter->SysInfoError = "database is locked; waited 1500 ms";
    auto* form = NewForm();
    // Unlike the short-session refusal, Initialize returns false here.
    EXPECT_FALSE(form->Initialize(FullSession()));
    // The reason becomes the single argument of E;000039; the trailing space separates codes, as
    // in the multi-code strings of the connection tests.
    EXPECT_EQ(form->MessageCodes, "E;000039;database is locked, waited 1500 ms; ");
    EXPECT_THAT(session->MessagesAsked, ElementsAre("E 000039"));
    EXPECT_THAT(session->Validator->Calls, ::testing::IsEmpty());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
    EXPECT_THAT(Shown()[0].Text, ::testing::HasSubstr("database is locked, waited 1500 ms"));
    vcl::Application->ProcessMessages();
    EXPECT_FALSE(Alive(form));
}

TEST_F(BaseGeneTest, ValidatorAndCounterCallsCarryTheSessionAndTheUsersLimits) {
    auto* form = InitializedForm();
    // The record has the shape of GetPower's answer. The seventh and eighth characters of YYYYYYYN
    // set LookupRightA and LookupRightB, and DEPT with count 1 and D01 becomes the data
    // restriction.
    form->ApplyRights(rtl::Variant::ArrayOf({"", "1,2,3,YYYYYYYN,5,6", "", "", "DEPT", rtl::Variant::ArrayOf({1, "D01"})}));
    EXPECT_EQ(form->RightsNotices, 1);
    EXPECT_TRUE(form->LookupRightA);
    EXPECT_FALSE(form->LookupRightB);

    session->Validator->Records["NOTMA/B01"] = rtl::Variant::ArrayOf({"B01", "第一银行"});
    rtl::Variant row;
    EXPECT_TRUE(form->CheckValue("NOTMA", "01", rtl::Variant::ArrayOf({"B01"}), row));
    EXPECT_EQ(row[1], rtl::Variant("第一银行"));
    EXPECT_FALSE(form->QueryData("NOTMB", "02", rtl::Variant::ArrayOf({"X"}), row));
    // BaseLimited shows the validator was handed the restriction built from the rights, each part
    // ended by \3.
    EXPECT_EQ(session->Validator->BaseLimited, "DEPT\3" "1\3" "D01\3");
    // The first call is the program master lookup made during Initialize; every call carries the
    // session's database.
    EXPECT_THAT(session->Validator->Calls, ElementsAre("CheckValue ADMMB 01 COMPANYDB", "CheckValue NOTMA 01 COMPANYDB",
                                                       "QueryData NOTMB 02 COMPANYDB"));

    // The method name reaches the counter upper-cased, SimpleSql becoming SIMPLESQL, and its third
    // argument carries company and database.
    EXPECT_EQ(form->CallCounter("SimpleSql", rtl::Variant::ArrayOf({"select 1", "A"})), rtl::Variant("answer"));
    ASSERT_EQ(session->Counter->CounterCalls.size(), 1u);
    const std::vector<rtl::Variant>& call = session->Counter->CounterCalls[0];
    EXPECT_EQ(call[0], rtl::Variant("SIMPLESQL"));
    EXPECT_EQ(call[2], rtl::Variant::ArrayOf({"C01", "COMPANYDB"}));
}

TEST_F(BaseGeneTest, AStandAloneTestProgramInitialisesItselfWithTheTestSession) {
    auto testSession = std::make_shared<TFakeSession>();
    testSession->Validator->Records["ADMMB/TRQB58"] = ProgramMasterRow("测试程序", "N");
    const rtl::ClassRegistration registration("TesselWorkCenter.Manager",
                                              [&] { return std::static_pointer_cast<rtl::AutoObject>(testSession); });
    // A module path without a library extension marks a stand-alone program. The form then
    // initialises itself from the session created through the registration above, which lives only
    // for this test, and from which the user 796 and company QWTest60 come.
    auto* form = NewForm("/home/dev/trqb58c");
    EXPECT_TRUE(form->StandAlone);
    EXPECT_EQ(form->UserId, "796");
    EXPECT_EQ(form->CompanyId, "QWTest60");
    EXPECT_EQ(form->DatabaseName, "QWTest60");
    EXPECT_EQ(form->ProgramId, "TRQB58");
    // A stand-alone run puts a marker in the brackets where the company title would go.
    EXPECT_EQ(form->Caption(), "测试程序[您现在运行的是Exe版本!]");
    // Three elements only; reported before the test session exists.
    EXPECT_EQ(form->MessageCodes, "E;000038; ");
    ASSERT_EQ(Shown().size(), 1u);
    // With no session yet to ask for the text, the box shows a fallback naming type and id.
    EXPECT_EQ(Shown()[0].Text, "Can not Get Message\rType= E, ID= 000038 ");
    // The stand-alone path has already initialised the form, so a further Initialize is refused.
    EXPECT_FALSE(form->Initialize(FullSession()));
    vcl::Application->ProcessMessages();
    EXPECT_FALSE(Alive(form));
}

// ---- Connection to the application server -------------------------------------------------------

// An in-process application server that counts how often it was created.
int localServersMade = 0;
// The registration is a namespace-scope object, so the class can be created in every test of this
// file; each creation bumps the counter.
const rtl::ClassRegistration localServer("Test.LocalServer", [] {
    ++localServersMade;
    return std::make_shared<rtl::DispatchObject>("Test.LocalServer");
});

TEST_F(BaseGeneTest, TheLocalMachinesServerIsCreatedInProcess) {
    WriteClientIni("127.0.0.1;10.0.0.9", "");
    auto* form = NewForm();
    form->ServerName = "Test.LocalServer";
    // The counter is reset just before Initialize because the registration is shared by every test
    // here.
    localServersMade = 0;
    EXPECT_TRUE(form->Initialize(FullSession()));
    EXPECT_EQ(localServersMade, 1);
    EXPECT_TRUE(form->LocalServer);
    ASSERT_TRUE(form->AppServer.IsObject());
    EXPECT_EQ(form->AppServer.AsObject()->ClassName(), "Test.LocalServer");
    EXPECT_TRUE(form->MainMidas->Connected());
    EXPECT_EQ(form->MainMidas->Address(), "127.0.0.1");
    EXPECT_EQ(form->MainMidas->Port(), 211);
}

TEST_F(BaseGeneTest, WithoutAServerNameTheAddressIsSetButNothingConnects) {
    // Neither address is the local machine, and without a ServerName only the first address is
    // taken: no broker, no app server object.
    WriteClientIni("10.0.0.9;10.0.0.10", "");
    auto* form = InitializedForm();
    EXPECT_EQ(form->MainMidas->Address(), "10.0.0.9");
    EXPECT_EQ(form->MainMidas->ObjectBroker(), nullptr);
    EXPECT_FALSE(form->MainMidas->Connected());
    EXPECT_TRUE(form->AppServer.IsEmpty());
    EXPECT_FALSE(form->LocalServer);
}

TEST_F(BaseGeneTest, NoConnectionReportsE000006AfterTheReasonAndCloses) {
    // ";" lists no server, so the reason is E;000016; an unregistered in-process class puts its
    // name in the reason. Either way the codes are the logged-only E;-1 carrying the reason, then
    // the shown E;000006.
    const struct {
        const char* label;
        const char* servers;
        const char* serverName;
        const char* reason;
    } cases[] = {
        {"no server configured", ";", "Test.LocalServer", "E;000016"},
        {"unknown in-process class", "127.0.0.1", "Test.Missing", "Test.Missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteClientIni(c.servers, "");
        auto* form = NewForm();
        form->ServerName = c.serverName;
        session->MessagesAsked.clear();
        // The message log and the dialog driver are reset each round so that only this form's box
        // is counted.
        Driver().Reset();
        EXPECT_FALSE(form->Initialize(FullSession()));
        EXPECT_EQ(form->MessageCodes, "E;-1; E;000006; ");
        EXPECT_THAT(form->MessageTexts, ::testing::HasSubstr(c.reason));
        EXPECT_THAT(session->MessagesAsked, ElementsAre("E 000006"));
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
        vcl::Application->ProcessMessages();
        EXPECT_FALSE(Alive(form));
    }
}

// The close posted for the short session arrives while the E 000006 box
// shows; the form must outlive the box and close after it.
TEST_F(BaseGeneTest, AShortSessionWithoutConnectionClosesAfterItsLastMessage) {
    // ";" leaves no server, so after the short session's E;000038 the connection adds E;-1 and
    // E;000006.
    WriteClientIni(";", "");
    auto* form = NewForm();
    form->ServerName = "Test.LocalServer";
    EXPECT_FALSE(form->Initialize(rtl::Variant::ArrayOf({"ADMIN", "C01", "COMPANYDB"})));
    EXPECT_EQ(form->MessageCodes, "E;000038; E;-1; E;000006; ");
    ASSERT_TRUE(Alive(form));
    vcl::Application->ProcessMessages();
    EXPECT_FALSE(Alive(form));
}

// A refused session closes the form also when its reason cannot be shown.
TEST_F(BaseGeneTest, ARefusedSessionClosesEvenWhenTheMessageServiceFails) {
    const struct {
        const char* label;
        rtl::Variant params;
        const char* servers;
        const char* code;
    } cases[] = {
        {"short session", rtl::Variant::ArrayOf({"ADMIN", "C01", "COMPANYDB"}), "127.0.0.1", "E;000038"},
        {"no connection", FullSession(), ";", "E;000006"},
    };
    // MessagesFail makes the fake message service fail for both cases; the form still records the
    // code and a fallback text.
    session->MessagesFail = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteClientIni(c.servers, "");
        auto* form = NewForm();
        form->ServerName = "Test.LocalServer";
        // The return value goes unchecked because the two cases differ in it.
        form->Initialize(c.params);
        EXPECT_THAT(form->MessageCodes, ::testing::HasSubstr(c.code));
        EXPECT_THAT(form->MessageTexts, ::testing::HasSubstr("The message service is not available"));
        vcl::Application->ProcessMessages();
        EXPECT_FALSE(Alive(form));
    }
}

TEST_F(BaseGeneTest, AServerThatCannotBeReachedIsNoConnection) {
    // The ini names a computer and a port instead of a server list; with ServerPort 1 nothing
    // answers, so the codes end with E;000006 and LocalServer stays false.
    WriteFile("client/CoravelC.ini", "[Server Information]\nComputerName=localhost\nServerPort=1\n");
    auto* form = NewForm();
    form->ServerName = "ReportCounterS.dmReportCounter";
    EXPECT_FALSE(form->Initialize(FullSession()));
    EXPECT_THAT(form->MessageCodes, ::testing::EndsWith("E;000006; "));
    EXPECT_FALSE(form->LocalServer);
    // ProcessMessages lets the queued close run before the fixture tears down.
    vcl::Application->ProcessMessages();
}

// ---- Run parameters -------------------------------------------------------------------------------

rtl::Variant RunRequest(int mode, rtl::Variant options) {
    // Builds [false, [mode, options]], leaving options out when empty; mode 1 with ValueOptions
    // gives [false, [1, [false, [ed01, B01]]]].
    std::vector<rtl::Variant> request{mode};
    if (!options.IsEmpty()) request.push_back(std::move(options));
    return rtl::Variant::ArrayOf({false, rtl::Variant::ArrayOf(std::move(request))});
}

rtl::Variant ValueOptions() {
    // The leading false marks plain values, which pass through the form's AcceptValues.
    return rtl::Variant::ArrayOf({false, rtl::Variant::ArrayOf({"ed01", "B01"})});
}

rtl::Variant NamedOptions(const std::string& controlName) {
    // The leading true marks options addressed by control: each caption pair names a caption and
    // the control that takes the matching value, here one date.
    const rtl::Variant captions = rtl::Variant::ArrayOf({rtl::Variant::ArrayOf({"制表日期", controlName})});
    return rtl::Variant::ArrayOf({true, rtl::Variant::ArrayOf({captions, rtl::Variant::ArrayOf({"20030507"})})});
}

TEST_F(BaseGeneTest, TheRunModeDecidesBetweenFillingPressingOkAndACommand) {
    // Mode 0 only fills; 1 fills and presses OK once; 2 does the same with Interactive off. Mode 5
    // turns Interactive off and queues a command without an OK click, but not when AcceptValues
    // refuses. Refused, missing or empty values leave AutoRun off, while named options run even
    // with AcceptValues false. Converted is set in every case.
    const struct {
        const char* label;
        int mode;
        rtl::Variant options;
        bool accept;
        bool interactive;
        bool autoRun;
        int okClicks;
        std::vector<int> commands;
    } cases[] = {
        {"fill only", 0, ValueOptions(), true, true, false, 0, {}},
        {"fill and run", 1, ValueOptions(), true, true, true, 1, {}},
        {"fill and run silently", 2, ValueOptions(), true, false, true, 1, {}},
        {"values refused", 1, ValueOptions(), false, true, false, 0, {}},
        {"no values", 1, rtl::Variant(), true, true, false, 0, {}},
        {"empty values", 1, rtl::Variant::ArrayOf({false, rtl::Variant::ArrayOf({})}), true, true, false, 0, {}},
        {"command", 5, ValueOptions(), true, false, true, 0, {5}},
        {"command refused", 5, ValueOptions(), false, false, false, 0, {}},
        {"named controls", 1, NamedOptions("edPrintDate"), false, true, true, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto* form = InitializedForm();
        // AcceptValues is set before the request because it decides the outcome.
        form->AcceptValues = c.accept;
        form->ApplyRunParameters(RunRequest(c.mode, c.options));
        EXPECT_EQ(form->Interactive, c.interactive);
        EXPECT_EQ(form->AutoRun, c.autoRun);
        EXPECT_EQ(form->OkClicks, c.okClicks);
        EXPECT_EQ(form->Commands, c.commands);
        EXPECT_TRUE(form->Converted);
    }
}

TEST_F(BaseGeneTest, NamedOptionsMustNameControlsThatTakeAValue) {
    for (const char* name : {"edMissing", "Panel1", "MainMidas"}) {
        SCOPED_TRACE(name);
        auto* form = InitializedForm();
        session->MessagesAsked.clear();
        // edMissing, Panel1 and MainMidas all lead to the same outcome: warning W 000014 is asked
        // for, there is no OK click and HostValues stays empty.
        form->ApplyRunParameters(RunRequest(1, NamedOptions(name)));
        EXPECT_THAT(session->MessagesAsked, ElementsAre("W 000014"));
        EXPECT_EQ(form->OkClicks, 0);
        EXPECT_THAT(form->HostValues, IsEmpty());
    }
}

TEST_F(BaseGeneTest, ARunRequestThatIsNoArrayChangesNothing) {
    auto* form = InitializedForm();
    form->Interactive = false;
    for (const rtl::Variant& request : {rtl::Variant(), rtl::Variant::Null(), rtl::Variant(2)}) {
        // An empty, a null and a numeric request are ignored: Interactive keeps the false set
        // above, and Converted stays unset, unlike every case of the mode test.
        form->ApplyRunParameters(rtl::Variant::ArrayOf({false, request}));
        EXPECT_FALSE(form->Interactive);
        EXPECT_FALSE(form->Converted);
    }
}

// ---- Showing, pages and closing -------------------------------------------------------------------

TEST_F(BaseGeneTest, ShowingCaptionsTheProgramWithTheCompanyAndFocusesTheFirstEnabledControl) {
    auto* form = InitializedForm();
    // The disabled edit comes before the enabled one on tsOption1, and page index 1 is chosen
    // before Show. Yet Show returns to tsOption1 and focuses the first enabled control, recording
    // it in LastFocused; the caption is the program name with the company title in brackets.
    auto* disabled = new vcl::TEdit(form);
    disabled->SetParent(form->tsOption1);
    disabled->SetEnabled(false);
    auto* second = new vcl::TEdit(form);
    second->SetParent(form->tsOption1);
    form->pgOption->SetActivePageIndex(1);
    form->Show();
    EXPECT_EQ(form->Caption(), "银行存款月结[示范公司]");
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption1);
    EXPECT_EQ(form->ActiveControl(), second);
    EXPECT_EQ(form->LastFocused, second);
    EXPECT_TRUE(form->Converted);
}

TEST_F(BaseGeneTest, TheSystemPageIsArrangedWhenFirstShown) {
    auto* form = InitializedForm();
    form->Show();
    // Show alone leaves the system page unarranged; the arrangement happens when tsOption2 first
    // becomes active.
    EXPECT_FALSE(form->SystemPageArranged);
    form->pgOption->SetActivePage(form->tsOption2);
    EXPECT_TRUE(form->SystemPageArranged);
    EXPECT_EQ(form->tsOption2->Font()->Size(), 9);
    EXPECT_EQ(form->lblToday->Left(), 8);
    EXPECT_EQ(form->lblToday->Top(), 12);
    EXPECT_EQ(form->edPrintDate->BoundsRect(), vcl::Bounds(60, 8, 85, form->edPrintDate->Height()));
    const int editHeight = form->edPrintDate->Height();
    // The button starts 2 pixels past the edit's right edge (60 + 85 = 145) and is square, at the
    // edit's height.
    EXPECT_EQ(form->btnPrintDate->BoundsRect(), vcl::Bounds(147, 8, editHeight, editHeight));

    form->lblToday->SetLeft(30);
    form->pgOption->SetActivePage(form->tsOption1);
    form->pgOption->SetActivePage(form->tsOption2);
    // The moved label keeps Left 30 after a second activation, so the page is arranged only once.
    EXPECT_EQ(form->lblToday->Left(), 30);
}

// The page change runs the focused control's exit check again, quietly, and
// decides on its answer alone: an earlier failure does not hold the page.
TEST_F(BaseGeneTest, APageChangeIsDecidedByTheFocusedControlsCheckRunAgain) {
    auto* form = InitializedForm();
    auto* edit = new vcl::TEdit(form);
    edit->SetName("edChecked");
    edit->SetParent(form->tsOption1);
    std::vector<bool> quiet;
    // The exit handler records QuietChecks on each run and sets CheckFailed from the text,
    // standing in for a program's own exit check.
    edit->OnExit = vcl::TNotifyEvent(form, "check", [&](vcl::TObject*) {
        quiet.push_back(form->QuietChecks);
        form->CheckFailed = edit->Text() == "bad";
    });
    form->Show();
    edit->SetFocus();
    edit->SetText("bad");
    // With "bad" the rerun check fails, so the page stays; QuietChecks is back to false
    // afterwards.
    form->pgOption->SelectNextPage(true);
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption1);
    EXPECT_TRUE(form->CheckFailed);
    EXPECT_FALSE(form->QuietChecks);
    edit->SetText("good");
    form->pgOption->SelectNextPage(true);
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption2);
    EXPECT_FALSE(form->CheckFailed);
    ASSERT_GE(quiet.size(), 2u);
    EXPECT_TRUE(quiet[0] && quiet[1]) << "the checks of the page change run quietly";

    form->CheckFailed = true;  // a failure no check stands behind any more
    // Going backward while "good" is in the edit, the rerun check clears the flag and the move
    // happens.
    form->pgOption->SelectNextPage(false);
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption1);
}

TEST_F(BaseGeneTest, CancelClosesAndFreesTheFormWhichLetsGoOfItsServices) {
    auto* form = InitializedForm();
    form->Show();
    // Taken while the form lives; once it is freed the count must drop, leaving the counter and
    // validator held by the fake session alone.
    const long sessionUsers = session.use_count();
    vcl::ClickControl(*form->btnCancel);
    vcl::Application->ProcessMessages();
    EXPECT_FALSE(Alive(form));
    EXPECT_LT(session.use_count(), sessionUsers);
    EXPECT_EQ(session->Counter.use_count(), 1);
    EXPECT_EQ(session->Validator.use_count(), 1);
}

}  // namespace
