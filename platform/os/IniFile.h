#pragma once
// Read-only INI files. The file is read once, when the object is made: make
// one for each use, so that every use sees the current file.
//
// Decoding: a file that starts with the UTF-8 byte order mark, or whose bytes
// are valid UTF-8 as a whole, is UTF-8; any other is in the system code page
// (rtl::SystemCodePage()). A byte that cannot be decoded becomes '?'. A
// missing or unreadable file reads as empty; reading raises nothing, and
// ReadError() tells why a file that exists could not be read.
//
// Rules: a line "[name]" starts a section (a line starting with "[" but
// lacking its "]" names the section by the rest of the line); in a section, a
// line "key=value" is split at its first "="; section names, keys and values
// are trimmed of blanks, then one pair of matching quotes (" or ') around a
// whole value is removed, keeping what is inside as it stands. Lines starting
// with ";" are comments. Lines before the first section, lines without "="
// and lines with an empty key are ignored.
// Sections and keys match without regard to case; when a key appears twice
// in a section (or a section twice in the file), the first one wins for
// reading, and the listing functions list every line in file order.

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace os {

class TIniFile {
public:
    // Reads the file (the name may use "\" or "/").
    explicit TIniFile(std::string_view fileName);
    // An in-memory INI file from UTF-8 text.
    static TIniFile FromText(std::string_view utf8Text);

    const std::string& FileName() const { return fileName_; }
    // Why the file could not be read; clear when it was read or is missing.
    std::error_code ReadError() const { return readError_; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // An integer as the runtime reads one (rtl::TryStrToInt: decimal, or "0x"
    // or "$" hexadecimal, with an optional sign); the default for anything
    // else and for a missing key.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // A number (non-zero is true) or, without regard to case, true/false,
    // yes/no, on/off; the default for anything else and for a missing key.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // The section's keys, one per line, in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // The section's lines as "key=value", in file order.
    std::vector<std::string> ReadSectionValues(std::string_view section) const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

private:
    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };
    TIniFile() = default;
    void Parse(std::string_view utf8Text);
    const Entry* Find(std::string_view section, std::string_view key) const;

    std::string fileName_;
    std::error_code readError_;
    std::vector<std::string> sections_;
    std::vector<Entry> entries_;
};

}  // namespace os
