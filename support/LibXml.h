#pragma once
// Small functions on the XML document model: making and loading documents
// (also texts whose header must first be made loadable), finding or adding a
// child, and reading and writing attributes.

#include "platform/xml/XmlDocument.h"

#include <string>
#include <string_view>

namespace vx {

// The node's text when it is an attribute node, else "".
std::string GetAttributeNodeText(const xml::XmlNode& node);

// A new, empty document (documents are never validated while parsing).
xml::XmlDocument NewXmlDocument();
// A new document holding the parsed text; a text that does not parse leaves it empty.
xml::XmlDocument LoadXmlText(std::string_view text);

// The text with a header that the loader accepts. Only the first 100
// characters, lower-cased and without line breaks, are examined:
//   with an XML declaration: ' encoding="GB2312"' goes right before its "?>"
//     when no encoding is named, and the document type below right after it
//     when there is none;
//   without a declaration: '<?xml version="1.0" encoding="GB2312"?>' goes in
//     front, followed by the document type when there is none.
// The document type '<!DOCTYPE SC[<!ENTITY stdd "&amp;stdd;">]>' declares the
// entity &stdd;, which stands for the text "&stdd;" itself.
std::string FixXmlHeader(std::string_view text);
// LoadXmlText of FixXmlHeader(text).
xml::XmlDocument LoadXmlTextFixed(std::string_view text);

// The first node the path selects relative to the node; when there is none
// and create is true, a new element of that name appended as the node's last
// child; else the null node.
xml::XmlNode FindOrAddChild(const xml::XmlNode& node, const std::string& name, bool create);

// The attribute's value, "" when it (or the element) is missing.
std::string GetAttributeText(const xml::XmlNode& element, const std::string& name);
// Sets or adds the attribute.
void SetAttributeText(xml::XmlNode& element, const std::string& name, const std::string& text);

}  // namespace vx
