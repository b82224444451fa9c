/*
 * Splits a connection string into key/value pairs, maps the recognised keys onto a
 * TConnectionSettings, and builds a connection string back from settings. ParseConnectionString
 * walks the text once with a running position. For each part it reads the key up to "=", then
 * reads either a quoted value through ReadQuoted or a plain value up to the next ";".
 * ReadConnectionSettings checks mode, journal mode, synchronous and busy timeout through helpers
 * that throw EDatabaseError. MakeConnectionString writes only the settings that differ from their
 * defaults, quoting values through QuotedValue into a form the parser reads back.
 */
#include "platform/ado/ConnectionString.h"

#include "platform/ado/DatabaseError.h"
#include "platform/rtl/StrUtils.h"

namespace ado {
namespace {

// Reads a quoted value from `pos` (at the opening quote) to its closing quote.
std::string ReadQuoted(std::string_view text, std::size_t& pos, const std::string& key) {
    // The opening character, ' or ", is the only one that closes the value, so the other kind of
    // quote passes through as plain text.
    const char quote = text[pos++];
    std::string value;
    for (;;) {
        // Reaching the end without a closing quote throws, and the message names only the key.
        if (pos >= text.size()) throw EDatabaseError("Unterminated quote in the value of '" + key + "' of the connection string");
        if (text[pos] == quote) {
            // A doubled quote stands for one quote character, so "a""b" reads as a"b.
            if (pos + 1 < text.size() && text[pos + 1] == quote) {
                value += quote;
                pos += 2;
                continue;
            }
            // This leaves pos just past the closing quote; the caller then allows only blanks
            // before the next ";".
            ++pos;
            return value;
        }
        value += text[pos++];
    }
}

// ReadWrite falls out of the switch, so every path returns a name, and any value outside the three
// enumerators also yields "ReadWrite".
const char* ModeName(TOpenMode mode) {
    switch (mode) {
        case TOpenMode::Read: return "Read";
        case TOpenMode::ReadWriteCreate: return "ReadWriteCreate";
        case TOpenMode::ReadWrite: break;
    }
    return "ReadWrite";
}

TOpenMode ModeOf(const std::string& name) {
    // Names match case-insensitively against ModeName, so "read" gives Read, and a mode written by
    // MakeConnectionString reads back as the same mode.
    for (TOpenMode mode : {TOpenMode::ReadWrite, TOpenMode::Read, TOpenMode::ReadWriteCreate}) {
        if (rtl::SameText(name, ModeName(mode))) return mode;
    }
    throw EDatabaseError("Unknown connection mode '" + name + "'");
}

// One of the names (without regard to case), in upper case; anything else is
// refused with the names it may take.
std::string OneOf(const std::string& key, const std::string& value, std::initializer_list<const char*> names) {
    // When no name matches, this builds the message list, e.g. "WAL, DELETE, TRUNCATE, PERSIST".
    std::string allowed;
    for (const char* name : names) {
        // It returns the list's spelling, not the caller's, so "wal" is stored as "WAL".
        if (rtl::SameText(value, name)) return name;
        allowed += (allowed.empty() ? "" : ", ") + std::string(name);
    }
    throw EDatabaseError("The " + key + " of the connection string is not one of " + allowed);
}

int Milliseconds(const std::string& key, const std::string& value) {
    int result = 0;
    // Text that is not an integer, or a negative number, is refused; zero is accepted.
    if (!rtl::TryStrToInt(value, result) || result < 0) {
        throw EDatabaseError("The " + key + " of the connection string is not a number of milliseconds");
    }
    return result;
}

std::string QuotedValue(const std::string& value) {
    // A value stays bare only if parsing it plain would give it back, meaning no separator or
    // quote characters and no edge blanks that Trim would drop. Otherwise it is double-quoted with
    // each inner " doubled, so a;b"c becomes "a;b""c".
    if (value.find_first_of(";=\"'") == std::string::npos && value == rtl::Trim(value)) return value;
    return "\"" + rtl::StringReplace(value, "\"", "\"\"", rtl::rfReplaceAll) + "\"";
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ParseConnectionString(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> parts;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find(';', pos);
        const std::size_t equals = text.find('=', pos);
        // The part has no "=" when none remains at all, or when the first "=" lies beyond this
        // part's ";".
        if (equals == std::string_view::npos || (end != std::string_view::npos && equals > end)) {
            const std::string part = rtl::Trim(text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos));
            // Blank parts, such as a trailing ";" or ";;", are skipped; any other text without "="
            // throws.
            if (!part.empty()) throw EDatabaseError("A part of the connection string has no '='");
            pos = end == std::string_view::npos ? text.size() : end + 1;
            continue;
        }
        std::string key = rtl::Trim(text.substr(pos, equals - pos));
        pos = equals + 1;
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        std::string value;
        if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
            value = ReadQuoted(text, pos, key);
            // Only blanks may follow a quoted value before its ";".
            while (pos < text.size() && text[pos] != ';') {
                if (text[pos] != ' ' && text[pos] != '\t') throw EDatabaseError("Text after the quoted value of '" + key + "' of the connection string");
                ++pos;
            }
        } else {
            // A plain value runs to the next ";" and may itself hold "=", so "K=a=b" gives the
            // value "a=b".
            const std::size_t stop = text.find(';', pos);
            value = rtl::Trim(text.substr(pos, stop == std::string_view::npos ? text.size() - pos : stop - pos));
            pos = stop == std::string_view::npos ? text.size() : stop;
        }
        if (pos < text.size()) ++pos;  // the ";"
        // Duplicate keys are all kept, in order; deciding between them is left to the caller.
        parts.emplace_back(std::move(key), std::move(value));
    }
    return parts;
}

TConnectionSettings ReadConnectionSettings(std::string_view text) {
    TConnectionSettings settings;
    // Keys are compared case-insensitively and unknown keys fall through untouched. A repeated key
    // simply overwrites the earlier value, which is why the later one wins.
    for (const auto& [key, value] : ParseConnectionString(text)) {
        if (rtl::SameText(key, "Provider")) {
            // Provider is only checked; nothing from it is stored.
            if (!rtl::SameText(value, "SQLite")) throw EDatabaseError("Provider '" + value + "' is not supported; use SQLite");
        } else if (rtl::SameText(key, "Data Source")) {
            settings.DataSource = value;
        } else if (rtl::SameText(key, "Initial Catalog")) {
            settings.InitialCatalog = value;
        } else if (rtl::SameText(key, "Mode")) {
            settings.Mode = ModeOf(value);
        } else if (rtl::SameText(key, "Busy Timeout")) {
            settings.BusyTimeout = Milliseconds(key, value);
        } else if (rtl::SameText(key, "Journal Mode")) {
            // An empty value resets the setting to "" instead of being refused.
            settings.JournalMode = value.empty() ? "" : OneOf(key, value, {"WAL", "DELETE", "TRUNCATE", "PERSIST"});
        } else if (rtl::SameText(key, "Synchronous")) {
            settings.Synchronous = value.empty() ? "" : OneOf(key, value, {"FULL", "NORMAL", "EXTRA", "OFF"});
        }
    }
    // This check runs after the loop, so "Data Source" may appear anywhere in the text, but an
    // empty value such as "Data Source=" fails.
    if (settings.DataSource.empty()) throw EDatabaseError("The connection string names no Data Source");
    return settings;
}

std::string MakeConnectionString(const TConnectionSettings& settings) {
    // Provider and Data Source are always written first; the data source is quoted only when
    // needed.
    std::string text = "Provider=SQLite;Data Source=" + QuotedValue(settings.DataSource);
    if (!settings.InitialCatalog.empty()) text += ";Initial Catalog=" + QuotedValue(settings.InitialCatalog);
    // Default values are left out, because reading the text back restores them anyway.
    if (settings.Mode != TOpenMode::ReadWrite) text += std::string(";Mode=") + ModeName(settings.Mode);
    if (settings.BusyTimeout != kDefaultBusyTimeout) text += ";Busy Timeout=" + std::to_string(settings.BusyTimeout);
    // These values are written bare; when they come from ReadConnectionSettings they are
    // upper-case names with no separators.
    if (!settings.JournalMode.empty()) text += ";Journal Mode=" + settings.JournalMode;
    if (!settings.Synchronous.empty()) text += ";Synchronous=" + settings.Synchronous;
    return text;
}

}  // namespace ado
