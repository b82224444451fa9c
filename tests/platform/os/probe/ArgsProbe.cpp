// A program the tests start with chosen arguments: prints each argument it
// reads back, one per line in brackets.

#include "platform/os/SysInfo.h"

#include <cstdio>

int main() {
    for (const std::string& argument : os::CommandLineArguments()) std::printf("[%s]\n", argument.c_str());
    return 0;
}
