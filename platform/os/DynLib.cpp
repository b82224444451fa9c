/*
 * Turns library names into shared library files and loads them with dlopen, keeping the reason for
 * the last failure per thread. LoadLibrary first looks in one folder (the name's own, else the
 * executable's) for a candidate file matched without regard to case and opens it by absolute path.
 * When none is found, a bare name goes to the dynamic loader's search and a name with a folder
 * fails. TDynamicLibrary holds one handle and gives it back through FreeLibrary on destruction,
 * move assignment or Unload.
 */
#include "platform/os/DynLib.h"

#include "platform/os/Path.h"
#include "platform/os/SysInfo.h"
#include "platform/rtl/StrUtils.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace os {
namespace {

// Thread-local, so a failure on one thread cannot replace the message another thread is about to
// read through LastLibraryError.
thread_local std::string t_lastError;

// RTLD_NOW resolves every symbol at load time, so an unresolved symbol makes LoadLibrary fail
// instead of a later call. RTLD_LOCAL keeps the library's symbols out of the lookup of libraries
// loaded afterwards.
constexpr int kLoadFlags = RTLD_NOW | RTLD_LOCAL;

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && rtl::SameText(text.substr(text.size() - suffix.size()), suffix);
}

void AddOnce(std::vector<std::string>& names, std::string name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
}

// The file names a library name may stand for, in the order they are tried.
std::vector<std::string> CandidateNames(const std::string& fileName) {
    // Example: "Vxlanguage.dll" yields "Vxlanguage.dll", "Vxlanguage.so", "libVxlanguage.so";
    // "foo.so" yields "foo.so", "libfoo.so"; "foo" yields "foo", "libfoo.so".
    std::string stem = fileName;
    const bool isDll = EndsWithNoCase(fileName, ".dll");
    if (isDll) stem.resize(stem.size() - 4);
    else if (EndsWithNoCase(fileName, ".so")) stem.resize(stem.size() - 3);
    std::vector<std::string> names{fileName};
    if (isDll) AddOnce(names, stem + ".so");
    AddOnce(names, "lib" + stem + ".so");
    return names;
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

// The path made absolute against the current folder; links are kept, so the
// library's file name stays the name it was found by.
std::string AbsolutePath(const std::string& path) {
    if (path.starts_with('/')) return path;
    // getcwd with a null buffer allocates the result with malloc, hence the std::free deleter;
    // when it fails, the relative path is returned unchanged.
    std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? IncludeTrailingSeparator(folder.get()) + path : path;
}

bool IsNotFoundError(const std::string& error) {
    // Failures that only say the file is absent are skipped, so a candidate that exists but cannot
    // be loaded is the one reported.
    return error.ends_with("No such file or directory");
}

// Asks the dynamic loader to search for each candidate (as spelled, then in lower case).
ModuleHandle LoadThroughLoaderSearch(const std::vector<std::string>& candidates, std::string& failure) {
    std::vector<std::string> names = candidates;
    // The lower-case forms go after every form as spelled, so all spellings are tried first; a
    // lower-case form equal to a listed name is not repeated.
    for (const std::string& name : candidates) AddOnce(names, rtl::LowerCase(name));
    for (const std::string& name : names) {
        if (ModuleHandle handle = ::dlopen(name.c_str(), kLoadFlags)) return handle;
        // Only the first failure that is not a missing file is kept.
        std::string error = ::dlerror();
        if (failure.empty() && !IsNotFoundError(error)) failure = error;
    }
    return nullptr;
}

ModuleHandle Fail(std::string message) {
    t_lastError = std::move(message);
    return nullptr;
}

}  // namespace

std::string FindLibraryFile(std::string_view name) {
    std::string native = NativePath(name);
    std::string folder = ExtractFilePath(native);
    if (folder.empty()) folder = ExecutableFolder();
    for (const std::string& candidate : CandidateNames(ExtractFileName(native))) {
        std::string found = FindFileNoCase(folder + candidate);
        if (!found.empty()) return found;
    }
    return {};
}

ModuleHandle LoadLibrary(std::string_view name) {
    const std::string quoted = "Cannot load library \"" + std::string(name) + "\": ";
    std::string native = NativePath(name);
    // A name that ends in a folder separator has no file to look for.
    if (ExtractFileName(native).empty()) return Fail(quoted + "no file name");
    std::string file = FindLibraryFile(native);
    if (!file.empty()) {
        // The file is opened by an absolute path, so dlopen takes it as it stands instead of
        // running its own search.
        ModuleHandle handle = ::dlopen(AbsolutePath(file).c_str(), kLoadFlags);
        return handle ? handle : Fail(quoted + ::dlerror());
    }
    std::vector<std::string> candidates = CandidateNames(ExtractFileName(native));
    std::string folder = ExtractFilePath(native);
    // A name with a folder is looked for in that folder only; the loader's search is never used
    // for it.
    if (!folder.empty())
        return Fail(quoted + "none of " + JoinNames(candidates) + " is in the folder " + folder);
    std::string failure;
    if (ModuleHandle handle = LoadThroughLoaderSearch(candidates, failure)) return handle;
    if (!failure.empty()) return Fail(quoted + failure);
    return Fail(quoted + "none of " + JoinNames(candidates) + " is in " + ExecutableFolder() +
                " or on the loader's search path");
}

std::string LastLibraryError() { return t_lastError; }

void* GetProcAddress(ModuleHandle module, const char* exportName) {
    // dlopen with a null name gives a handle to the executable's global scope; it is opened once,
    // on the first call.
    static const ModuleHandle executable = ::dlopen(nullptr, kLoadFlags);
    ModuleHandle scope = module ? module : executable;
    ::dlerror();
    void* address = ::dlsym(scope, exportName);
    if (!address) t_lastError = "The library " + GetModuleFileName(module) + " does not export \"" + exportName + "\"";
    return address;
}

bool FreeLibrary(ModuleHandle module) { return module && ::dlclose(module) == 0; }

std::string GetModuleFileName(ModuleHandle module) {
    if (!module) return ExecutableFileName();
    link_map* map = nullptr;
    if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) return {};
    // The executable's own link map entry has an empty name, so it maps to ExecutableFileName.
    if (!map->l_name || !*map->l_name) return ExecutableFileName();
    return AbsolutePath(map->l_name);
}

ModuleHandle ModuleOfAddress(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (!::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) return nullptr;
    if (!map->l_name || !*map->l_name) return nullptr;  // the executable
    // Looking the library up by its own name takes a reference; give it back at once.
    ModuleHandle handle = ::dlopen(map->l_name, RTLD_NOLOAD | RTLD_LAZY);
    if (handle) ::dlclose(handle);
    return handle;
}

TDynamicLibrary::TDynamicLibrary(std::string_view name) : handle_(LoadLibrary(name)) {}

TDynamicLibrary::~TDynamicLibrary() { Unload(); }

TDynamicLibrary::TDynamicLibrary(TDynamicLibrary&& other) noexcept : handle_(other.handle_) {
    // The source is left without a handle, so its destructor frees nothing.
    other.handle_ = nullptr;
}

TDynamicLibrary& TDynamicLibrary::operator=(TDynamicLibrary&& other) noexcept {
    // Without this check, Unload would free the very handle that is about to be kept.
    if (this != &other) {
        Unload();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

void TDynamicLibrary::Unload() {
    if (handle_) FreeLibrary(handle_);
    handle_ = nullptr;
}

}  // namespace os
