#include "platform/os/FileIO.h"

#include "platform/os/Path.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdlib.h>

#include <cerrno>
#include <random>

namespace os {
namespace {

std::error_code LastError() { return {errno, std::system_category()}; }

// A name that does not lead to anything: no such entry, or a file where a folder should be.
bool IsMissing(std::error_code error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

// Closes the descriptor when it goes out of scope.
class TDescriptor {
public:
    explicit TDescriptor(int fd) : fd_(fd) {}
    ~TDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now; false when closing reports a failure (e.g. a write that did not reach the disk).
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Writes every byte, retrying after interruptions and short writes.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A name beside the path that nothing holds yet, opened for writing; the
// descriptor is -1 with errno set when none could be made.
int CreateBeside(const std::string& path, std::string& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = path + ".new-";
        for (int i = 0; i < 8; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

TFileContent ReadFileContent(std::string_view path) {
    TFileContent content;
    TDescriptor file(::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        std::error_code error = LastError();
        if (!IsMissing(error)) {
            content.error = error;
            content.found = true;
        }
        return content;
    }
    content.found = true;
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        if (count == 0) return content;
        if (count > 0) {
            content.bytes.append(buffer, static_cast<std::size_t>(count));
        } else if (errno != EINTR) {
            content.error = LastError();
            content.bytes.clear();
            return content;
        }
    }
}

bool AppendToFile(std::string_view path, std::string_view bytes) {
    TDescriptor file(::open(NativePath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (file.Get() < 0) return false;
    ssize_t written = -1;
    do {
        written = ::write(file.Get(), bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    bool whole = written == static_cast<ssize_t>(bytes.size());
    return file.Close() && whole;
}

std::error_code ReplaceFileContent(std::string_view path, std::string_view bytes) {
    const std::string native = NativePath(path);
    std::string written;
    TDescriptor file(CreateBeside(native, written));
    if (file.Get() < 0) return LastError();
    std::error_code error;
    if (!WriteAll(file.Get(), bytes)) error = LastError();
    if (!file.Close() && !error) error = LastError();
    if (!error && ::rename(written.c_str(), native.c_str()) != 0) error = LastError();
    if (error) ::unlink(written.c_str());
    return error;
}

std::string MakePrivateFolder(std::string_view parent, std::string_view prefix, std::error_code& error) {
    std::string pattern = IncludeTrailingSeparator(NativePath(parent)) + std::string(prefix) + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        error = LastError();
        return {};
    }
    error.clear();
    return pattern + "/";
}

}  // namespace os
