#pragma once
// The XML document model: documents, nodes and node lists. Every text is
// UTF-8. Nodes and documents are handles: copies refer to the same node, and
// a node keeps its document alive, so it stays usable after the last variable
// holding the document is gone. Nothing is validated against a document type:
// a DOCTYPE is accepted and kept, and the entities its internal subset
// declares are expanded; a reference to an undeclared entity stays as text.
//
// A node that is removed from the tree, or created and not yet inserted, is
// detached: it keeps its content and can be inserted again, but searches from
// the document do not find it.

#include "platform/rtl/SysUtils.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

namespace xml {

// Misuse of the model: an invalid XPath, a mutation of a node that cannot
// take it, a file that cannot be written.
class EXmlError : public rtl::Exception {
public:
    using Exception::Exception;
};

enum class XmlNodeType {
    None = 0,  // the null node
    Element = 1,
    Attribute = 2,
    Text = 3,
    CData = 4,
    ProcessingInstruction = 7,  // the XML declaration included (named "xml")
    Comment = 8,
    Document = 9,
    DocumentType = 10,
};

// Why the last load failed; an empty Reason when it succeeded.
struct XmlParseError {
    std::string Reason;
    std::size_t Offset = 0;  // byte offset in the (UTF-8) text where the fault lies
    bool Failed() const { return !Reason.empty(); }
};

class XmlDocument;
class XmlNodeList;

namespace detail {
struct Tree;
struct DocumentState;
}  // namespace detail

class XmlNode {
public:
    XmlNode() = default;  // the null node ("none")

    bool IsNull() const { return !doc_; }
    XmlNodeType NodeType() const;
    // The tag or attribute name; "#text", "#cdata-section", "#comment" and
    // "#document" for those kinds; the target of a processing instruction.
    std::string NodeName() const;
    // Elements and documents: the text of every text and CDATA node inside, in
    // document order. Attributes: the value. Other kinds: their content.
    std::string Text() const;
    // The node as XML text (an attribute as name="value"; a document as its
    // whole text).
    std::string Xml() const;

    XmlNode ParentNode() const;  // null for documents, attributes and detached nodes
    XmlNode FirstChild() const;
    XmlNodeList ChildNodes() const;
    XmlNodeList Attributes() const;  // empty for anything but an element
    // The document the node belongs to; a document is its own owner.
    XmlDocument OwnerDocument() const;

    // Attributes of an element, names matched exactly. An attribute node
    // refers to its element's attribute of that name.
    bool HasAttribute(const std::string& name) const;
    std::string GetAttribute(const std::string& name) const;  // "" when missing
    void SetAttribute(const std::string& name, const std::string& value);
    void RemoveAttribute(const std::string& name);

    // Inserts the child as the last child of this element or document, moving
    // it from where it was; returns it. The child must belong to the same
    // document; a document takes at most one element.
    XmlNode AppendChild(const XmlNode& child);
    // Detaches a child of this node and returns it.
    XmlNode RemoveChild(const XmlNode& child);

    // XPath searches with this node as the context (EXmlError for an invalid
    // expression). The first match in document order, or the null node.
    XmlNode SelectSingleNode(const std::string& xpath) const;
    XmlNodeList SelectNodes(const std::string& xpath) const;

    // The same node of the same document.
    bool operator==(const XmlNode& other) const;

protected:
    // The document node of the document's current tree.
    explicit XmlNode(std::shared_ptr<detail::DocumentState> doc);

    std::shared_ptr<detail::DocumentState> doc_;

private:
    friend class XmlDocument;

    XmlNode(std::shared_ptr<detail::DocumentState> doc, std::shared_ptr<detail::Tree> tree,
            pugi::xml_node_struct* node, std::string attribute = {});

    detail::Tree& TreeOf() const;
    const std::shared_ptr<detail::Tree>& TreePtr() const;
    pugi::xml_node_struct* Raw() const;  // the node, or the element of an attribute
    pugi::xml_node_struct* RequireElement(const char* operation) const;
    bool IsAttribute() const { return !attribute_.empty(); }
    XmlNode Wrap(pugi::xml_node_struct* node) const;
    XmlNode WrapAttribute(pugi::xml_node_struct* element, const char* name) const;
    void CheckInsertable(const XmlNode& child) const;
    std::vector<XmlNode> Select(const std::string& xpath) const;

    // Null for the document node: it follows the document's current tree, so
    // that every handle of a document sees what the last load put there.
    std::shared_ptr<detail::Tree> tree_;
    pugi::xml_node_struct* node_ = nullptr;
    std::string attribute_;  // attribute nodes: the attribute's name on node_
};

// A snapshot of nodes: later changes of the tree do not alter it.
class XmlNodeList {
public:
    XmlNodeList() = default;
    explicit XmlNodeList(std::vector<XmlNode> nodes) : nodes_(std::move(nodes)) {}

    int Length() const { return static_cast<int>(nodes_.size()); }
    XmlNode Item(int index) const;                      // null outside 0 .. Length-1
    XmlNode GetNamedItem(const std::string& name) const;  // the first of that name, or null

    auto begin() const { return nodes_.begin(); }
    auto end() const { return nodes_.end(); }

private:
    std::vector<XmlNode> nodes_;
};

class XmlDocument : public XmlNode {
public:
    // A new, empty document.
    XmlDocument();

    // Parses UTF-8 text (a declared encoding is not applied: the text is
    // already decoded). On failure the document is empty and ParseError()
    // tells why; never throws for bad input.
    bool LoadXml(std::string_view text);
    // Parses the bytes of an XML file: a byte order mark decides the
    // encoding, else the declared encoding (none: UTF-8). Bytes that cannot be
    // decoded fail the load.
    bool LoadBytes(std::string_view bytes);
    // LoadBytes of the file's content; a missing file fails the load.
    bool Load(const std::string& fileName);
    // Writes Xml() in the declared encoding (none: UTF-8). EXmlError when a
    // character cannot be encoded or the file cannot be written; the file is
    // replaced only when the whole text was written.
    void Save(const std::string& fileName) const;

    const XmlParseError& ParseError() const;

    XmlNode DocumentElement() const;  // the root element, or null
    // A new detached element of this document (EXmlError for an invalid name).
    XmlNode CreateElement(const std::string& name) const;

private:
    friend class XmlNode;
    explicit XmlDocument(std::shared_ptr<detail::DocumentState> doc) : XmlNode(std::move(doc)) {}

    detail::DocumentState& State() const;
    bool Accept(std::string_view text);
    bool Reject(XmlParseError error);
};

}  // namespace xml
