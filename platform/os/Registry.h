#pragma once
// A read-only registry kept in a text file, whose path is the environment
// variable VX_REGISTRY; a missing variable or file is an empty registry.
//
// File format (UTF-8, an optional byte order mark at the start):
//   [HKEY_LOCAL_MACHINE\Software\VXR\Coravel]   a key: hive, then its path
//   "ClientPath"="D:\\Coravel\\Client\\"        a string value of that key
//   @="VxTest.dll"                              the key's default value
//   ; a comment                                 comment lines and blank lines
// Inside quotes, \\ stands for "\" and \" for a quote. Hives are
// HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and HKEY_CLASSES_ROOT. Blanks around a
// line and around "=" do not matter. Key paths and value names match without
// regard to case. A key written twice gathers the values of both; a value
// written twice keeps the later text.
// A malformed line is skipped and the rest of the file still counts: a value
// line with a bad escape, an unterminated quote or text after the closing
// quote, a line that is not valid UTF-8, any other kind of line. A key line
// with an unknown hive, without its "]" or not valid UTF-8 is skipped together
// with the value lines that follow it up to the next key line, since they
// belong to no known key.
//
// Settings are never cached: the file is read each time a key is opened or
// looked for. A file that exists but cannot be read (a folder, no permission,
// an I/O error) is an empty registry, as a missing one is; nothing is raised,
// and ReadError() tells why.

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace os {

enum TRootKey : int { HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

// The name of a hive as written in the file, e.g. "HKEY_LOCAL_MACHINE".
const char* RootKeyName(TRootKey root);

// The registry file's path (VX_REGISTRY), "" when the variable is not set.
std::string RegistryFileName();

struct TRegistryValue {
    std::string name;  // "" for the default value
    std::string value;
};

struct TRegistryKey {
    std::string path;  // hive and path, e.g. "HKEY_LOCAL_MACHINE\Software\VXR\Coravel"
    std::vector<TRegistryValue> values;
};

// The keys of a registry file's text, in file order, by the rules above.
std::vector<TRegistryKey> ParseRegistryText(std::string_view text);

class TRegistry {
public:
    // The hive that key paths start from.
    TRootKey RootKey = HKEY_CURRENT_USER;

    // Opens a key for reading: a path starting with "\" goes from the hive,
    // any other from the open key (or the hive when none is open). A key
    // exists when the file has it or a key below it. False, leaving the open
    // key as it was, when it does not exist.
    bool OpenKeyReadOnly(std::string_view key);
    // Whether the key exists, by the same path rule.
    bool KeyExists(std::string_view key) const;
    void CloseKey();
    // The open key's path below the hive, "" when none is open.
    const std::string& CurrentPath() const { return currentPath_; }

    // Values of the open key; none when no key is open.
    bool ValueExists(std::string_view name) const;
    // The value's text; "" when it is missing.
    std::string ReadString(std::string_view name) const;
    // Value names in file order; the default value's name is "".
    std::vector<std::string> GetValueNames() const;

    // Why the registry file could not be read at the last open or look-up;
    // clear when it was read or is missing.
    std::error_code ReadError() const { return readError_; }

private:
    std::string FullPath(std::string_view key) const;
    const TRegistryValue* FindValue(std::string_view name) const;
    std::vector<TRegistryKey> ReadKeys() const;

    bool open_ = false;
    std::string currentPath_;
    std::vector<TRegistryValue> values_;
    mutable std::error_code readError_;
};

}  // namespace os
