/*
 * Answers questions about the running process and its machine using Linux system calls, /proc
 * files and environment variables. The functions share no state; most report a failure as an empty
 * result, while ExecutableFileName throws rtl::EOSError.
 */
#include "platform/os/SysInfo.h"

#include "platform/os/Path.h"
#include "platform/rtl/SysUtils.h"

#include <limits.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace os {
namespace {

std::string ResolvedFolder(const char* folder) {
    if (!folder || !*folder) return {};
    // realpath allocates the resolved name with malloc, hence the std::free deleter. A path that
    // does not resolve, or that resolves to something DirectoryExists rejects, gives "".
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder, nullptr), &std::free);
    if (!resolved || !DirectoryExists(resolved.get())) return {};
    return resolved.get();
}

std::string UserNameFromPasswordDatabase() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system sets no size, so 16384 bytes are used in that case.
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    return found->pw_name ? found->pw_name : "";
}

}  // namespace

std::string ExecutableFileName() {
    std::string name(PATH_MAX, '\0');
    ssize_t length = ::readlink("/proc/self/exe", name.data(), name.size());
    if (length < 0) throw rtl::EOSError("Cannot read the program's file name from /proc/self/exe");
    // readlink writes no terminating zero, so the string is cut to the length it returns.
    name.resize(static_cast<std::size_t>(length));
    return name;
}

std::string ExecutableFolder() { return ExtractFilePath(ExecutableFileName()); }

std::string ComputerName() {
    char name[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the array leaves its last zero in place, so the name is
    // terminated even when gethostname truncates it.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string UserName() {
    std::string name = UserNameFromPasswordDatabase();
    if (!name.empty()) return name;
    const char* fromEnvironment = std::getenv("USER");
    return fromEnvironment ? fromEnvironment : "";
}

std::string TempFolder() {
    std::string folder = ResolvedFolder(std::getenv("TMPDIR"));
    if (folder.empty()) folder = ResolvedFolder("/tmp");
    if (folder.empty()) folder = "/tmp";
    return IncludeTrailingSeparator(folder);
}

std::string OSVersionNumber() {
    utsname info{};
    if (::uname(&info) != 0) return {};
    std::string release = info.release;
    // A release such as "6.1.0-13-amd64" stops at the '-' and gives "6.1.0".
    return release.substr(0, release.find_first_not_of("0123456789."));
}

std::string OSVersionText() {
    utsname info{};
    if (::uname(&info) != 0) return {};
    return std::string(info.sysname) + " " + OSVersionNumber() + " " + info.machine;
}

std::vector<std::string> CommandLineArguments() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Each argument, the program name first, ends with a zero byte.
    std::vector<std::string> arguments;
    std::size_t start = 0;
    for (std::size_t end = all.find('\0'); end != std::string::npos; end = all.find('\0', start)) {
        arguments.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    // For "prog\0-v\0x\0" this leaves {"-v", "x"}.
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return arguments;
}

}  // namespace os
