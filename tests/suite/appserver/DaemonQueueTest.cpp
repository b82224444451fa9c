// The job queue inside vxappserver: a request sent over TCP runs through the
// server part in the daemon's worker, and the daemon still stops cleanly.
#include "tests/platform/midas/MidasTestSupport.h"
#include "tests/suite/appserver/RequestTestSupport.h"
#include "tests/suite/data/SignInSupport.h"

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

namespace {

using rtl::Variant;

class DaemonQueueTest : public apptest::AppServerTest {
protected:
    // Waits until the request has left the queue, within the tests' patience.
    jobs::TState StateWhenEnded(const std::string& number) {
        // The deadline comes from midastest::kPatience and is fixed once, before the first poll.
        const auto giveUp = std::chrono::steady_clock::now() + midastest::kPatience;
        jobs::TState state = Stored(number).state;
        // The loop polls the store every 100 ms while the request is Waiting or Running. If
        // patience runs out, the last state read is returned, so the caller's expectation prints
        // it.
        while ((state == jobs::TState::Waiting || state == jobs::TState::Running) &&
               std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            state = Stored(number).state;
        }
        return state;
    }
};

TEST_F(DaemonQueueTest, QueuedRequestRunsInTheWorkerAndTheDaemonStops) {
    InstallServerPart();
    // "--port 0" makes the daemon choose a port, which Port() reads back; a value of 0 or less
    // means it is not listening, and the log is shown.
    midastest::Daemon daemon({"--registry", files_.registryFile, "--port", "0"}, Folder() + "daemon.log");
    const int port = daemon.Port();
    ASSERT_GT(port, 0) << daemon.Log();
    const suitetest::ScopedSignIn signedIn;
    auto connection = midastest::Connection(port, "ReportCounterS.dmReportCounter");
    connection->Open();
    const rtl::AutoObjectPtr remote = connection->AppServer().AsObject();

    const std::string number = remote->Call("Request", {apptest::RequestArray({})}).AsString();
    // The first request in an empty store gets number "00000001".
    ASSERT_EQ(number, "00000001") << remote->Call("ErrorDescript").AsString();
    EXPECT_EQ(StateWhenEnded(number), jobs::TState::Done) << daemon.Log();
    // The run of the server part wrote "N" to the NOTTS row of A003 for 202405.
    EXPECT_EQ(CompanyRows("SELECT TS012 FROM NOTTS WHERE TS001 = 'A003' AND TS002 = '202405'")[0][0], Variant("N"));

    connection->Close();
    // After SIGTERM, the daemon must exit with 0 and log both how many requests its queue ran and
    // that it stopped.
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.WaitForExit(), 0);
    EXPECT_THAT(daemon.Log(), ::testing::HasSubstr("vxappserver queue: 1 request(s) ran"));
    EXPECT_THAT(daemon.Log(), ::testing::HasSubstr("vxappserver stopped"));
}

// The worker's run of the server part reads the rights of the request's
// user: FIN01's request of A003 fails with the reason, its A001 runs.
TEST_F(DaemonQueueTest, TheWorkerRunsOnlyAccountsTheUsersRestrictionAllows) {
    InstallServerPart();
    midastest::Daemon daemon({"--registry", files_.registryFile, "--port", "0"}, Folder() + "daemon.log");
    const int port = daemon.Port();
    ASSERT_GT(port, 0) << daemon.Log();
    // The sign-in is FIN01's, so the worker's run reads FIN01's rights.
    const suitetest::ScopedSignIn signedIn({"FIN01", "VXDEMO", "DEMO"}, "fin01-demo");
    auto connection = midastest::Connection(port, "ReportCounterS.dmReportCounter");
    connection->Open();
    const rtl::AutoObjectPtr remote = connection->AppServer().AsObject();

    // refused keeps the default account A003, which FIN01 may not use; allowed names A001.
    apptest::TRequestSpec refused, allowed;
    refused.user = allowed.user = "FIN01";
    allowed.account = "A001";
    const std::string refusedNumber = remote->Call("Request", {apptest::RequestArray(refused)}).AsString();
    const std::string allowedNumber = remote->Call("Request", {apptest::RequestArray(allowed)}).AsString();
    // Requests are numbered in order, so the second is "00000002".
    ASSERT_EQ(allowedNumber, "00000002") << remote->Call("ErrorDescript").AsString();
    EXPECT_EQ(StateWhenEnded(refusedNumber), jobs::TState::Failed) << daemon.Log();
    EXPECT_THAT(Stored(refusedNumber).message, ::testing::HasSubstr("user FIN01 may not use bank account A003"));
    // The refused run left the A003 row at "", as before.
    EXPECT_EQ(CompanyRows("SELECT TS012 FROM NOTTS WHERE TS001 = 'A003' AND TS002 = '202405'")[0][0], Variant(""));
    EXPECT_EQ(StateWhenEnded(allowedNumber), jobs::TState::Done) << Stored(allowedNumber).message;

    connection->Close();
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.WaitForExit(), 0);
}

}  // namespace
