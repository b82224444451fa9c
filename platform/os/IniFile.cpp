#include "platform/os/IniFile.h"

#include "platform/os/Path.h"
#include "platform/os/TextCase.h"
#include "platform/rtl/CodePage.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

namespace os {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string ReadFileBytes(const std::string& fileName) {
    std::ifstream file(NativePath(fileName), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string DecodeIniBytes(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark))
        return rtl::FromCodePage(bytes.substr(kByteOrderMark.size()), rtl::CP_UTF8);
    return rtl::FromCodePage(bytes, rtl::SystemCodePage());
}

// An optionally signed decimal or "0x" hexadecimal int; nullopt for anything else.
std::optional<int> ParseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
    long long magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    long long value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<bool> ParseBool(std::string_view text) {
    if (std::optional<int> number = ParseInteger(text)) return *number != 0;
    for (std::string_view yes : {"true", "yes", "on"})
        if (SameTextAscii(text, yes)) return true;
    for (std::string_view no : {"false", "no", "off"})
        if (SameTextAscii(text, no)) return false;
    return std::nullopt;
}

}  // namespace

TIniFile::TIniFile(std::string_view fileName) : fileName_(fileName) {
    Parse(DecodeIniBytes(ReadFileBytes(fileName_)));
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
        std::string_view line = TrimBlanks(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.starts_with(';')) continue;
        if (line.starts_with('[')) {
            section = std::string(TrimBlanks(line.substr(1, line.find(']') - 1)));
            sections_.push_back(*section);
            continue;
        }
        std::size_t equals = line.find('=');
        if (!section || equals == std::string_view::npos) continue;
        std::string_view key = TrimBlanks(line.substr(0, equals));
        if (key.empty()) continue;
        entries_.push_back({*section, std::string(key), std::string(TrimBlanks(line.substr(equals + 1)))});
    }
}

const TIniFile::Entry* TIniFile::Find(std::string_view section, std::string_view key) const {
    for (const Entry& entry : entries_)
        if (SameTextAscii(entry.section, section) && SameTextAscii(entry.key, key)) return &entry;
    return nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
    const Entry* entry = Find(section, key);
    return std::string(entry ? std::string_view(entry->value) : defaultValue);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    const Entry* entry = Find(section, key);
    std::optional<int> value = entry ? ParseInteger(entry->value) : std::nullopt;
    return value.value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    const Entry* entry = Find(section, key);
    std::optional<bool> value = entry ? ParseBool(entry->value) : std::nullopt;
    return value.value_or(defaultValue);
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    for (const Entry& entry : entries_)
        if (SameTextAscii(entry.section, section)) keys.push_back(entry.key);
    return keys;
}

std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::string> lines;
    for (const Entry& entry : entries_)
        if (SameTextAscii(entry.section, section)) lines.push_back(entry.key + "=" + entry.value);
    return lines;
}

bool TIniFile::SectionExists(std::string_view section) const {
    for (const std::string& name : sections_)
        if (SameTextAscii(name, section)) return true;
    return false;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return Find(section, key) != nullptr;
}

}  // namespace os
