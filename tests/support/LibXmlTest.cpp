/*
 * Tests the XML helpers. FixXmlHeader completes or adds the declaration and a document type that
 * declares the stdd entity. The loaders parse text into an XmlDocument. The node helpers find or
 * add children and read or write attributes. Failed parsing and null nodes give empty results.
 */
#include "support/LibXml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vx;
using xml::XmlDocument;
using xml::XmlNode;

const std::string kHeader = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";
// Declares stdd with the text "&stdd;", so a stdd reference expands to itself.
const std::string kDocumentType = "<!DOCTYPE SC[<!ENTITY stdd \"&amp;stdd;\">]>";

TEST(FixXmlHeader, CompletesOrAddsTheHeader) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        // A declaration without encoding and without document type.
        {"<?xml version=\"1.0\"?><R/>", "<?xml version=\"1.0\" encoding=\"GB2312\"?>" + kDocumentType + "<R/>"},
        // With an encoding: only the document type.
        {"<?XML version=\"1.0\" Encoding=\"UTF-8\"?><R/>", "<?XML version=\"1.0\" Encoding=\"UTF-8\"?>" + kDocumentType + "<R/>"},
        // With a document type: only the encoding.
        {"<?xml version=\"1.0\"?><!DOCTYPE R><R/>", "<?xml version=\"1.0\" encoding=\"GB2312\"?><!DOCTYPE R><R/>"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE R>\r\n<R/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE R>\r\n<R/>"},
        // No declaration: the whole header in front.
        {"<R a=\"1\"/>", kHeader + kDocumentType + "<R a=\"1\"/>"},
        {"", kHeader + kDocumentType},
        {"<!DOCTYPE R><R/>", kHeader + "<!DOCTYPE R><R/>"},
        // Line breaks do not count, and only the first 100 characters are examined.
        {"\r\n<!DOC\r\nTYPE R><R/>", kHeader + "\r\n<!DOC\r\nTYPE R><R/>"},
        {"<R>" + std::string(100, 'x') + "<!DOCTYPE</R>", kHeader + kDocumentType + "<R>" + std::string(100, 'x') + "<!DOCTYPE</R>"},
        // A declaration that does not end within the examined start is left as it is.
        {"<?xml version=\"1.0\"" + std::string(100, ' ') + "?><R/>", "<?xml version=\"1.0\"" + std::string(100, ' ') + "?><R/>"},
    };
    // The encoding is added after the version and the document type after the declaration; "xml"
    // and "Encoding" are matched without regard to case.
    for (const auto& c : cases) EXPECT_EQ(FixXmlHeader(c.text), c.expected) << c.text;
}

TEST(LoadXmlTextFixed, EntityStddStandsForItself) {
    // The input declares no entity, yet &stdd; comes back unchanged in both element text and
    // attribute.
    XmlDocument document = LoadXmlTextFixed("<Msg text=\"a&stdd;b\">x&stdd;y</Msg>");
    ASSERT_FALSE(document.DocumentElement().IsNull()) << document.ParseError().Reason;
    EXPECT_EQ(document.DocumentElement().Text(), "x&stdd;y");
    EXPECT_EQ(GetAttributeText(document.DocumentElement(), "text"), "a&stdd;b");
}

TEST(LoadXmlText, ParseFailureLeavesAnEmptyDocument) {
    // With mismatched tags the document element is null and ParseError reports failure; a new
    // document is empty in the same way.
    XmlDocument document = LoadXmlText("<Root><Open></Root>");
    EXPECT_TRUE(document.DocumentElement().IsNull());
    EXPECT_TRUE(document.ParseError().Failed());
    EXPECT_TRUE(NewXmlDocument().DocumentElement().IsNull());
}

TEST(FindOrAddChild, FindsByPathOrAppendsAnElement) {
    XmlDocument document = LoadXmlText("<Root><R1 ID=\"a\"/><R2/></Root>");
    XmlNode root = document.DocumentElement();
    EXPECT_EQ(FindOrAddChild(root, "R1", false).GetAttribute("ID"), "a");
    // The path may carry a predicate; with add false a missing child gives a null node.
    EXPECT_EQ(FindOrAddChild(root, "*[@ID='a']", false).NodeName(), "R1");
    EXPECT_TRUE(FindOrAddChild(root, "R3", false).IsNull());
    // With add true the element is appended as the last child, and the next call finds it instead
    // of adding another, so "<R3" occurs once.
    XmlNode added = FindOrAddChild(root, "R3", true);
    ASSERT_FALSE(added.IsNull());
    EXPECT_EQ(root.ChildNodes().Item(2), added);
    EXPECT_EQ(FindOrAddChild(root, "R3", true), added);
    EXPECT_EQ(document.Xml().find("<R3"), document.Xml().rfind("<R3"));
}

TEST(Attributes, ReadWriteAndAttributeNodes) {
    XmlDocument document = LoadXmlText("<Root ID=\"1\"><Text>t</Text></Root>");
    XmlNode root = document.DocumentElement();
    EXPECT_EQ(GetAttributeText(root, "ID"), "1");
    EXPECT_EQ(GetAttributeText(root, "Missing"), "");
    EXPECT_EQ(GetAttributeText(XmlNode(), "ID"), "");
    SetAttributeText(root, "ID", "2");
    // The value survives a round trip through Xml() and reparsing, '&' and '<' included.
    SetAttributeText(root, "Name", "张三 & <co>");
    EXPECT_EQ(GetAttributeText(LoadXmlText(document.Xml()).DocumentElement(), "Name"), "张三 & <co>");
    // The value of an attribute node is returned, and "" for an element or a null node.
    EXPECT_EQ(GetAttributeNodeText(root.SelectSingleNode("@ID")), "2");
    EXPECT_EQ(GetAttributeNodeText(root.SelectSingleNode("Text")), "");
    EXPECT_EQ(GetAttributeNodeText(XmlNode()), "");
}

}  // namespace
