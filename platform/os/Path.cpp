/*
 * Paths are handled as text in which either separator counts; FileNameStart splits folder from
 * name for the Extract and Change functions, and the file system calls convert with NativePath
 * first. FindFileNoCase falls back to scanning the folder when the exact name is missing.
 */
#include "platform/os/Path.h"

#include "platform/rtl/StrUtils.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace os {
namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDrivePrefix(std::string_view path) {
    return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

// The index just after the folder part: after the last separator, or after a drive's ":".
std::size_t FileNameStart(std::string_view path) {
    // From the end: "C:\a\b.txt" gives 5, "C:b" gives 2 and "b" gives 0.
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsPathSeparator(path[i - 1])) return i;
    return HasDrivePrefix(path) ? 2 : 0;
}

bool StatPath(std::string_view path, struct stat& info) {
    // An empty path is refused before stat; stat follows links, so a link to a folder counts as a
    // folder.
    return !path.empty() && ::stat(NativePath(path).c_str(), &info) == 0;
}

// The entries of a folder whose name equals the wanted one without regard to case, in byte order.
std::vector<std::string> CaseVariantsInFolder(const std::string& folder, std::string_view wanted) {
    std::vector<std::string> names;
    // An empty folder part means the current folder.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir))
        if (rtl::SameText(entry->d_name, wanted)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    // Sorting makes the choice independent of the order readdir returns entries in.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

std::string NativePath(std::string_view path) {
    std::string native(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

bool IsAbsolutePath(std::string_view path) {
    if (path.empty()) return false;
    if (path[0] == '/') return true;
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') return true;
    return path.size() >= 3 && HasDrivePrefix(path) && IsPathSeparator(path[2]);
}

std::string IncludeTrailingSeparator(std::string_view path) {
    std::string result(path);
    if (result.empty() || IsPathSeparator(result.back())) return result;
    std::size_t last = result.find_last_of("/\\");
    // "C:\App" gets "\"; "a" gets "/".
    result.push_back(last == std::string::npos ? '/' : result[last]);
    return result;
}

std::string ExtractFilePath(std::string_view path) { return std::string(path.substr(0, FileNameStart(path))); }

std::string ExtractFileName(std::string_view path) { return std::string(path.substr(FileNameStart(path))); }

std::string ExtractFileExt(std::string_view path) {
    std::string_view name = path.substr(FileNameStart(path));
    // The dot is searched for only within the name, so "a.b/c" has no extension and ".profile"
    // gives ".profile".
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    std::size_t nameStart = FileNameStart(path);
    std::size_t dot = path.substr(nameStart).rfind('.');
    // "a/b.txt" with ".log" gives "a/b.log"; "a.d/b" gives "a.d/b.log".
    std::string_view stem = dot == std::string_view::npos ? path : path.substr(0, nameStart + dot);
    return std::string(stem) + std::string(ext);
}

bool FileExists(std::string_view path) {
    struct stat info;
    return StatPath(path, info) && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(std::string_view path) {
    struct stat info;
    return StatPath(path, info) && S_ISDIR(info.st_mode);
}

bool ForceDirectories(std::string_view path) {
    std::string native = NativePath(path);
    if (native.empty()) return false;
    // The search starts at 1 so that a leading "/" is not made on its own; "/a/b" makes "/a" and
    // then "/a/b". EEXIST is accepted even for a file, and DirectoryExists catches that case at
    // the end.
    for (std::size_t end = native.find('/', 1); ; end = native.find('/', end + 1)) {
        std::string folder = native.substr(0, end);
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return false;
        if (end == std::string::npos) break;
    }
    return DirectoryExists(native);
}

bool DeleteFile(std::string_view path) { return !path.empty() && ::unlink(NativePath(path).c_str()) == 0; }

std::string FindFileNoCase(std::string_view path) {
    std::string native = NativePath(path);
    if (FileExists(native)) return native;
    std::string folder = ExtractFilePath(native);
    std::string wanted = ExtractFileName(native);
    // A name ending in a separator has no last component to match.
    if (wanted.empty()) return {};
    for (const std::string& name : CaseVariantsInFolder(folder, wanted))
        if (FileExists(folder + name)) return folder + name;
    return {};
}

}  // namespace os
