// vxrequests: lists an installation's requests of the application server and
// shows one request's event log.

#include "platform/os/Path.h"
#include "platform/rtl/DateTime.h"
#include "suite/appserver/jobs/Heartbeat.h"
#include "suite/appserver/jobs/RequestList.h"
#include "suite/appserver/jobs/Worker.h"
#include "suite/data/Databases.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = R"(Usage: vxrequests [--registry FILE] [list]       list the requests
       vxrequests [--registry FILE] show NUMBER  one request's event log

Reads the server database of the installation that the registry file names
(--registry, else VX_REGISTRY). The list shows each request's number, program,
user, state (waiting, running, done, failed), planned next run, runs made,
missed runs and the first line of its last message, after the job queue's
workers and their last heartbeat. "show" prints the request's events: time,
kind (info, error, missed), sub-request number and text.
)";

// An empty showNumber means the request list is wanted.
struct CommandLine {
    std::string registryFile;
    std::string showNumber;  // "" lists
};

// Walks the arguments in order. "show" and "--registry" take the next argument as their value.
// "list" is accepted only while no "show" has been seen, so "show 12 list" and a second "show" are
// both rejected as unexpected.
CommandLine Parse(const std::vector<std::string>& args) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Advances `i` past the value, so the loop does not read the value again as an argument. A
        // flag given as the last argument raises.
        const auto value = [&] {
            if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
            return args[++i];
        };
        // Help is signalled by an exception with an empty message. main recognises it and prints
        // the usage with exit code 0.
        if (arg == "--help" || arg == "-h") throw std::invalid_argument("");
        if (arg == "--registry") line.registryFile = value();
        else if (arg == "list" && line.showNumber.empty()) continue;
        else if (arg == "show" && line.showNumber.empty()) line.showNumber = value();
        else throw std::invalid_argument("Unexpected argument \"" + arg + "\"");
    }
    return line;
}

// Looks the number up among the listed requests, so an unknown number gives exit code 1 and a
// message rather than an empty event log.
int Show(ado::TVxADOConnection& server, const std::string& number) {
    for (const jobs::TRequestSummary& request : jobs::ListRequests(server)) {
        if (request.number != number) continue;
        std::cout << jobs::FormatRequestEvents(request, jobs::RequestEvents(server, number));
        return 0;
    }
    std::cerr << "vxrequests: request " << number << " is not registered\n";
    return 1;
}

int List(ado::TVxADOConnection& server) {
    // Takes the heartbeat timeout from the installation's own worker settings, so workers count as
    // gone here exactly when they would for the queue. An out-of-range setting raises into main's
    // handler.
    const int timeout = static_cast<int>(jobs::InstallationWorkerSettings().heartbeatTimeout.count());
    std::cout << jobs::FormatWorkers(jobs::WorkerBeats(server), rtl::Now(), timeout) << "\n"
              << jobs::FormatRequestTable(jobs::ListRequests(server));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    try {
        line = Parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        // An empty message comes only from --help or -h.
        if (*e.what() == '\0') {
            std::cout << kUsage;
            return 0;
        }
        // Usage errors exit with 2. Failures after parsing exit with 1.
        std::cerr << "vxrequests: " << e.what() << "\n\n" << kUsage;
        return 2;
    }
    try {
        // VX_REGISTRY is set for this process before any configuration is read, overriding an
        // inherited value. The connection string below depends on it.
        if (!line.registryFile.empty()) {
            if (!os::FileExists(line.registryFile))
                throw std::runtime_error("The registry file " + line.registryFile + " does not exist");
            ::setenv("VX_REGISTRY", line.registryFile.c_str(), 1);
        }
        // Opened in read mode: the tool only reads the server database.
        ado::TVxADOConnection server(suite::ServerDatabaseConnectionString() + ";Mode=Read");
        server.Open();
        return line.showNumber.empty() ? List(server) : Show(server, line.showNumber);
    } catch (const std::exception& e) {
        std::cerr << "vxrequests: " << e.what() << "\n";
        return 1;
    }
}
