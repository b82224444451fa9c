// vxshell: the desktop shell. Loads a program module, hands it a session and
// drives its controller from a script, printing a transcript (see
// suite/shell/README.md).

#include "module/DLLBaseCtrller.h"
#include "platform/os/DynLib.h"
#include "suite/shell/ScriptRunner.h"
#include "suite/shell/ShellInstallation.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kExitScriptErrors = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: vxshell [--registry FILE] [--password-file FILE | --password TEXT] [--language CHS|CHT|ENG]\n"
    "               [--echo] [--headless] MODULE [SCRIPT]\n"
    "\n"
    "Loads the program module MODULE (a shared library exporting GetController) and runs a\n"
    "session of it headless from SCRIPT (a file; standard input when missing or \"-\"), one\n"
    "action a line, printing a transcript to standard output.\n"
    "\n"
    "  --registry FILE   the installation's registry file (sets VX_REGISTRY for the module)\n"
    "  --password-file FILE\n"
    "                    the file whose first line is the password that each session action\n"
    "                    signs its user in with (\"-\": standard input's first line)\n"
    "  --password TEXT   the password itself (visible to other users of the machine in the\n"
    "                    process list: prefer --password-file)\n"
    "  --language L      the language of message texts: CHS, CHT or ENG (default: from the\n"
    "                    user-interface code page of the workstation configuration)\n"
    "  --echo            print each action line, prefixed with \"> \", before its outcome\n"
    "  --headless        run without windows (the default and, for now, the only mode)\n"
    "  --help            print this text\n"
    "\n"
    "Exit status: 0 when every action ran, 1 after script errors, 2 for bad arguments or a\n"
    "module that cannot be loaded.\n";

struct TOptions {
    std::string Registry;
    std::string Password;
    std::string PasswordFile;
    std::optional<shell::TLanguage> Language;
    bool Echo = false;
    std::string Module;
    std::string Script;
};

// The options of the command line; nullopt (after a message) when they are wrong or --help was asked.
std::optional<TOptions> ParseOptions(const std::vector<std::string>& args, int& exitCode) {
    TOptions options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            exitCode = 0;
            return std::nullopt;
        }
        if (arg == "--echo") options.Echo = true;
        else if (arg == "--headless") continue;
        else if (arg == "--registry" && hasValue) options.Registry = args[++i];
        else if (arg == "--password" && hasValue) options.Password = args[++i];
        else if (arg == "--password-file" && hasValue) options.PasswordFile = args[++i];
        else if (arg == "--language" && hasValue) {
            shell::TLanguage language;
            if (!shell::TryParseLanguage(args[++i], language)) {
                std::cerr << "vxshell: unknown language \"" << args[i] << "\" (CHS, CHT or ENG)\n";
                exitCode = kExitUsage;
                return std::nullopt;
            }
            options.Language = language;
        } else if (arg.starts_with("--")) {
            std::cerr << "vxshell: unknown option or missing value: " << arg << "\n\n" << kUsage;
            exitCode = kExitUsage;
            return std::nullopt;
        } else positional.push_back(arg);
    }
    if (!options.Password.empty() && !options.PasswordFile.empty()) {
        std::cerr << "vxshell: give --password or --password-file, not both\n";
        exitCode = kExitUsage;
        return std::nullopt;
    }
    if (positional.empty() || positional.size() > 2) {
        std::cerr << kUsage;
        exitCode = kExitUsage;
        return std::nullopt;
    }
    options.Module = positional[0];
    if (positional.size() > 1 && positional[1] != "-") options.Script = positional[1];
    return options;
}

// The first line of the password file, without its line end; nullopt (after a
// message) when it cannot be read.
std::optional<std::string> ReadPasswordFile(const std::string& fileName) {
    std::ifstream file;
    if (fileName != "-") file.open(fileName);
    std::istream& input = fileName == "-" ? std::cin : file;
    std::string password;
    if ((fileName != "-" && !file) || !std::getline(input, password)) {
        std::cerr << "vxshell: cannot read a password from " << fileName << "\n";
        return std::nullopt;
    }
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

int RunShell(const TOptions& options) {
    if (!options.Registry.empty())
        setenv("VX_REGISTRY", std::filesystem::absolute(options.Registry).c_str(), 1);

    os::TDynamicLibrary module(options.Module);
    if (!module.Loaded()) {
        std::cerr << "vxshell: cannot load the module " << options.Module << ": " << os::LastLibraryError() << "\n";
        return kExitUsage;
    }
    const auto getController = module.Proc<TGetControllerProc>(GetControllerExportName);
    if (!getController) {
        std::cerr << "vxshell: the module " << options.Module << " does not export " << GetControllerExportName
                  << "\n";
        return kExitUsage;
    }

    std::ifstream file;
    if (!options.Script.empty()) {
        file.open(options.Script);
        if (!file) {
            std::cerr << "vxshell: cannot read the script " << options.Script << "\n";
            return kExitUsage;
        }
    }
    shell::TShellInstallation installation = shell::TShellInstallation::FromConfiguration();
    if (options.Language) installation.Language = *options.Language;

    std::string password = options.Password;
    if (!options.PasswordFile.empty()) {
        const auto read = ReadPasswordFile(options.PasswordFile);
        if (!read) return kExitUsage;
        password = *read;
    }

    shell::TScriptRunner runner(getController, std::move(installation), std::cout);
    runner.SetEcho(options.Echo);
    runner.SetPassword(std::move(password));
    const int errors = runner.Run(options.Script.empty() ? std::cin : file);
    return errors > 0 ? kExitScriptErrors : 0;
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    const auto options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), exitCode);
    if (!options) return exitCode;
    return RunShell(*options);
}
