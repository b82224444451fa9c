/*
 * Tests jobs::TJobQueue against the request store. Each test registers requests through the
 * fixture, calls Step with a chosen clock time and checks the runs made, their order and
 * arguments, and the state, planned time, run count, message and log the store keeps. The server
 * part is a lambda that records each program and argument array in calls_ and answers with
 * outcome_, so a test decides success or failure. Periodic tests backdate the registration stamp
 * so that the chosen clock lies after it. End notices, old notice kinds and recovery of runs left
 * running are covered too.
 */
#include "suite/appserver/jobs/JobQueue.h"
#include "tests/suite/appserver/RequestTestSupport.h"

#include <gmock/gmock.h>

#include <vector>

namespace {

using apptest::TRequestSpec;
using rtl::TDateTime;
using rtl::Variant;

// Seconds and milliseconds are always zero; hour and minute default to midnight.
rtl::TDateTime At(int y, int m, int d, int h = 0, int n = 0) { return rtl::EncodeDateTime(y, m, d, h, n, 0, 0); }

// The queue with a server part stand-in that records its calls and answers
// with the outcome the test sets.
class JobQueueTest : public apptest::AppServerTest {
protected:
    struct Call {
        std::string program;
        Variant arguments;
    };

    jobs::TJobQueue Queue() {
        // Each call makes a new queue, but all of them share calls_ and read outcome_ when a run
        // happens, so a test may change outcome_ between two steps.
        return jobs::TJobQueue([this](std::string_view program, const Variant& arguments) {
            calls_.push_back({std::string(program), arguments});
            return outcome_;
        });
    }
    // The option values of a recorded call (batch layout).
    const Variant& ValuesOf(const Call& call) { return call.arguments[3]; }

    // A monthly request on day 1 at 08:00 from 15 May 2024 for two runs,
    // whose deposit year-month is the month before the run.
    static TRequestSpec MonthlyForTwoRuns() {
        TRequestSpec spec;
        spec.runMode = 2;
        spec.period = Variant::ArrayOf({"Y", "08:00", Variant::ArrayOf({2, Variant::ArrayOf({0, "1", "1"})}),
                                        Variant::ArrayOf({"20240515", 1, "2"})});
        spec.dynamicFields =
            Variant::ArrayOf({1, std::string("1\x03" "ed03\x03Y\x03-1\x03" "1\x03" "0\x03" "0\x03M\x03" "2")});
        return spec;
    }

    // A request registered at `stamp` ("YYYYMMDDHHNNSSZZZ"), so that the
    // queue's clock in these tests lies after the registration.
    std::string RequestRegisteredAt(const TRequestSpec& spec, const std::string& stamp = "20240501000000000") {
        const std::string number = Request(spec);
        // The number comes from the server object; the stamp replaces the registration time in
        // RQ012.
        Store().Connection().ExecSQL("UPDATE VXREQUEST SET RQ012 = '" + stamp + "' WHERE RQ001 = '" + number + "'");
        return number;
    }

    std::vector<Call> calls_;
    // By default every run succeeds with no error and the summary "done".
    jobs::TServerPartRun outcome_{true, "", "done"};
};

TEST_F(JobQueueTest, RunsDueRequestsOnlyAndEachOnce) {
    const TDateTime now = rtl::Now();
    TRequestSpec later, queued, earlier;
    later.account = "LATER";
    // LATER and EARLIER are planned an hour after and an hour before now; QUEUED has no plan and
    // is due at once.
    later.runMode = 2;
    later.runTime = now + 1.0 / 24;
    queued.account = "QUEUED";
    earlier.account = "EARLIER";
    earlier.runMode = 2;
    earlier.runTime = now - 1.0 / 24;
    const std::string laterNumber = Request(later);
    const std::string queuedNumber = Request(queued);
    Request(earlier);

    jobs::TJobQueue queue = Queue();
    // A step one minute after now finds EARLIER and QUEUED due but not LATER, so it makes 2 runs.
    EXPECT_EQ(queue.Step(now + 60.0 / rtl::SecsPerDay), 2);
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(ValuesOf(calls_[0])[1], Variant("EARLIER"));  // the earliest planned first
    EXPECT_EQ(ValuesOf(calls_[1])[1], Variant("QUEUED"));
    EXPECT_EQ(calls_[1].program, "TRQB58");
    // The call's layout is: number, company, user, option values, database, the number plus
    // "0001", and "".
    EXPECT_EQ(calls_[1].arguments, Variant::ArrayOf({queuedNumber, "VXDEMO", "DS", apptest::OptionValues(queued), "DEMO",
                                                     queuedNumber + "0001", ""}));
    EXPECT_EQ(Stored(queuedNumber).state, jobs::TState::Done);
    EXPECT_EQ(Stored(queuedNumber).message, "done");

    // A second step runs neither request again, and LATER keeps waiting until a step at now plus
    // two hours passes its time.
    EXPECT_EQ(queue.Step(now + 120.0 / rtl::SecsPerDay), 0);
    EXPECT_EQ(Stored(laterNumber).state, jobs::TState::Waiting);
    EXPECT_EQ(queue.Step(now + 2.0 / 24), 1);
    EXPECT_EQ(ValuesOf(calls_.back())[1], Variant("LATER"));
    EXPECT_EQ(calls_.size(), 3u);
}

TEST_F(JobQueueTest, DirectRunsAreNotTheQueues) {
    Request1({});
    // Even a day later, the queue does not pick up a direct run registered by Request1.
    EXPECT_EQ(Queue().Step(rtl::Now() + 1), 0);
    EXPECT_TRUE(calls_.empty());
}

TEST_F(JobQueueTest, PeriodicRequestRunsOnItsScheduleWithMovedDatesUntilItsRange) {
    const std::string number = RequestRegisteredAt(MonthlyForTwoRuns());
    jobs::TJobQueue queue = Queue();
    // 31 May 23:59 lies before the first day-1 08:00 run, so nothing is due.
    EXPECT_EQ(queue.Step(At(2024, 5, 31, 23, 59)), 0);

    // The 1 June run uses deposit year-month 202405 (the month before) and run suffix 0001. The
    // request then waits for 1 July 08:00 with one run done.
    EXPECT_EQ(queue.Step(At(2024, 6, 1, 8, 0)), 1);
    EXPECT_EQ(ValuesOf(calls_.back())[2], Variant("202405"));
    EXPECT_EQ(calls_.back().arguments[5], Variant(number + "0001"));
    jobs::TStoredRequest stored = Stored(number);
    EXPECT_EQ(stored.state, jobs::TState::Waiting);
    EXPECT_EQ(jobs::TimeStamp(stored.planned), "20240701080000000");
    EXPECT_EQ(stored.runsDone, 1);

    // The second run comes one hour late and uses 202406. It ends the two-run range, so the
    // request is Done; a step in September makes nothing.
    EXPECT_EQ(queue.Step(At(2024, 7, 1, 9, 0)), 1);
    EXPECT_EQ(ValuesOf(calls_.back())[2], Variant("202406"));
    EXPECT_EQ(calls_.back().arguments[5], Variant(number + "0002"));
    stored = Stored(number);
    EXPECT_EQ(stored.state, jobs::TState::Done);
    EXPECT_EQ(stored.runsDone, 2);

    EXPECT_EQ(queue.Step(At(2024, 9, 1, 9, 0)), 0);
    EXPECT_EQ(calls_.size(), 2u);
}

TEST_F(JobQueueTest, MissedPeriodicRunsAreMadeOnceThenTheScheduleGoesOn) {
    TRequestSpec daily;
    daily.runMode = 2;
    daily.period = Variant::ArrayOf({"Y", "08:00", Variant::ArrayOf({0, "1"}), Variant::ArrayOf({"20240515", 0})});
    daily.dynamicFields = Variant::ArrayOf({0});
    const std::string number = RequestRegisteredAt(daily);
    // Registered on 1 May, the daily 08:00 request is five days behind on 20 May at noon. With the
    // queue's default options one run is made, and the next plan is 21 May 08:00.
    EXPECT_EQ(Queue().Step(At(2024, 5, 20, 12, 0)), 1);
    EXPECT_EQ(jobs::TimeStamp(Stored(number).planned), "20240521080000000");
}

// A daily request at 08:00 from 15 May 2024 whose job date is the run date.
TRequestSpec DailyAtEight() {
    TRequestSpec daily;
    daily.runMode = 2;
    daily.period = Variant::ArrayOf({"Y", "08:00", Variant::ArrayOf({0, "1"}), Variant::ArrayOf({"20240515", 0})});
    daily.dynamicFields = Variant::ArrayOf({0});
    return daily;
}

// Keeps only the log lines flagged as missed, in log order.
std::vector<std::string> MissedLines(jobs::TRequestStore& store, const std::string& number) {
    std::vector<std::string> lines;
    for (const auto& line : store.LogOf(number))
        if (line.missed) lines.push_back(line.text);
    return lines;
}

// After a first run on time, the queue comes back three days later: the
// policy decides whether the latest due run is made; the others are logged
// as missed either way, and the schedule goes on from the next day.
TEST_F(JobQueueTest, RunsMissedWhileNoQueueRanFollowThePolicy) {
    using vx::schedule::TMissedRunPolicy;
    const struct {
        const char* name;
        TMissedRunPolicy policy;
        int runsMade;
        std::vector<std::string> missed;
    } cases[] = {
        {"run once", TMissedRunPolicy::RunOnce, 2,
         {"Missed the run planned at 2024-05-16 08:00:00: no queue ran then",
          "Missed the run planned at 2024-05-17 08:00:00: no queue ran then"}},
        {"skip", TMissedRunPolicy::Skip, 1,
         {"Missed the run planned at 2024-05-16 08:00:00: no queue ran then",
          "Missed the run planned at 2024-05-17 08:00:00: no queue ran then",
          "Missed the run planned at 2024-05-18 08:00:00: no queue ran then"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // calls_ is shared by every queue in the test, so each case clears it and registers its
        // own request.
        calls_.clear();
        const std::string number = RequestRegisteredAt(DailyAtEight());
        jobs::TJobQueue queue = Queue();
        queue.SetOptions({c.policy, std::chrono::minutes(10)});
        // The 15 May run is on time; by the 18 May 09:00 step, the 16th, 17th and 18th are due.
        // RunOnce makes the 18th (two runs in all, two missed); Skip makes none (one run, three
        // missed). Both then plan 19 May.
        EXPECT_EQ(queue.Step(At(2024, 5, 15, 8, 0)), 1);
        queue.Step(At(2024, 5, 18, 9, 0));
        EXPECT_EQ(static_cast<int>(calls_.size()), c.runsMade);
        jobs::TRequestStore store = Store();
        EXPECT_EQ(MissedLines(store, number), c.missed);
        const jobs::TStoredRequest stored = Stored(number);
        EXPECT_EQ(stored.state, jobs::TState::Waiting);
        EXPECT_EQ(jobs::TimeStamp(stored.planned), "20240519080000000");
        EXPECT_EQ(stored.runsDone, c.runsMade);
    }
}

// Registered on 16 May at 10:00 with a start on the 15th: the first run (the
// 15th, with its dates) is made at once, as the form said; the 16th's lay
// before the registration and is left out, not missed.
TEST_F(JobQueueTest, AFirstRunInThePastIsMadeAtOnceUnderEitherPolicy) {
    for (const auto policy : {vx::schedule::TMissedRunPolicy::RunOnce, vx::schedule::TMissedRunPolicy::Skip}) {
        calls_.clear();
        TRequestSpec spec = DailyAtEight();
        spec.dynamicFields =
            Variant::ArrayOf({1, std::string("1\x03" "ed03\x03Y\x03" "0\x03" "1\x03" "0\x03" "0\x03M\x03" "2")});
        // Registered on 16 May at 10:00, so the 15th lies before registration but is the first
        // run, and the 16th's 08:00 lies before it too.
        const std::string number = RequestRegisteredAt(spec, "20240516100000000");
        jobs::TJobQueue queue = Queue();
        queue.SetOptions({policy, std::chrono::minutes(10)});
        // The step at the registration time makes only the first run, with suffix 0001. It logs no
        // missed line and plans the 17th next.
        EXPECT_EQ(queue.Step(At(2024, 5, 16, 10, 0)), 1);
        ASSERT_EQ(calls_.size(), 1u);
        EXPECT_EQ(calls_[0].arguments[5], Variant(number + "0001"));
        jobs::TRequestStore store = Store();
        EXPECT_TRUE(MissedLines(store, number).empty());
        std::vector<std::string> texts;
        for (const auto& line : store.LogOf(number)) texts.push_back(line.text);
        EXPECT_THAT(texts, ::testing::Contains("Making up for the first run, planned at 2024-05-15 08:00:00"));
        EXPECT_THAT(texts,
                    ::testing::Contains("1 run(s) of the schedule lay before the request was registered and are not made"));
        EXPECT_EQ(jobs::TimeStamp(Stored(number).planned), "20240517080000000");
    }
}

TEST_F(JobQueueTest, FailedRunIsRecordedWithItsReason) {
    // On failure the stored message is the error, a line break, then the summary. The error alone
    // is also logged as an error line.
    outcome_ = {false, "the deposits of A001 202405 USD are confirmed", "TRQB58 month batch failed"};
    const std::string number = Request({});
    EXPECT_EQ(Queue().Step(rtl::Now() + 1), 1);
    const jobs::TStoredRequest stored = Stored(number);
    EXPECT_EQ(stored.state, jobs::TState::Failed);
    EXPECT_EQ(stored.message, "the deposits of A001 202405 USD are confirmed\nTRQB58 month batch failed");
    bool errorLogged = false;
    for (const auto& line : Store().LogOf(number)) errorLogged |= line.error && line.text == outcome_.error;
    EXPECT_TRUE(errorLogged);
}

TEST_F(JobQueueTest, FailedPeriodicRunKeepsTheSchedule) {
    // When the summary is empty the message is the error alone. A failure before the last run
    // keeps the request Waiting and logs the next plan.
    outcome_ = {false, "database busy", ""};
    const std::string number = RequestRegisteredAt(MonthlyForTwoRuns());
    EXPECT_EQ(Queue().Step(At(2024, 6, 1, 8, 0)), 1);
    EXPECT_EQ(Stored(number).state, jobs::TState::Waiting);
    EXPECT_EQ(Stored(number).message, "database busy");
    EXPECT_EQ(Store().LogOf(number).back().text,
              "The run failed; the schedule goes on: next run at 2024-07-01 08:00:00");
}

TEST_F(JobQueueTest, APeriodicRequestWhoseLastRunFailedEndsAsFailed) {
    const std::string number = RequestRegisteredAt(MonthlyForTwoRuns());
    jobs::TJobQueue queue = Queue();
    // The first run succeeds and the second, which is the last, fails, so the whole request ends
    // Failed.
    EXPECT_EQ(queue.Step(At(2024, 6, 1, 8, 0)), 1);
    outcome_ = {false, "database busy", ""};
    EXPECT_EQ(queue.Step(At(2024, 7, 1, 8, 0)), 1);
    EXPECT_EQ(Stored(number).state, jobs::TState::Failed);
    EXPECT_EQ(Store().LogOf(number).back().text, "Request ended: its last run failed");
}

TEST_F(JobQueueTest, ReceiversGetAnEndNotice) {
    TRequestSpec spec;
    spec.receivers = R"(<?xml version="1.0" encoding="GB2312"?><Root><R1 ID="DS" Name="" Type="5" Msg="YNN"/></Root>)";
    const std::string number = Request(spec);
    const Variant before = CompanyRows("SELECT COUNT(*) FROM ADMTC")[0][0];
    // The step at 2030-01-02 03:04 dates the notice, and the query finds it by the day prefix of
    // TC004.
    EXPECT_EQ(Queue().Step(At(2030, 1, 2, 3, 4)), 1);
    const Variant notices = CompanyRows("SELECT TC001, TC002, TC003, TC005, TC006, TC008, TC009, COMPANY FROM ADMTC "
                                        "WHERE TC004 LIKE '20300102%'");
    ASSERT_EQ(notices.Length(), 1);
    // The notice keeps the receivers text unchanged, names the request and program in its title,
    // carries the summary "done" and the company VXDEMO. Exactly one row is added.
    EXPECT_EQ(notices[0], Variant::ArrayOf({"20300102000001", "DS", spec.receivers, "N",
                                            "Request " + number + " (TRQB58) ended", "done", "4", "VXDEMO"}));
    EXPECT_EQ(CompanyRows("SELECT COUNT(*) FROM ADMTC")[0][0].AsInteger(), before.AsInteger() + 1);
}

// An older client sends a notice kind instead of receivers: a message goes to
// the submitting user, a pager call has no channel and is logged as not sent.
TEST_F(JobQueueTest, AnOlderClientsNoticeKindIsReadAsSuch) {
    // A kind that sends a message is expected to become this receivers text, addressed to DS, the
    // submitting user.
    const std::string toUser =
        R"(<?xml version="1.0" encoding="GB2312"?><Root><R1 ID="DS" Name="" Type="5" Msg="YNN"/></Root>)";
    const struct {
        int kind;
        bool message;
        bool pager;
    } cases[] = {{1, false, false}, {2, true, false}, {3, false, true}, {4, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TRequestSpec spec;
        spec.receivers = c.kind;
        const std::string number = Request(spec);
        // Each case steps on its own day, 2030-01-0<kind>, so the LIKE filter sees only that
        // case's notice.
        const std::string day = "2030010" + std::to_string(c.kind);
        EXPECT_EQ(Queue().Step(At(2030, 1, c.kind, 3, 4)), 1);
        const Variant notices = CompanyRows("SELECT TC003 FROM ADMTC WHERE TC004 LIKE '" + day + "%'");
        ASSERT_EQ(notices.Length(), c.message ? 1 : 0);
        if (c.message) EXPECT_EQ(notices[0][0], Variant(toUser));
        bool pagerLogged = false;
        for (const auto& line : Store().LogOf(number)) pagerLogged |= line.text.find("pager") != std::string::npos;
        EXPECT_EQ(pagerLogged, c.pager);
    }
}

TEST_F(JobQueueTest, ANoticeKindOutsideOneToFourIsRefused) {
    TRequestSpec spec;
    spec.receivers = 7;
    // Kind 7 is rejected while the request is parsed, before anything is stored.
    EXPECT_THROW(jobs::ParseRequest(apptest::RequestArray(spec)), jobs::ERequestError);
}

// Runs a stopped server left behind end as failed: the queue's, and the
// clients' direct runs, whose clients can no longer end them; one whose
// server part had ended keeps its summary. Ended requests stay as they are.
TEST_F(JobQueueTest, RunsLeftByAStoppedServerEndAsFailed) {
    // The server part is installed because ExecSvrDLL below runs it.
    InstallServerPart();
    const std::string queued = Request({});
    // The queued request is moved to Running as a queue would while running it.
    ASSERT_TRUE(Store().ChangeState(queued, jobs::TState::Waiting, jobs::TState::Running));
    const std::string direct = Request1({});
    const std::string executed = Request1({});
    // This direct run has been executed by the server part but not ended; the next one is ended
    // with UpdateStatus1.
    server_->Call("ExecSvrDLL", {executed, "TRQB58", 0, "VXDEMO", "DS", "ReportCounterS.dmReportCounter", "B", "DEMO",
                                 apptest::OptionValues({}), 1, executed + "0001", "VX"});
    const std::string ended = Request1({});
    server_->Call("UpdateStatus1", {ended, "done", rtl::Now()});

    // Three runs are recovered: the queued, the registered-only and the executed one. The ended
    // run stays Done, the executed one keeps its summary, and no server part is called.
    EXPECT_EQ(Queue().RecoverInterrupted(rtl::Now()), 3);
    for (const std::string& number : {queued, direct, executed}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(Stored(number).state, jobs::TState::Failed);
        EXPECT_NE(Stored(number).message.find("stopped during the run"), std::string::npos);
    }
    EXPECT_NE(Stored(executed).message.find("1 deposit, interest 1750.00"), std::string::npos);
    EXPECT_EQ(Stored(ended).state, jobs::TState::Done);
    EXPECT_TRUE(calls_.empty());
}

}  // namespace
