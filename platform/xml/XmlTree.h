#pragma once
// Inside the document model: the parsed tree behind a document and the state
// its handles share. Not part of the public interface.

#include "platform/xml/XmlDocument.h"

#include <pugixml.hpp>

#include <memory>

namespace xml::detail {

// One parsed (or built) tree. Detached nodes live under a hidden holder
// element, the tree's last top-level node, so that handles to them stay valid
// until the tree goes away; every walk of the document skips the holder.
struct Tree {
    pugi::xml_document doc;
    pugi::xml_node holder;

    pugi::xml_node Holder() {
        if (!holder) holder = doc.append_child("#detached");
        return holder;
    }
    bool IsHolder(pugi::xml_node node) const { return holder && node == holder; }
    bool IsDetached(pugi::xml_node node) const { return IsHolder(node.parent()); }
};

// What every handle of one document shares: the current tree (replaced by
// each load; nodes of an earlier tree keep that tree alive) and the outcome
// of the last load.
struct DocumentState {
    std::shared_ptr<Tree> tree = std::make_shared<Tree>();
    XmlParseError error;
};

// Visits every node below root in document order, without recursion (trees
// may be deep). visit(node) answers whether to go into the node's children.
template <class Visit>
void ForEachDescendant(pugi::xml_node root, Visit visit) {
    pugi::xml_node node = root.first_child();
    while (node) {
        if (visit(node) && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling()) node = node.parent();
        node = node == root ? pugi::xml_node() : node.next_sibling();
    }
}

}  // namespace xml::detail
