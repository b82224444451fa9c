/*
 * Keeps the single process principal behind a mutex, handing out copies and replacing it whole,
 * and formats a principal's three fields for messages.
 */
#include "platform/rtl/Principal.h"

#include <mutex>

namespace rtl {
namespace {

std::mutex processPrincipalMutex;

TPrincipal& StoredProcessPrincipal() {
    // Created on first use; both accessors reach it only while holding the mutex.
    static TPrincipal principal;
    return principal;
}

}  // namespace

std::string TPrincipal::Describe() const {
    return User + " (company " + Company + ", database " + Database + ")";
}

IPrincipalBound::~IPrincipalBound() = default;

TPrincipal ProcessPrincipal() {
    std::lock_guard lock(processPrincipalMutex);
    return StoredProcessPrincipal();
}

void SetProcessPrincipal(const TPrincipal& principal) {
    std::lock_guard lock(processPrincipalMutex);
    StoredProcessPrincipal() = principal;
}

}  // namespace rtl
