// vxappserver: the application server daemon. Serves the registered classes
// over TCP and runs the job queue until SIGINT or SIGTERM, or (--worker) runs
// the job queue alone; see UsageText() for its options.

#include "DaemonConfig.h"
#include "QueueWorker.h"

#include "platform/midas/AppServerHost.h"
#include "platform/rtl/DateTime.h"
#include "suite/data/Credentials.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

// Log lines come from the client threads and from the main thread.
void WriteLine(const std::string& line) {
    static std::mutex outputMutex;
    std::lock_guard lock(outputMutex);
    std::cout << line << std::endl;
}

// The worker's lines go to a log file that grows over many runs: each with its time.
void WriteStampedLine(const std::string& line) {
    WriteLine(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss ", rtl::Now()) + line);
}

// Every client takes a socket and an I/O context of its own (an epoll, an
// event and a timer descriptor): allow as many descriptors as the system does.
void AllowAllDescriptors() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// SIGUSR1 is the worker's own: its queue thread ends the process with it.
sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    return signals;
}

// Waits for a stop signal, then stops the queue and the host (when serving):
// a running request and running calls may finish, but a second signal ends
// the process at once.
void RunUntilStopped(midas::TAppServerHost* host, appserver::TQueueWorker& worker, const sigset_t& signals,
                     void (*writeLine)(const std::string&)) {
    int signal = 0;
    sigwait(&signals, &signal);
    if (signal != SIGUSR1) writeLine(std::string("vxappserver stopping on ") + strsignal(signal));

    std::atomic<bool> stopped = false;
    std::thread stopper([&] {
        worker.Stop();
        if (host) host->Stop();
        stopped = true;
    });
    const timespec pollInterval{0, 100'000'000};
    while (!stopped) {
        const int second = sigtimedwait(&signals, nullptr, &pollInterval);
        if (second > 0 && second != SIGUSR1) {
            writeLine("vxappserver stopping at once on a second signal");
            _exit(kExitFailure);
        }
    }
    stopper.join();
}

// The installation's worker: the job queue without TCP, while it holds the
// queue's lock; it ends itself when idle (QueueWorker.h).
int RunWorker(const appserver::DaemonConfig& config, const sigset_t& signals) {
    appserver::TQueueWorker::TOptions options{jobs::TWorkerRole::Worker, config.queue,
                                              [] { ::kill(::getpid(), SIGUSR1); }};
    appserver::TQueueWorker worker(WriteStampedLine, options);
    WriteStampedLine("vxappserver worker " + std::to_string(::getpid()) + " starting");
    switch (worker.Start()) {
    case appserver::TQueueWorker::TStart::QueueTaken:
        WriteStampedLine("vxappserver worker: another process runs this queue; ending");
        return 0;
    case appserver::TQueueWorker::TStart::Failed:
        return kExitFailure;
    case appserver::TQueueWorker::TStart::Running:
        break;
    }
    RunUntilStopped(nullptr, worker, signals, WriteStampedLine);
    WriteStampedLine("vxappserver worker stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    appserver::DaemonConfig config;
    try {
        config = appserver::ReadDaemonConfig(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const appserver::EUsageError& e) {
        std::cerr << "vxappserver: " << e.Message() << "\n\n" << appserver::UsageText();
        return kExitUsage;
    }
    if (config.help) {
        std::cout << appserver::UsageText();
        return 0;
    }

    // Blocked before any thread starts, so every thread inherits the mask and
    // the signals wait for sigwait.
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    AllowAllDescriptors();
    if (config.worker) return RunWorker(config, signals);

    // Every client signs in as a user of the company database it names.
    config.host.verifierLookup = suite::FindVerifier;
    // The queue first: a client's first request finds it running, rather
    // than starting the installation's worker beside it.
    appserver::TQueueWorker worker(WriteLine, {jobs::TWorkerRole::Daemon, config.queue, {}});
    worker.Start();
    midas::TAppServerHost host(config.host, WriteLine);
    try {
        const std::uint16_t port = host.Start();
        WriteLine("vxappserver listening on " + config.host.bindAddress + ":" + std::to_string(port) +
                  (config.configFile.empty() ? std::string() : " (configuration " + config.configFile + ")"));
    } catch (const std::exception& e) {
        std::cerr << "vxappserver: " << e.what() << "\n";
        return kExitFailure;
    }
    RunUntilStopped(&host, worker, signals, WriteLine);
    WriteLine("vxappserver stopped");
    return 0;
}
