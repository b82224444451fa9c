#include "suite/appserver/ReportCounterS/WorkerActivation.h"

#include "platform/os/ComServer.h"
#include "platform/os/FileLock.h"
#include "platform/os/Process.h"
#include "platform/os/Registry.h"
#include "platform/os/SysInfo.h"
#include "platform/rtl/DateTime.h"
#include "suite/appserver/ReportCounterS/ReportCounter.h"
#include "suite/appserver/jobs/Heartbeat.h"
#include "suite/appserver/jobs/Worker.h"
#include "suite/data/Databases.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

namespace appserver {
namespace {

// How long a worker just started may take to take the queue.
constexpr std::chrono::seconds kStartPatience{15};
constexpr std::chrono::milliseconds kLookInterval{100};

// The worker this process started last, so that a burst of requests starts
// one: while it runs and has not beaten yet, it is starting and will take the
// queue. One that has beaten and no longer holds the queue is ending: the
// next worker is started at once (two at once leave one running).
struct TLastStart {
    std::mutex mutex;
    std::string lockFile;  // of the server database it was started for
    int pid = 0;
    std::string error;  // why it could not be started, "" when it was
};

TLastStart& LastStart() {
    static TLastStart last;
    return last;
}

std::string RegistryKeyOfWorker() {
    return "HKEY_CLASSES_ROOT\\" + std::string(kReportCounterProgId) + "\\LocalServer32";
}

bool HasBeaten(int pid) {
    ado::TVxADOConnection server(suite::ServerDatabaseConnectionString() + ";Mode=Read");
    for (const jobs::TWorkerBeat& beat : jobs::WorkerBeats(server))
        if (beat.machine == os::ComputerName() && beat.processId == pid) return true;
    return false;
}

void StartWorker(const std::string& program, const std::string& lockFile) {
    TLastStart& last = LastStart();
    std::lock_guard lock(last.mutex);
    if (last.lockFile == lockFile && os::ProcessRunning(last.pid) && !HasBeaten(last.pid)) return;
    last.lockFile = lockFile;
    last.pid = 0;
    try {
        const std::string registry = std::filesystem::absolute(os::RegistryFileName()).string();
        last.pid = os::StartDetached({program, "--registry", registry, "--worker"}, jobs::WorkerLogFileName());
        last.error.clear();
    } catch (const std::exception& e) {
        last.error = e.what();
    }
}

int LastStartedWorker(const std::string& lockFile) {
    TLastStart& last = LastStart();
    std::lock_guard lock(last.mutex);
    return last.lockFile == lockFile ? last.pid : 0;
}

// Waits for a worker this process started to take the queue, while it runs.
bool QueueTaken(const std::string& lockFile) {
    const auto giveUp = std::chrono::steady_clock::now() + kStartPatience;
    const int worker = LastStartedWorker(lockFile);
    while (!os::TFileLock::IsHeld(lockFile)) {
        if (!os::ProcessRunning(worker) || std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(kLookInterval);
    }
    return true;
}

std::string WhyNoWorker(const std::optional<rtl::TDateTime>& lastBeat) {
    std::string text = lastBeat ? "No job-queue worker has run since " + rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", *lastBeat)
                                : std::string("No job-queue worker has run yet");
    const std::string program = os::LocalServerFileName(kReportCounterProgId);
    if (program.empty()) return text + ", and the registry names none to start (" + RegistryKeyOfWorker() + ")";
    TLastStart& last = LastStart();
    std::lock_guard lock(last.mutex);
    if (!last.error.empty() && last.lockFile == jobs::WorkerLockFileName())
        return text + ", and starting one failed: " + last.error;
    return text + ", and the one started did not take the queue (see " + jobs::WorkerLogFileName() + ")";
}

}  // namespace

void ActivateQueueWorker() {
    try {
        const std::string lockFile = jobs::WorkerLockFileName();
        if (os::TFileLock::IsHeld(lockFile)) return;
        const std::string program = os::LocalServerFileName(kReportCounterProgId);
        if (!program.empty()) StartWorker(program, lockFile);
    } catch (const std::exception&) {
        // The request is stored; QueueWorkerProblem tells why no worker runs it.
    }
}

std::string QueueWorkerProblem() {
    ActivateQueueWorker();
    const std::string lockFile = jobs::WorkerLockFileName();
    if (QueueTaken(lockFile)) return {};
    const jobs::TWorkerSettings settings = jobs::InstallationWorkerSettings();
    ado::TVxADOConnection server(suite::ServerDatabaseConnectionString() + ";Mode=Read");
    const std::optional<rtl::TDateTime> lastBeat = jobs::LastBeat(server);
    if (lastBeat) {
        const std::chrono::duration<double> silence((rtl::Now() - *lastBeat) * rtl::SecsPerDay);
        if (silence <= settings.heartbeatTimeout) return {};
    }
    return WhyNoWorker(lastBeat);
}

}  // namespace appserver
