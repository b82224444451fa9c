#pragma once
// Text rules of the document model: names, UTF-8 checks and escaping.

#include <cstddef>
#include <string>
#include <string_view>

namespace xml::detail {

// True for a valid element or attribute name: a letter, "_" or ":" first,
// then also digits, "-" and "."; any non-ASCII character counts as a letter.
bool IsXmlName(std::string_view name);

// The offset of the first byte that does not belong to a well-formed UTF-8
// sequence, or npos when the text is well-formed.
std::size_t FindInvalidUtf8(std::string_view text);

// The value quoted for an attribute: &, <, >, the double quote and the line
// and tab characters become references, so that the value reads back unchanged.
std::string QuoteAttributeValue(std::string_view value);

}  // namespace xml::detail
