/*
 * Byte-level text rules for the XML layer: a UTF-8 scanner and a control-character finder used on
 * raw input, a name check built on the same scanner, and escaping for text and attribute values so
 * that parsing the written text again gives the same characters. All of it works on single bytes;
 * non-ASCII bytes are checked for UTF-8 form but never decoded into code points.
 */
#include "platform/xml/XmlText.h"

#include <algorithm>

namespace xml::detail {
namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Every byte from 0x80 up passes, so the lead and continuation bytes of a multibyte character are
// all accepted; IsXmlName checks their UTF-8 form separately.
bool IsNameStart(unsigned char c) { return IsAsciiLetter(c) || c == '_' || c == ':' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.'; }

// Length of the sequence a lead byte announces; 0 for a byte that cannot lead.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string BlanksAsReferences(std::string_view text) {
    std::string references;
    for (char c : text) references += "&#" + std::to_string(static_cast<int>(c)) + ";";
    return references;
}

}  // namespace

bool IsXmlName(std::string_view name) {
    if (name.empty() || !IsNameStart(static_cast<unsigned char>(name[0]))) return false;
    if (FindInvalidUtf8(name) != std::string_view::npos) return false;
    for (char c : name.substr(1))
        if (!IsNameChar(static_cast<unsigned char>(c))) return false;
    return true;
}

std::size_t FindInvalidUtf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length = SequenceLength(static_cast<unsigned char>(text[pos]));
        // A lead whose sequence runs past the end is reported at the lead: for "A\xC3" the answer
        // is 1, as 1 + 2 > 2.
        if (length == 0 || pos + length > text.size()) return pos;
        for (std::size_t k = 1; k < length; ++k)
            if (!IsContinuation(static_cast<unsigned char>(text[pos + k]))) return pos;
        pos += length;
    }
    return std::string_view::npos;
}

std::size_t FindControlCharacter(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c < 0x20 && !IsBlank(static_cast<char>(c))) return pos;
    }
    return std::string_view::npos;
}

std::string EscapeText(std::string_view text) {
    // An empty text also passes all_of and comes out empty. Blank-only text like " \n" becomes
    // "&#32;&#10;".
    if (std::all_of(text.begin(), text.end(), IsBlank)) return BlanksAsReferences(text);
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '\r': escaped += "&#13;"; break;
            // Line feeds and tabs stay literal here, unlike in QuoteAttributeValue, since text
            // content keeps them while a parser turns them into spaces inside attribute values.
            default: escaped += c; break;
        }
    }
    return escaped;
}

std::string QuoteAttributeValue(std::string_view value) {
    // The value is always wrapped in double quotes, so only the double quote needs a reference;
    // single quotes pass unchanged.
    std::string quoted = "\"";
    for (char c : value) {
        switch (c) {
            case '&': quoted += "&amp;"; break;
            case '<': quoted += "&lt;"; break;
            case '>': quoted += "&gt;"; break;
            case '"': quoted += "&quot;"; break;
            case '\n': quoted += "&#10;"; break;
            case '\r': quoted += "&#13;"; break;
            case '\t': quoted += "&#9;"; break;
            default: quoted += c; break;
        }
    }
    quoted += '"';
    return quoted;
}

}  // namespace xml::detail
