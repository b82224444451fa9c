/*
 * Tests XmlNode and XmlNodeList: XPath selection relative to a context node, reading and writing
 * attributes, node kinds, names and texts, moving between relatives, building and changing trees,
 * and how handles behave once a node is detached or its document variable is gone. XmlNode is a
 * handle. Two handles compare equal when they point at the same node. A default-constructed handle
 * is the null node, which answers every query with an empty result, and a handle keeps its node
 * and that node's document alive. The fixture loads kReceivers afresh before each test.
 */
#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using xml::EXmlError;
using xml::XmlDocument;
using xml::XmlNode;
using xml::XmlNodeType;

// A receivers text as the notification dialog writes it.
constexpr const char* kReceivers =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?>"
    "<Root><R1 ID=\"001\" Name=\"张三\" Mob=\"139\" Type=\"1\" Msg=\"YNN\"/>"
    "<R2 ID=\"x\" Name=\"\" Msg=\"NNY\"/><R3 ID=\"y\" Msg=\"YYY\"><R1 ID=\"inner\"/></R3></Root>";

class XmlNodeTest : public ::testing::Test {
protected:
    // ASSERT in SetUp stops the test if the sample text does not load, so no test body runs on an
    // empty document.
    void SetUp() override { ASSERT_TRUE(doc.LoadXml(kReceivers)) << doc.ParseError().Reason; }

    std::vector<std::string> Ids(const xml::XmlNodeList& nodes) {
        std::vector<std::string> ids;
        // A node without an ID attribute adds "" because GetAttribute returns "" for a missing
        // name. A list of such nodes still compares by its length.
        for (const XmlNode& node : nodes) ids.push_back(node.GetAttribute("ID"));
        return ids;
    }

    XmlDocument doc;
};

struct SelectCase {
    const char* context;  // XPath from the document to the context node; "" for the document
    const char* xpath;
    // Expected IDs are in document order: "//R1" gives 001 (the outer R1) before inner (the R1
    // nested in R3).
    std::vector<std::string> ids;
};

TEST_F(XmlNodeTest, XPathSearchesRelativeToTheNode) {
    const SelectCase cases[] = {
        {"", "Root/R1[@ID='001']", {"001"}},
        {"", "Root/R1[@ID='nobody']", {}},
        {"", "//R1", {"001", "inner"}},
        {"Root", "R1", {"001"}},
        {"Root", "//R2", {"x"}},
        {"Root", "*[@Msg='YYY']/R1", {"inner"}},
        {"Root/R3", "R1", {"inner"}},
        {"Root/R3", "../R2", {"x"}},
        {"Root/R3", "/Root/R1", {"001"}},
        {"Root", "r1", {}},  // names are case-sensitive
    };
    for (const auto& c : cases) {
        // An empty context string means the document itself, wrapped as a node, so paths such as
        // "Root/R1" start from above the root element.
        XmlNode context = *c.context ? doc.SelectSingleNode(c.context) : XmlNode(doc);
        ASSERT_FALSE(context.IsNull()) << c.context;
        // "//R2" from Root and "/Root/R1" from R3 still search from the document root, while
        // "../R2" climbs from R3 to Root first.
        EXPECT_EQ(Ids(context.SelectNodes(c.xpath)), c.ids) << c.context << " | " << c.xpath;
        XmlNode first = context.SelectSingleNode(c.xpath);
        // SelectSingleNode must give the first node of SelectNodes' result, or the null node when
        // that result is empty.
        EXPECT_EQ(first.IsNull(), c.ids.empty()) << c.xpath;
        if (!c.ids.empty()) {
            EXPECT_EQ(first.GetAttribute("ID"), c.ids.front()) << c.xpath;
        }
    }
}

TEST_F(XmlNodeTest, XPathSelectsAttributeNodes) {
    XmlNode mob = doc.SelectSingleNode("//R1/@Mob");
    EXPECT_EQ(mob.NodeType(), XmlNodeType::Attribute);
    EXPECT_EQ(mob.NodeName(), "Mob");
    EXPECT_EQ(mob.Text(), "139");
    EXPECT_EQ(mob.Xml(), "Mob=\"139\"");
    // An attribute node has no parent, yet the ".." step still leads from it to its element.
    EXPECT_TRUE(mob.ParentNode().IsNull());
    // Three elements carry Msg: R1, R2 and R3. The inner R1 has only ID, so the count is 3.
    EXPECT_EQ(doc.SelectNodes("//@Msg").Length(), 3);
    EXPECT_EQ(mob.SelectSingleNode("..").GetAttribute("ID"), "001");
}

TEST_F(XmlNodeTest, InvalidXPathIsAClearError) {
    // The inputs are an open predicate, a bare "//", an expression that is not a path and a
    // predicate that is never closed. Each one must produce a message that quotes the expression.
    for (const char* xpath : {"R1[", "//", "1 + 1", "R1[@ID='x'"}) {
        try {
            doc.SelectNodes(xpath);
            ADD_FAILURE() << "no error for " << xpath;
        } catch (const EXmlError& e) {
            EXPECT_NE(e.Message().find(std::string("Invalid XPath \"") + xpath + "\""), std::string::npos)
                << e.Message();
        }
    }
    // The same error raised through an element's SelectSingleNode is also caught as
    // rtl::Exception.
    EXPECT_THROW(doc.DocumentElement().SelectSingleNode("R1["), rtl::Exception);
}

TEST_F(XmlNodeTest, AttributesByNameAndPosition) {
    XmlNode r1 = doc.SelectSingleNode("//R1");
    // Attributes come in source order. Item outside 0..4 returns the null node instead of
    // throwing, and GetNamedItem matches names with case.
    xml::XmlNodeList attributes = r1.Attributes();
    const char* names[] = {"ID", "Name", "Mob", "Type", "Msg"};
    const char* values[] = {"001", "张三", "139", "1", "YNN"};
    ASSERT_EQ(attributes.Length(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(attributes.Item(i).NodeName(), names[i]);
        EXPECT_EQ(attributes.Item(i).Text(), values[i]);
    }
    EXPECT_TRUE(attributes.Item(5).IsNull());
    EXPECT_TRUE(attributes.Item(-1).IsNull());
    EXPECT_EQ(attributes.GetNamedItem("Msg").Text(), "YNN");
    EXPECT_TRUE(attributes.GetNamedItem("msg").IsNull());

    EXPECT_TRUE(r1.HasAttribute("Mob"));
    EXPECT_FALSE(r1.HasAttribute("Mail"));
    EXPECT_FALSE(r1.HasAttribute("id"));
    EXPECT_EQ(r1.GetAttribute("Mail"), "");
    XmlNode r2 = doc.SelectSingleNode("//R2");
    EXPECT_TRUE(r2.HasAttribute("Name"));
    // An attribute that is present but empty differs from a missing one only through HasAttribute;
    // GetAttribute gives "" for both.
    EXPECT_EQ(r2.GetAttribute("Name"), "");
}

TEST_F(XmlNodeTest, SetAndRemoveAttributes) {
    XmlNode r2 = doc.SelectSingleNode("//R2");
    // The handle is taken before the change. Because SetAttribute replaces a value in place, this
    // same handle then reads the new value.
    XmlNode msg = r2.Attributes().GetNamedItem("Msg");
    r2.SetAttribute("Msg", "YYN");      // replaces in place
    r2.SetAttribute("Mail", "a@b.c");  // adds at the end
    r2.SetAttribute("Note", "1 < 2 & \"q\"\nline");
    EXPECT_EQ(msg.Text(), "YYN");
    // Attribute text escapes <, &, " and the newline. The newline becomes &#10;, so a parser
    // reading the value back keeps it as a newline instead of turning it into a space.
    EXPECT_EQ(r2.Xml(), "<R2 ID=\"x\" Name=\"\" Msg=\"YYN\" Mail=\"a@b.c\" Note=\"1 &lt; 2 &amp; &quot;q&quot;&#10;line\"/>");
    r2.RemoveAttribute("Name");
    // Removing an attribute that does not exist is accepted without error.
    r2.RemoveAttribute("Absent");
    EXPECT_FALSE(r2.HasAttribute("Name"));
    // ID, Name, Msg, Mail and Note make five attributes; removing Name leaves four.
    EXPECT_EQ(r2.Attributes().Length(), 4);

    XmlDocument again;
    ASSERT_TRUE(again.LoadXml(doc.Xml()));
    // Loading the written text again gives back the exact value that was set, escapes included.
    EXPECT_EQ(again.SelectSingleNode("//R2").GetAttribute("Note"), "1 < 2 & \"q\"\nline");
}

TEST_F(XmlNodeTest, MisusedAttributeOperationsAreErrors) {
    XmlNode r1 = doc.SelectSingleNode("//R1");
    // Rejected: a name with a space, an empty name, a value holding a NUL byte, a control
    // character or a cut-off UTF-8 sequence, element names with a bad byte or a leading digit, and
    // attributes on the document node or the null node.
    EXPECT_THROW(r1.SetAttribute("bad name", "x"), EXmlError);
    EXPECT_THROW(r1.SetAttribute("", "x"), EXmlError);
    EXPECT_THROW(r1.SetAttribute("ok", std::string("a\0b", 3)), EXmlError);
    EXPECT_THROW(r1.SetAttribute("ok", "a\x1A"), EXmlError);
    EXPECT_THROW(r1.SetAttribute("ok", "a\xC3"), EXmlError);
    EXPECT_THROW(doc.CreateElement("R\xC3"), EXmlError);
    EXPECT_THROW(doc.CreateElement("1R"), EXmlError);
    EXPECT_THROW(XmlNode(doc).SetAttribute("x", "1"), EXmlError);
    EXPECT_THROW(XmlNode().SetAttribute("x", "1"), EXmlError);
    // None of the rejected calls added an attribute to R1.
    EXPECT_EQ(r1.Attributes().Length(), 5);
}

TEST_F(XmlNodeTest, XmlOfANodeIsItsOuterText) {
    EXPECT_EQ(doc.SelectSingleNode("//R3").Xml(), "<R3 ID=\"y\" Msg=\"YYY\"><R1 ID=\"inner\"/></R3>");
    // The document's Xml reproduces the loaded text exactly, declaration included.
    EXPECT_EQ(doc.Xml(), kReceivers);

    // A task message definition: its receivers element becomes the receivers text.
    XmlDocument definition;
    ASSERT_TRUE(definition.LoadXml("<MD007><Receiver><R1 ID=\"a\"/></Receiver><Title Value=\"月结 &amp; 通知\"/></MD007>"));
    EXPECT_EQ(definition.SelectSingleNode("//MD007/Receiver").Xml(), "<Receiver><R1 ID=\"a\"/></Receiver>");
    // Text of an attribute node is the decoded value, so &amp; comes back as &.
    EXPECT_EQ(definition.SelectSingleNode("//MD007/Title/@Value").Text(), "月结 & 通知");
}

TEST(XmlNode, KindsNamesAndTexts) {
    XmlDocument doc;
    // The document holds a declaration, a DOCTYPE, a comment and a root element mixing text,
    // CDATA, a processing instruction and a child element.
    ASSERT_TRUE(doc.LoadXml("<?xml version=\"1.0\" encoding=\"GB2312\"?><!DOCTYPE SC><!-- c -->"
                            "<SC>a<![CDATA[<b>]]><?job run?><i>c</i>d</SC>"));
    struct Expected {
        XmlNode node;
        XmlNodeType type;
        const char* name;
        const char* text;
    };
    xml::XmlNodeList top = doc.ChildNodes();
    xml::XmlNodeList inner = doc.DocumentElement().ChildNodes();
    // Top level: the declaration, the DOCTYPE, the comment and SC make 4 nodes. Inside SC: "a",
    // the CDATA, the PI, <i> and "d" make 5 nodes.
    ASSERT_EQ(top.Length(), 4);
    ASSERT_EQ(inner.Length(), 5);
    // Text of the document and of SC joins the text and CDATA content below it and leaves out the
    // comment and the PI: "a" + "<b>" + "c" + "d" gives "a<b>cd". The declaration appears as a
    // processing instruction named xml.
    const Expected cases[] = {
        {doc, XmlNodeType::Document, "#document", "a<b>cd"},
        {top.Item(0), XmlNodeType::ProcessingInstruction, "xml", "version=\"1.0\" encoding=\"GB2312\""},
        {top.Item(1), XmlNodeType::DocumentType, "SC", ""},
        {top.Item(2), XmlNodeType::Comment, "#comment", " c "},
        {top.Item(3), XmlNodeType::Element, "SC", "a<b>cd"},
        {inner.Item(0), XmlNodeType::Text, "#text", "a"},
        {inner.Item(1), XmlNodeType::CData, "#cdata-section", "<b>"},
        {inner.Item(2), XmlNodeType::ProcessingInstruction, "job", "run"},
        {inner.Item(3), XmlNodeType::Element, "i", "c"},
        {XmlNode(), XmlNodeType::None, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.node.NodeType(), c.type) << c.name;
        EXPECT_EQ(c.node.NodeName(), c.name);
        EXPECT_EQ(c.node.Text(), c.text) << c.name;
    }
    // Xml of a CDATA node keeps its section markers and the raw "<b>" without escaping it.
    EXPECT_EQ(inner.Item(1).Xml(), "<![CDATA[<b>]]>");
}

TEST(XmlNode, NavigationBetweenRelatives) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<Root><R1/><R2/></Root>"));
    XmlNode root = doc.DocumentElement();
    EXPECT_EQ(root.FirstChild().NodeName(), "R1");
    EXPECT_EQ(root.FirstChild().ParentNode(), root);
    EXPECT_EQ(root.ParentNode(), doc);
    EXPECT_TRUE(XmlNode(doc).ParentNode().IsNull());
    EXPECT_TRUE(root.FirstChild().FirstChild().IsNull());
    EXPECT_EQ(root.OwnerDocument(), doc);
    // The document is its own owner, while the null node has no owner.
    EXPECT_EQ(doc.OwnerDocument(), doc);
    EXPECT_TRUE(XmlNode().OwnerDocument().IsNull());
    // GetNamedItem on a child list finds the same node as the XPath search, and handles to
    // different siblings compare unequal.
    EXPECT_EQ(root.ChildNodes().GetNamedItem("R2"), root.SelectSingleNode("R2"));
    EXPECT_NE(root.FirstChild(), root.SelectSingleNode("R2"));
}

TEST(XmlNode, TheNullNodeAnswersEmpty) {
    XmlNode none;
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.Xml(), "");
    EXPECT_EQ(none.GetAttribute("x"), "");
    EXPECT_FALSE(none.HasAttribute("x"));
    EXPECT_EQ(none.ChildNodes().Length(), 0);
    EXPECT_EQ(none.Attributes().Length(), 0);
    EXPECT_TRUE(none.SelectSingleNode("//x").IsNull());
    EXPECT_TRUE(none.FirstChild().IsNull());
    // Two null handles compare equal.
    EXPECT_EQ(none, XmlNode());
}

TEST(XmlNode, BuildADocumentFromCreatedElements) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<?xml version=\"1.0\" encoding=\"GB2312\"?><Root/>"));
    XmlNode root = doc.DocumentElement();
    for (const char* id : {"001", "002"}) {
        // The name comes from the current child count. The first pass sees 0 children and makes
        // R1; the second pass sees 1 after the append and makes R2.
        XmlNode receiver = doc.CreateElement("R" + std::to_string(root.ChildNodes().Length() + 1));
        receiver.SetAttribute("ID", id);
        EXPECT_TRUE(receiver.ParentNode().IsNull());
        // A created element belongs to the document but stays outside its tree, so a search cannot
        // find it until it is appended.
        EXPECT_TRUE(doc.SelectSingleNode(std::string("//*[@ID='") + id + "']").IsNull());  // detached
        // AppendChild returns the node it inserted, and later changes made through the old handle
        // show in the document.
        EXPECT_EQ(root.AppendChild(receiver), receiver);
        receiver.SetAttribute("Msg", "YNN");  // the handle is the inserted node
    }
    EXPECT_EQ(doc.Xml(), "<?xml version=\"1.0\" encoding=\"GB2312\"?>"
                         "<Root><R1 ID=\"001\" Msg=\"YNN\"/><R2 ID=\"002\" Msg=\"YNN\"/></Root>");
    EXPECT_EQ(doc.SelectSingleNode("//R2").GetAttribute("ID"), "002");
}

TEST(XmlNode, ANewDocumentTakesOneRootElement) {
    XmlDocument doc;
    // A document that has never loaded anything has no root element and writes "".
    EXPECT_TRUE(doc.DocumentElement().IsNull());
    EXPECT_EQ(doc.Xml(), "");
    XmlNode root = doc.CreateElement("Root");
    XmlNode child = doc.CreateElement("Child");
    child.AppendChild(doc.CreateElement("Grandchild"));
    // A subtree built while detached is attached in one step, and the search then sees all three
    // elements.
    root.AppendChild(child);  // built while detached
    doc.AppendChild(root);
    EXPECT_EQ(doc.DocumentElement(), root);
    EXPECT_EQ(doc.Xml(), "<Root><Child><Grandchild/></Child></Root>");
    EXPECT_EQ(doc.SelectNodes("//*").Length(), 3);
    // A document takes only one root element, so a second append throws.
    EXPECT_THROW(doc.AppendChild(doc.CreateElement("Second")), EXmlError);
}

TEST(XmlNode, InvalidInsertionsAreErrorsAndChangeNothing) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<Root><A x=\"1\"><B/></A>text</Root>"));
    XmlDocument other;
    ASSERT_TRUE(other.LoadXml("<Other/>"));
    XmlNode a = doc.SelectSingleNode("//A");
    XmlNode b = doc.SelectSingleNode("//B");
    XmlNode text = doc.DocumentElement().ChildNodes().Item(1);
    // Each pair is (parent, child), and each is an insertion that must be refused.
    const std::pair<XmlNode, XmlNode> cases[] = {
        {a, a},                                   // into itself
        {b, a},                                   // into its own descendant
        {a, other.DocumentElement()},             // from another document
        {a, XmlNode()},                           // nothing
        {b, doc.SelectSingleNode("//A/@x")},      // an attribute is no child
        {text, doc.CreateElement("C")},           // a text takes no children
        {a, doc},                                 // a document is no child
    };
    const std::string before = doc.Xml();
    for (const auto& [parent, child] : cases) {
        // The structured binding's pair is const, so the parent is copied into a handle that
        // AppendChild can be called on.
        XmlNode target = parent;
        EXPECT_THROW(target.AppendChild(child), EXmlError) << parent.NodeName() << " <- " << child.NodeName();
    }
    // Text cannot go directly under the document, outside the root element.
    EXPECT_THROW(XmlNode(doc).AppendChild(text), EXmlError);  // text outside the root element
    // Every refused insertion left the document exactly as it was before.
    EXPECT_EQ(doc.Xml(), before);
}

TEST(XmlNode, ARemovedChildStaysUsableAndCanReturn) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<Root><R1 ID=\"a\"><Sub/></R1><R2 ID=\"b\"/></Root>"));
    XmlNode root = doc.DocumentElement();
    XmlNode r1 = root.SelectSingleNode("R1");
    // RemoveChild returns the removed node. The node keeps its own subtree but leaves the
    // document's tree and searches.
    EXPECT_EQ(root.RemoveChild(r1), r1);
    EXPECT_TRUE(r1.ParentNode().IsNull());
    EXPECT_EQ(r1.Xml(), "<R1 ID=\"a\"><Sub/></R1>");
    EXPECT_EQ(doc.Xml(), "<Root><R2 ID=\"b\"/></Root>");
    EXPECT_TRUE(doc.SelectSingleNode("//R1").IsNull());
    EXPECT_TRUE(doc.SelectSingleNode("//Sub").IsNull());
    EXPECT_EQ(r1.SelectSingleNode("Sub").NodeName(), "Sub");  // searches within the detached node
    // A search from a detached node stays inside that node, so "//" cannot reach the rest of the
    // document.
    EXPECT_TRUE(r1.SelectSingleNode("//R2").IsNull());
    // Removing a node that is no longer a child, or the null node, throws.
    EXPECT_THROW(root.RemoveChild(r1), EXmlError);
    EXPECT_THROW(root.RemoveChild(XmlNode()), EXmlError);

    // Appending the node again puts it back at the end, after R2, together with its Sub child.
    root.AppendChild(r1);
    EXPECT_EQ(doc.Xml(), "<Root><R2 ID=\"b\"/><R1 ID=\"a\"><Sub/></R1></Root>");
    EXPECT_EQ(doc.SelectNodes("//Sub").Length(), 1);
}

TEST(XmlNode, ANodeOutlivesItsDocumentVariable) {
    XmlNode receiver;
    {
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadXml(kReceivers));
        // The handle outlives the XmlDocument variable and keeps the tree alive, including its
        // owner and parent.
        receiver = doc.SelectSingleNode("//R3");
    }
    EXPECT_EQ(receiver.GetAttribute("ID"), "y");
    EXPECT_EQ(receiver.OwnerDocument().DocumentElement().NodeName(), "Root");
    receiver.SetAttribute("ID", "z");
    // A change made through the handle is seen from its parent, so it still belongs to the same
    // tree.
    EXPECT_EQ(receiver.ParentNode().SelectSingleNode("R3/@ID").Text(), "z");
}

TEST(XmlNode, NodesOfAnEarlierLoadStayUsable) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<Old><Item ID=\"1\"/></Old>"));
    XmlNode oldItem = doc.SelectSingleNode("//Item");
    // Copying an XmlDocument shares one document, so loading through the copy also changes what
    // doc shows.
    XmlDocument sameDocument = doc;
    ASSERT_TRUE(sameDocument.LoadXml("<New/>"));
    EXPECT_EQ(doc.DocumentElement().NodeName(), "New");  // every handle sees the new content
    EXPECT_EQ(oldItem.GetAttribute("ID"), "1");
    EXPECT_EQ(oldItem.ParentNode().NodeName(), "Old");
    // Nodes from the earlier load keep their old tree and parent. Appending one of them into the
    // new tree is refused as a node of another document.
    EXPECT_THROW(doc.DocumentElement().AppendChild(oldItem), EXmlError);
    EXPECT_FALSE(doc.LoadXml("<broken"));
    // A failed load does not affect nodes that were taken from an earlier load.
    EXPECT_EQ(oldItem.Xml(), "<Item ID=\"1\"/>");
}

}  // namespace
