#include "QueueWorker.h"

#include "platform/rtl/DateTime.h"

#include <exception>

namespace appserver {

TQueueWorker::TQueueWorker(LogLine log, std::chrono::milliseconds interval, const jobs::TQueueOptions& options)
    : log_(std::move(log)), interval_(interval), queue_(jobs::RunServerPart, {}, options) {}

TQueueWorker::~TQueueWorker() { Stop(); }

void TQueueWorker::Start() {
    try {
        const int recovered = queue_.RecoverInterrupted(rtl::Now());
        if (recovered > 0) log_("vxappserver queue: " + std::to_string(recovered) + " interrupted run(s) ended as failed");
    } catch (const std::exception& e) {
        ReportFailure(e.what());
    }
    thread_ = std::thread([this] { Loop(); });
}

void TQueueWorker::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TQueueWorker::Loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        Step();
        lock.lock();
        wake_.wait_for(lock, interval_, [this] { return stopping_; });
    }
}

void TQueueWorker::Step() {
    try {
        const int ran = queue_.Step(rtl::Now());
        lastFailure_.clear();
        if (ran > 0) log_("vxappserver queue: " + std::to_string(ran) + " request(s) ran");
    } catch (const std::exception& e) {
        ReportFailure(e.what());
    }
}

void TQueueWorker::ReportFailure(const std::string& text) {
    if (text == lastFailure_) return;
    lastFailure_ = text;
    log_("vxappserver queue: " + text);
}

}  // namespace appserver
