#pragma once
// Whole-file reading and line appending that raise nothing: a failure is a
// result the caller decides about (defaults, a log line), never an exception.
// Names may use "\" or "/" (see Path.h).

#include <string>
#include <string_view>
#include <system_error>

namespace os {

struct TFileContent {
    std::string bytes;
    // Set when the name exists but cannot be read (a folder, no permission,
    // an I/O error); clear for a file read whole and for a missing file.
    std::error_code error;
    // False when nothing has that name (the bytes are then empty, the error clear).
    bool found = false;

    // The file was there and its bytes were read whole.
    bool WasRead() const { return found && !error; }
};

// The bytes of the whole file; none for a missing file or a failure.
TFileContent ReadFileContent(std::string_view path);

// Appends the bytes, making the file when missing, with a single write on a
// file opened for appending: each call lands whole at the end of the file,
// even when other processes append to it at the same time. True when every
// byte was written.
bool AppendToFile(std::string_view path, std::string_view bytes);

// Writes the bytes to a new file beside the path, made exclusively (nothing
// at its name is followed or reused), and renames it over the path: readers
// see the old or the new file whole, and a link at the path is replaced,
// never written through. The file's permissions are 0666 less the umask.
// An empty code when the path holds the bytes; otherwise the path is as it was.
std::error_code ReplaceFileContent(std::string_view path, std::string_view bytes);

// A new folder inside the parent that only its owner may enter, named the
// prefix and six random characters, with a trailing "/"; "" with the reason
// in error when it cannot be made.
std::string MakePrivateFolder(std::string_view parent, std::string_view prefix, std::error_code& error);

}  // namespace os
