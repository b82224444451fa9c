#pragma once
// Shared libraries loaded at run time. The module names libraries as it always
// has ("Vxlanguage.dll", "TRQB58S.dll", or a full path with "\" or "/"); the
// search finds the matching shared library file:
//   candidates: the file name as given, then the name with ".dll" replaced by
//   ".so", then "lib" + the name without ".dll"/".so" + ".so"; each matched
//   without regard to case;
//   places: a name with a folder is looked for in that folder only; a bare name
//   in the executable's folder, else through the dynamic loader's own search
//   (LD_LIBRARY_PATH, run paths, system folders) with the candidates as spelled
//   and in lower case.

#include <string>
#include <string_view>

namespace os {

// A loaded library; null when none. The null handle stands for the executable.
using ModuleHandle = void*;

// Loads the library (once per process; further loads count references).
// Null on failure, with the reason in LastLibraryError().
ModuleHandle LoadLibrary(std::string_view name);
// The text of the last failure of LoadLibrary or GetProcAddress on this thread.
std::string LastLibraryError();
// The address of an exported symbol; null when the library does not export it.
void* GetProcAddress(ModuleHandle module, const char* exportName);
// Drops one reference; true when the handle was valid.
bool FreeLibrary(ModuleHandle module);
// The full file name of a loaded library; the executable's for the null handle.
std::string GetModuleFileName(ModuleHandle module);
// The library (or, null, the executable) whose code or data holds the address;
// takes no reference. A library finds its own file name with
// GetModuleFileName(ModuleOfAddress(reinterpret_cast<const void*>(&SomeFunctionOfIt))).
ModuleHandle ModuleOfAddress(const void* address);

// The file the search finds in a folder (the name's own, or the executable's
// for a bare name); "" when none is there, in which case LoadLibrary goes on
// with the dynamic loader's search for a bare name and fails for any other.
std::string FindLibraryFile(std::string_view name);

// Owns one reference to a library for its lifetime.
class TDynamicLibrary {
public:
    TDynamicLibrary() = default;
    // Loads the library; Loaded() tells whether it succeeded.
    explicit TDynamicLibrary(std::string_view name);
    ~TDynamicLibrary();
    TDynamicLibrary(TDynamicLibrary&& other) noexcept;
    TDynamicLibrary& operator=(TDynamicLibrary&& other) noexcept;
    TDynamicLibrary(const TDynamicLibrary&) = delete;
    TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    ModuleHandle Handle() const { return handle_; }
    // The export's address as a function pointer type, null when missing.
    template <typename Function>
    Function Proc(const char* exportName) const {
        return reinterpret_cast<Function>(GetProcAddress(handle_, exportName));
    }
    // The library's full file name; "" when not loaded.
    std::string FileName() const { return handle_ ? GetModuleFileName(handle_) : std::string(); }
    // Frees the library now.
    void Unload();

private:
    ModuleHandle handle_ = nullptr;
};

}  // namespace os
