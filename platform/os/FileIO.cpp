#include "platform/os/FileIO.h"

#include "platform/os/Path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace os
