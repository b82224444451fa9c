// vxshell: the desktop shell. Loads a program module, hands it a session and
// drives its controller from a script, printing a transcript, or shows its
// own window from which the user signs in and opens the program (see
// suite/shell/README.md).

#include "module/DLLBaseCtrller.h"
#include "platform/os/DynLib.h"
#include "platform/rtl/StrUtils.h"
#include "suite/shell/ScriptRunner.h"
#include "suite/shell/ShellForm.h"
#include "suite/shell/ShellInstallation.h"
#if VXSHELL_WINDOWS
#include "suite/shell/window/WindowShell.h"
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if VXSHELL_WINDOWS
// fontconfig, under Qt's text, keeps its configuration cache for the life of
// the process; a leak checker (sanitizer builds) is told that this is not a leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace {

constexpr int kExitScriptErrors = 1;
// RunShell also returns this for an unreadable script or password file, a screenshot folder that
// cannot be made, and a missing window driver, not only for bad arguments.
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: vxshell [--registry FILE] [--password-file FILE | --password TEXT] [--language CHS|CHT|ENG]\n"
    "               [--echo] [--window | --headless] [--screenshots DIR] MODULE [SCRIPT]\n"
    "\n"
    "Loads the program module MODULE (a shared library exporting GetController) and runs a\n"
    "session of it from SCRIPT (a file; standard input when \"-\", or when missing without\n"
    "windows), one action a line, printing a transcript to standard output. With windows\n"
    "and no SCRIPT it opens the shell's window: sign in, then open a program from the list.\n"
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
    "  --window          real windows (the default when DISPLAY, WAYLAND_DISPLAY or\n"
    "                    QT_QPA_PLATFORM is set); a script's input goes through them\n"
    "  --headless        no windows: modal windows are answered by the script\n"
    "  --screenshots DIR the folder of the script's screenshot files named without a folder\n"
    "  --help            print this text\n"
    "\n"
    "Exit status: 0 when every action ran, 1 after script errors, 2 for bad arguments or a\n"
    "module that cannot be loaded.\n";

// Default means neither --window nor --headless was given; WantsWindows then decides from the
// environment.
enum class TWindows { Default, Window, Headless };

struct TOptions {
    TWindows Windows = TWindows::Default;
    std::string Screenshots;
    std::string Registry;
    std::string Password;
    std::string PasswordFile;
    // Empty unless --language was given; RunShell then lets it override the configured language.
    std::optional<shell::TLanguage> Language;
    bool Echo = false;
    std::string Module;
    bool HasScript = false;  // a script file or "-"
    // Script stays empty both with no script and with "-", and RunShell reads standard input in
    // either case; HasScript is what tells the two apart for the window shell.
    std::string Script;
};

// The options of the command line; nullopt (after a message) when they are wrong or --help was asked.
std::optional<TOptions> ParseOptions(const std::vector<std::string>& args, int& exitCode) {
    TOptions options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Without a following argument a value-taking option falls through to the "--" branch and
        // is reported as an unknown option or missing value.
        const bool hasValue = i + 1 < args.size();
        // Parsing stops at --help with status 0, but a wrong option earlier on the line has
        // already returned status 2.
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            exitCode = 0;
            return std::nullopt;
        }
        if (arg == "--echo") options.Echo = true;
        else if (arg == "--window" || arg == "--headless") {
            const TWindows windows = arg == "--window" ? TWindows::Window : TWindows::Headless;
            // Repeating the same flag is accepted; only the opposite one is refused, e.g.
            // "--window --window" passes and "--window --headless" fails.
            if (options.Windows != TWindows::Default && options.Windows != windows) {
                std::cerr << "vxshell: give --window or --headless, not both\n";
                exitCode = kExitUsage;
                return std::nullopt;
            }
            options.Windows = windows;
        } else if (arg == "--screenshots" && hasValue) options.Screenshots = args[++i];
        else if (arg == "--registry" && hasValue) options.Registry = args[++i];
        else if (arg == "--password" && hasValue) options.Password = args[++i];
        else if (arg == "--password-file" && hasValue) options.PasswordFile = args[++i];
        else if (arg == "--language" && hasValue) {
            shell::TLanguage language;
            // args[++i] steps past the value, so the message reads it back as args[i].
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
    // The check tests for emptiness, so an empty --password value counts as not given.
    if (!options.Password.empty() && !options.PasswordFile.empty()) {
        std::cerr << "vxshell: give --password or --password-file, not both\n";
        exitCode = kExitUsage;
        return std::nullopt;
    }
    // One positional names the module and a second the script; e.g. "vxshell m.so" has no script,
    // and "vxshell m.so -" reads it from standard input.
    if (positional.empty() || positional.size() > 2) {
        std::cerr << kUsage;
        exitCode = kExitUsage;
        return std::nullopt;
    }
    options.Module = positional[0];
    options.HasScript = positional.size() > 1;
    if (positional.size() > 1 && positional[1] != "-") options.Script = positional[1];
    return options;
}

// Real windows when asked, or by default when there is a display to show them on.
bool WantsWindows(TWindows windows) {
    // An explicit flag wins; only Default looks at the environment.
    if (windows != TWindows::Default) return windows == TWindows::Window;
#if VXSHELL_WINDOWS
    // A variable that is set but empty counts as unset.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name); value && *value) return true;
#endif
    // Without the window build, Default always yields false, so only an explicit --window reaches
    // the refusal in RunShell.
    return false;
}

// The first line of the password file, without its line end; nullopt (after a
// message) when it cannot be read.
std::optional<std::string> ReadPasswordFile(const std::string& fileName) {
    std::ifstream file;
    // For "-" the file stays closed and standard input's first line is used instead; that line is
    // consumed before any script read from standard input.
    if (fileName != "-") file.open(fileName);
    std::istream& input = fileName == "-" ? std::cin : file;
    std::string password;
    // An empty first line is accepted as an empty password; only a file that cannot be opened, or
    // one with no line at all, fails.
    if ((fileName != "-" && !file) || !std::getline(input, password)) {
        std::cerr << "vxshell: cannot read a password from " << fileName << "\n";
        return std::nullopt;
    }
    // One trailing CR is stripped, so a file with CR LF line ends gives the same password as one
    // with LF.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

// The program id a module file serves: its name without the "C" and the
// extension (TRQB58C.so serves TRQB58).
std::string ProgramIdOf(const std::string& moduleFile) {
    std::string id = std::filesystem::path(moduleFile).stem().string();
    // A name without a trailing C or c keeps all its letters, e.g. abc.so serves ABC.
    if (!id.empty() && (id.back() == 'C' || id.back() == 'c')) id.pop_back();
    return rtl::UpperCase(id);
}

// The modules of the shell window's program list: the one given serves its
// program, any other program is served by "<ID>C.so" beside it, loaded when
// first opened.
class TModules {
public:
    TModules(os::TDynamicLibrary& given, const std::string& givenFile)
        : folder_(std::filesystem::path(givenFile).parent_path()) {
        // The given module is registered under its own program id, so Find never loads it a second
        // time from its file.
        loaded_[ProgramIdOf(givenFile)] = given.Proc<TGetControllerProc>(GetControllerExportName);
    }

    TGetControllerProc Find(const std::string& programId) {
        // Ids are upper-cased before lookup, so "trqb58" and "TRQB58" share one entry.
        const std::string id = rtl::UpperCase(programId);
        if (const auto found = loaded_.find(id); found != loaded_.end()) return found->second;
        auto library = std::make_unique<os::TDynamicLibrary>((folder_ / (id + "C.so")).string());
        TGetControllerProc proc =
            library->Loaded() ? library->Proc<TGetControllerProc>(GetControllerExportName) : nullptr;
        // Only a library that exports GetController is kept open; any other is freed at the end of
        // this scope, and caching nullptr below means later lookups of that id do not retry the
        // file.
        if (proc) libraries_.push_back(std::move(library));
        loaded_[id] = proc;
        return proc;
    }

private:
    std::filesystem::path folder_;
    std::map<std::string, TGetControllerProc> loaded_;
    // Owns each library Find kept, keeping it open for as long as TModules lives, so the
    // procedures cached in loaded_ can still be called.
    std::vector<std::unique_ptr<os::TDynamicLibrary>> libraries_;
};

int RunShell(const TOptions& options, int& argc, char** argv) {
    // The path is made absolute so that a relative --registry keeps naming the same file should
    // the working folder change.
    if (!options.Registry.empty())
        setenv("VX_REGISTRY", std::filesystem::absolute(options.Registry).c_str(), 1);
    const bool windows = WantsWindows(options.Windows);
#if !VXSHELL_WINDOWS
    if (windows) {
        std::cerr << "vxshell: --window needs the real-window driver, which this build lacks (Qt 6 Widgets was "
                     "not found when it was built); run with --headless\n";
        return kExitUsage;
    }
#endif

    // The module stays loaded until RunShell returns, which outlasts the runner and the shell
    // window that call into it.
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

    // The file stays unopened when the script comes from standard input; Run then reads std::cin.
    std::ifstream file;
    if (!options.Script.empty()) {
        file.open(options.Script);
        if (!file) {
            std::cerr << "vxshell: cannot read the script " << options.Script << "\n";
            return kExitUsage;
        }
    }
    if (!options.Screenshots.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options.Screenshots, error);
        if (error) {
            std::cerr << "vxshell: cannot make the screenshot folder " << options.Screenshots << ": "
                      << error.message() << "\n";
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

    // Headless input is the default; the windowed branch replaces it when a script runs through
    // real windows.
    std::unique_ptr<shell::TScriptInput> input = shell::MakeHeadlessInput();
#if VXSHELL_WINDOWS
    std::unique_ptr<shell::window::TWindowSystem> windowSystem;
    if (windows) {
        // The Qt application is made before any form and, declared before the runner, is destroyed
        // only after the runner.
        windowSystem = std::make_unique<shell::window::TWindowSystem>(argc, argv);
        // Without a script the shell's own window runs instead of the runner, so the password,
        // echo and screenshot options go unused on this path.
        if (!options.HasScript) {
            TModules modules(module, options.Module);
            // The program lookup captures modules by reference, which holds because RunUntilClosed
            // returns only after the form is freed.
            shell::window::RunUntilClosed([&] {
                return std::make_unique<shell::TfrmShell>(
                    installation, [&](const std::string& id) { return modules.Find(id); });
            });
            return 0;
        }
        input = shell::window::MakeWindowInput();
    }
#endif
    shell::TScriptRunner runner(getController, std::move(installation), std::cout, std::move(input));
    runner.SetEcho(options.Echo);
    runner.SetPassword(std::move(password));
    runner.SetScreenshotFolder(options.Screenshots);
    // Run returns the number of failed actions, and any failure maps to exit status 1.
    const int errors = runner.Run(options.Script.empty() ? std::cin : file);
    return errors > 0 ? kExitScriptErrors : 0;
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    // argv[0] is skipped; on --help or an error, ParseOptions has already printed its text and set
    // exitCode.
    const auto options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), exitCode);
    if (!options) return exitCode;
    // argc is handed on by reference so that the Qt application, made in RunShell, receives the
    // command line.
    return RunShell(*options, argc, argv);
}
