/*
 * Small helpers over the XML document model. FixXmlHeader looks only at the first
 * kExaminedCharacters characters of a text. It then either completes an existing declaration in
 * place or puts a fixed declaration, and if needed the document type, in front. LoadXmlTextFixed
 * parses the text that results.
 */
#include "support/LibXml.h"

#include "support/LibStrs.h"

#include "platform/rtl/StrUtils.h"

namespace vx {

using xml::XmlDocument;
using xml::XmlNode;
using xml::XmlNodeType;

namespace {

// Counted in UTF-8 characters through LeadingCharacters, not in bytes.
constexpr std::size_t kExaminedCharacters = 100;
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";
constexpr std::string_view kDocumentType = "<!DOCTYPE SC[<!ENTITY stdd \"&amp;stdd;\">]>";
constexpr std::string_view kEncoding = " encoding=\"GB2312\"";

// The start of the text as the header checks see it: lower case, without line breaks.
std::string ExaminedStart(std::string_view text) {
    std::string examined;
    for (char c : LeadingCharacters(text, kExaminedCharacters))
        if (c != '\r' && c != '\n') examined.push_back(c);
    // Lower-casing lets "<?XML" and "<!DOCTYPE" match the lower-case tests. Dropping CR and LF
    // means a line break inside a searched token does not hide it.
    return rtl::LowerCase(examined);
}

// Completes a declaration that ends with the first "?>" of the examined start;
// a declaration that does not end there is left as it is.
std::string CompleteDeclaration(std::string_view text, bool hasDocumentType, bool hasEncoding) {
    std::string fixed(text);
    // The search runs on the unaltered leading bytes, line breaks kept, because the offset must
    // index the original text.
    std::size_t end = LeadingCharacters(text, kExaminedCharacters).find("?>");
    if (end == std::string::npos) return fixed;
    // The document type is inserted after "?>" before the encoding goes in front of it. For '<?xml
    // version="1.0"?>' the "?>" is at 19: the document type goes at 21, then the encoding at 19.
    // The reverse order would shift the offset.
    if (!hasDocumentType) fixed.insert(end + 2, kDocumentType);
    if (!hasEncoding) fixed.insert(end, kEncoding);
    return fixed;
}

}  // namespace

std::string GetAttributeNodeText(const XmlNode& node) {
    return node.NodeType() == XmlNodeType::Attribute ? node.Text() : std::string();
}

XmlDocument NewXmlDocument() { return XmlDocument(); }

XmlDocument LoadXmlText(std::string_view text) {
    XmlDocument document = NewXmlDocument();
    // The document is returned whatever LoadXml made of the text.
    document.LoadXml(text);
    return document;
}

std::string FixXmlHeader(std::string_view text) {
    const std::string examined = ExaminedStart(text);
    // Only line breaks are removed before this test, so any other leading character makes the text
    // count as undeclared.
    const bool declared = examined.starts_with("<?xml");
    const bool hasDocumentType = examined.find("<!doctype") != std::string::npos;
    const bool hasEncoding = examined.find("encoding=") != std::string::npos;
    if (declared) return CompleteDeclaration(text, hasDocumentType, hasEncoding);
    std::string header(kDeclaration);
    if (!hasDocumentType) header += kDocumentType;
    return header + std::string(text);
}

XmlDocument LoadXmlTextFixed(std::string_view text) { return LoadXmlText(FixXmlHeader(text)); }

XmlNode FindOrAddChild(const XmlNode& node, const std::string& name, bool create) {
    XmlNode found = node.SelectSingleNode(name);
    // A found node comes back as it is; with create false a missing node comes back as the null
    // node.
    if (!found.IsNull() || !create) return found;
    XmlNode parent = node;
    // The same name serves as the selection path and as the new element's name, and the element is
    // created by the node's owner document.
    return parent.AppendChild(node.OwnerDocument().CreateElement(name));
}

std::string GetAttributeText(const XmlNode& element, const std::string& name) { return element.GetAttribute(name); }

void SetAttributeText(XmlNode& element, const std::string& name, const std::string& text) {
    element.SetAttribute(name, text);
}

}  // namespace vx
