#pragma once
// Faults of the disk and of other programs, as the code under test meets them.

#include "platform/ado/VxADO.h"

namespace adotest {

// A full disk for every connection that opens while this lives: each
// database keeps the pages it has and cannot grow (SQLite answers
// "database or disk is full", as it does when the disk has no room left).
class ScopedFullDisk {
public:
    ScopedFullDisk() {
        ado::SetConnectionOpenedHook([](ado::TVxADOConnection& c) { c.ExecSQL("PRAGMA max_page_count = 1"); });
    }
    ~ScopedFullDisk() { ado::SetConnectionOpenedHook({}); }
    ScopedFullDisk(const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;
};

// Another program's exclusive lock on a database file while this lives: no
// other connection reads or writes it.
class ScopedExclusiveLock {
public:
    explicit ScopedExclusiveLock(const std::string& connectionString) : holder_(connectionString) {
        holder_.ExecSQL("BEGIN EXCLUSIVE");
    }
    ~ScopedExclusiveLock() { holder_.AbandonTrans(); }
    ScopedExclusiveLock(const ScopedExclusiveLock&) = delete;
    ScopedExclusiveLock& operator=(const ScopedExclusiveLock&) = delete;

private:
    ado::TVxADOConnection holder_;
};

}  // namespace adotest
