#pragma once
// The message codes the sources of the module and the suite use, read from
// the sources themselves so that a new code cannot be left out of the
// catalogue unnoticed.

#include <set>
#include <string>
#include <vector>

namespace datatest {

struct TSourceMessageCodes {
    // Type letter and number, e.g. "E000001" ("I;-000004" gives "I000004").
    std::set<std::string> Codes;
    // "file:line" of every call that writes its type letter out but not its
    // number, so that the code cannot be read from the source.
    std::vector<std::string> Unreadable;
};

// The codes of one source text: literals "T;NNNNNN..." and literal pairs
// "T", "NNNNNN" (as ShowMessageCode and GetMessageText take them).
TSourceMessageCodes ScanMessageCodes(const std::string& text, const std::string& file);

// The codes of every .cpp and .h file below the folder, leaving out tests,
// benchmarks, fuzz targets and build trees.
TSourceMessageCodes ScanSourceTree(const std::string& folder);

}  // namespace datatest
