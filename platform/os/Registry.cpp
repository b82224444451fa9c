/*
 * Turns the registry file's text into key records and answers look-ups against them.
 * ParseRegistryText keeps each key line with a known hive and attaches the value lines that follow
 * it. TRegistry calls it through ReadKeys on every KeyExists and OpenKeyReadOnly, so each look-up
 * sees the file as it is at that moment. A successful OpenKeyReadOnly sets open_, currentPath_ and
 * values_, which the value readers use until CloseKey or the next successful open.
 */
#include "platform/os/Registry.h"

#include "platform/os/FileIO.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace os {
namespace {

constexpr TRootKey kRootKeys[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The key path's components joined by single backslashes, without a leading or trailing one.
std::string NormalizedKeyPath(std::string_view path) {
    std::string normalized;
    std::size_t start = 0;
    // The loop also runs when start equals the size, so the part after a final backslash is
    // visited. Parts that are empty after rtl::Trim are dropped, so "\Software\\VXR\" gives
    // "Software\VXR".
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        std::string part = rtl::Trim(path.substr(start, end - start));
        if (!part.empty()) normalized += (normalized.empty() ? "" : "\\") + part;
        start = end + 1;
    }
    return normalized;
}

// A key line's full path, with the hive spelled as it is known; nullopt when malformed.
std::optional<std::string> ParseKeyLine(std::string_view line) {
    if (!line.ends_with(']')) return std::nullopt;
    std::string path = NormalizedKeyPath(line.substr(1, line.size() - 2));
    // The hive is the text before the first backslash, or the whole path when there is none; "[]"
    // gives an empty hive, which matches no root key.
    std::string_view hive = std::string_view(path).substr(0, path.find('\\'));
    for (TRootKey root : kRootKeys)
        if (rtl::SameText(hive, RootKeyName(root))) return RootKeyName(root) + path.substr(hive.size());
    return std::nullopt;
}

// Reads a quoted text with \\ and \" escapes from the front of the line, consuming it.
std::optional<std::string> TakeQuoted(std::string_view& line) {
    if (!line.starts_with('"')) return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            line.remove_prefix(i + 1);
            return text;
        }
        if (c == '\\') {
            // A backslash must be followed by another backslash or a quote, so "D:\\Coravel" reads
            // as D:\Coravel while "D:\Coravel" fails. On any failure the caller's view is left
            // unchanged.
            if (i + 1 == line.size() || (line[i + 1] != '\\' && line[i + 1] != '"')) return std::nullopt;
            c = line[++i];
        }
        text.push_back(c);
    }
    return std::nullopt;
}

std::string_view SkipLeadingBlanks(std::string_view text) {
    return text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
}

// A value line without blanks at its ends: "Name"="value" or @="value"; nullopt when malformed.
std::optional<TRegistryValue> ParseValueLine(std::string_view line) {
    TRegistryValue value;
    if (line.starts_with('@')) {
        line.remove_prefix(1);
    } else {
        std::optional<std::string> name = TakeQuoted(line);
        if (!name) return std::nullopt;
        value.name = std::move(*name);
    }
    line = SkipLeadingBlanks(line);
    if (!line.starts_with('=')) return std::nullopt;
    line = SkipLeadingBlanks(line.substr(1));
    std::optional<std::string> text = TakeQuoted(line);
    if (!text || !line.empty()) return std::nullopt;
    value.value = std::move(*text);
    return value;
}

void SetValue(std::vector<TRegistryValue>& values, TRegistryValue value) {
    // A name already present, compared with rtl::SameText, keeps its first position and spelling
    // and takes the new text; "A"="1" then "a"="2" leaves one entry A holding 2.
    for (TRegistryValue& existing : values)
        if (rtl::SameText(existing.name, value.name)) {
            existing.value = std::move(value.value);
            return;
        }
    values.push_back(std::move(value));
}

bool IsSameOrBelow(std::string_view keyPath, std::string_view wanted) {
    if (keyPath.size() == wanted.size()) return rtl::SameText(keyPath, wanted);
    // The character right after the prefix must be a backslash, so HKEY_CURRENT_USER\Software is
    // not below HKEY_CURRENT_USER\Soft.
    return keyPath.size() > wanted.size() && keyPath[wanted.size()] == '\\' &&
           rtl::SameText(keyPath.substr(0, wanted.size()), wanted);
}

}  // namespace

const char* RootKeyName(TRootKey root) {
    switch (root) {
        case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
        case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
        case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    }
    return "";
}

std::string RegistryFileName() {
    const char* name = std::getenv("VX_REGISTRY");
    return name ? name : "";
}

std::vector<TRegistryKey> ParseRegistryText(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::vector<TRegistryKey> keys;
    bool inKnownKey = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string line = rtl::Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.starts_with(';')) continue;
        // This is checked before the branch, so an invalid key line also clears inKnownKey and its
        // value lines are dropped.
        const bool validText = rtl::IsValidUtf8(line);
        if (line.starts_with('[')) {
            std::optional<std::string> path = validText ? ParseKeyLine(line) : std::nullopt;
            inKnownKey = path.has_value();
            // A key written twice gets two records here; OpenKeyReadOnly merges them.
            if (inKnownKey) keys.push_back({std::move(*path), {}});
        } else if (inKnownKey && validText) {
            if (std::optional<TRegistryValue> value = ParseValueLine(line)) SetValue(keys.back().values, std::move(*value));
        }
    }
    return keys;
}

std::string TRegistry::FullPath(std::string_view key) const {
    // currentPath_ holds no hive, so the current RootKey is put in front. With Software open,
    // "VXR" becomes HKEY_CURRENT_USER\Software\VXR under the default root, and "\VXR" becomes
    // HKEY_CURRENT_USER\VXR.
    std::string relative = key.starts_with('\\') || !open_ ? std::string(key) : currentPath_ + "\\" + std::string(key);
    return NormalizedKeyPath(std::string(RootKeyName(RootKey)) + "\\" + relative);
}

std::vector<TRegistryKey> TRegistry::ReadKeys() const {
    std::string fileName = RegistryFileName();
    TFileContent content = fileName.empty() ? TFileContent() : ReadFileContent(fileName);
    // readError_ is mutable so that const look-ups can record the outcome of each read.
    readError_ = content.error;
    return ParseRegistryText(content.bytes);
}

bool TRegistry::KeyExists(std::string_view key) const {
    std::string wanted = FullPath(key);
    // The bare hive exists even for an empty or missing file, and this answer skips the read, so
    // ReadError keeps its earlier value.
    if (wanted == RootKeyName(RootKey)) return true;
    for (const TRegistryKey& found : ReadKeys())
        if (IsSameOrBelow(found.path, wanted)) return true;
    return false;
}

bool TRegistry::OpenKeyReadOnly(std::string_view key) {
    std::string wanted = FullPath(key);
    bool exists = wanted == RootKeyName(RootKey);
    std::vector<TRegistryValue> values;
    for (TRegistryKey& found : ReadKeys()) {
        if (!IsSameOrBelow(found.path, wanted)) continue;
        exists = true;
        // Keys below only prove existence. Values come from the key's own lines, merged with
        // SetValue, so a key written twice gathers both sets and the later text wins.
        if (found.path.size() != wanted.size()) continue;
        for (TRegistryValue& value : found.values) SetValue(values, std::move(value));
    }
    if (!exists) return false;
    open_ = true;
    // This strips the hive name and, through NormalizedKeyPath, the backslash after it:
    // HKEY_CURRENT_USER\Software\VXR is kept as Software\VXR, and the hive itself as "".
    currentPath_ = NormalizedKeyPath(std::string_view(wanted).substr(std::string_view(RootKeyName(RootKey)).size()));
    values_ = std::move(values);
    return true;
}

void TRegistry::CloseKey() {
    open_ = false;
    currentPath_.clear();
    values_.clear();
}

const TRegistryValue* TRegistry::FindValue(std::string_view name) const {
    for (const TRegistryValue& value : values_)
        if (rtl::SameText(value.name, name)) return &value;
    return nullptr;
}

bool TRegistry::ValueExists(std::string_view name) const { return FindValue(name) != nullptr; }

std::string TRegistry::ReadString(std::string_view name) const {
    const TRegistryValue* value = FindValue(name);
    return value ? value->value : std::string();
}

std::vector<std::string> TRegistry::GetValueNames() const {
    std::vector<std::string> names;
    for (const TRegistryValue& value : values_) names.push_back(value.name);
    return names;
}

}  // namespace os
