#pragma once
// The queue worker of vxappserver: runs the job queue (suite/appserver/jobs)
// in a thread of its own, once at the start and then at every interval, until
// Stop, while it holds the queue's lock (jobs/Worker.h) so that one process
// per server database runs the queue. While it holds the lock, a second thread
// writes its heartbeat at every interval, also while a long request runs.
//
// Two roles:
//   Daemon  the TCP daemon's queue: without the lock (another worker holds it)
//           it serves its clients and leaves the queue to the holder, trying
//           again at every step, so it takes over when that one ends.
//   Worker  the installation's worker (vxappserver --worker): it starts only
//           with the lock, and ends itself once no request has been waiting
//           for the idle time, or when its installation's registry file is gone.

#include "platform/os/FileLock.h"
#include "suite/appserver/jobs/Heartbeat.h"
#include "suite/appserver/jobs/JobQueue.h"
#include "suite/appserver/jobs/Worker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace appserver {

class TQueueWorker {
public:
    using LogLine = std::function<void(const std::string&)>;

    struct TOptions {
        jobs::TWorkerRole role = jobs::TWorkerRole::Daemon;
        jobs::TWorkerSettings settings;
        // Told from the worker's thread when a worker ends itself.
        std::function<void()> ended;
    };

    enum class TStart { Running, QueueTaken, Failed };

    TQueueWorker(LogLine log, TOptions options);
    ~TQueueWorker();
    TQueueWorker(const TQueueWorker&) = delete;
    TQueueWorker& operator=(const TQueueWorker&) = delete;

    // Takes the queue (its lock; then it ends the runs a stopped queue left
    // behind) and starts the thread. A worker starts only with the queue:
    // QueueTaken when another process holds it, Failed when the lock cannot
    // be had at all; a daemon's queue starts in every case.
    TStart Start();
    // Lets a running request finish and ends the thread; nothing when not started.
    void Stop();

private:
    void Loop();
    void Step();
    bool TakeQueue(rtl::TDateTime now);
    void WriteHeartbeat(rtl::TDateTime now);
    void BeatLoop();
    // For the installation's worker: whether to end now.
    bool ShouldEnd();
    bool NothingWaiting();
    // Logs a failure of the queue itself once, not at every step.
    void ReportFailure(const std::string& text);

    LogLine log_;
    TOptions options_;
    jobs::TJobQueue queue_;
    std::unique_ptr<os::TFileLock> lock_;
    rtl::TDateTime started_;
    std::chrono::steady_clock::time_point lastBusy_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool beatNow_ = false;
    std::string lastFailure_;
    bool heldByAnother_ = false;
    std::atomic<bool> holding_ = false;  // this process holds the queue's lock
    std::thread thread_;
    std::thread beatThread_;
};

}  // namespace appserver
