#pragma once
// Parsing UTF-8 text into a tree, with the checks of a well-formed document
// that the underlying parser leaves out and the expansion of references.

#include "platform/xml/XmlDocument.h"

#include <pugixml.hpp>

#include <string_view>

namespace xml::detail {

// Parses into an empty document. On failure the returned error says why and
// the document's content is of no use.
XmlParseError ParseXmlText(pugi::xml_document& doc, std::string_view text);

}  // namespace xml::detail
