#pragma once
// File names as the module spells them. Both "\" and "/" separate folders, a
// drive ("C:") or share ("\\server") prefix is kept as text, and a POSIX path
// beginning with "/" counts as absolute. The file system functions take such a
// name and act on its native form.

#include <string>
#include <string_view>

namespace os {

bool IsPathSeparator(char c);

// Every "\" becomes "/"; a drive or share prefix is neither removed nor mapped
// ("C:\App\x" gives "C:/App/x", "\\srv\share" gives "//srv/share").
std::string NativePath(std::string_view path);

// "/x", "C:\x", "C:/x" and "\\srv\x" are absolute; "\x", "C:x" and "x" are not.
bool IsAbsolutePath(std::string_view path);

// The path with a separator at its end: the kind of separator it already uses,
// "/" when it has none. An empty path stays empty (it is not the root folder).
std::string IncludeTrailingSeparator(std::string_view path);

// The folder part up to and including the last separator (or a drive's ":").
std::string ExtractFilePath(std::string_view path);
// The part after the folder.
std::string ExtractFileName(std::string_view path);
// The file name's extension from its last "." on ("" when it has none).
std::string ExtractFileExt(std::string_view path);
// The path with its file name's extension replaced by (or extended with) ext, which includes its ".".
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// True when the name exists and is not a folder.
bool FileExists(std::string_view path);
bool DirectoryExists(std::string_view path);
// Creates the folder and every missing parent; true when the folder exists afterwards.
bool ForceDirectories(std::string_view path);
// True when the file was removed.
bool DeleteFile(std::string_view path);

// The native name of an existing file whose last component matches the
// path's last component without regard to case (the exact name first; among
// several case variants the first in byte order); "" when there is none.
std::string FindFileNoCase(std::string_view path);

}  // namespace os
