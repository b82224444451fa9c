/*
 * TIniFile reads the bytes once in its constructor, decodes them to UTF-8 and parses them into two
 * flat lists: section names in file order, and one entry per key line that carries its section.
 * Every reader scans these lists from the front, so the first match wins and listings keep file
 * order. FromText skips the file and the decoding, which leaves the file name empty and the read
 * error clear.
 */
#include "platform/os/IniFile.h"

#include "platform/os/FileIO.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/StrUtils.h"

#include <optional>
#include <utility>

namespace os {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Editors write UTF-8 with or without the mark; bytes in a double-byte code
// page are hardly ever valid UTF-8, so valid UTF-8 is taken as such.
std::string DecodeIniBytes(std::string_view bytes) {
    // The mark is dropped before decoding so that it cannot end up in the first section name.
    if (bytes.starts_with(kByteOrderMark))
        return rtl::FromCodePage(bytes.substr(kByteOrderMark.size()), rtl::CP_UTF8);
    if (rtl::IsValidUtf8(bytes)) return std::string(bytes);
    return rtl::FromCodePage(bytes, rtl::SystemCodePage());
}

// The text inside one pair of matching quotes around it, else the text itself.
std::string WithoutSurroundingQuotes(std::string text) {
    // "\"x\"" gives x; "'x\"" has mismatched quotes and is kept; a lone "\"" is shorter than two
    // characters and is kept.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

std::optional<bool> ParseBool(std::string_view text) {
    int number = 0;
    // Numbers are tried first, so "2" reads as true and "0" as false before any word is compared.
    if (rtl::TryStrToInt(text, number)) return number != 0;
    for (std::string_view yes : {"true", "yes", "on"})
        if (rtl::SameText(text, yes)) return true;
    for (std::string_view no : {"false", "no", "off"})
        if (rtl::SameText(text, no)) return false;
    return std::nullopt;
}

}  // namespace

TIniFile::TIniFile(std::string_view fileName) : fileName_(fileName) {
    // A missing file gives empty bytes and a clear error; an unreadable one gives empty bytes with
    // the error kept. Both parse as an empty file.
    TFileContent content = ReadFileContent(fileName_);
    readError_ = content.error;
    Parse(DecodeIniBytes(content.bytes));
}

TIniFile TIniFile::FromText(std::string_view utf8Text) {
    TIniFile ini;
    ini.Parse(utf8Text);
    return ini;
}

void TIniFile::Parse(std::string_view text) {
    std::optional<std::string> section;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string line = rtl::Trim(text.substr(0, end));
        // When no "\n" is left, the rest of the text is the last line and the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.starts_with(';')) continue;
        if (line.starts_with('[')) {
            // For "[abc" the "]" is not found, so find gives npos and npos - 1 takes the rest of
            // the line, "abc". A repeated header is recorded again.
            section = rtl::Trim(line.substr(1, line.find(']') - 1));
            sections_.push_back(*section);
            continue;
        }
        std::size_t equals = line.find('=');
        // The section is optional so that "no section yet" differs from a section with an empty
        // name such as "[]".
        if (!section || equals == std::string::npos) continue;
        std::string key = rtl::Trim(line.substr(0, equals));
        if (key.empty()) continue;
        // The split is at the first "=", so "a=b=c" gives key "a" and value "b=c".
        entries_.push_back({*section, std::move(key), WithoutSurroundingQuotes(rtl::Trim(line.substr(equals + 1)))});
    }
}

// The first match in file order wins, even over a later repetition of the same section.
const TIniFile::Entry* TIniFile::Find(std::string_view section, std::string_view key) const {
    for (const Entry& entry : entries_)
        if (rtl::SameText(entry.section, section) && rtl::SameText(entry.key, key)) return &entry;
    return nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
    const Entry* entry = Find(section, key);
    return std::string(entry ? std::string_view(entry->value) : defaultValue);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    const Entry* entry = Find(section, key);
    return entry ? rtl::StrToIntDef(entry->value, defaultValue) : defaultValue;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    const Entry* entry = Find(section, key);
    // A value that ParseBool rejects becomes nullopt and falls to the default, as a missing key
    // does.
    std::optional<bool> value = entry ? ParseBool(entry->value) : std::nullopt;
    return value.value_or(defaultValue);
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    for (const Entry& entry : entries_)
        if (rtl::SameText(entry.section, section)) keys.push_back(entry.key);
    return keys;
}

std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::string> lines;
    for (const Entry& entry : entries_)
        if (rtl::SameText(entry.section, section)) lines.push_back(entry.key + "=" + entry.value);
    return lines;
}

bool TIniFile::SectionExists(std::string_view section) const {
    // Headers are checked rather than entries, so a section without keys still exists.
    for (const std::string& name : sections_)
        if (rtl::SameText(name, section)) return true;
    return false;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return Find(section, key) != nullptr;
}

}  // namespace os
