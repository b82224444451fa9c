/*
 * Converts between the bytes of an XML file and the model's UTF-8 text. Reading checks for a byte
 * order mark first; without one it scans the XML declaration for an encoding name and maps common
 * aliases to a charset. The bytes are passed through unchanged when the charset is UTF-8 and
 * converted otherwise. Saving maps the declared encoding the same way. UTF-16 is written
 * little-endian behind a byte order mark, so reading the file back takes the mark's path. Every
 * failure, whether an unknown charset, undecodable bytes or an unencodable character, becomes an
 * EXmlError.
 */
#include "platform/xml/XmlEncoding.h"

#include "platform/rtl/CodePage.h"
#include "platform/xml/XmlDocument.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace xml::detail {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// Encoding names are matched case-insensitively, e.g. "GB2312" and "gb2312" both map to code page
// 936.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool IsOneOf(const std::string& name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The iconv name for a declared encoding. Files labelled GB2312 or GBK are in
// practice written in code page 936 (a superset of both), Big5 in code page 950.
std::string CharsetOf(std::string_view encoding) {
    std::string name = Lower(encoding);
    if (IsOneOf(name, {"", "utf-8", "utf8"})) return "UTF-8";
    if (IsOneOf(name, {"gb2312", "gbk", "cp936", "x-gbk", "windows-936"})) return rtl::CodePageCharset(rtl::CP_GBK);
    if (IsOneOf(name, {"big5", "cp950", "x-big5", "windows-950"})) return rtl::CodePageCharset(rtl::CP_BIG5);
    // Any other name is handed on as written, in its original case, for ConvertCharset to accept
    // or reject.
    return std::string(encoding);
}

// Any name starting with "utf-16" in any case, e.g. "UTF-16BE", counts, so every UTF-16 variant is
// saved the same way.
bool IsUtf16(const std::string& charset) { return Lower(charset).rfind("utf-16", 0) == 0; }

// An encoding name as XML allows it: a letter, then letters, digits, ".", "_" and "-".
bool IsEncodingName(std::string_view name) {
    auto isLetter = [](unsigned char c) { return std::isalpha(c) != 0; };
    auto isNameChar = [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '-'; };
    return !name.empty() && isLetter(static_cast<unsigned char>(name[0])) &&
           std::all_of(name.begin() + 1, name.end(), [&](char c) { return isNameChar(static_cast<unsigned char>(c)); });
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of the declaration's encoding pseudo-attribute; "" without one.
std::string DeclaredEncoding(std::string_view bytes) {
    // The byte after "<?xml" must be blank, so a leading "<?xml-stylesheet" is not read as a
    // declaration.
    if (bytes.substr(0, 5) != "<?xml" || bytes.size() < 6 || !IsBlank(bytes[5])) return {};
    // Only the declaration itself is searched; if "?>" is missing, find returns npos and the whole
    // input is searched.
    std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    // Only the first "encoding" in the declaration is looked at; for <?xml version="1.0"
    // encoding='GBK'?> the value is read between the matching quotes, giving "GBK".
    std::size_t pos = declaration.find("encoding");
    if (pos == std::string_view::npos) return {};
    pos += 8;
    while (pos < declaration.size() && IsBlank(declaration[pos])) ++pos;
    if (pos >= declaration.size() || declaration[pos] != '=') return {};
    ++pos;
    while (pos < declaration.size() && IsBlank(declaration[pos])) ++pos;
    if (pos >= declaration.size() || (declaration[pos] != '"' && declaration[pos] != '\'')) return {};
    std::size_t close = declaration.find(declaration[pos], pos + 1);
    if (close == std::string_view::npos) return {};
    std::string_view name = declaration.substr(pos + 1, close - pos - 1);
    // A malformed name throws rather than being ignored; LoadBytes turns this into a failed load.
    if (!IsEncodingName(name)) throw EXmlError("Invalid encoding name \"" + std::string(name) + "\"");
    return std::string(name);
}

void RequireCharset(const std::string& charset, std::string_view encoding) {
    try {
        // Converting empty input probes whether the charset is known, so an unknown name is
        // reported as unsupported instead of as invalid text.
        rtl::ConvertCharset({}, charset.c_str(), "UTF-8", true);
    } catch (const rtl::EConvertError&) {
        throw EXmlError("Unsupported encoding \"" + std::string(encoding) + "\"");
    }
}

std::string Decode(std::string_view bytes, const std::string& charset, std::string_view encoding) {
    RequireCharset(charset, encoding);
    try {
        return rtl::ConvertCharset(bytes, charset.c_str(), "UTF-8", true);
    } catch (const rtl::EConvertError& e) {
        throw EXmlError("The file is not valid " + std::string(encoding) + " text (" + e.Message() + ")");
    }
}

}  // namespace

std::string DecodeXmlBytes(std::string_view bytes) {
    // UTF-8 after its byte order mark is returned without checking that the bytes are valid UTF-8.
    if (bytes.substr(0, 3) == kUtf8Bom) return std::string(bytes.substr(3));
    // With a byte order mark, any declared encoding is ignored, and errors name the encoding
    // simply "UTF-16".
    if (bytes.substr(0, 2) == kUtf16LeBom) return Decode(bytes.substr(2), "UTF-16LE", "UTF-16");
    if (bytes.substr(0, 2) == kUtf16BeBom) return Decode(bytes.substr(2), "UTF-16BE", "UTF-16");
    std::string encoding = DeclaredEncoding(bytes);
    std::string charset = CharsetOf(encoding);
    if (charset == "UTF-8") return std::string(bytes);
    // The whole input, declaration included, is converted, so the declaration still names the
    // original encoding in the UTF-8 result.
    return Decode(bytes, charset, encoding);
}

std::string EncodeXmlText(std::string_view text, std::string_view encoding) {
    std::string charset = CharsetOf(encoding);
    // An empty or UTF-8 encoding name returns the text unchanged.
    if (charset == "UTF-8") return std::string(text);
    // UTF-16 is written little-endian behind a byte order mark, which is how it is read back.
    const bool utf16 = IsUtf16(charset);
    if (utf16) charset = "UTF-16LE";
    RequireCharset(charset, encoding);
    try {
        std::string bytes = rtl::ConvertCharset(text, "UTF-8", charset.c_str(), true);
        // The mark is prepended after conversion so that DecodeXmlBytes picks little-endian from
        // it when the file is read.
        return utf16 ? std::string(kUtf16LeBom) + bytes : bytes;
    } catch (const rtl::EConvertError& e) {
        throw EXmlError("The text holds a character that " + std::string(encoding) + " cannot encode (" +
                        e.Message() + ")");
    }
}

}  // namespace xml::detail
