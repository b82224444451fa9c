#pragma once
// Marks kept once for the whole process, whichever library sets or asks
// them (the shell, the module and the server object each carry their own
// copy of static code, but share this library): for something to be done
// once per process, such as reporting a fault that every use meets again.

#include <string_view>

namespace rtl {

// Sets the mark; true when it was not set before.
bool SetProcessMark(std::string_view mark);
// Clears every mark that begins with the prefix.
void ClearProcessMarks(std::string_view prefix);

}  // namespace rtl
