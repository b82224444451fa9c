/*
 * Turns UTF-8 text into a pugixml tree in a fixed order: byte checks on the raw text, the pugixml
 * parse, tree checks for the top-level layout and for duplicate attributes, and last the expansion
 * of references in text and attribute values. Each stage yields at most one error with a byte
 * offset, and the first error ends the parse, so each later stage may assume the earlier ones
 * passed.
 */
#include "platform/xml/XmlParse.h"

#include "platform/xml/XmlEntities.h"
#include "platform/xml/XmlText.h"
#include "platform/xml/XmlTree.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace xml::detail {
namespace {

// Everything is kept (declaration, DOCTYPE, comments, processing
// instructions). References are expanded afterwards by EntityExpander, which
// knows the declared entities. As a fragment the parser keeps text outside the
// root element, so that it can be refused here instead of being dropped.
constexpr unsigned kParseOptions = (pugi::parse_full | pugi::parse_fragment) & ~pugi::parse_escapes;

using Fault = std::optional<XmlParseError>;

XmlParseError FaultAt(std::string reason, pugi::xml_node node) {
    // offset_debug gives a negative value when the offset is unknown; such faults are reported at
    // offset 0.
    std::ptrdiff_t offset = node.offset_debug();
    return {std::move(reason), offset < 0 ? 0 : static_cast<std::size_t>(offset)};
}

// The declaration's name follows "<?" at the very start of the text.
constexpr std::ptrdiff_t kDeclarationNameOffset = 2;

Fault CheckTopLevelNode(const pugi::xml_document& doc, pugi::xml_node node, int elementsBefore) {
    switch (node.type()) {
        case pugi::node_element:
            // elementsBefore counts the elements already seen, so a second root element fails at
            // its own offset.
            if (elementsBefore > 0) return FaultAt("Only one top level element is allowed", node);
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            return FaultAt("Text is not allowed outside the root element", node);
        case pugi::node_declaration:
            // offset_debug of a declaration points at its name, so it equals 2 only when the text
            // starts with "<?"; the first-child test alone would still pass when text before the
            // declaration produced no node.
            if (node != doc.first_child() || node.offset_debug() != kDeclarationNameOffset)
                return FaultAt("The XML declaration must be at the very beginning of the text", node);
            break;
        case pugi::node_doctype:
            if (elementsBefore > 0) return FaultAt("The DOCTYPE must come before the root element", node);
            break;
        default:
            break;
    }
    return std::nullopt;
}

Fault CheckTopLevel(const pugi::xml_document& doc, std::size_t textSize) {
    int elements = 0;
    for (pugi::xml_node node : doc.children()) {
        if (Fault fault = CheckTopLevelNode(doc, node, elements)) return fault;
        if (node.type() == pugi::node_element) ++elements;
    }
    // With no element at all the error points at the end of the text: for "<!-- c -->" that is
    // offset 10.
    if (elements == 0) return XmlParseError{"No document element found", textSize};
    return std::nullopt;
}

Fault CheckUniqueAttributes(pugi::xml_node element) {
    std::vector<std::string_view> names;
    for (pugi::xml_attribute attribute : element.attributes()) names.emplace_back(attribute.name());
    // Sorting brings equal names together so one adjacent_find finds any repeat; the name reported
    // is the first duplicate in sorted order, and the offset is the element's, not the
    // attribute's.
    std::sort(names.begin(), names.end());
    auto twice = std::adjacent_find(names.begin(), names.end());
    if (twice == names.end()) return std::nullopt;
    return FaultAt("Duplicate attribute \"" + std::string(*twice) + "\"", element);
}

Fault CheckAttributes(const pugi::xml_document& doc) {
    Fault fault;
    ForEachDescendant(doc, [&](pugi::xml_node node) {
        // first_attribute equals last_attribute for zero or one attribute, which cannot repeat.
        // The lambda's result only keeps the walk out of children, and siblings are still visited,
        // so the !fault test is what keeps the first fault.
        if (!fault && node.type() == pugi::node_element && node.first_attribute() != node.last_attribute())
            fault = CheckUniqueAttributes(node);
        return !fault;
    });
    return fault;
}

// Values without '&' are left untouched, so the expander runs only where a reference may appear.
bool HasReference(const char* text) { return std::string_view(text).find('&') != std::string_view::npos; }

void ExpandNode(pugi::xml_node node, EntityExpander& expander) {
    // Only character data and attribute values are expanded; CDATA, comments and processing
    // instructions keep their text as written.
    if (node.type() == pugi::node_pcdata && HasReference(node.value()))
        node.set_value(expander.Expand(node.value()).c_str());
    for (pugi::xml_attribute attribute : node.attributes())
        if (HasReference(attribute.value())) attribute.set_value(expander.Expand(attribute.value()).c_str());
}

Fault ExpandReferences(pugi::xml_document& doc) {
    pugi::xml_node doctype = doc.find_child([](pugi::xml_node node) { return node.type() == pugi::node_doctype; });
    // With no DOCTYPE, find_child returns a null node whose value() is an empty string, and that
    // empty text is what the expander gets.
    EntityExpander expander(doctype.value());
    Fault fault;
    ForEachDescendant(doc, [&](pugi::xml_node node) {
        if (fault) return false;
        try {
            ExpandNode(node, expander);
        } catch (const EXmlError& e) {
            // An expansion error is reported at the offset of the node that holds the reference.
            fault = FaultAt(e.what(), node);
        }
        return !fault;
    });
    return fault;
}

}  // namespace

XmlParseError ParseXmlText(pugi::xml_document& doc, std::string_view text) {
    std::size_t invalid = FindInvalidUtf8(text);
    // The raw bytes are checked before parsing so that such faults carry their exact offset in the
    // text.
    if (invalid != std::string_view::npos) return {"The text is not valid UTF-8", invalid};
    std::size_t control = FindControlCharacter(text);
    if (control != std::string_view::npos) return {"The text holds a control character that XML does not allow", control};
    pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    if (!result) return {result.description(), static_cast<std::size_t>(result.offset)};
    if (Fault fault = CheckTopLevel(doc, text.size())) return *fault;
    if (Fault fault = CheckAttributes(doc)) return *fault;
    // Expansion runs after the tree checks, so faults of structure are reported before any
    // reference error.
    if (Fault fault = ExpandReferences(doc)) return *fault;
    // The empty error is the success result.
    return {};
}

}  // namespace xml::detail
