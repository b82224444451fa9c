// vxappserver: the application server daemon. Serves the registered classes
// over TCP until SIGINT or SIGTERM; see UsageText() for its options.

#include "DaemonConfig.h"
#include "QueueWorker.h"

#include "platform/midas/AppServerHost.h"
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
// How often the job queue looks for due requests.
constexpr std::chrono::seconds kQueueInterval{5};

// Log lines come from the client threads and from the main thread.
void WriteLine(const std::string& line) {
    static std::mutex outputMutex;
    std::lock_guard lock(outputMutex);
    std::cout << line << std::endl;
}

// Every client takes a socket and an I/O context of its own (an epoll, an
// event and a timer descriptor): allow as many descriptors as the system does.
void AllowAllDescriptors() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

// Waits for a stop signal, then stops the queue and the host: a running
// request and running calls may finish, but a second signal ends the process
// at once.
void RunUntilStopped(midas::TAppServerHost& host, appserver::TQueueWorker& worker, const sigset_t& signals) {
    int signal = 0;
    sigwait(&signals, &signal);
    WriteLine(std::string("vxappserver stopping on ") + strsignal(signal));

    std::atomic<bool> stopped = false;
    std::thread stopper([&] {
        worker.Stop();
        host.Stop();
        stopped = true;
    });
    const timespec pollInterval{0, 100'000'000};
    while (!stopped) {
        if (sigtimedwait(&signals, nullptr, &pollInterval) > 0) {
            WriteLine("vxappserver stopping at once on a second signal");
            _exit(kExitFailure);
        }
    }
    stopper.join();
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

    // Every client signs in as a user of the company database it names.
    config.host.verifierLookup = suite::FindVerifier;
    midas::TAppServerHost host(config.host, WriteLine);
    try {
        const std::uint16_t port = host.Start();
        WriteLine("vxappserver listening on " + config.host.bindAddress + ":" + std::to_string(port) +
                  (config.configFile.empty() ? std::string() : " (configuration " + config.configFile + ")"));
    } catch (const std::exception& e) {
        std::cerr << "vxappserver: " << e.what() << "\n";
        return kExitFailure;
    }
    appserver::TQueueWorker worker(WriteLine, kQueueInterval, config.queue);
    worker.Start();
    RunUntilStopped(host, worker, signals);
    WriteLine("vxappserver stopped");
    return 0;
}
