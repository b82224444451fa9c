// vxpasswd: sets a user's password in a company database of an installation.

#include "suite/data/Credentials.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = R"(Usage: vxpasswd [--registry FILE] DATABASE USER

Sets the password of USER (a user of VXRMA) in the company database DATABASE
of the installation the registry file names (default: VX_REGISTRY). The new
password is the first line of standard input, at least 6 characters; it is
stored only as a salted SCRAM-SHA-256 verifier.
)";

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // --registry sets VX_REGISTRY for this process as an absolute path, overwriting any
        // inherited value. When given twice, the last one wins. Without a following value it falls
        // into the unknown-option branch.
        if (args[i] == "--registry" && i + 1 < args.size()) {
            setenv("VX_REGISTRY", std::filesystem::absolute(args[++i]).c_str(), 1);
        } else if (args[i].starts_with("--")) {
            std::cerr << "vxpasswd: unknown option or missing value: " << args[i] << "\n\n" << kUsage;
            return kExitUsage;
        } else {
            positional.push_back(args[i]);
        }
    }
    // Exactly DATABASE and USER must remain after the options; any other count prints the usage
    // and exits 2.
    if (positional.size() != 2) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    std::string password;
    // Only the first line is read, so a password can be piped in. Input with no line at all is a
    // usage error, while an empty line is passed on as an empty password.
    if (!std::getline(std::cin, password)) {
        std::cerr << "vxpasswd: no password on standard input\n";
        return kExitUsage;
    }
    // Drops the carriage return of a CRLF line so it does not become part of the password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    try {
        suite::SetPassword(positional[0], positional[1], password);
    } catch (const std::exception& e) {
        std::cerr << "vxpasswd: " << e.what() << "\n";
        return kExitFailure;
    }
    std::cout << "vxpasswd: the password of " << positional[1] << " in " << positional[0] << " is set\n";
    return 0;
}
