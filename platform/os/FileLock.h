#pragma once
// An exclusive lock on a file that one process holds while it lives: the
// system releases it when the process ends, however it ends, so a lock that
// nobody holds means that no holder is alive. It is an open-file-description
// lock (fcntl F_OFD_SETLK): tied to the descriptor like flock, and testable
// without taking it, so looking does not get in the way of a holder starting.

#include <string>

namespace os {

class TFileLock {
public:
    // Names the lock file; nothing is opened yet.
    explicit TFileLock(std::string fileName);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    // Takes the lock without waiting, creating the file when it is missing;
    // false when another process holds it. A file that cannot be opened
    // raises rtl::EOSError.
    bool TryLock();
    void Unlock();
    bool Locked() const { return descriptor_ >= 0; }
    const std::string& FileName() const { return fileName_; }

    // Whether a process holds the lock on the file now (false when the file
    // is missing).
    static bool IsHeld(const std::string& fileName);

private:
    std::string fileName_;
    int descriptor_ = -1;
};

}  // namespace os
