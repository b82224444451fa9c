/*
 * Keeps the process's marks in one set of strings guarded by a mutex; setting inserts a mark, and
 * clearing erases the marks that share a prefix.
 */
#include "platform/rtl/ProcessMarks.h"

#include <mutex>
#include <set>
#include <string>

namespace rtl {
namespace {

std::mutex marksMutex;
std::set<std::string, std::less<>> marks;

}  // namespace

bool SetProcessMark(std::string_view mark) {
    const std::lock_guard lock(marksMutex);
    return marks.emplace(mark).second;
}

void ClearProcessMarks(std::string_view prefix) {
    const std::lock_guard lock(marksMutex);
    // An empty prefix clears every mark.
    std::erase_if(marks, [&](const std::string& mark) { return mark.starts_with(prefix); });
}

}  // namespace rtl
