// The batch form: the log switch among the reserved options, the direct run
// (registration, execution, end message, status) with its failures, the
// task messages written into ADMTC with their numbering, and when the direct
// run is offered.

#include "framework/BaseBatchCF.h"

#include "BaseOptFixture.h"

#include "platform/ado/VxADO.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace frameworktest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using rtl::Variant;

// The counter service answering the company database's connection string.
class TBatchCounter : public TFakeCounter {
public:
    // Set in SetUp to the SQLite company database in the client folder. It is the answer to the
    // RESULTCONNECTSTRING counter request.
    std::string ConnectionString;

    TBatchCounter() {
        // Every call's three arguments are recorded. Only the RESULTCONNECTSTRING key gets the
        // connection string; any other key gets an empty Variant.
        DefineMethod("GetCounter", 3, [this](Args& args) {
            CounterCalls.push_back({args[0], args[1], args[2]});
            return args[0].AsString() == "RESULTCONNECTSTRING" ? Variant(ConnectionString) : Variant();
        });
    }
};

// The application server with the direct-run calls, recording them.
class TBatchServer : public TFakeAppServer {
public:
    std::vector<std::vector<Variant>> Registrations;  // Request1
    std::vector<std::vector<Variant>> Executions;     // ExecSvrDLL
    std::vector<std::vector<Variant>> StatusUpdates;  // UpdateStatus1
    // One entry is pushed on each Request1 and ExecSvrDLL call, so a run that reaches execution
    // records exactly two.
    std::vector<vcl::TCursor> Cursors;                // the screen cursor during Request1 and ExecSvrDLL
    // The request number Request1 returns. Tests set it to "error" to make the registration fail.
    std::string Request1Answer = "00000007";
    std::string ExecutionSummary;  // what ExecSvrDLL answers
    bool FailExecution = false;

    TBatchServer() {
        // Records the screen cursor first, then the two arguments: the request and the computer
        // name.
        DefineMethod("Request1", 2, [this](Args& args) {
            Cursors.push_back(vcl::Screen->Cursor());
            Registrations.push_back({args[0], args[1]});
            return Variant(Request1Answer);
        });
        // All twelve arguments are copied in order. The call is recorded before the optional
        // throw, so a failing execution still counts as one attempt and leaves its cursor.
        DefineMethod("ExecSvrDLL", 12, [this](Args& args) {
            Cursors.push_back(vcl::Screen->Cursor());
            std::vector<Variant> call;
            for (std::size_t i = 0; i < args.Count(); ++i) call.push_back(args[i]);
            Executions.push_back(call);
            if (FailExecution) throw rtl::EOleError("the deposits of A001 202405 USD are confirmed");
            return Variant(ExecutionSummary);
        });
        // Accepts three or four arguments and keeps them all. The tests tell the success end
        // (three) from the failure end (four) by the count.
        DefineMethod("UpdateStatus1", rtl::ArgCount(3, 4), [this](Args& args) {
            std::vector<Variant> call;
            for (std::size_t i = 0; i < args.Count(); ++i) call.push_back(args[i]);
            StatusUpdates.push_back(call);
            return Variant();
        });
    }
};

// A batch program with one option of its own.
class TTestBatchForm : public TfrmBaseBatch {
public:
    // The program's own option, placed on the first option page and starting as "A003". It becomes
    // option index 1 in the request.
    vcl::TEdit* ed01;

    explicit TTestBatchForm(vcl::TComponent* owner) : TfrmBaseBatch(owner) {
        SetName("frmTRQB58");
        ed01 = new vcl::TEdit(this);
        ed01->SetName("ed01");
        ed01->SetParent(tsOption1);
        ed01->SetText("A003");
    }
    // The function-local static builds one class record on first use and chains it to the base
    // form's record.
    static const vcl::TClassInfo& StaticClass() {
        static const vcl::TClassInfo info("TTestBatchForm", &TfrmBaseBatch::StaticClass());
        return info;
    }
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // The base configuration runs first and is then narrowed to one own option. The test below
    // expects OptionCount 3 with 2 reserved.
    void ConfigureProgram() override {
        TfrmBaseBatch::ConfigureProgram();
        SetOptionCount(1);
    }
    // The base fills the reserved entries first; a false from it is passed on without touching
    // index 1. Index 1 holds the caption and the control name.
    bool GetOptionCaptions(Variant& captions, int offset) override {
        if (!TfrmBaseBatch::GetOptionCaptions(captions, offset)) return false;
        captions[1] = Variant::ArrayOf({"银行编号", "ed01"});
        return true;
    }
    // Follows the same order as the captions, so index 1 of the values lines up with caption index
    // 1.
    bool GetOptionValues(Variant& values, int offset) override {
        if (!TfrmBaseBatch::GetOptionValues(values, offset)) return false;
        values[1] = ed01->Text();
        return true;
    }
};

// TMCMC names the message group TRQB58M/01, and TMCMD rows are the definitions added per test.
// ADMTC receives the written messages, and ADMTD holds handled message numbers that count toward
// the day's numbering.
constexpr const char* kTaskTables = R"(
CREATE TABLE TMCMC (MC001 TEXT, MC002 TEXT, MC003 TEXT, MC005 TEXT);
CREATE TABLE TMCMD (MD001 TEXT, MD002 TEXT, MD003 INTEGER, MD004 TEXT, MD006 TEXT, MD007 TEXT);
CREATE TABLE ADMTC (TC001 TEXT PRIMARY KEY, TC002 TEXT, TC003 TEXT, TC004 TEXT, TC005 TEXT, TC006 TEXT,
    TC007 TEXT, TC008 TEXT, TC009 TEXT, COMPANY TEXT, CREATOR TEXT, CREATE_DATE TEXT, FLAG INTEGER);
CREATE TABLE ADMTD (TD001 TEXT PRIMARY KEY, TD004 TEXT);
INSERT INTO TMCMC VALUES ('TRQB58M', '01', '月结通知', 'trqb58');
)";

// A template: receivers and subject, body, the text of TC007.
std::string Template(const std::string& subject, const std::string& body) {
    // The three parts are joined by "||". The direct-run test shows the receivers becoming the
    // Root XML in TC003, the title becoming TC006, the body becoming TC008 with its bracketed
    // placeholders removed, and the last part becoming TC007.
    return R"(<MD007><Receiver><R1 ID="DS" Type="1" Msg="YNN"/></Receiver><Title Value=")" + subject +
           R"("/></MD007>||)" + body + "||TRQB58";
}

// The yyyymmdd date that prefixes each message number and TC004.
std::string Today() {
    return rtl::FormatDateTime("yyyymmdd", rtl::Now());
}

class BaseBatchTest : public FrameworkTest {
protected:
    std::shared_ptr<TFakeSession> session = std::make_shared<TFakeSession>();
    std::shared_ptr<TBatchServer> server = std::make_shared<TBatchServer>();
    std::shared_ptr<TBatchCounter> counter = std::make_shared<TBatchCounter>();
    // Optional so it can be opened once the connection string exists and closed in TearDown before
    // the base teardown.
    std::optional<ado::TVxADOConnection> company;

    // The counter is attached to the session before any form reads it. The class registration
    // makes the form's app-server object this fake. The company tables are created on the same
    // connection string the form will get back from GetCounter.
    void SetUp() override {
        FrameworkTest::SetUp();
        session->Counter = counter;
        counter->Settings = {{"Sys001", "1"}, {"Sys002", "/"}};
        session->Validator->Records["ADMMB/TRQB58"] = ProgramMasterRow("银行存款月结", "Y");
        registration_.emplace("ReportCounterS.dmReportCounter",
                              [this] { return std::static_pointer_cast<rtl::AutoObject>(server); });
        counter->ConnectionString =
            "Provider=SQLite;Data Source=" + ClientFolder() + "company.db;Initial Catalog=COMPANYDB;Mode=ReadWriteCreate";
        company.emplace(counter->ConnectionString);
        company->ExecSQL(kTaskTables);
    }
    // Forms go first, while the database and the class registration they use still exist; then the
    // connection, then the registration.
    void TearDown() override {
        holders_.clear();
        company.reset();
        registration_.reset();
        FrameworkTest::TearDown();
    }

    // Parameters carry the line, the event and the template. A missing template is stored as SQL
    // NULL, unlike a blank string.
    void AddDefinition(int line, const char* event, const std::optional<std::string>& messageTemplate) {
        ado::TVxADOQuery insert(&*company);
        insert.SetSQL("INSERT INTO TMCMD VALUES ('TRQB58M', '01', :LINE, :EVENT, '', :TEMPLATE)");
        insert.Parameters().ParamByName("LINE").Value = line;
        insert.Parameters().ParamByName("EVENT").Value = event;
        insert.Parameters().ParamByName("TEMPLATE").Value =
            messageTemplate ? Variant(*messageTemplate) : Variant::Null();
        insert.ExecSQL();
    }
    // Ordered by TC001, so rows come back in message-number order.
    Variant Messages() {
        return ado::SelectRows(*company, "SELECT TC001, TC002, TC003, TC004, TC005, TC006, TC007, TC008, TC009, "
                                         "COMPANY, CREATOR, CREATE_DATE, FLAG FROM ADMTC ORDER BY TC001");
    }

    // The holder keeps the form for later checks. The Initialize arguments reappear in ExecSvrDLL:
    // user ADMIN at [4], company C01 at [3] and database COMPANYDB at [7]. Initialization must
    // succeed, or the test fails here.
    TTestBatchForm* InitializedForm() {
        auto* form = vcl::CreateForm<TTestBatchForm>(nullptr);
        holders_.push_back(std::make_unique<TFormHolder<TTestBatchForm>>(form));
        form->SetModuleFileName("/opt/vx/TRQB58C.so");
        form->SessionObject = TFakeSession::AsVariant(session);
        EXPECT_TRUE(form->Initialize(Variant::ArrayOf({"ADMIN", "C01", "COMPANYDB", 0, ""})));
        return form;
    }
    // A form whose application server stands on another machine: the run
    // goes through ExecSvrDLL.
    TTestBatchForm* RemoteServerForm() {
        TTestBatchForm* form = InitializedForm();
        form->LocalServer = false;
        return form;
    }
    // True while a holder still reports this form; the tests use it after ProcessMessages to see
    // whether the form was closed.
    bool Alive(const TTestBatchForm* form) const {
        for (const auto& holder : holders_) {
            if (holder->Get() == form) return true;
        }
        return false;
    }

private:
    std::vector<std::unique_ptr<TFormHolder<TTestBatchForm>>> holders_;
    std::optional<rtl::ClassRegistration> registration_;
};

// ---- The form and its request ------------------------------------------------------------------------

TEST_F(BaseBatchTest, ABatchRequestCarriesTheLogSwitchBeforeTheJobDate) {
    // The batch form adds two reserved options, the log switch and the job date, after the
    // program's one.
    auto* form = InitializedForm();
    EXPECT_EQ(form->ProgramKind, "B");
    EXPECT_EQ(form->ReservedOptionCount, 2);
    EXPECT_EQ(form->OptionCount, 3);
    EXPECT_TRUE(form->ShowEndMessage);
    EXPECT_EQ(form->btnOk->Caption(), "后台处理");
    EXPECT_EQ(form->btnQuery->Caption(), "直接处理");
    EXPECT_EQ(form->lblToday->Caption(), "作业日期");
    EXPECT_EQ(form->grpGenTime->Caption(), "运行方式");

    // The slashed date is sent as "20240531". Both settings of the log switch are checked: "N"
    // when off and "Y" when on, at values index 2.
    form->edPrintDate->SetText("2024/05/31");
    for (const bool checked : {false, true}) {
        form->chkLog->SetChecked(checked);
        ASSERT_TRUE(form->BuildRequest()) << form->MessageTexts;
        const Variant& captions = form->Request[1];
        const Variant& values = form->Request[2];
        EXPECT_EQ(captions[2], Variant::ArrayOf({"生成Log文档", "chkLog"}));
        EXPECT_EQ(captions[3], Variant::ArrayOf({"作业日期", "edPrintDate"}));
        EXPECT_EQ(values[1], Variant("A003"));
        EXPECT_EQ(values[2], Variant(checked ? "Y" : "N"));
        EXPECT_EQ(values[3], Variant("20240531"));
    }
}

// Pressing the periodic switch down disables the direct run, and raising it enables it again.
// After LocalServer is cleared, a down-and-up cycle leaves it disabled.
TEST_F(BaseBatchTest, TheDirectRunIsOfferedOnlyForALocalServerWithThePeriodicSwitchUp) {
    auto* form = InitializedForm();
    EXPECT_TRUE(form->LocalServer);
    EXPECT_TRUE(form->btnQuery->Enabled());

    form->btnPeriod->Click();  // down
    EXPECT_TRUE(form->btnPeriod->Down());
    EXPECT_FALSE(form->btnQuery->Enabled());
    form->btnPeriod->Click();  // up
    EXPECT_TRUE(form->btnQuery->Enabled());

    form->LocalServer = false;
    form->btnPeriod->Click();
    form->btnPeriod->Click();
    EXPECT_FALSE(form->btnQuery->Enabled());
}

// The flag must also be checked through the validator as ADMMB 11 against COMPANYDB. A down-and-up
// cycle of the periodic switch does not turn the direct run back on.
TEST_F(BaseBatchTest, AProgramMarkedNoDirectRunNeverOffersIt) {
    Variant master = ProgramMasterRow("银行存款月结", "Y");
    master[3] = "Y";  // ADMMB 11: the no-direct-run flag
    session->Validator->Records["ADMMB/TRQB58"] = master;
    auto* form = InitializedForm();
    EXPECT_FALSE(form->btnQuery->Enabled());
    EXPECT_THAT(session->Validator->Calls, testing::Contains("CheckValue ADMMB 11 COMPANYDB"));
    form->btnPeriod->Click();
    form->btnPeriod->Click();
    EXPECT_FALSE(form->btnQuery->Enabled());
}

// ---- The direct run --------------------------------------------------------------------------------

TEST_F(BaseBatchTest, ADirectRunRegistersExecutesWritesMessagesAndReportsTheEnd) {
    // The body's bracketed placeholders must be gone from TC008 (see row[7] below).
    AddDefinition(1, "6", Template("月结已完成", "请核对[**********]结果。[**********]"));
    server->ExecutionSummary = "TRQB58 month batch of A003 202405 RMB: 1 deposit, interest 1750.00";
    auto* form = RemoteServerForm();
    // The button is enabled explicitly so Click reaches the handler for the remote form.
    form->btnQuery->SetEnabled(true);
    form->btnQuery->Click();

    ASSERT_EQ(server->Registrations.size(), 1u);
    // [0][2][1] is the request's values array at index 1, the program's own option.
    EXPECT_EQ(server->Registrations[0][0][2][1].AsString(), "A003");
    EXPECT_EQ(server->Registrations[0][1], Variant(TfrmBaseOpt::ComputerName()));
    EXPECT_EQ(form->RequestState, 1);
    EXPECT_EQ(form->RequestNumber, Variant("00000007"));

    ASSERT_EQ(server->Executions.size(), 1u);
    const std::vector<Variant>& call = server->Executions[0];
    ASSERT_EQ(call.size(), 12u);
    EXPECT_EQ(call[0], Variant("00000007"));
    EXPECT_EQ(call[1], Variant("TRQB58"));
    EXPECT_EQ(call[2], Variant(0));
    EXPECT_EQ(call[3], Variant("C01"));
    EXPECT_EQ(call[4], Variant("ADMIN"));
    EXPECT_EQ(call[5], Variant("TRQB58S.Class1"));
    EXPECT_EQ(call[6], Variant("B"));
    EXPECT_EQ(call[7], Variant("COMPANYDB"));
    EXPECT_EQ(call[8][1].AsString(), "A003");
    EXPECT_EQ(call[8][2].AsString(), "N");
    // call[8] is the values array with the log switch "N". call[10] is the request number followed
    // by "0001".
    EXPECT_EQ(call[9], Variant(1));
    EXPECT_EQ(call[10], Variant("000000070001"));
    EXPECT_EQ(call[11], Variant(37));

    const Variant messages = Messages();
    ASSERT_EQ(messages.Length(), 1);
    const Variant& row = messages[0];
    // The first message of the day gets the suffix 000001.
    EXPECT_EQ(row[0], Variant(Today() + "000001"));
    EXPECT_EQ(row[1], Variant("ADMIN"));
    EXPECT_EQ(row[2], Variant(R"(<?xml version="1.0" encoding="GB2312"?><Root><R1 ID="DS" Type="1" Msg="YNN"/></Root>)"));
    EXPECT_THAT(row[3].AsString(), StartsWith(Today()));
    // Seventeen characters: the date followed by nine time digits, in the same shape as the seeded
    // ADMTD times.
    EXPECT_EQ(row[3].AsString().size(), 17u);
    EXPECT_EQ(row[4], Variant("N"));
    EXPECT_EQ(row[5], Variant("月结已完成"));
    EXPECT_EQ(row[6], Variant("TRQB58"));
    EXPECT_EQ(row[7], Variant("请核对结果。"));
    EXPECT_EQ(row[8], Variant("4"));
    EXPECT_EQ(row[9], Variant("C01"));
    EXPECT_EQ(row[10], Variant("ADMIN"));
    EXPECT_EQ(row[11], row[3]);
    EXPECT_EQ(row[12], Variant(1));

    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtInformation);
    // The server part's summary reaches the user and the server's end of the run.
    EXPECT_EQ(Shown()[0].Text, "处理完毕! " + server->ExecutionSummary + "; ");
    // Success ends the run with three arguments: the request number and text containing the
    // summary.
    ASSERT_EQ(server->StatusUpdates.size(), 1u);
    ASSERT_EQ(server->StatusUpdates[0].size(), 3u);
    EXPECT_EQ(server->StatusUpdates[0][0], Variant("00000007"));
    EXPECT_THAT(server->StatusUpdates[0][1].AsString(), HasSubstr(server->ExecutionSummary));
    EXPECT_TRUE(form->btnQuery->Enabled()) << "the button comes back after the run";
    // Pending close messages are processed before checking that the form survived.
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(Alive(form)) << "a direct run leaves the form open";
}

// In both cases the cursor is the hourglass at Request1 and at ExecSvrDLL, including the throwing
// call, and it is back to default afterwards.
TEST_F(BaseBatchTest, TheHourglassShowsWhileTheServerWorksAndGoesAfterAlsoWhenTheRunFails) {
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "run fails" : "run succeeds");
        server->FailExecution = fail;
        server->Cursors.clear();
        auto* form = RemoteServerForm();
        // The handler is called directly, so the button's enabled state does not matter.
        form->btnQueryClick(form->btnQuery);
        EXPECT_THAT(server->Cursors, ElementsAre(vcl::crHourGlass, vcl::crHourGlass));
        EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
    }
}

// Cancel keeps the state and number set by the direct run instead of clearing them.
TEST_F(BaseBatchTest, CancelAfterADirectRunLeavesTheHostTheIssuedRequest) {
    auto* form = RemoteServerForm();
    form->btnQueryClick(form->btnQuery);
    form->btnCancel->Click();
    EXPECT_EQ(form->RequestState, 1);
    EXPECT_EQ(form->RequestNumber, Variant("00000007"));
}

// The next number is the highest of today's numbers in ADMTC and ADMTD, plus one. In the second
// case max(4, 2) = 4 gives 000005 and 000006; in the third, max(3, 41) = 41 gives 000042 and
// 000043.
TEST_F(BaseBatchTest, MessagesAreNumberedAfterTheHighestOfTheDayInEitherTable) {
    struct Case {
        const char* name;
        std::vector<std::string> earlierMessages;  // ADMTC numbers of today
        std::vector<std::string> handledMessages;  // ADMTD numbers of today
        std::vector<std::string> expected;         // the two new numbers' last six digits
    } cases[] = {
        {"first of the day", {}, {}, {"000001", "000002"}},
        {"after the outgoing table", {"000004"}, {"000002"}, {"000005", "000006"}},
        {"after the handled table", {"000003"}, {"000041"}, {"000042", "000043"}},
    };
    AddDefinition(1, "6", Template("一", "甲"));
    AddDefinition(2, "6", Template("二", "乙"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        company->ExecSQL("DELETE FROM ADMTC; DELETE FROM ADMTD;");
        for (const std::string& number : c.earlierMessages)
            company->ExecSQL("INSERT INTO ADMTC (TC001, TC004) VALUES ('" + Today() + number + "', '" + Today() +
                             "080000000')");
        for (const std::string& number : c.handledMessages)
            company->ExecSQL("INSERT INTO ADMTD VALUES ('" + Today() + number + "', '" + Today() + "080000000')");
        // This row's 999999 would win if other days were not filtered out.
        company->ExecSQL("INSERT INTO ADMTD VALUES ('20000101999999', '20000101080000000')");  // another day

        auto* form = RemoteServerForm();
        form->btnQueryClick(form->btnQuery);
        // The seeded ADMTC rows have a NULL TC006, so the comparison leaves them out and only the
        // two new messages are counted.
        const Variant numbers = ado::SelectRows(*company, "SELECT TC001 FROM ADMTC WHERE TC006 <> '' ORDER BY TC001");
        ASSERT_EQ(numbers.Length(), 2);
        EXPECT_EQ(numbers[0][0], Variant(Today() + c.expected[0]));
        EXPECT_EQ(numbers[1][0], Variant(Today() + c.expected[1]));
        // The form is closed each round so the next case starts with a fresh form.
        form->Close();
        vcl::Application->ProcessMessages();
    }
}

// A NULL template, a blank template and a definition for event 5 all write nothing. The run still
// ends with the information dialog and one status update.
TEST_F(BaseBatchTest, DefinitionsWithoutATemplateOrOfAnotherEventWriteNothing) {
    AddDefinition(1, "6", std::nullopt);
    AddDefinition(2, "6", "   ");
    AddDefinition(3, "5", Template("别的事件", "不写"));
    auto* form = RemoteServerForm();
    form->btnQueryClick(form->btnQuery);
    EXPECT_EQ(Messages().Length(), 0);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtInformation);
    EXPECT_EQ(server->StatusUpdates.size(), 1u);
}

// A template without receivers and one that is not XML are each logged under group/number/line.
// The third definition is still written, and the run still ends normally.
TEST_F(BaseBatchTest, ADefinitionThatCannotBeWrittenIsLoggedAndTheOthersAreWritten) {
    AddDefinition(1, "6", "<MD007><Title Value=\"无收件人\"/></MD007>||正文||X");
    AddDefinition(2, "6", "not xml at all||正文||X");
    AddDefinition(3, "6", Template("照常", "正文"));
    auto* form = RemoteServerForm();
    form->btnQueryClick(form->btnQuery);
    const Variant messages = Messages();
    ASSERT_EQ(messages.Length(), 1);
    EXPECT_EQ(messages[0][5], Variant("照常"));
    EXPECT_THAT(form->MessageTexts, HasSubstr("Task message TRQB58M/01/1: "));
    EXPECT_THAT(form->MessageTexts, HasSubstr("Task message TRQB58M/01/2: "));
    EXPECT_EQ(server->StatusUpdates.size(), 1u);
}

// The "error" answer becomes message code 000013. No execution follows, the status update goes out
// under "ERROR" instead of a number, and an error dialog is shown.
TEST_F(BaseBatchTest, AFailedRegistrationIsReportedAndEndsWithStatusError) {
    server->Request1Answer = "error";
    auto* form = RemoteServerForm();
    form->btnQueryClick(form->btnQuery);
    EXPECT_THAT(form->MessageCodes, HasSubstr("E;000013;queue is full"));
    EXPECT_EQ(form->RequestState, 0);
    EXPECT_THAT(server->Executions, IsEmpty());
    ASSERT_EQ(server->StatusUpdates.size(), 1u);
    EXPECT_EQ(server->StatusUpdates[0][0], Variant("ERROR"));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
}

// A run that failed is ended as failed on the server with the reason (by the
// server itself when ExecSvrDLL failed); it changed nothing, so the host is
// told of no request, unless an earlier run of this form went through.
TEST_F(BaseBatchTest, AFailedExecutionShowsTheReasonEndsTheRunAsFailedAndIssuesNothing) {
    AddDefinition(1, "6", Template("月结已完成", "正文"));
    const struct {
        const char* label;
        bool remote;
        bool earlierRun;
        const char* reason;
    } cases[] = {
        {"on the server", true, false, "the deposits of A001 202405 USD are confirmed"},
        {"in process, no server folder configured", false, false, "Load Library TRQB58S.DLL Error!"},
        {"after a run that went through", true, true, "the deposits of A001 202405 USD are confirmed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        server->FailExecution = false;
        auto* form = c.remote ? RemoteServerForm() : InitializedForm();
        // The earlier run's messages are deleted so the count below sees only the failed run's.
        if (c.earlierRun) {
            server->Request1Answer = "00000006";
            form->btnQueryClick(form->btnQuery);
            company->ExecSQL("DELETE FROM ADMTC");
        }
        server->Request1Answer = "00000007";
        server->FailExecution = true;
        server->StatusUpdates.clear();
        const std::size_t shownBefore = Shown().size();
        form->btnQueryClick(form->btnQuery);

        // A failed run leaves the state and number of any earlier successful run untouched.
        EXPECT_EQ(form->RequestState, c.earlierRun ? 1 : 0);
        EXPECT_EQ(form->RequestNumber, c.earlierRun ? Variant("00000006") : Variant());
        ASSERT_EQ(Shown().size(), shownBefore + 1);
        EXPECT_EQ(Shown().back().DialogType, vcl::mtError);
        EXPECT_THAT(Shown().back().Text, StartsWith("有问题! 原因: \r"));
        EXPECT_THAT(Shown().back().Text, HasSubstr(c.reason));
        EXPECT_EQ(Messages().Length(), 0);
        // A remote failure is ended by the server inside ExecSvrDLL. The in-process failure is
        // ended by the form with four arguments, the last one false.
        if (c.remote) {
            EXPECT_THAT(server->StatusUpdates, IsEmpty()) << "the server ended the run that failed in ExecSvrDLL";
        } else {
            ASSERT_EQ(server->StatusUpdates.size(), 1u);
            const std::vector<Variant>& end = server->StatusUpdates[0];
            ASSERT_EQ(end.size(), 4u);
            EXPECT_EQ(end[0], Variant("00000007"));
            EXPECT_THAT(end[1].AsString(), HasSubstr(c.reason));
            EXPECT_EQ(end[3], Variant(false));
        }
        form->Close();
        vcl::Application->ProcessMessages();
    }
}

// Command 5 runs the direct run even though the button is disabled, leaves the button disabled and
// closes the form once messages are processed.
TEST_F(BaseBatchTest, HostCommandFiveRunsDirectlyEvenWithTheButtonDisabledAndCloses) {
    auto* form = RemoteServerForm();
    form->btnQuery->SetEnabled(false);
    EXPECT_TRUE(form->ExecuteHostCommand(5));
    EXPECT_EQ(server->Registrations.size(), 1u);
    EXPECT_EQ(server->Executions.size(), 1u);
    EXPECT_FALSE(form->btnQuery->Enabled());
    vcl::Application->ProcessMessages();
    EXPECT_FALSE(Alive(form));
}

// Any command other than 5 is accepted, registers nothing and closes the form.
TEST_F(BaseBatchTest, OtherHostCommandsOnlyClose) {
    auto* form = RemoteServerForm();
    EXPECT_TRUE(form->ExecuteHostCommand(3));
    EXPECT_THAT(server->Registrations, IsEmpty());
    vcl::Application->ProcessMessages();
    EXPECT_FALSE(Alive(form));
}

}  // namespace
