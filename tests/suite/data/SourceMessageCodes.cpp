/*
 * Collects the message codes written in source text, so a catalogue test can compare them with the
 * database. ScanMessageCodes applies two patterns to one text, a "T;NNNNNN" literal and a "T",
 * "NNNNNN" pair, and records the file and line of each message call whose number is not a literal.
 * ScanSourceTree walks a folder, skipping test, tool, build and hidden folders. It scans every
 * .cpp and .h file, merges their results and sorts the unreadable locations.
 */
#include "SourceMessageCodes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace datatest {
namespace {

// "E;000005", "I;-000004;" (a literal that begins with a code).
const std::regex kCodeLiteral(R"re("([A-Z]);-?([0-9]{6})(?=[;"]))re");
// "E", "000001" (type and number as two literals).
const std::regex kCodePair(R"re("([A-Z])"\s*,\s*"-?([0-9]{6})")re");
// A message call with a literal type whose number is not a literal.
const std::regex kUnreadableCall(R"re((ShowMessageCode|GetMessageText)\s*\(\s*"[A-Z]"\s*,(?!\s*"-?[0-9]{6}"))re");

// Left out by exact name; Skipped also leaves out any folder whose name starts with "." or
// "build".
const char* const kSkippedFolders[] = {"tests", "bench", "fuzz", "scripts", "cmake"};

bool Skipped(const std::filesystem::path& folder) {
    const std::string name = folder.filename().string();
    if (name.starts_with(".") || name.starts_with("build")) return true;
    return std::find(std::begin(kSkippedFolders), std::end(kSkippedFolders), name) != std::end(kSkippedFolders);
}

// Group 1 is the type letter and group 2 the six digits, so "I;-000004;" adds "I000004". A code
// found twice stays once in the set.
void AddCodes(const std::string& text, const std::regex& pattern, std::set<std::string>& codes) {
    for (std::sregex_iterator at(text.begin(), text.end(), pattern), end; at != end; ++at)
        codes.insert((*at)[1].str() + (*at)[2].str());
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TSourceMessageCodes ScanMessageCodes(const std::string& text, const std::string& file) {
    TSourceMessageCodes found;
    AddCodes(text, kCodeLiteral, found.Codes);
    AddCodes(text, kCodePair, found.Codes);
    for (std::sregex_iterator at(text.begin(), text.end(), kUnreadableCall), end; at != end; ++at) {
        const auto line = 1 + std::count(text.begin(), text.begin() + at->position(), '\n');
        found.Unreadable.push_back(file + ":" + std::to_string(line));
    }
    return found;
}

TSourceMessageCodes ScanSourceTree(const std::string& folder) {
    TSourceMessageCodes all;
    namespace fs = std::filesystem;
    // disable_recursion_pending keeps the iterator out of a skipped folder, so none of its files
    // are read.
    for (auto entry = fs::recursive_directory_iterator(folder); entry != fs::recursive_directory_iterator(); ++entry) {
        if (entry->is_directory()) {
            if (Skipped(entry->path())) entry.disable_recursion_pending();
            continue;
        }
        const std::string extension = entry->path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        // Locations are given relative to the scanned folder.
        const std::string file = fs::relative(entry->path(), folder).string();
        TSourceMessageCodes found = ScanMessageCodes(ReadFile(entry->path()), file);
        // merge moves over only the codes not yet in all.Codes; the duplicates are left behind in
        // found.
        all.Codes.merge(found.Codes);
        all.Unreadable.insert(all.Unreadable.end(), found.Unreadable.begin(), found.Unreadable.end());
    }
    std::sort(all.Unreadable.begin(), all.Unreadable.end());
    return all;
}

}  // namespace datatest
