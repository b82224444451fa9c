#pragma once
// The daemon's worker: runs the job queue (suite/appserver/jobs) in a thread
// of its own, once at the start and then at every interval, until Stop.

#include "suite/appserver/jobs/JobQueue.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace appserver {

class TQueueWorker {
public:
    using LogLine = std::function<void(const std::string&)>;

    TQueueWorker(LogLine log, std::chrono::milliseconds interval, const jobs::TQueueOptions& options = {});
    ~TQueueWorker();
    TQueueWorker(const TQueueWorker&) = delete;
    TQueueWorker& operator=(const TQueueWorker&) = delete;

    // Ends the runs a stopped queue left behind, then starts the thread.
    void Start();
    // Lets a running request finish and ends the thread; nothing when not started.
    void Stop();

private:
    void Loop();
    void Step();
    // Logs a failure of the queue itself once, not at every step.
    void ReportFailure(const std::string& text);

    LogLine log_;
    std::chrono::milliseconds interval_;
    jobs::TJobQueue queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::string lastFailure_;
    std::thread thread_;
};

}  // namespace appserver
