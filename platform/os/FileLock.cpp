/*
 * TFileLock opens the named file only in TryLock and keeps the descriptor just while it holds a
 * write lock on the whole file; Unlock and the destructor close it, which releases the lock.
 * IsHeld opens a separate descriptor without creating the file and only asks about the lock.
 */
#include "platform/os/FileLock.h"

#include "platform/rtl/SysUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace os {
namespace {

// Retries while a signal interrupts the open; O_CLOEXEC keeps the descriptor, and so the lock, out
// of programs started with exec.
int OpenLockFile(const std::string& fileName, int flags) {
    int descriptor;
    do {
        descriptor = ::open(fileName.c_str(), flags | O_CLOEXEC, 0644);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// The whole file, from its start to any end.
struct flock WholeFile(short type) {
    // Zero l_start and l_len cover from the start to any end, so the range grows with the file.
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    return range;
}

bool LockWithoutWaiting(int descriptor) {
    struct flock range = WholeFile(F_WRLCK);
    int result;
    do {
        result = ::fcntl(descriptor, F_OFD_SETLK, &range);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace

TFileLock::TFileLock(std::string fileName) : fileName_(std::move(fileName)) {}

TFileLock::~TFileLock() { Unlock(); }

bool TFileLock::TryLock() {
    if (Locked()) return true;
    const int descriptor = OpenLockFile(fileName_, O_RDWR | O_CREAT);
    if (descriptor < 0)
        throw rtl::EOSError("Cannot open the lock file " + fileName_ + ": " + std::strerror(errno));
    if (!LockWithoutWaiting(descriptor)) {
        ::close(descriptor);
        return false;
    }
    descriptor_ = descriptor;
    return true;
}

void TFileLock::Unlock() {
    if (descriptor_ < 0) return;
    ::close(descriptor_);  // closing the only descriptor releases the lock
    descriptor_ = -1;
}

bool TFileLock::IsHeld(const std::string& fileName) {
    const int descriptor = OpenLockFile(fileName, O_RDWR);
    if (descriptor < 0) return false;
    struct flock range = WholeFile(F_WRLCK);
    // F_OFD_GETLK sets l_type to F_UNLCK when no lock would conflict; a lock held through another
    // description counts, even one in this process.
    const bool held = ::fcntl(descriptor, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
    ::close(descriptor);
    return held;
}

}  // namespace os
