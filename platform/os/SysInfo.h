#pragma once
// Facts about the running process and its machine.

#include <string>
#include <vector>

namespace os {

// The full native file name of the host program.
std::string ExecutableFileName();
// The host program's folder, with a trailing "/".
std::string ExecutableFolder();

// The machine's host name.
std::string ComputerName();
// The login name of the process's user: the password database's entry, else $USER, else "".
std::string UserName();

// The temporary folder in its long form: $TMPDIR when it names an existing
// folder, else /tmp, with every link resolved and a trailing "/".
std::string TempFolder();

// The kernel's version numbers, e.g. "6.1.0" (the release text up to its first
// character that is neither a digit nor a ".").
std::string OSVersionNumber();
// System name, version numbers and machine, e.g. "Linux 6.1.0 x86_64".
std::string OSVersionText();

// The host program's arguments after the program name, as it was started;
// libraries can read them too.
std::vector<std::string> CommandLineArguments();

}  // namespace os
