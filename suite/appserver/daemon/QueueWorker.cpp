#include "QueueWorker.h"

#include "platform/os/Path.h"
#include "platform/os/Registry.h"
#include "platform/os/SysInfo.h"
#include "platform/rtl/DateTime.h"
#include "suite/data/Databases.h"

#include <unistd.h>

#include <exception>

namespace appserver {

TQueueWorker::TQueueWorker(LogLine log, TOptions options)
    : log_(std::move(log)), options_(std::move(options)) {
    queue_.SetOptions(options_.settings.queue);
}

TQueueWorker::~TQueueWorker() { Stop(); }

TQueueWorker::TStart TQueueWorker::Start() {
    started_ = rtl::Now();
    lastBusy_ = std::chrono::steady_clock::now();
    const bool taken = TakeQueue(started_);
    if (!taken && options_.role == jobs::TWorkerRole::Worker) return heldByAnother_ ? TStart::QueueTaken : TStart::Failed;
    thread_ = std::thread([this] { Loop(); });
    beatThread_ = std::thread([this] { BeatLoop(); });
    return TStart::Running;
}

void TQueueWorker::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (beatThread_.joinable()) beatThread_.join();
}

void TQueueWorker::Loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        Step();
        const bool end = options_.role == jobs::TWorkerRole::Worker && ShouldEnd();
        lock.lock();
        if (end) {
            stopping_ = true;
            wake_.notify_all();
            if (options_.ended) options_.ended();
            break;
        }
        wake_.wait_for(lock, options_.settings.queueInterval, [this] { return stopping_; });
    }
}

// The queue's lock; whoever takes it ends the runs that its last holder left
// running. A worker leaves the clients' direct runs alone (see JobQueue.h).
bool TQueueWorker::TakeQueue(rtl::TDateTime now) {
    try {
        if (!lock_) lock_ = std::make_unique<os::TFileLock>(jobs::WorkerLockFileName());
        heldByAnother_ = !lock_->TryLock();
        holding_ = !heldByAnother_;
        if (heldByAnother_) {
            ReportFailure("the queue is left to the worker holding " + lock_->FileName());
            return false;
        }
        log_("vxappserver queue: runs the queue (lock " + lock_->FileName() + ")");
        lastFailure_.clear();
        {
            std::lock_guard lock(mutex_);
            beatNow_ = true;  // the heartbeat says so at once
        }
        wake_.notify_all();
        const bool directRuns = options_.role == jobs::TWorkerRole::Daemon;
        const int recovered = queue_.RecoverInterrupted(now, directRuns);
        if (recovered > 0) log_("vxappserver queue: " + std::to_string(recovered) + " interrupted run(s) ended as failed");
        return true;
    } catch (const std::exception& e) {
        ReportFailure(e.what());
        return lock_ && lock_->Locked();
    }
}

void TQueueWorker::WriteHeartbeat(rtl::TDateTime now) {
    ado::TVxADOConnection connection(suite::ServerDatabaseConnectionString());
    connection.Open();
    jobs::Beat(connection, {os::ComputerName(), static_cast<int>(::getpid()), options_.role, started_, now});
}

// The heartbeat has a thread of its own, so that it goes on while a long
// request runs; it beats while this process holds the queue. One that cannot
// be written is logged once and holds nothing up.
void TQueueWorker::BeatLoop() {
    std::string lastFailure;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (holding_) {
            lock.unlock();
            try {
                WriteHeartbeat(rtl::Now());
                lastFailure.clear();
            } catch (const std::exception& e) {
                if (lastFailure != e.what()) log_(std::string("vxappserver queue: the heartbeat cannot be written: ") + e.what());
                lastFailure = e.what();
            }
            lock.lock();
        }
        wake_.wait_for(lock, options_.settings.queueInterval, [this] { return stopping_ || beatNow_; });
        beatNow_ = false;
    }
}

void TQueueWorker::Step() {
    try {
        const rtl::TDateTime now = rtl::Now();
        if (!(lock_ && lock_->Locked()) && !TakeQueue(now)) return;
        const int ran = queue_.Step(now);
        lastFailure_.clear();
        if (ran > 0) log_("vxappserver queue: " + std::to_string(ran) + " request(s) ran");
    } catch (const std::exception& e) {
        ReportFailure(e.what());
    }
}

bool TQueueWorker::NothingWaiting() {
    ado::TVxADOConnection connection(suite::ServerDatabaseConnectionString() + ";Mode=Read");
    return ado::SelectRows(connection, "SELECT COUNT(*) FROM VXREQUEST WHERE RQ008 = 'W' AND RQ014 = 'Q'")[0][0]
               .AsInteger() == 0;
}

// The worker ends when its installation is gone, and once nothing has waited
// for the idle time. It lets go of the queue before it looks a last time: a
// request registered before that is seen here, one registered after it finds
// the queue free and starts a new worker.
bool TQueueWorker::ShouldEnd() {
    const std::string registry = os::RegistryFileName();
    if (!registry.empty() && !os::FileExists(registry)) {
        log_("vxappserver worker: the registry file " + registry + " is gone; ending");
        return true;
    }
    if (options_.settings.idleExit.count() == 0) return false;
    try {
        const auto steadyNow = std::chrono::steady_clock::now();
        if (!NothingWaiting()) lastBusy_ = steadyNow;
        if (steadyNow - lastBusy_ < options_.settings.idleExit) return false;
        holding_ = false;
        lock_->Unlock();
        if (NothingWaiting()) {
            log_("vxappserver worker: no request has waited for " +
                 std::to_string(options_.settings.idleExit.count()) + " s; ending");
            return true;
        }
        lastBusy_ = steadyNow;
        holding_ = lock_->TryLock();
        return !holding_;  // another worker took the queue meanwhile
    } catch (const std::exception& e) {
        ReportFailure(e.what());
        return false;
    }
}

void TQueueWorker::ReportFailure(const std::string& text) {
    if (text == lastFailure_) return;
    lastFailure_ = text;
    log_("vxappserver queue: " + text);
}

}  // namespace appserver
