#pragma once
// Text rules of the document model: names, UTF-8 checks and escaping.

#include <cstddef>
#include <string>
#include <string_view>

namespace xml::detail {

// True for a valid element or attribute name: a letter, "_" or ":" first,
// then also digits, "-" and "."; any non-ASCII (UTF-8) character counts as a letter.
bool IsXmlName(std::string_view name);

// The offset of the first byte that does not belong to a well-formed UTF-8
// sequence, or npos when the text is well-formed.
std::size_t FindInvalidUtf8(std::string_view text);

// The offset of the first control character that XML text cannot hold (any
// below the blank except tab, line feed and carriage return), or npos.
std::size_t FindControlCharacter(std::string_view text);

// Text content escaped: &, < and > become references, and so does the
// carriage return, which a parser would otherwise read as a line feed. A text
// of blanks alone is written as character references, since a parser drops
// blank text between elements.
std::string EscapeText(std::string_view text);

// The value quoted for an attribute: &, <, >, the double quote and the line
// and tab characters become references, so that the value reads back unchanged.
std::string QuoteAttributeValue(std::string_view value);

}  // namespace xml::detail
