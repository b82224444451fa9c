#include "platform/os/Process.h"

#include "platform/rtl/SysUtils.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace os {
namespace {

// What the grandchild reports through the pipe when it cannot run the program.
struct TStartFailure {
    int step = 0;  // 1 output file, 2 standard input, 3 exec
    int error = 0;
};

[[noreturn]] void ReportAndExit(int pipeOut, int step) {
    const TStartFailure failure{step, errno};
    [[maybe_unused]] const ssize_t written = ::write(pipeOut, &failure, sizeof failure);
    _exit(127);
}

// In the grandchild: only async-signal-safe calls from here on.
[[noreturn]] void RunProgram(char* const* argv, const char* outputFile, int pipeOut) {
    const int input = ::open("/dev/null", O_RDONLY);
    if (input < 0 || ::dup2(input, STDIN_FILENO) < 0) ReportAndExit(pipeOut, 2);
    const int output = ::open(outputFile, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (output < 0 || ::dup2(output, STDOUT_FILENO) < 0 || ::dup2(output, STDERR_FILENO) < 0)
        ReportAndExit(pipeOut, 1);
    // Every other descriptor stays with the starting process (the pipe too:
    // its closing on exec tells the starter that the program runs).
    if (::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int descriptor = STDERR_FILENO + 1; descriptor < 1024; ++descriptor)
            if (descriptor != pipeOut) ::close(descriptor);
    }
    ::execv(argv[0], argv);
    ReportAndExit(pipeOut, 3);
}

std::string FailureText(const TStartFailure& failure, const std::string& program, const std::string& outputFile) {
    const std::string reason = std::strerror(failure.error);
    switch (failure.step) {
    case 1: return "Cannot open " + outputFile + " for the output of " + program + ": " + reason;
    case 2: return "Cannot give " + program + " its standard input: " + reason;
    default: return "Cannot start " + program + ": " + reason;
    }
}

}  // namespace

int StartDetached(const std::vector<std::string>& arguments, const std::string& outputFile) {
    if (arguments.empty() || arguments[0].empty()) throw rtl::EOSError("No program to start");
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) throw rtl::EOSError(std::string("Cannot start a program: ") + std::strerror(errno));
    int started[2];  // the grandchild's process id, from the child
    if (::pipe2(started, O_CLOEXEC) != 0) {
        ::close(report[0]);
        ::close(report[1]);
        throw rtl::EOSError(std::string("Cannot start a program: ") + std::strerror(errno));
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // The child starts a session of its own and leaves the grandchild to
        // init, so the program is nobody's child here and no terminal's.
        ::close(report[0]);
        ::close(started[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) RunProgram(argv.data(), outputFile.c_str(), report[1]);
        [[maybe_unused]] const ssize_t written = ::write(started[1], &grandchild, sizeof grandchild);
        _exit(grandchild < 0 ? 1 : 0);
    }
    ::close(report[1]);
    ::close(started[1]);
    if (child < 0) {
        ::close(report[0]);
        ::close(started[0]);
        throw rtl::EOSError(std::string("Cannot start a program: ") + std::strerror(errno));
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    pid_t grandchild = -1;
    while (::read(started[0], &grandchild, sizeof grandchild) < 0 && errno == EINTR) {}
    ::close(started[0]);
    // The pipe closes without a word when the program runs (close on exec).
    TStartFailure failure;
    ssize_t got;
    while ((got = ::read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {}
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof failure)) throw rtl::EOSError(FailureText(failure, arguments[0], outputFile));
    if (grandchild <= 0) throw rtl::EOSError("Cannot start " + arguments[0] + ": the process could not be made");
    return grandchild;
}

bool ProcessRunning(int pid) {
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM)) return false;
    // The state follows the command name in parentheses, which may hold blanks.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::stringstream text;
    text << stat.rdbuf();
    const std::string line = text.str();
    const auto end = line.rfind(')');
    if (end == std::string::npos || end + 2 >= line.size()) return true;
    const char state = line[end + 2];
    return state != 'Z' && state != 'X';
}

}  // namespace os
