/*
 * Implements node handles over a pugixml tree. A handle holds the shared DocumentState, an
 * optional pinned tree, a raw node and, for attributes, an attribute name; the document node
 * itself is stored without a tree so it always resolves to the document's current tree. Detached
 * nodes live under a holder element among the document's children, kept last. Navigation, Xml,
 * ChildNodes and XPath results all skip the holder so detached nodes stay out of sight.
 * AppendChild and RemoveChild move pugixml nodes between real parents and the holder, after
 * CheckInsertable has checked kind, ownership and cycles. Node lists are copied vectors of
 * handles.
 */
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlText.h"
#include "platform/xml/XmlTree.h"
#include "platform/xml/XmlWrite.h"

#include <utility>

namespace xml {
namespace {

using detail::Tree;

std::string DoctypeName(std::string_view content) {
    // E.g. the content "html PUBLIC ..." gives "html", and "SC[<!ENTITY a \"b\">]" gives "SC".
    return std::string(content.substr(0, content.find_first_of(" \t\r\n[")));
}

// The declaration's content, e.g. version="1.0" encoding="GB2312".
std::string DeclarationText(pugi::xml_node declaration) {
    std::string text;
    for (pugi::xml_attribute attribute : declaration.attributes()) {
        if (!text.empty()) text += ' ';
        // Values are requoted from the parsed attributes, so the text reflects their current
        // values rather than the source spelling.
        text += std::string(attribute.name()) + "=" + detail::QuoteAttributeValue(attribute.value());
    }
    return text;
}

std::string DescendantText(pugi::xml_node node, const Tree& tree) {
    std::string text;
    detail::ForEachDescendant(node, [&](pugi::xml_node n) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
        // The callback's result is false only for the holder of detached nodes.
        return !tree.IsHolder(n);
    });
    return text;
}

bool TakesChildren(pugi::xml_node node) {
    return node.type() == pugi::node_element || node.type() == pugi::node_document;
}

bool HasOtherElementChild(pugi::xml_node parent, pugi::xml_node child, const Tree& tree) {
    for (pugi::xml_node n : parent.children())
        if (n.type() == pugi::node_element && n != child && !tree.IsHolder(n)) return true;
    return false;
}

// What a node may hold: a document one element, comments and processing
// instructions; an element also text.
bool MayHold(pugi::xml_node parent, pugi::xml_node child, const Tree& tree) {
    switch (child.type()) {
        case pugi::node_element:
            return parent.type() == pugi::node_element || !HasOtherElementChild(parent, child, tree);
        case pugi::node_comment:
        case pugi::node_pi:
            return true;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            return parent.type() == pugi::node_element;
        default:
            // Documents, declarations and doctypes can never be moved by AppendChild.
            return false;
    }
}

bool IsSelfOrAncestor(pugi::xml_node candidate, pugi::xml_node node) {
    // Walks up from node: true when candidate is node itself or one of its ancestors.
    for (pugi::xml_node n = node; n; n = n.parent())
        if (n == candidate) return true;
    return false;
}

// The nodes an XPath search from a node may find: a detached node searches
// within its detached subtree, an attached one within the document.
pugi::xml_node SearchScope(pugi::xml_node node, const Tree& tree) {
    for (pugi::xml_node n = node; n; n = n.parent())
        if (tree.IsDetached(n)) return n;
    return node.root();
}

pugi::xpath_node_set Evaluate(const std::string& xpath, const pugi::xpath_node& context) {
    try {
        pugi::xpath_query query(xpath.c_str());
        pugi::xpath_node_set found = query.evaluate_node_set(context);
        // XPath results are not necessarily in document order; sorting puts them in that order,
        // which SelectSingleNode relies on by taking the front.
        found.sort();
        return found;
    } catch (const pugi::xpath_exception& e) {
        throw EXmlError("Invalid XPath \"" + xpath + "\": " + e.what());
    }
}

void RequireXmlText(const std::string& value) {
    // Checked before any change, so a rejected value leaves the attribute as it was.
    if (detail::FindInvalidUtf8(value) != std::string::npos) throw EXmlError("XML text must be valid UTF-8");
    if (detail::FindControlCharacter(value) != std::string::npos)
        throw EXmlError("XML text cannot hold control characters other than tab and line breaks");
}

}  // namespace

XmlNode::XmlNode(std::shared_ptr<detail::DocumentState> doc) : doc_(std::move(doc)) {}

XmlNode::XmlNode(std::shared_ptr<detail::DocumentState> doc, std::shared_ptr<detail::Tree> tree,
                 pugi::xml_node_struct* node, std::string attribute)
    : doc_(std::move(doc)), tree_(std::move(tree)), node_(node), attribute_(std::move(attribute)) {}

// Document-form handles (tree_ null) look up doc_->tree on every call and so follow reloads, while
// other handles pin the tree they were made in.
const std::shared_ptr<Tree>& XmlNode::TreePtr() const { return tree_ ? tree_ : doc_->tree; }

Tree& XmlNode::TreeOf() const { return *TreePtr(); }

// node_ is null only for the document node, which is then the current tree's document.
pugi::xml_node_struct* XmlNode::Raw() const { return node_ ? node_ : TreeOf().doc.internal_object(); }

pugi::xml_node_struct* XmlNode::RequireElement(const char* operation) const {
    if (NodeType() != XmlNodeType::Element) throw EXmlError(std::string(operation) + ": the node is not an element");
    return Raw();
}

XmlNode XmlNode::Wrap(pugi::xml_node_struct* node) const {
    if (!node) return {};
    const std::shared_ptr<Tree>& tree = TreePtr();
    // The current tree's document node comes back in document form, so it keeps following later
    // loads like the handle from XmlDocument; an older tree's document node stays pinned.
    if (tree == doc_->tree && node == tree->doc.internal_object()) return XmlNode(doc_);
    return XmlNode(doc_, tree, node);
}

XmlNode XmlNode::WrapAttribute(pugi::xml_node_struct* element, const char* name) const {
    // An attribute handle is its element plus a name, so it reads whatever value that name has at
    // each call.
    return XmlNode(doc_, TreePtr(), element, name);
}

XmlNodeType XmlNode::NodeType() const {
    if (IsNull()) return XmlNodeType::None;
    if (IsAttribute()) return XmlNodeType::Attribute;
    switch (pugi::xml_node(Raw()).type()) {
        case pugi::node_document: return XmlNodeType::Document;
        case pugi::node_element: return XmlNodeType::Element;
        case pugi::node_pcdata: return XmlNodeType::Text;
        case pugi::node_cdata: return XmlNodeType::CData;
        case pugi::node_comment: return XmlNodeType::Comment;
        case pugi::node_pi:
        // The XML declaration is reported as a processing instruction, and NodeName calls it
        // "xml".
        case pugi::node_declaration: return XmlNodeType::ProcessingInstruction;
        case pugi::node_doctype: return XmlNodeType::DocumentType;
        default: return XmlNodeType::None;
    }
}

std::string XmlNode::NodeName() const {
    if (IsNull()) return {};
    if (IsAttribute()) return attribute_;
    pugi::xml_node node(Raw());
    switch (node.type()) {
        case pugi::node_document: return "#document";
        case pugi::node_pcdata: return "#text";
        case pugi::node_cdata: return "#cdata-section";
        case pugi::node_comment: return "#comment";
        case pugi::node_declaration: return "xml";
        case pugi::node_doctype: return DoctypeName(node.value());
        default: return node.name();
    }
}

std::string XmlNode::Text() const {
    if (IsNull()) return {};
    pugi::xml_node node(Raw());
    // If the attribute has since been removed, pugixml's empty attribute gives "".
    if (IsAttribute()) return node.attribute(attribute_.c_str()).value();
    switch (node.type()) {
        case pugi::node_document:
        case pugi::node_element: return DescendantText(node, TreeOf());
        case pugi::node_declaration: return DeclarationText(node);
        case pugi::node_doctype: return {};
        default: return node.value();
    }
}

std::string XmlNode::Xml() const {
    if (IsNull()) return {};
    pugi::xml_node node(Raw());
    if (IsAttribute()) return attribute_ + "=" + detail::QuoteAttributeValue(node.attribute(attribute_.c_str()).value());
    std::string text;
    if (node.type() != pugi::node_document) {
        detail::WriteXml(node, text);
        return text;
    }
    for (pugi::xml_node child : node.children())
        if (!TreeOf().IsHolder(child)) detail::WriteXml(child, text);
    return text;
}

XmlNode XmlNode::ParentNode() const {
    if (IsNull() || IsAttribute()) return {};
    pugi::xml_node parent = pugi::xml_node(Raw()).parent();
    // A node whose parent is the holder is detached and reports no parent.
    if (TreeOf().IsHolder(parent)) return {};
    return Wrap(parent.internal_object());
}

XmlNode XmlNode::FirstChild() const {
    if (IsNull() || IsAttribute()) return {};
    pugi::xml_node child = pugi::xml_node(Raw()).first_child();
    // The holder stays the document's last child, so it is first only when the document has
    // nothing else.
    if (TreeOf().IsHolder(child)) return {};
    return Wrap(child.internal_object());
}

XmlNodeList XmlNode::ChildNodes() const {
    if (IsNull() || IsAttribute()) return {};
    std::vector<XmlNode> children;
    for (pugi::xml_node child : pugi::xml_node(Raw()).children())
        if (!TreeOf().IsHolder(child)) children.push_back(Wrap(child.internal_object()));
    return XmlNodeList(std::move(children));
}

XmlNodeList XmlNode::Attributes() const {
    if (NodeType() != XmlNodeType::Element) return {};
    std::vector<XmlNode> attributes;
    for (pugi::xml_attribute attribute : pugi::xml_node(Raw()).attributes())
        attributes.push_back(WrapAttribute(Raw(), attribute.name()));
    return XmlNodeList(std::move(attributes));
}

// For a null node this yields a null document, whose State-based methods throw.
XmlDocument XmlNode::OwnerDocument() const { return XmlDocument(doc_); }

bool XmlNode::HasAttribute(const std::string& name) const {
    return NodeType() == XmlNodeType::Element && pugi::xml_node(Raw()).attribute(name.c_str());
}

std::string XmlNode::GetAttribute(const std::string& name) const {
    if (NodeType() != XmlNodeType::Element) return {};
    return pugi::xml_node(Raw()).attribute(name.c_str()).value();
}

void XmlNode::SetAttribute(const std::string& name, const std::string& value) {
    pugi::xml_node element(RequireElement("SetAttribute"));
    if (!detail::IsXmlName(name)) throw EXmlError("SetAttribute: \"" + name + "\" is not a valid attribute name");
    RequireXmlText(value);
    pugi::xml_attribute attribute = element.attribute(name.c_str());
    // An existing attribute keeps its place and only changes value; a new one goes last.
    if (!attribute) attribute = element.append_attribute(name.c_str());
    attribute.set_value(value.c_str());
}

void XmlNode::RemoveAttribute(const std::string& name) {
    // Removing a name that is not present changes nothing.
    pugi::xml_node(RequireElement("RemoveAttribute")).remove_attribute(name.c_str());
}

void XmlNode::CheckInsertable(const XmlNode& child) const {
    if (IsNull() || IsAttribute() || !TakesChildren(pugi::xml_node(Raw())))
        throw EXmlError("AppendChild: only an element or a document takes children");
    if (child.IsNull()) throw EXmlError("AppendChild: the child is null");
    // Tree pointers are compared, so nodes from another document, and handles pinned to a tree
    // replaced by a reload, are both rejected.
    if (child.TreePtr() != TreePtr()) throw EXmlError("AppendChild: the child belongs to another document");
    pugi::xml_node parent(Raw());
    pugi::xml_node node(child.Raw());
    if (child.IsAttribute() || !MayHold(parent, node, TreeOf()))
        throw EXmlError("AppendChild: a " + child.NodeName() + " node cannot be a child of " + NodeName());
    // Blocks cycles: the child may not be the parent itself or any ancestor of it.
    if (IsSelfOrAncestor(node, parent))
        throw EXmlError("AppendChild: a node cannot be inserted into itself or its descendants");
}

XmlNode XmlNode::AppendChild(const XmlNode& child) {
    CheckInsertable(child);
    pugi::xml_node parent(Raw());
    pugi::xml_node node(child.Raw());
    Tree& tree = TreeOf();
    // At the top level the holder of detached nodes stays last.
    const bool beforeHolder = parent.type() == pugi::node_document && tree.holder;
    pugi::xml_node moved = beforeHolder ? parent.insert_move_before(node, tree.holder) : parent.append_move(node);
    if (!moved) throw EXmlError("AppendChild: the node cannot be inserted here");
    // The handle still refers to the same pugixml node after the move, so the caller's handle is
    // returned.
    return child;
}

XmlNode XmlNode::RemoveChild(const XmlNode& child) {
    const bool isChild = !IsNull() && !child.IsNull() && !child.IsAttribute() && child.TreePtr() == TreePtr() &&
                         pugi::xml_node(child.Raw()).parent() == pugi::xml_node(Raw());
    if (!isChild || IsAttribute()) throw EXmlError("RemoveChild: the node is not a child of this node");
    // The child moves under the holder, keeping its subtree and its place in the same tree, so
    // AppendChild can insert it again.
    TreeOf().Holder().append_move(pugi::xml_node(child.Raw()));
    return child;
}

std::vector<XmlNode> XmlNode::Select(const std::string& xpath) const {
    if (IsNull()) return {};
    pugi::xml_node node(Raw());
    // An attribute context is passed to XPath with its owning element, as pugixml expects.
    pugi::xpath_node context = IsAttribute() ? pugi::xpath_node(node.attribute(attribute_.c_str()), node)
                                             : pugi::xpath_node(node);
    pugi::xpath_node_set found = Evaluate(xpath, context);
    const Tree& tree = TreeOf();
    // Without a holder nothing is detached, so no hit needs filtering.
    pugi::xml_node scope = tree.holder ? SearchScope(node, tree) : pugi::xml_node();
    std::vector<XmlNode> nodes;
    for (const pugi::xpath_node& hit : found) {
        pugi::xml_node owner = hit.attribute() ? hit.parent() : hit.node();
        // Hits under the holder or in a different detached subtree are dropped, e.g. "//item" from
        // the document skips items in removed or not yet inserted nodes.
        if (tree.holder && (tree.IsHolder(owner) || SearchScope(owner, tree) != scope)) continue;
        nodes.push_back(hit.attribute() ? WrapAttribute(owner.internal_object(), hit.attribute().name())
                                        : Wrap(owner.internal_object()));
    }
    return nodes;
}

XmlNode XmlNode::SelectSingleNode(const std::string& xpath) const {
    std::vector<XmlNode> nodes = Select(xpath);
    return nodes.empty() ? XmlNode() : nodes.front();
}

XmlNodeList XmlNode::SelectNodes(const std::string& xpath) const { return XmlNodeList(Select(xpath)); }

bool XmlNode::operator==(const XmlNode& other) const {
    // Two null handles are equal; a null handle never equals a non-null one.
    if (IsNull() || other.IsNull()) return IsNull() == other.IsNull();
    // Raw resolves the document form and a wrapped document node to the same pointer, so both
    // compare equal.
    return doc_ == other.doc_ && Raw() == other.Raw() && attribute_ == other.attribute_;
}

XmlNode XmlNodeList::Item(int index) const {
    if (index < 0 || index >= Length()) return {};
    return nodes_[static_cast<std::size_t>(index)];
}

XmlNode XmlNodeList::GetNamedItem(const std::string& name) const {
    for (const XmlNode& node : nodes_)
        if (node.NodeName() == name) return node;
    return {};
}

}  // namespace xml
