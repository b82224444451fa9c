// A library the loader tests load: it answers a number and finds its own file name.

#include "platform/os/DynLib.h"

#include <string>

extern "C" int OsProbeAnswer() { return 42; }

extern "C" const char* OsProbeOwnFileName() {
    static std::string name;
    name = os::GetModuleFileName(os::ModuleOfAddress(reinterpret_cast<const void*>(&OsProbeAnswer)));
    return name.c_str();
}
