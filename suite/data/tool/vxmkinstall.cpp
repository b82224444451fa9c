// vxmkinstall: lays out a demo installation of the suite in a folder.

#include "platform/os/SysInfo.h"
#include "platform/rtl/StrUtils.h"
#include "suite/data/DemoInstallation.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Printed to standard output for --help (exit 0), and to standard error after an argument error
// (exit 2).
constexpr const char* kUsage = R"(Usage: vxmkinstall FOLDER [--ui-codepage 936|950|437] [--edition 9|7] [--replace]
                   [--server-library FILE] [--server-part FILE]... [--portal-port N]

Lays out a demo installation in FOLDER: the registry file registry.reg (use it
as VX_REGISTRY), client/CoravelC.ini, server/CoravelS.ini, and the company
database server/Data/DEMO.db and server database server/Data/VXSERVER.db made
from the SQL scripts. Demo session: user DS, company VXDEMO, database DEMO.

  --ui-codepage CP       user-interface code page of both configurations (default 936)
  --edition N            the edition of the module TRQB58C.so the installation
                         serves: 9 the current one (default), 7 the earlier one
                         (built in edition7/), whose language packages lack the
                         receivers dialogs
  --replace              replace the files of an earlier installation in FOLDER
                         (without it, existing files are left alone and nothing is written)
  --server-library FILE  the application server library the registry names
                         (default: libReportCounterS.so next to vxmkinstall)
  --worker-program FILE  the job queue's worker the in-process server object
                         starts (default: vxappserver next to vxmkinstall when
                         it is there; "" for none)
  --server-part FILE     a program's server part copied into server/S_PKG, the
                         server's work folder (default: TRQB58S.so next to
                         vxmkinstall when it is there); may be given again
  --portal-port N        the port of the portal service vxportal on 127.0.0.1
                         (default 8210): CoravelS.ini [Portal] Port, and the
                         company's settings 'StartupPortal' "Y" and 'Portal WS'

Each server part is also packed into its archive in server/S_PKG and listed in
the package list signed with the installation's private key
publisher/packages.key (made when missing, readable by its owner only); the
registry trusts its public key for the self-update (GoAhead "1").

The registry names the worker program under
HKEY_CLASSES_ROOT\ReportCounterS.dmReportCounter\LocalServer32: a workstation
of the installation (server 127.0.0.1) that registers a background request
starts it when no worker runs the job queue (vxappserver --worker).
)";

// What Parse makes of the arguments: the one folder, and the options passed on unchanged to
// LayOutDemoInstallation.
struct CommandLine {
    std::string folder;
    suite::TDemoInstallationOptions options;
};

int Edition(const std::string& text) {
    int edition = 0;
    // Only the two editions the header defines are accepted. "8" or "abc" throws before any file
    // is touched.
    if (!rtl::TryStrToInt(text, edition) || (edition != suite::kCurrentEdition && edition != suite::kEarlierEdition))
        throw std::invalid_argument("--edition \"" + text + "\" is not an edition (9 or 7)");
    return edition;
}

std::uint16_t PortalPort(const std::string& text) {
    int port = 0;
    // The range is checked on the int before narrowing, so "70000" is refused instead of wrapping
    // to 4464 in the uint16_t.
    if (!rtl::TryStrToInt(text, port) || port < 1 || port > 65535)
        throw std::invalid_argument("--portal-port \"" + text + "\" is not a port (1 to 65535)");
    return static_cast<std::uint16_t>(port);
}

CommandLine Parse(const std::vector<std::string>& args) {
    CommandLine line;
    // Defaults are set first, so any later option overrides them. The server library is named
    // beside the program even when no such file exists, while the worker is taken only when its
    // file is there.
    line.options.serverLibrary = os::ExecutableFolder() + "libReportCounterS.so";
    if (const std::string worker = os::ExecutableFolder() + "vxappserver"; std::filesystem::is_regular_file(worker))
        line.options.workerProgram = worker;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the option's value and moves i onto it, so the loop's ++i then reaches the next
        // option. An option at the very end throws.
        const auto value = [&] {
            if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
            return args[++i];
        };
        // An empty message is the help signal: main prints the usage to standard output and exits
        // 0.
        if (arg == "--help" || arg == "-h") throw std::invalid_argument("");
        if (arg == "--ui-codepage") line.options.uiCodePage = value();
        else if (arg == "--server-library") line.options.serverLibrary = value();
        else if (arg == "--server-part") line.options.serverParts.push_back(value());
        else if (arg == "--worker-program") line.options.workerProgram = value();
        else if (arg == "--replace") line.options.replace = true;
        else if (arg == "--portal-port") line.options.portalPort = PortalPort(value());
        else if (arg == "--edition") line.options.edition = Edition(value());
        else if (!arg.empty() && arg[0] != '-' && line.folder.empty()) line.folder = arg;
        else throw std::invalid_argument("Unexpected argument \"" + arg + "\"");
    }
    if (line.folder.empty()) throw std::invalid_argument("No folder given");
    // TRQB58S.so beside the program is used only when no --server-part was given. When that file
    // is also absent, serverParts stays empty.
    if (line.options.serverParts.empty()) {
        const std::string builtBeside = os::ExecutableFolder() + "TRQB58S.so";
        if (std::filesystem::is_regular_file(builtBeside)) line.options.serverParts.push_back(builtBeside);
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    try {
        line = Parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        // Parse's empty message means --help. Any other parse failure prints the reason, then the
        // usage, to standard error.
        if (*e.what() == '\0') {
            std::cout << kUsage;
            return 0;
        }
        std::cerr << "vxmkinstall: " << e.what() << "\n\n" << kUsage;
        // Exit status is 2 for a bad command line, 1 (below) when laying out the installation
        // fails, and 0 on success.
        return 2;
    }
    try {
        const suite::TDemoInstallation files = suite::LayOutDemoInstallation(line.folder, line.options);
        // The folder is printed as the registry file's path up to and including its last '/',
        // since registry.reg lies directly in the installation folder.
        std::cout << "Demo installation in " << files.registryFile.substr(0, files.registryFile.rfind('/') + 1) << "\n"
                  << "  edition          " << line.options.edition << "\n"
                  << "  VX_REGISTRY=" << files.registryFile << "\n"
                  << "  company database " << files.companyDatabase << "\n"
                  << "  server database  " << files.serverDatabase << "\n"
                  << "  server parts in  " << files.serverPartFolder << "\n"
                  << "  package key      " << files.packageKeyFile << "\n"
                  << "  portal service   " << suite::PortalServiceUrl(line.options.portalPort) << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "vxmkinstall: " << e.what() << "\n";
        return 1;
    }
}
