/*
 * Tests how XmlDocument::LoadXml parses text: which inputs load with a root element, where and why
 * invalid input fails, how character and entity references expand, that the DOCTYPE is kept, that
 * entity expansion and nesting depth stay within limits, and that whitespace between elements is
 * dropped. On failure LoadXml returns false and ParseError reports Failed, a Reason and a byte
 * Offset. The document is then left with no nodes, even if it held content before. Round trips
 * through Xml check that what the document writes parses back to the same values.
 */
#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using xml::XmlDocument;
using xml::XmlNodeType;

struct ValidCase {
    const char* text;
    const char* rootName;
};

// A byte order mark, comments, CRLF line ends, a DOCTYPE, non-ASCII names and prefixed names all
// load. A prefixed name is kept as written, for example "ns:a".
TEST(XmlParse, ValidTextLoadsWithItsRootElement) {
    const ValidCase cases[] = {
        {"<Root/>", "Root"},
        {"<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"x\"/></Root>", "Root"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- note -->\r\n<a/>\r\n", "a"},
        {"<!DOCTYPE SC><SC/>", "SC"},
        {"<银行 账号=\"001\">存款</银行>", "银行"},
        {"<ns:a xmlns:ns=\"urn:x\"/>", "ns:a"},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        EXPECT_TRUE(doc.LoadXml(c.text)) << c.text << ": " << doc.ParseError().Reason;
        EXPECT_FALSE(doc.ParseError().Failed()) << c.text;
        EXPECT_EQ(doc.DocumentElement().NodeName(), c.rootName) << c.text;
    }
}

struct InvalidCase {
    std::string text;
    const char* reasonPart;
    // Byte offset into the text where the parser reports the error.
    std::size_t offset;
};

TEST(XmlParse, InvalidTextLeavesAnEmptyDocumentAndAReason) {
    const InvalidCase cases[] = {
        {"", "No document element", 0},
        {"<!-- only a comment -->", "No document element", 23},
        {"N", "Text is not allowed outside the root element", 0},
        {"<a>", "mismatch", 2},
        {"<a><b></a>", "mismatch", 8},
        {"<a x='1' x='2'/>", "Duplicate attribute \"x\"", 1},
        {"<a/><b/>", "Only one top level element", 5},
        {"junk<Root/>", "Text is not allowed outside the root element", 0},
        {"<Root/>junk", "Text is not allowed outside the root element", 7},
        {"  <?xml version='1.0'?><a/>", "declaration must be at the very beginning", 4},
        {"<a/><!DOCTYPE a>", "DOCTYPE must come before the root element", 14},
        {std::string("<a>ok\xFF</a>"), "not valid UTF-8", 5},
        {std::string("<a>ok\x1A</a>"), "control character", 5},
        {"<1a/>", "tag type", 1},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        // Loading valid text first shows that each failure also clears what the document held
        // before.
        ASSERT_TRUE(doc.LoadXml("<Previous/>"));
        EXPECT_FALSE(doc.LoadXml(c.text)) << c.text;
        EXPECT_TRUE(doc.ParseError().Failed()) << c.text;
        EXPECT_NE(doc.ParseError().Reason.find(c.reasonPart), std::string::npos)
            << c.text << ": " << doc.ParseError().Reason;
        EXPECT_EQ(doc.ParseError().Offset, c.offset) << c.text;
        EXPECT_TRUE(doc.DocumentElement().IsNull()) << c.text;
        EXPECT_EQ(doc.ChildNodes().Length(), 0) << c.text;
        EXPECT_EQ(doc.Xml(), "") << c.text;
    }
}

TEST(XmlParse, ASuccessfulLoadClearsTheLastError) {
    XmlDocument doc;
    EXPECT_FALSE(doc.LoadXml("<a>"));
    EXPECT_TRUE(doc.LoadXml("<a/>"));
    EXPECT_FALSE(doc.ParseError().Failed());
    // After a successful load the error state is cleared, with Failed false and an empty Reason.
    EXPECT_EQ(doc.ParseError().Reason, "");
}

struct ReferenceCase {
    const char* text;
    const char* elementText;
    const char* attributeValue;
};

TEST(XmlParse, ReferencesExpandAndUndeclaredEntitiesStayAsText) {
    // The first case keeps &stdd; as text because the entity's value expands to that same text.
    // Undeclared entities, bad character references and a bare & are kept literally rather than
    // failing. When an entity is declared twice, the first declaration wins, so &ab; gives "AA". A
    // &#10; in an attribute stays a newline, and character-reference whitespace between elements
    // stays as text.
    const ReferenceCase cases[] = {
        // The header that lets task message texts carry &stdd; through the parser unchanged.
        {"<?xml version=\"1.0\" encoding=\"GB2312\"?><!DOCTYPE SC[<!ENTITY stdd \"&amp;stdd;\">]>"
         "<SC v=\"a&stdd;b\">x&stdd;y</SC>",
         "x&stdd;y", "a&stdd;b"},
        {"<!DOCTYPE SC [ <!ENTITY co 'Acme &amp; Co'> ]><SC v='&co;'>&co;</SC>", "Acme & Co", "Acme & Co"},
        {"<!DOCTYPE SC [<!ENTITY in \"&#38;amp;\">]><SC v='&in;'>&in;</SC>", "&", "&"},
        {"<!DOCTYPE SC [<!ENTITY a 'A'><!ENTITY a 'B'><!ENTITY ab '&a;&a;'>]><SC v='&ab;'>&ab;</SC>", "AA", "AA"},
        {"<SC v='&undeclared;'>&undeclared;</SC>", "&undeclared;", "&undeclared;"},
        {"<SC v='&lt;&gt;&amp;&quot;&apos;'>&lt;&gt;&amp;&quot;&apos;</SC>", "<>&\"'", "<>&\"'"},
        {"<SC v='&#65;&#x42;&#x94F6;'>&#65;&#x42;&#x94F6;</SC>", "AB银", "AB银"},
        {"<SC v='&#0;&#xZZ;'>&#0;&#xZZ;</SC>", "&#0;&#xZZ;", "&#0;&#xZZ;"},
        {"<SC v='a & b'>a & b;</SC>", "a & b;", "a & b"},
        {"<SC v='x&#10;y&#9;'>x&#13;y&#9;</SC>", "x\ry\t", "x\ny\t"},
        {"<SC v='&#32;'><i/>&#9;&#32;<i/></SC>", "\t ", " "},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadXml(c.text)) << c.text << ": " << doc.ParseError().Reason;
        xml::XmlNode root = doc.DocumentElement();
        EXPECT_EQ(root.Text(), c.elementText) << c.text;
        EXPECT_EQ(root.GetAttribute("v"), c.attributeValue) << c.text;

        // What the document writes reads back the same.
        XmlDocument again;
        // Xml must escape what it writes, so that a literal "&stdd;" reads back as text and not as
        // a reference.
        ASSERT_TRUE(again.LoadXml(doc.Xml())) << doc.Xml() << ": " << again.ParseError().Reason;
        EXPECT_EQ(again.DocumentElement().Text(), c.elementText) << doc.Xml();
        EXPECT_EQ(again.DocumentElement().GetAttribute("v"), c.attributeValue) << doc.Xml();
    }
}

TEST(XmlParse, TheDoctypeIsKept) {
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><!DOCTYPE SC[<!ENTITY stdd \"&amp;stdd;\">]><MD007/>";
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(text));
    // Xml reproduces the declaration and the DOCTYPE's internal subset exactly, and the DOCTYPE is
    // the second top-level node.
    EXPECT_EQ(doc.Xml(), text);
    xml::XmlNode doctype = doc.ChildNodes().Item(1);
    EXPECT_EQ(doctype.NodeType(), XmlNodeType::DocumentType);
    EXPECT_EQ(doctype.NodeName(), "SC");
}

TEST(XmlParse, RunawayEntitiesFailTheLoad) {
    // e refers to f and f refers back to e, so expansion would never end.
    const std::string selfReference = "<!DOCTYPE a [<!ENTITY e '&f;'><!ENTITY f '&e;'>]><a>&e;</a>";
    std::string laughs = "<!DOCTYPE a [<!ENTITY l0 'lollollollollollollollollollol'>";
    // l0 is 30 characters, and each level holds ten references to the level below. l9 would
    // therefore expand to 30 × 10^9 characters, and the load must stop at the size limit instead.
    for (int i = 1; i < 10; ++i) {
        std::string previous = "&l" + std::to_string(i - 1) + ";";
        std::string value;
        for (int k = 0; k < 10; ++k) value += previous;
        laughs += "<!ENTITY l" + std::to_string(i) + " '" + value + "'>";
    }
    laughs += "]><a>&l9;</a>";
    const std::pair<std::string, const char*> cases[] = {
        {selfReference, "refers to itself"},
        {laughs, "exceeds the size limit"},
    };
    for (const auto& [text, reason] : cases) {
        XmlDocument doc;
        EXPECT_FALSE(doc.LoadXml(text));
        EXPECT_NE(doc.ParseError().Reason.find(reason), std::string::npos) << doc.ParseError().Reason;
        EXPECT_TRUE(doc.DocumentElement().IsNull());
    }
}

TEST(XmlParse, DeepDocumentsDoNotExhaustTheStack) {
    // 200000 nested elements with "x" at the bottom. Each one's attribute reference &#65; expands
    // to A, so the predicate matches every level. Parsing, searching and writing must all finish
    // on a tree this deep.
    const int depth = 200000;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<e a='&#65;'>";
    text += "x";
    for (int i = 0; i < depth; ++i) text += "</e>";
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(text)) << doc.ParseError().Reason;
    EXPECT_EQ(doc.Text(), "x");
    EXPECT_EQ(doc.SelectNodes("//e[@a='A']").Length(), depth);
    XmlDocument again;
    ASSERT_TRUE(again.LoadXml(doc.Xml()));
    EXPECT_EQ(again.Xml(), doc.Xml());
}

TEST(XmlParse, WhitespaceBetweenElementsIsNotANode) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<Root>\r\n  <R1 ID=\"a\"/>\r\n  <R2 ID=\"b\"/>\r\n</Root>"));
    // The CRLF-and-space runs between elements produce no text nodes, which leaves only R1 and R2
    // as children.
    EXPECT_EQ(doc.DocumentElement().ChildNodes().Length(), 2);
}

}  // namespace
