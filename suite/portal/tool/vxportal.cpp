// vxportal: the portal's web service. Answers "PORTAL.getAllUser" from the
// portal user table of the installation's server database until SIGINT or
// SIGTERM.

#include "suite/portal/PortalConfig.h"
#include "suite/portal/PortalServer.h"
#include "suite/portal/PortalUsers.h"

#include "platform/os/Path.h"
#include "suite/data/Databases.h"

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = R"(Usage: vxportal [--registry FILE] [--port N] [--bind ADDRESS] [--help]

Serves the portal's user list ("PORTAL.getAllUser", posted as XML to
http://ADDRESS:PORT/portal/ws) from the portal user table VXPORTALUSER of the
installation's server database, until SIGINT or SIGTERM.

  --registry FILE  the installation's registry file (sets VX_REGISTRY); the
                   server folder it names holds CoravelS.ini and the databases
  --port N         the port, instead of [Portal] Port of CoravelS.ini (default
                   8210); 0 takes any free port
  --bind ADDRESS   the address, instead of [Portal] BindAddress (default
                   127.0.0.1, the loopback)
  --help           this text

Prints "vxportal listening on http://ADDRESS:PORT/portal/ws", then one line
per request (time, client, method, path, status, duration, outcome).
)";

struct CommandLine {
    bool help = false;
    std::string registryFile;
    std::optional<std::uint16_t> port;
    std::optional<std::string> bindAddress;
};

// Options may come in any order and may repeat, and the last one wins. --help does not stop the
// scan, so an unknown argument after it still fails. --port is range-checked here, before the
// registry is read.
CommandLine Parse(const std::vector<std::string>& args) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // value() consumes the next argument whatever it is, so "--bind --port" takes "--port" as
        // the address.
        const auto value = [&] {
            if (i + 1 >= args.size()) throw portal::EConfigError(option + " needs a value");
            return args[++i];
        };
        if (option == "--help" || option == "-h") line.help = true;
        else if (option == "--registry") line.registryFile = value();
        else if (option == "--port") line.port = portal::PortNumber(value(), "--port");
        else if (option == "--bind") line.bindAddress = value();
        else throw portal::EConfigError("Unknown argument \"" + option + "\"");
    }
    return line;
}

void WriteLine(const std::string& line) {
    // The function-local static mutex serializes lines coming from the pool threads and from main,
    // so that lines are never interleaved.
    static std::mutex outputMutex;
    std::lock_guard lock(outputMutex);
    std::cout << line << std::endl;
}

portal::TServerOptions Options(const CommandLine& line) {
    // The variable is set before LocateDatabases and ReadPortalConfig run.
    if (!line.registryFile.empty()) {
        if (!os::FileExists(line.registryFile))
            throw portal::EConfigError("The registry file " + line.registryFile + " does not exist");
        ::setenv("VX_REGISTRY", line.registryFile.c_str(), 1);
    }
    // Without an installation there is no user table to answer from.
    suite::LocateDatabases();
    // Command-line values override those from the configuration, which in turn replace the
    // defaults of TServerOptions.
    portal::TServerOptions options = portal::ReadPortalConfig();
    if (line.port) options.port = *line.port;
    if (line.bindAddress) options.bindAddress = *line.bindAddress;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    portal::TServerOptions options;
    // Any failure while reading options or configuration exits with status 2 after the usage text;
    // a failure to listen later exits with 1.
    try {
        const CommandLine line = Parse(std::vector<std::string>(argv + 1, argv + argc));
        if (line.help) {
            std::cout << kUsage;
            return 0;
        }
        options = Options(line);
    } catch (const std::exception& e) {
        std::cerr << "vxportal: " << e.what() << "\n\n" << kUsage;
        return 2;
    }

    // Blocked before the server's threads start, so that only sigwait takes them.
    sigset_t signals;
    // Threads inherit the signal mask when they are created, so this must come before
    // server.Start. SIGPIPE is ignored so that a write to a closed connection returns an error
    // instead of ending the process.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    // ReadPortalUsers is the user source, so each request opens its own database connection on a
    // pool thread.
    portal::TPortalServer server(options, &portal::ReadPortalUsers, WriteLine);
    try {
        server.Start();
    } catch (const std::exception& e) {
        std::cerr << "vxportal: " << e.what() << "\n";
        return 1;
    }
    WriteLine("vxportal listening on " + server.Url());
    int signal = 0;
    // Main blocks here until SIGINT or SIGTERM arrives, while the server keeps serving in its own
    // threads.
    sigwait(&signals, &signal);
    WriteLine(std::string("vxportal stopping on ") + strsignal(signal));
    // Stopped explicitly so that "vxportal stopped" is written after shutdown; the destructor's
    // own Stop then returns at once.
    server.Stop();
    WriteLine("vxportal stopped");
    return 0;
}
