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

}  // namespace os
