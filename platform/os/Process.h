#pragma once
// Starting a program that outlives the process that starts it.

#include <string>
#include <vector>

namespace os {

// Starts the program arguments[0] with the argument vector as given (no
// shell is involved), detached: in a session of its own, not a child of this
// process, standard input from /dev/null, standard output and error appended
// to `outputFile` (created when missing), and no other descriptor of this
// process. Answers its process id once the program runs; a program that
// cannot be started, or an output file that cannot be opened, raises
// rtl::EOSError with the reason.
int StartDetached(const std::vector<std::string>& arguments, const std::string& outputFile);

// Whether the process runs (one that ended and waits to be reaped does not).
bool ProcessRunning(int pid);

}  // namespace os
