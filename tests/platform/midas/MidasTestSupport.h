#pragma once
// Fixtures of the application server tests: a temporary folder with a registry
// file naming the test server library, the daemon as a child process, and raw
// sockets for frames no client would send.

#include "platform/midas/SocketConnection.h"
#include "platform/os/SysInfo.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace midastest {

inline constexpr const char* kTestProgId = "MidasTest.Server";
inline constexpr auto kPatience = std::chrono::seconds(30);

// A fresh folder with a registry file that names the test server library.
class TestFolder {
public:
    TestFolder() {
        std::string pattern = os::TempFolder() + "vxmidas_test_XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern + "/";
        registryFile_ = Write("registry.txt", "[HKEY_CLASSES_ROOT\\" + std::string(kTestProgId) +
                                                  "\\InprocServer32]\n@=\"" + os::ExecutableFolder() +
                                                  "MidasTestServer.dll\"\n");
    }
    ~TestFolder() { std::filesystem::remove_all(path_); }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& Path() const { return path_; }
    const std::string& RegistryFile() const { return registryFile_; }

    std::string Write(const std::string& name, const std::string& text) const {
        const std::string file = path_ + name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::string path_;
    std::string registryFile_;
};

// Points VX_REGISTRY at a file for as long as it lives.
class ScopedRegistry {
public:
    explicit ScopedRegistry(const std::string& file) {
        if (const char* old = std::getenv("VX_REGISTRY")) old_ = old;
        ::setenv("VX_REGISTRY", file.c_str(), 1);
    }
    ~ScopedRegistry() {
        if (old_) ::setenv("VX_REGISTRY", old_->c_str(), 1);
        else ::unsetenv("VX_REGISTRY");
    }
    ScopedRegistry(const ScopedRegistry&) = delete;
    ScopedRegistry& operator=(const ScopedRegistry&) = delete;

private:
    std::optional<std::string> old_;
};

inline std::string ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The workstation configuration (a CoravelC.ini) names the application
// server at the address and port as its first server.
inline void PointWorkstationAt(const std::string& clientIni, const std::string& address, int port) {
    std::istringstream lines(ReadFile(clientIni));
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("ComputerName=", 0) == 0) line = "ComputerName=" + address;
        else if (line.rfind("ServerPort=", 0) == 0) line = "ServerPort=" + std::to_string(port);
        text += line + "\n";
    }
    std::ofstream(clientIni, std::ios::binary) << text;
}

// vxappserver, started from the build's bin folder with its output in a file.
class Daemon {
public:
    Daemon(const std::vector<std::string>& args, std::string logFile) : logFile_(std::move(logFile)) {
        std::vector<std::string> argv = {os::ExecutableFolder() + "vxappserver"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (std::string& arg : argv) pointers.push_back(arg.data());
        pointers.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int error = posix_spawn(&pid_, pointers[0], &actions, nullptr, pointers.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) throw std::runtime_error("cannot start " + argv[0]);
    }

    ~Daemon() {
        if (!exitStatus_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    // The port from the "listening on" line; 0 when the daemon ended (or took
    // too long) without one.
    int Port() {
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < giveUp) {
            if (const int port = ListeningPort(Log())) return port;
            if (Exited()) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    std::string Log() const { return ReadFile(logFile_); }
    void Signal(int signal) const { ::kill(pid_, signal); }
    // Stops the process and waits until it is stopped (a signal is delivered
    // some time after it was sent).
    void Suspend() const {
        ::kill(pid_, SIGSTOP);
        int status = 0;
        ::waitpid(pid_, &status, WUNTRACED);
    }

    // The exit code, or 128 + the signal that ended it; -1 when it is still
    // running after the patience of a test.
    int WaitForExit() {
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        while (!Exited() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!exitStatus_) return -1;
        return WIFEXITED(*exitStatus_) ? WEXITSTATUS(*exitStatus_) : 128 + WTERMSIG(*exitStatus_);
    }

private:
    // The port of "vxappserver listening on ADDRESS:PORT", 0 before that line.
    static int ListeningPort(const std::string& log) {
        const std::string marker = "vxappserver listening on ";
        const auto line = log.find(marker);
        if (line == std::string::npos) return 0;
        const auto end = log.find_first_of(" \n", line + marker.size());
        if (end == std::string::npos) return 0;
        const auto colon = log.rfind(':', end);
        return std::atoi(log.substr(colon + 1, end - colon - 1).c_str());
    }

    bool Exited() {
        int status = 0;
        if (!exitStatus_ && ::waitpid(pid_, &status, WNOHANG) == pid_) exitStatus_ = status;
        return exitStatus_.has_value();
    }

    std::string logFile_;
    pid_t pid_ = 0;
    std::optional<int> exitStatus_;
};

// A connection to the test class on the loopback port.
inline vcl::TOwnedPtr<midas::TSocketConnection> Connection(int port, const std::string& serverName = kTestProgId) {
    vcl::TOwnedPtr<midas::TSocketConnection> connection(new midas::TSocketConnection(nullptr));
    connection->SetAddress("127.0.0.1");
    connection->SetPort(port);
    connection->SetServerName(serverName);
    connection->SetConnectTimeout(20000);
    connection->SetCallTimeout(20000);
    return connection;
}

// The error text of a call, "" when it succeeded.
template <class Call>
std::string ErrorOf(Call&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Waits until the test class's Block calls wait for a Release.
inline bool WaitForBlockedCalls(rtl::AutoObject& server, int count) {
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (server.GetProperty("Waiting").AsInteger() < count) {
        if (std::chrono::steady_clock::now() >= giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A plain TCP socket to a port of the loopback (or of the address given), for
// bytes no client would send; from another loopback address (e.g.
// "127.0.0.2") when one is given.
class RawSocket {
public:
    explicit RawSocket(int port, const char* fromAddress = nullptr, const char* toAddress = "127.0.0.1")
        : handle_(::socket(AF_INET, SOCK_STREAM, 0)) {
        if (fromAddress) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            ::inet_pton(AF_INET, fromAddress, &source.sin_addr);
            ::bind(handle_, reinterpret_cast<sockaddr*>(&source), sizeof source);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, toAddress, &address.sin_addr);
        connected_ = ::connect(handle_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeval patience{static_cast<time_t>(kPatience.count()), 0};
        ::setsockopt(handle_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    }
    ~RawSocket() { ::close(handle_); }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool Connected() const { return connected_; }
    void Send(const std::string& bytes) const { ::send(handle_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Our side stops sending, as a client that disappears mid-frame.
    void ShutdownSending() const { ::shutdown(handle_, SHUT_WR); }
    // True when the server closes the connection (whatever it sent before).
    bool ClosedByServer() const {
        char buffer[4096];
        for (;;) {
            const ssize_t received = ::recv(handle_, buffer, sizeof buffer, 0);
            if (received == 0) return true;
            if (received < 0) return errno == ECONNRESET;
        }
    }
    // The next frame's body; "" when the connection ended first.
    std::string ReceiveBody() const {
        std::string header(4, '\0');
        if (!ReceiveAll(header)) return "";
        std::uint32_t size = 0;
        for (int i = 3; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(header[static_cast<std::size_t>(i)]);
        std::string body(size, '\0');
        return ReceiveAll(body) ? body : "";
    }

private:
    bool ReceiveAll(std::string& bytes) const {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t received = ::recv(handle_, bytes.data() + done, bytes.size() - done, 0);
            if (received <= 0) return false;
            done += static_cast<std::size_t>(received);
        }
        return true;
    }

    int handle_;
    bool connected_ = false;
};

}  // namespace midastest
