/*
 * Loads, saves and replaces the tree behind an XmlDocument handle. Every load parses into a fresh
 * detail::Tree, and only Accept installs it in the shared DocumentState. Reject installs an empty
 * tree and records the reason, so a failed load leaves an empty document and never throws for bad
 * input. Load reads the file and passes its bytes to LoadBytes, which decodes them to UTF-8 before
 * the common Accept path. Save encodes Xml() in the encoding named by the current tree's
 * declaration and writes it through a temporary file.
 */
#include "platform/xml/XmlDocument.h"

#include "platform/os/FileIO.h"
#include "platform/os/Path.h"
#include "platform/xml/XmlEncoding.h"
#include "platform/xml/XmlParse.h"
#include "platform/xml/XmlText.h"
#include "platform/xml/XmlTree.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace xml {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Writes beside the target first and renames, so that a failed write leaves
// an existing file as it was.
void ReplaceFile(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".saving";
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) throw EXmlError("Cannot write \"" + temporary + "\": " + std::strerror(errno));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    std::error_code error;
    // The stream's state after close covers both the write and the final flush, so the rename
    // happens only when every byte reached the temporary file.
    if (file) std::filesystem::rename(temporary, path, error);
    if (!file || error) {
        std::filesystem::remove(temporary, error);
        throw EXmlError("Cannot write \"" + path + "\"");
    }
}

// Only a declaration that is the document's very first child counts; otherwise the result is ""
// and Save writes UTF-8.
std::string DeclaredEncodingOf(const pugi::xml_document& doc) {
    pugi::xml_node first = doc.first_child();
    if (first.type() != pugi::node_declaration) return {};
    return first.attribute("encoding").value();
}

}  // namespace

XmlDocument::XmlDocument() : XmlNode(std::make_shared<detail::DocumentState>()) {}

detail::DocumentState& XmlDocument::State() const {
    // A null document comes from OwnerDocument of a null node, which has no DocumentState.
    if (IsNull()) throw EXmlError("The document is null");
    return *doc_;
}

const XmlParseError& XmlDocument::ParseError() const { return State().error; }

bool XmlDocument::Accept(std::string_view text) {
    auto tree = std::make_shared<detail::Tree>();
    XmlParseError error = detail::ParseXmlText(tree->doc, text);
    if (error.Failed()) return Reject(std::move(error));
    // Handles made from the old tree keep that tree alive through their own tree_, but the
    // document node now follows the new one.
    State().tree = std::move(tree);
    State().error = {};
    return true;
}

bool XmlDocument::Reject(XmlParseError error) {
    // A fresh empty tree, not the previous content, so a failed load leaves nothing behind.
    State().tree = std::make_shared<detail::Tree>();
    State().error = std::move(error);
    return false;
}

bool XmlDocument::LoadXml(std::string_view text) {
    // LoadXml takes text, not bytes, so only a UTF-8 byte order mark is stripped here; LoadBytes
    // relies on DecodeXmlBytes for that.
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
    return Accept(text);
}

bool XmlDocument::LoadBytes(std::string_view bytes) {
    std::string text;
    try {
        text = detail::DecodeXmlBytes(bytes);
    } catch (const EXmlError& e) {
        // Decoding failures have no useful position, so the offset is 0.
        return Reject({e.what(), 0});
    }
    return Accept(text);
}

// A missing file or one that cannot be read (a folder of that name, an I/O
// error) fails the load with the reason; nothing is raised.
bool XmlDocument::Load(const std::string& fileName) {
    const os::TFileContent content = os::ReadFileContent(fileName);
    if (!content.WasRead()) {
        // ReadFileContent can fail without an error code, for example when the file does not
        // exist, so ENOENT's message stands in as the reason.
        const std::string reason = content.error ? content.error.message() : std::strerror(ENOENT);
        return Reject({"Cannot open file \"" + fileName + "\": " + reason, 0});
    }
    return LoadBytes(content.bytes);
}

void XmlDocument::Save(const std::string& fileName) const {
    std::string bytes;
    try {
        bytes = detail::EncodeXmlText(Xml(), DeclaredEncodingOf(State().tree->doc));
    } catch (const EXmlError& e) {
        // Only encoding failures are wrapped here; ReplaceFile's own errors already name the path.
        throw EXmlError("Cannot save \"" + fileName + "\": " + e.what());
    }
    ReplaceFile(os::NativePath(fileName), bytes);
}

XmlNode XmlDocument::DocumentElement() const {
    const detail::Tree& tree = *State().tree;
    for (pugi::xml_node node : tree.doc.children())
        if (node.type() == pugi::node_element && !tree.IsHolder(node)) return Wrap(node.internal_object());
    return {};
}

XmlNode XmlDocument::CreateElement(const std::string& name) const {
    if (!detail::IsXmlName(name)) throw EXmlError("CreateElement: \"" + name + "\" is not a valid element name");
    // A new element starts under the holder, so it is detached until AppendChild moves it.
    return Wrap(State().tree->Holder().append_child(name.c_str()).internal_object());
}

}  // namespace xml
