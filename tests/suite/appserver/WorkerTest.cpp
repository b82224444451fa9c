// The installation's job-queue worker as a process of its own: started by the
// in-process server object when a request is registered and none runs, one
// per server database, its heartbeat and the word when none runs, and a
// worker killed in mid-run.
#include "platform/os/FileLock.h"
#include "platform/os/Process.h"
#include "platform/os/SysInfo.h"
#include "platform/rtl/StrUtils.h"
#include "suite/appserver/jobs/Heartbeat.h"
#include "suite/appserver/jobs/Worker.h"
#include "tests/platform/midas/MidasTestSupport.h"
#include "tests/suite/appserver/RequestTestSupport.h"

#include <gmock/gmock.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

namespace {

using ::testing::HasSubstr;
using rtl::Variant;

// How long a worker process (built with sanitizers) may take for what a test waits for.
constexpr auto kWorkerPatience = std::chrono::seconds(90);

// Checks first, then polls every 100 ms until kWorkerPatience has passed; false means timeout, so
// callers assert or use the condition's last values.
bool WaitFor(const std::function<bool()>& condition) {
    const auto giveUp = std::chrono::steady_clock::now() + kWorkerPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

std::string ProcFile(int pid, const char* name) {
    // When the process is gone the file cannot be opened and the result is ""; cmdline separates
    // its arguments with NUL bytes, which substring searches still pass over.
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fields of /proc/PID/stat after the command name: state, parent, group, session.
std::vector<std::string> StatFields(int pid) {
    const std::string stat = ProcFile(pid, "stat");
    // The command name sits in parentheses and may itself hold spaces or ')', so the split starts
    // after the last ')'. For "812 (vxappserver) S 1 812 812 ..." this gives {"S", "1", "812",
    // "812"}.
    const auto end = stat.rfind(')');
    // An unreadable stat gives no fields, which Alive reads as not running.
    if (end == std::string::npos) return {};
    std::istringstream rest(stat.substr(end + 1));
    std::vector<std::string> fields;
    for (std::string field; rest >> field && fields.size() < 4;) fields.push_back(field);
    return fields;
}

// Running (a process that ended but was not reaped yet does not count).
bool Alive(int pid) {
    const std::vector<std::string> fields = StatFields(pid);
    // Z is a zombie and X a dead process; both have ended.
    return !fields.empty() && fields[0] != "Z" && fields[0] != "X";
}

class WorkerTest : public apptest::AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        // The installation as vxmkinstall lays it out: the worker program registered.
        suite::TDemoInstallationOptions options;
        // replace lays the installation out again over the one the base fixture made, now with the
        // worker program.
        options.serverLibrary = VX_REPORTCOUNTERS_LIBRARY;
        options.workerProgram = os::ExecutableFolder() + "vxappserver";
        options.replace = true;
        files_ = suite::LayOutDemoInstallation(Folder() + "demo", options);
        // The shortest queue interval allowed, so workers pick up requests quickly.
        SetServerKeys("QueueInterval=1\n");
    }
    void TearDown() override {
        // Ends every worker left behind, so none outlives the test and holds the queue lock for
        // the next.
        for (const int pid : WorkerProcesses()) EndProcess(pid);
        AppServerTest::TearDown();
    }

    // Adds keys to the server configuration's [AppServer] section.
    void SetServerKeys(const std::string& keys) {
        const std::string file = files_.serverFolder + "CoravelS.ini";
        std::string text = midastest::ReadFile(file);
        // 12 is the length of "[AppServer]\n"; the keys go straight after the header, before
        // earlier ones. The header must exist, or find gives npos and replace throws.
        text.replace(text.find("[AppServer]\n"), 12, "[AppServer]\n" + keys);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

    // The worker processes of this installation still running (those started
    // by activation too, which may not have beaten yet).
    std::set<int> WorkerProcesses() {
        std::set<int> running;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            // Only all-digit entries of /proc are processes.
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const int pid = std::stoi(name);
            const std::string command = ProcFile(pid, "cmdline");
            // Matching this installation's registry file and --worker keeps out the test process
            // and workers of other installations.
            if (command.find(files_.registryFile) != std::string::npos && command.find("--worker") != std::string::npos &&
                Alive(pid))
                running.insert(pid);
        }
        return running;
    }
    static void EndProcess(int pid) {
        ::kill(pid, SIGTERM);
        if (!WaitFor([pid] { return !Alive(pid); })) ::kill(pid, SIGKILL);
    }

    // The pid of the worker holding the queue, from its heartbeat.
    int BeatingWorker() {
        int pid = 0;
        // Each poll opens a new connection and keeps the last live beat with the Worker role, so
        // daemon beats are ignored; 0 means none appeared in time.
        WaitFor([&] {
            ado::TVxADOConnection server(suite::ServerDatabaseConnectionString());
            for (const jobs::TWorkerBeat& beat : jobs::WorkerBeats(server))
                if (beat.role == jobs::TWorkerRole::Worker && Alive(beat.processId)) pid = beat.processId;
            return pid != 0;
        });
        return pid;
    }

    int StartWorker(const std::string& logFile) {
        // Returns the pid of the detached process; its output goes to logFile.
        return os::StartDetached(
            {os::ExecutableFolder() + "vxappserver", "--registry", files_.registryFile, "--worker"}, logFile);
    }
    // Kills the worker holding the queue and waits until the queue is free
    // (the process may look ended while its last thread still holds the lock).
    void KillWorker(int pid) {
        ::kill(pid, SIGKILL);
        // Both are needed, since the pid can look ended before the lock file is free.
        ASSERT_TRUE(WaitFor([&] { return !Alive(pid) && !os::TFileLock::IsHeld(jobs::WorkerLockFileName()); }));
    }

    jobs::TState StateWhenEnded(const std::string& number) {
        // On timeout this is still Waiting or Running, and the caller's expectation shows that
        // state.
        jobs::TState state = Stored(number).state;
        WaitFor([&] {
            state = Stored(number).state;
            return state != jobs::TState::Waiting && state != jobs::TState::Running;
        });
        return state;
    }
    std::string WorkerLog() { return midastest::ReadFile(jobs::WorkerLogFileName()); }
    // "" means a worker runs the queue or was just started; otherwise the text names the problem.
    std::string CheckQueueWorker() { return server_->Call("CheckQueueWorker").AsString(); }
};

TEST_F(WorkerTest, ARequestRegisteredInProcessStartsTheWorkerWhichRunsItDetachedFromTheClient) {
    InstallServerPart();
    // The first request of a fresh queue is numbered 00000001.
    const std::string number = Request({});
    ASSERT_EQ(number, "00000001") << ErrorDescript();
    EXPECT_EQ(CheckQueueWorker(), "");
    EXPECT_EQ(StateWhenEnded(number), jobs::TState::Done) << Stored(number).message << WorkerLog();
    // The run's effect in the company database: the NOTTS row for A003/202405 has TS012 set to
    // "N".
    EXPECT_EQ(CompanyRows("SELECT TS012 FROM NOTTS WHERE TS001 = 'A003' AND TS002 = '202405'")[0][0], Variant("N"));

    const int worker = BeatingWorker();
    ASSERT_NE(worker, 0) << WorkerLog();
    const std::vector<std::string> stat = StatFields(worker);
    ASSERT_EQ(stat.size(), 4u);
    // stat[1] is the parent pid and stat[3] the session, both set out by StatFields.
    EXPECT_NE(stat[1], std::to_string(::getpid())) << "the worker is not the client's child";
    EXPECT_NE(stat[3], std::to_string(::getsid(0))) << "the worker has a session of its own";
    EXPECT_TRUE(os::TFileLock::IsHeld(jobs::WorkerLockFileName()));
    EXPECT_THAT(WorkerLog(), HasSubstr("runs the queue"));
}

TEST_F(WorkerTest, TwoWorkersStartedAtOnceLeaveOneRunningTheQueue) {
    int first = 0, second = 0;
    // Two threads start workers together, so both race for the queue lock.
    std::thread other([&] { second = StartWorker(Folder() + "second.log"); });
    first = StartWorker(Folder() + "first.log");
    other.join();
    ASSERT_TRUE(WaitFor([&] { return !Alive(first) || !Alive(second); }))
        << midastest::ReadFile(Folder() + "first.log") << midastest::ReadFile(Folder() + "second.log");
    const std::string log = midastest::ReadFile(Folder() + "first.log") + midastest::ReadFile(Folder() + "second.log");
    EXPECT_THAT(log, HasSubstr("another process runs this queue; ending")) << log;
    // Exactly one of the two is still running.
    EXPECT_NE(Alive(first), Alive(second)) << log;
    EXPECT_TRUE(os::TFileLock::IsHeld(jobs::WorkerLockFileName()));

    // The client finds the queue taken and starts none of its own.
    EXPECT_EQ(Request({}), "00000001");
    EXPECT_EQ(CheckQueueWorker(), "");
    // Registering a request found the lock held, so the count is still one.
    EXPECT_EQ(WorkerProcesses().size(), 1u);
}

TEST_F(WorkerTest, AWorkerEndsWhenNothingWaitsAndTheNextRequestStartsAnother) {
    // Added before InstallServerPart so the started worker reads it.
    SetServerKeys("WorkerIdleExit=1\n");
    InstallServerPart();
    const std::string first = Request({});
    EXPECT_EQ(StateWhenEnded(first), jobs::TState::Done) << WorkerLog();
    // The idle worker releases the queue lock when it ends.
    ASSERT_TRUE(WaitFor([&] { return !os::TFileLock::IsHeld(jobs::WorkerLockFileName()); })) << WorkerLog();
    EXPECT_THAT(WorkerLog(), HasSubstr("no request has waited for 1 s; ending"));

    // No worker runs now, so this request must start a new one.
    const std::string second = Request({});
    EXPECT_EQ(StateWhenEnded(second), jobs::TState::Done) << WorkerLog();
}

// A worker killed while a request runs: the next one ends that run as failed;
// a periodic request goes on with its next run.
TEST_F(WorkerTest, AWorkerKilledInMidRunLeavesAFailedRequestAndAPeriodicOneGoesOn) {
    std::filesystem::create_directories(files_.serverFolder + "S_PKG");
    // The holding part stands in for program TRQB58; its runs write to Folder() and block while
    // the file hold exists.
    std::filesystem::copy_file(VX_HOLDING_SERVERPART, files_.serverFolder + "S_PKG/TRQB58S.so");
    const ostest::ScopedEnv partFolder("VX_TEST_SERVERPART_FOLDER", Folder());
    const std::string hold = Folder() + "hold", runs = Folder() + "runs";
    std::ofstream(hold) << "";
    // Each run appends one line to runs, so the line count is the number of runs started.
    const auto runsStarted = [&](std::size_t count) {
        return WaitFor([&] {
            std::istringstream lines(midastest::ReadFile(runs));
            std::size_t n = 0;
            for (std::string line; std::getline(lines, line);) ++n;
            return n >= count;
        });
    };

    apptest::TRequestSpec hourly;
    // Only what follows is relied on: the request is run again later.
    hourly.period = Variant::ArrayOf({"Y", "00:00", Variant::ArrayOf({3, 1}),
                                      Variant::ArrayOf({rtl::FormatDateTime("yyyymmdd", rtl::Date()), 0})});
    hourly.dynamicFields = Variant::ArrayOf({0});
    const std::string once = Request({});
    // The one-off request must already be running and blocked, so the periodic one, numbered
    // 00000002, waits behind it.
    ASSERT_TRUE(runsStarted(1)) << WorkerLog();
    const std::string periodic = Request(hourly);
    ASSERT_EQ(periodic, "00000002") << ErrorDescript();

    // Killed while the first runs; the next client's check starts another.
    int worker = BeatingWorker();
    ASSERT_NE(worker, 0);
    KillWorker(worker);
    // The check finds no worker and starts one, which marks the one-off request left Running as
    // failed.
    EXPECT_EQ(CheckQueueWorker(), "");
    EXPECT_EQ(StateWhenEnded(once), jobs::TState::Failed) << WorkerLog();
    EXPECT_THAT(Stored(once).message, HasSubstr("The application server stopped during the run."));

    // The periodic request runs now, and is killed too.
    ASSERT_TRUE(runsStarted(2)) << WorkerLog();
    ASSERT_TRUE(WaitFor([&] { return Stored(periodic).state == jobs::TState::Running; }));
    // The heartbeat goes on while the run holds the queue.
    const auto lastBeat = [] {
        ado::TVxADOConnection server(suite::ServerDatabaseConnectionString());
        return jobs::LastBeat(server).value_or(rtl::TDateTime());
    };
    const rtl::TDateTime beatInRun = lastBeat();
    // The beat must advance during a blocked run, or the worker would look silent to
    // CheckQueueWorker.
    EXPECT_TRUE(WaitFor([&] { return lastBeat() > beatInRun; }));
    worker = BeatingWorker();
    ASSERT_NE(worker, 0);
    KillWorker(worker);
    // Removed so that runs after the next worker starts no longer block.
    std::filesystem::remove(hold);
    EXPECT_EQ(CheckQueueWorker(), "");
    ASSERT_TRUE(WaitFor([&] { return Stored(periodic).state == jobs::TState::Waiting; })) << WorkerLog();
    const jobs::TStoredRequest goesOn = Stored(periodic);
    // The killed run counts as done and the next one is planned in the future, keeping the stop
    // message.
    EXPECT_EQ(goesOn.runsDone, 1);
    EXPECT_GT(goesOn.planned, rtl::Now());
    EXPECT_THAT(goesOn.message, HasSubstr("The application server stopped during the run."));
}

// Without a worker program registered, the client can only tell from the
// heartbeats whether a worker (a daemon's, say) runs the queue.
class HeartbeatCheckTest : public apptest::AppServerTest {};

// Without a worker program the check cannot start one. The cases run in order on the same
// database, so "never beat" must come first, before any beat is written. The default timeout is 60
// s, so 5 s is within it and 61 s is beyond.
TEST_F(HeartbeatCheckTest, TheCheckTellsFromTheHeartbeatWhetherAWorkerRuns) {
    const rtl::TDateTime now = rtl::Now();
    const double second = 1.0 / rtl::SecsPerDay;
    const struct {
        const char* label;
        std::optional<rtl::TDateTime> beat;
        std::string problem;
    } cases[] = {
        {"never beat", std::nullopt,
         "No job-queue worker has run yet, and the registry names none to start "
         "(HKEY_CLASSES_ROOT\\ReportCounterS.dmReportCounter\\LocalServer32)"},
        {"beat lately", now - 5 * second, ""},
        {"silent beyond the timeout", now - 61 * second,
         "No job-queue worker has run since " + rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", now - 61 * second) + ","},
    };
    ASSERT_EQ(Request({}), "00000001") << ErrorDescript();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.beat) {
            ado::TVxADOConnection server(suite::ServerDatabaseConnectionString());
            jobs::Beat(server, {"elsewhere", 4242, jobs::TWorkerRole::Daemon, *c.beat, *c.beat});
        }
        const std::string problem = server_->Call("CheckQueueWorker").AsString();
        if (c.problem.empty()) EXPECT_EQ(problem, "");
        else EXPECT_THAT(problem, HasSubstr(c.problem));
    }
}

TEST_F(WorkerTest, AWorkerProgramThatCannotStartIsNamedInTheCheck) {
    suite::TDemoInstallationOptions options;
    options.serverLibrary = VX_REPORTCOUNTERS_LIBRARY;
    // The path does not exist, so starting the worker fails.
    options.workerProgram = Folder() + "missing/vxappserver";
    options.replace = true;
    suite::LayOutDemoInstallation(Folder() + "demo", options);
    // Registering still succeeds; only the check reports the failure, with the path and the
    // system's error.
    EXPECT_EQ(Request({}), "00000001") << ErrorDescript();
    EXPECT_THAT(CheckQueueWorker(), HasSubstr("No job-queue worker has run yet, and starting one failed: Cannot start " +
                                              Folder() + "missing/vxappserver: No such file or directory"));
}

}  // namespace

namespace {

class WorkerSettingsTest : public ostest::TempFolderTest {};

// An empty section gives the defaults 5, 60 and 600. QueueInterval and HeartbeatTimeout must be at
// least 1 and WorkerIdleExit at least 0, so 0 is accepted for it.
TEST_F(WorkerSettingsTest, SettingsOutOfTheirRangeAreRefusedWithKeyAndFile) {
    const struct {
        const char* keys;
        int interval, timeout, idleExit;
        const char* refusal;
    } cases[] = {
        {"", 5, 60, 600, ""},
        {"QueueInterval=1\nHeartbeatTimeout=30\nWorkerIdleExit=0\n", 1, 30, 0, ""},
        {"QueueInterval=0\n", 0, 0, 0, "[AppServer] QueueInterval in FILE must be at least 1, not 0"},
        {"HeartbeatTimeout=0\n", 0, 0, 0, "[AppServer] HeartbeatTimeout in FILE must be at least 1, not 0"},
        {"WorkerIdleExit=-5\n", 0, 0, 0, "[AppServer] WorkerIdleExit in FILE must be at least 0, not -5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string file = WriteFile("CoravelS.ini", std::string("[AppServer]\n") + c.keys);
        // A non-empty refusal expects the exception with FILE replaced by the written path;
        // continue skips the value checks.
        if (*c.refusal) {
            try {
                jobs::ReadWorkerSettings(file);
                ADD_FAILURE() << "accepted";
            } catch (const rtl::Exception& e) {
                EXPECT_EQ(e.Message(), rtl::StringReplace(c.refusal, "FILE", file, rtl::rfReplaceAll));
            }
            continue;
        }
        const jobs::TWorkerSettings settings = jobs::ReadWorkerSettings(file);
        EXPECT_EQ(settings.queueInterval.count(), c.interval);
        EXPECT_EQ(settings.heartbeatTimeout.count(), c.timeout);
        EXPECT_EQ(settings.idleExit.count(), c.idleExit);
    }
}

}  // namespace
