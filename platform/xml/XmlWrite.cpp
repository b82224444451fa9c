/*
 * Serializes a pugixml subtree back to XML text by walking it without recursion: leaves go through
 * WriteLeaf, elements write a start tag and, when they have children, an end tag once the walk
 * climbs back out of them. Text and attribute values use XmlText's escaping, while CDATA, comments
 * and processing instructions are written as stored.
 */
#include "platform/xml/XmlWrite.h"

#include "platform/xml/XmlText.h"

namespace xml::detail {
namespace {

void WriteAttributes(pugi::xml_node node, std::string& out) {
    for (pugi::xml_attribute attribute : node.attributes()) {
        out += ' ';
        out += attribute.name();
        out += '=';
        out += QuoteAttributeValue(attribute.value());
    }
}

void WriteLeaf(pugi::xml_node node, std::string& out) {
    switch (node.type()) {
        case pugi::node_pcdata:
            out += EscapeText(node.value());
            break;
        case pugi::node_cdata:
            out += std::string("<![CDATA[") + node.value() + "]]>";
            break;
        case pugi::node_comment:
            out += std::string("<!--") + node.value() + "-->";
            break;
        case pugi::node_pi:
            // The space between target and data is added only when the data is not empty, so
            // "<?t?>" reads back as it was.
            out += std::string("<?") + node.name() + (*node.value() ? " " : "") + node.value() + "?>";
            break;
        case pugi::node_declaration:
            out += "<?xml";
            WriteAttributes(node, out);
            out += "?>";
            break;
        case pugi::node_doctype:
            out += std::string("<!DOCTYPE ") + node.value() + ">";
            break;
        default:
            break;
    }
}

// Writes the start of an element; true when it has children to write before its end tag.
bool WriteStartTag(pugi::xml_node element, std::string& out) {
    out += '<';
    out += element.name();
    WriteAttributes(element, out);
    // An element with no child node at all is written self-closed and gets no end tag later.
    if (!element.first_child()) {
        out += "/>";
        return false;
    }
    out += '>';
    return true;
}

void WriteEndTag(pugi::xml_node element, std::string& out) {
    out += "</";
    out += element.name();
    out += '>';
}

}  // namespace

// Walks the subtree without recursion: documents can be deeper than the stack.
void WriteXml(pugi::xml_node node, std::string& out) {
    pugi::xml_node current = node;
    for (;;) {
        if (current.type() != pugi::node_element) {
            WriteLeaf(current, out);
        } else if (WriteStartTag(current, out)) {
            current = current.first_child();
            continue;
        }
        // Climbing from a last child closes each element passed. For <a><b/>t</a>: "<a>", then
        // "<b/>", then "t"; t has no sibling, so the walk climbs to a and writes "</a>".
        while (current != node && !current.next_sibling()) {
            current = current.parent();
            WriteEndTag(current, out);
        }
        // Reaching the start node ends the walk, so siblings of node are never written; a leaf
        // passed as node writes only itself.
        if (current == node) return;
        current = current.next_sibling();
    }
}

}  // namespace xml::detail
