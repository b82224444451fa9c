/*
 * Tests the server object's request methods. Request registers a job-queue request and Request1
 * registers a direct run for a client machine. ExecSvrDLL runs the installed TRQB58S server part
 * for a direct run, and UpdateStatus1 ends that run. Each fresh installation numbers requests from
 * 00000001 in registration order, and tests compare answers with what the request store and the
 * company database hold afterwards. Refused registrations answer "ERROR", while failing runs and
 * ends raise EOleError; in both cases ErrorDescript gives the reason.
 */
#include "tests/suite/appserver/RequestTestSupport.h"

#include "platform/rtl/ComObj.h"

namespace {

using apptest::RequestArray;
using apptest::TRequestSpec;
using rtl::Variant;

class RequestsTest : public apptest::AppServerTest {
protected:
    Variant ExecSvrDLL(const std::string& number, const TRequestSpec& spec, const std::string& user = "DS") {
        return ExecSvrDLLOn(*server_, number, spec, user);
    }
    // Sends twelve arguments: number, program, 0, company, user, ProgID, "B", database, option
    // values, 1, a log number made of the request number's first eight characters followed by
    // "0001", and "VX". The option values are compared with those stored at registration.
    static Variant ExecSvrDLLOn(rtl::AutoObject& server, const std::string& number, const TRequestSpec& spec,
                                const std::string& user) {
        return server.Call("ExecSvrDLL", {number, "TRQB58", 0, "VXDEMO", user, "ReportCounterS.dmReportCounter", "B",
                                          "DEMO", apptest::OptionValues(spec), 1, number.substr(0, 8) + "0001", "VX"});
    }
    void UpdateStatus1(const std::string& number, const std::string& log) {
        // The fixed end time, 1 June 2024 09:30, is what RQ013 is expected to hold afterwards.
        server_->Call("UpdateStatus1", {number, log, Variant(rtl::EncodeDateTime(2024, 6, 1, 9, 30, 0, 0))});
    }
    // The end of a run that failed in the client's own process.
    void UpdateStatus1Failed(const std::string& number, const std::string& log) {
        // The extra false marks the client's run as failed rather than done.
        server_->Call("UpdateStatus1", {number, log, Variant(rtl::EncodeDateTime(2024, 6, 1, 9, 30, 0, 0)), false});
    }
    // Returns the EOleError message, or "(nothing raised)" when the call succeeds, so a missing
    // failure shows up as a failed find instead of an uncaught exception. Other exception types
    // still propagate.
    std::string ThrownBy(const std::function<void()>& call) {
        try {
            call();
        } catch (const rtl::EOleError& e) {
            return e.Message();
        }
        return "(nothing raised)";
    }
};

TEST_F(RequestsTest, RequestIsStoredBeforeItsNumberIsAnswered) {
    const Variant sent = RequestArray({});
    const std::string number = server_->Call("Request", {sent}).AsString();
    EXPECT_EQ(number, "00000001");

    const jobs::TStoredRequest stored = Stored(number);  // read from the database file, not from the server
    // The stored array must equal the sent one element for element.
    EXPECT_EQ(stored.array, sent);
    EXPECT_EQ(stored.origin, jobs::TOrigin::Queue);
    EXPECT_EQ(stored.state, jobs::TState::Waiting);
    ASSERT_FALSE(Store().LogOf(number).empty());
    EXPECT_NE(Store().LogOf(number)[0].text.find("Registered for the job queue"), std::string::npos);
    EXPECT_EQ(ErrorDescript(), "");
}

TEST_F(RequestsTest, DirectRunIsStoredRunningWithTheClientMachine) {
    EXPECT_EQ(Request({}), "00000001");
    const std::string number = Request1({});
    EXPECT_EQ(number, "00000002");
    const jobs::TStoredRequest stored = Stored(number);
    EXPECT_EQ(stored.origin, jobs::TOrigin::Client);
    EXPECT_EQ(stored.state, jobs::TState::Running);
    // RQ006 holds the client machine passed to Request1, next to program and user.
    EXPECT_EQ(ado::SelectRows(Store().Connection(), "SELECT RQ006, RQ002, RQ004 FROM VXREQUEST WHERE RQ001 = '00000002'")[0],
              Variant::ArrayOf({"WS-07", "TRQB58", "DS"}));
}

TEST_F(RequestsTest, TimedAndPeriodicRequestsArePlannedAtTheirFirstRun) {
    TRequestSpec timed;
    timed.runMode = 2;
    timed.runTime = rtl::EncodeDateTime(2030, 1, 2, 3, 4, 5, 0);
    // Run mode 2 plans the request at its given run time, written as a 17-digit timestamp down to
    // milliseconds: 2030-01-02 03:04:05 becomes "20300102030405000".
    EXPECT_EQ(jobs::TimeStamp(Stored(Request(timed)).planned), "20300102030405000");

    TRequestSpec periodic;
    periodic.runMode = 2;
    periodic.period = Variant::ArrayOf({"Y", "08:30", Variant::ArrayOf({1, Variant::ArrayOf({"1", 1})}),
                                        Variant::ArrayOf({"20300102", 0})});  // Mondays from a Wednesday
    periodic.dynamicFields = Variant::ArrayOf({0});
    // From start date 20300102, the first Monday is 20300107, so the first run is planned at 08:30
    // that day.
    EXPECT_EQ(jobs::TimeStamp(Stored(Request(periodic)).planned), "20300107083000000");
}

TEST_F(RequestsTest, RefusedRequestsAnswerErrorSayWhyAndStoreNothing) {
    const auto with = [](auto change) {
        TRequestSpec spec;
        change(spec);
        return RequestArray(spec);
    };
    Variant shortEnvironment = RequestArray({});
    // Replaces the whole environment with two elements.
    shortEnvironment[0] = Variant::ArrayOf({"TRQB58", 12});
    Variant unequalOptions = RequestArray({});
    // One caption against five option values.
    unequalOptions[1] = Variant::ArrayOf({"only one"});
    // Checked for a caller who claims only itself.
    struct Case {
        const char* name;
        Variant array;
        const char* says;
        // Cases with another user or database set the caller to match, so the refusal comes from
        // the rule under test and not from acting for someone else.
        rtl::TPrincipal caller = kDemoPrincipal;
    };
    const Case cases[] = {
        {"not an array", Variant("TRQB58"), "a request is an array"},
        {"four elements", Variant::ArrayOf({1, 2, 3, 4}), "a request is an array"},
        {"short environment", shortEnvironment, "environment"},
        {"program id with a path", with([](auto& s) { s.program = "../../X"; }), "is not a program id"},
        {"database outside the folder", with([](auto& s) { s.database = "../DEMO"; }), "is not a database name",
         {"DS", "VXDEMO", "../DEMO"}},
        {"no user", with([](auto& s) { s.user = ""; }), "may not act for user \"\""},
        {"user without the run right", with([](auto& s) { s.user = "NOBODY"; }), "NOBODY may not run program TRQB58",
         {"NOBODY", "VXDEMO", "DEMO"}},
        {"run mode 7", with([](auto& s) { s.runMode = 7; }), "run mode"},
        {"run time not a date",
         [] {
             Variant a = RequestArray({});
             // In the environment, index 10 is run mode and index 11 is run time. Mode 2 makes the
             // run time be read as a date.
             a[0][10] = 2;
             a[0][11] = "soon";
             return a;
         }(),
         "\"soon\" is not a date"},
        {"captions and values differ", unequalOptions, "differ in number"},
        {"array for the run mode",
         [] {
             Variant a = RequestArray({});
             // An array where the run mode's number belongs.
             a[0][10] = Variant::ArrayOf({2});
             return a;
         }(),
         "wrong kind"},
        {"bad period", with([](auto& s) {
             s.period = Variant::ArrayOf({"Y", "25:00", Variant::ArrayOf({0, "1"}), Variant::ArrayOf({"20240515", 0})});
             s.dynamicFields = Variant::ArrayOf({0});
         }),
         "time of day"},
        {"dynamic field naming no option", with([](auto& s) {
             s.period = Variant::ArrayOf({"Y", "08:00", Variant::ArrayOf({0, "1"}), Variant::ArrayOf({"20240515", 0})});
             // The dynamic field refers to ed09, which none of the five captions names.
             s.dynamicFields = Variant::ArrayOf({1, std::string("1\x03" "ed09\x03Y\x03" "1\x03" "1\x03" "0\x03" "0\x03" "D\x03" "9")});
         }),
         "names no option"},
        {"range ending before the first run", with([](auto& s) {
             // Monthly on the 31st from 1 February 2024: the first run is 29 February.
             s.period = Variant::ArrayOf({"Y", "08:00", Variant::ArrayOf({2, Variant::ArrayOf({0, "1", "31"})}),
                                          Variant::ArrayOf({"20240201", 2, "20240228"})});
             s.dynamicFields = Variant::ArrayOf({0});
         }),
         "would never run: its first run on 20240229 lies after its end date 20240228"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object per case, acting for that case's caller.
        const rtl::AutoObjectPtr server = ServerAs(c.caller);
        // Both registration methods apply the same checks; Request1 only adds the client machine.
        for (const char* method : {"Request", "Request1"}) {
            std::vector<Variant> args{c.array};
            if (std::string(method) == "Request1") args.push_back("WS-07");
            EXPECT_EQ(server->Call(method, args), Variant("ERROR")) << method;
            const std::string why = server->Call("ErrorDescript").AsString();
            EXPECT_NE(why.find(c.says), std::string::npos) << method << ": " << why;
        }
    }
    // No refused case, through either method, stored anything.
    EXPECT_EQ(RequestCount(), 0);
}

TEST_F(RequestsTest, DirectRunExecutesTheServerPartAndTheClientEndsIt) {
    InstallServerPart();
    const std::string number = Request1({});
    // The server part answers with its summary and writes the interest and an "N" flag into the
    // A003 row for 202405.
    EXPECT_EQ(ExecSvrDLL(number, {}), Variant("TRQB58 month batch of A003 202405 RMB: 1 deposit, interest 1750.00"));
    EXPECT_EQ(CompanyRows("SELECT TS008, TS012 FROM NOTTS WHERE TS001 = 'A003' AND TS002 = '202405'")[0],
              Variant::ArrayOf({1750.0, "N"}));
    // ExecSvrDLL leaves the request running and copies its summary into the message. Only
    // UpdateStatus1 then ends it as done, with the client's log as message.
    EXPECT_EQ(Stored(number).state, jobs::TState::Running);
    EXPECT_NE(Stored(number).message.find("1 deposit, interest 1750.00"), std::string::npos);

    UpdateStatus1(number, "处理完毕! 1 deposit");
    const jobs::TStoredRequest ended = Stored(number);
    EXPECT_EQ(ended.state, jobs::TState::Done);
    EXPECT_EQ(ended.message, "处理完毕! 1 deposit");
    EXPECT_EQ(ado::SelectRows(Store().Connection(), "SELECT RQ013 FROM VXREQUEST")[0][0], Variant("20240601093000000"));
}

// A client that logged nothing of its own (an older one, over TCP) ends the
// run without wiping the server part's summary.
TEST_F(RequestsTest, AnEmptyClientLogKeepsTheServerPartsSummary) {
    InstallServerPart();
    // Both an empty and a whitespace-only log count as logging nothing.
    for (const char* log : {"", "  "}) {
        SCOPED_TRACE(std::string("log \"") + log + "\"");
        const std::string number = Request1({});
        ExecSvrDLL(number, {});
        UpdateStatus1(number, log);
        EXPECT_EQ(Stored(number).state, jobs::TState::Done);
        EXPECT_EQ(Stored(number).message, "TRQB58 month batch of A003 202405 RMB: 1 deposit, interest 1750.00");
    }
}

// A run in the client's own process that failed is ended as failed with the
// client's reason; a second end changes nothing.
TEST_F(RequestsTest, AClientRunThatFailedEndsTheRequestAsFailed) {
    const std::string number = Request1({});
    UpdateStatus1Failed(number, "Load Library TRQB58S.DLL Error!; ");
    EXPECT_EQ(Stored(number).state, jobs::TState::Failed);
    // The client's reason is stored verbatim, trailing "; " included, and the last log entry is
    // marked as an error.
    EXPECT_EQ(Stored(number).message, "Load Library TRQB58S.DLL Error!; ");
    EXPECT_TRUE(Store().LogOf(number).back().error);
    EXPECT_NE(Store().LogOf(number).back().text.find("Load Library TRQB58S.DLL Error!"), std::string::npos);

    // A second end on a failed request leaves it failed.
    UpdateStatus1(number, "later");
    EXPECT_EQ(Stored(number).state, jobs::TState::Failed);
}

TEST_F(RequestsTest, FailingServerPartRaisesItsReasonAndTheRequestFails) {
    InstallServerPart();
    TRequestSpec confirmed;
    // The 202405 USD deposits of A001 are already confirmed, so the server part refuses, and the
    // check below shows their flag still "Y".
    confirmed.account = "A001";
    confirmed.currency = "USD";
    const std::string number = Request1(confirmed);
    EXPECT_THROW(ExecSvrDLL(number, confirmed), rtl::EOleError);
    EXPECT_NE(ErrorDescript().find("the deposits of A001 202405 USD are confirmed"), std::string::npos) << ErrorDescript();
    EXPECT_EQ(Stored(number).state, jobs::TState::Failed);
    EXPECT_EQ(CompanyRows("SELECT TS012 FROM NOTTS WHERE TS001 = 'A001' AND TS003 = 'USD' AND TS002 = '202405'")[0][0],
              Variant("Y"));
}

// The server part reads the rights of the request's user: FIN01 may run
// A001 but not A003, whose run ends failed with the reason.
TEST_F(RequestsTest, ExecSvrDLLRunsOnlyAccountsTheUsersRestrictionAllows) {
    InstallServerPart();
    const rtl::AutoObjectPtr fin01 = ServerAs({"FIN01", "VXDEMO", "DEMO"});
    TRequestSpec refused, allowed;
    refused.user = allowed.user = "FIN01";
    allowed.account = "A001";
    // Registration succeeds for FIN01, since it may run TRQB58. The account restriction is applied
    // only when ExecSvrDLL runs the server part.
    const std::string refusedNumber = fin01->Call("Request1", {RequestArray(refused), "WS-07"}).AsString();
    ASSERT_EQ(refusedNumber, "00000001") << fin01->Call("ErrorDescript").AsString();
    const char* reason = "user FIN01 may not use bank account A003";
    EXPECT_NE(ThrownBy([&] { ExecSvrDLLOn(*fin01, refusedNumber, refused, "FIN01"); }).find(reason), std::string::npos);
    EXPECT_EQ(Stored(refusedNumber).state, jobs::TState::Failed);
    EXPECT_NE(Stored(refusedNumber).message.find(reason), std::string::npos) << Stored(refusedNumber).message;
    // The refused run wrote nothing: A003's flag stays empty.
    EXPECT_EQ(CompanyRows("SELECT TS012 FROM NOTTS WHERE TS001 = 'A003' AND TS002 = '202405'")[0][0], Variant(""));

    const std::string allowedNumber = fin01->Call("Request1", {RequestArray(allowed), "WS-07"}).AsString();
    EXPECT_EQ(ExecSvrDLLOn(*fin01, allowedNumber, allowed, "FIN01"),
              Variant("TRQB58 month batch of A001 202405 RMB: 1 deposit, interest 562.50"));
}

TEST_F(RequestsTest, ExecSvrDLLRunsOnlyTheDirectRunItNames) {
    const std::string queued = Request({});
    const std::string direct = Request1({});
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* says;
    };
    // The cases share the two requests and run in order. The "no server part installed" case makes
    // the direct run fail, which is why the next case finds it ended already.
    const Case cases[] = {
        {"unknown number", [&] { ExecSvrDLL("00000099", {}); }, "00000099 is not registered"},
        {"a queued request", [&] { ExecSvrDLL(queued, {}); }, "belongs to the job queue"},
        {"another user", [&] { ExecSvrDLL(direct, {}, "FIN01"); }, "may not act for user \"FIN01\""},
        {"other values", [&] { ExecSvrDLL(direct, {.account = "A001"}); }, "option values differ"},
        {"no server part installed", [&] { ExecSvrDLL(direct, {}); }, "Load Library TRQB58S.DLL Error!"},
        {"ended already", [&] { ExecSvrDLL(direct, {}); }, "has ended already"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ThrownBy is called a second time only to print the message when the check fails.
        EXPECT_NE(ThrownBy(c.call).find(c.says), std::string::npos) << ThrownBy(c.call);
        EXPECT_NE(ErrorDescript().find(c.says), std::string::npos);
    }
}

TEST_F(RequestsTest, StatusUpdates) {
    // The number answered by a failed registration, in either case, is accepted without effect.
    UpdateStatus1("ERROR", "E;000013;no server");  // a failed registration has nothing to end
    UpdateStatus1("error", "");
    // Any other unknown number raises "not registered".
    EXPECT_NE(ThrownBy([&] { UpdateStatus1("00000042", "log"); }).find("not registered"), std::string::npos);
    const std::string queued = Request({});
    // A queued request cannot be ended by a client and stays waiting.
    EXPECT_NE(ThrownBy([&] { UpdateStatus1(queued, "log"); }).find("belongs to the job queue"), std::string::npos);
    EXPECT_EQ(Stored(queued).state, jobs::TState::Waiting);

    const std::string direct = Request1({});
    // The first end decides the request's state and message.
    UpdateStatus1(direct, "first");
    UpdateStatus1(direct, "second");  // kept in the log; the end stays the first
    EXPECT_EQ(Stored(direct).message, "first");
    EXPECT_NE(Store().LogOf(direct).back().text.find("second"), std::string::npos);
}

}  // namespace
