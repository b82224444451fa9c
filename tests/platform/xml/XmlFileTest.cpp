/*
 * Tests that XmlDocument reads files in the encoding that their declaration or byte order mark
 * names, that it gives a reason when a file is unreadable or cannot be opened, that it accepts
 * backslash paths, and that it writes files in the declared encoding. The fixture makes a fresh
 * temporary folder for each test. Write puts raw bytes into that folder and Read returns a file's
 * bytes unchanged, so each case controls exactly what the loader sees. Package builds the same
 * small document for every encoding, and rtl::ToCodePage turns its UTF-8 text into the target code
 * page's bytes before they are written.
 */
#include "platform/rtl/CodePage.h"
#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using xml::EXmlError;
using xml::XmlDocument;

class XmlFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "xmltest-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, so after the call the pattern's buffer
        // holds the created folder's name. A null return means no folder exists, and the test
        // stops before it uses one.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    // remove_all deletes the folder and everything a test put in it, including the directory that
    // the failure test creates.
    void TearDown() override { fs::remove_all(folder); }

    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = (folder / name).string();
        // Binary mode writes the bytes unchanged, so \r\n and code page bytes reach the file as
        // given. The temporary stream is closed at the end of the statement, before the path is
        // handed to Load.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Read(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        // Reads the whole file byte for byte, so the save tests can compare it exactly with the
        // expected encoded bytes.
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    fs::path folder;
};

// A language package: a form's texts and a message, in the package's code page.
std::string Package(const char* encoding, const char* caption, const char* message) {
    // The arguments are UTF-8 source strings. The encoding attribute names only what the bytes
    // will be after the caller converts them.
    return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\r\n<TfrmTRQB58 Caption=\"" + caption +
           "\">\r\n  <btnOk Caption=\"OK\"/>\r\n  <E001 Msg=\"" + message + "\"/>\r\n</TfrmTRQB58>\r\n";
}

struct EncodedCase {
    const char* encoding;
    int codePage;
    const char* caption;
    const char* message;
};

// GB2312 text is written with the GBK code page, and the lowercase gbk name must also be
// recognised. Each case checks an element attribute and an attribute selected by XPath, both
// compared with the UTF-8 originals.
TEST_F(XmlFileTest, LoadsFilesInTheirDeclaredEncoding) {
    const EncodedCase cases[] = {
        {"GB2312", rtl::CP_GBK, "银行存款月结", "账号不存在"},
        {"gbk", rtl::CP_GBK, "喆镕", "銀"},  // characters of code page 936 beyond GB2312
        {"Big5", rtl::CP_BIG5, "銀行存款月結", "帳號不存在"},
        {"UTF-8", rtl::CP_UTF8, "银行 €", "帳號"},
    };
    for (const auto& c : cases) {
        // Every case overwrites the same file name, so each Load reads only the bytes of its own
        // case.
        std::string path = Write("package.Lng", rtl::ToCodePage(Package(c.encoding, c.caption, c.message), c.codePage, true));
        XmlDocument doc;
        ASSERT_TRUE(doc.Load(path)) << c.encoding << ": " << doc.ParseError().Reason;
        EXPECT_EQ(doc.DocumentElement().GetAttribute("Caption"), c.caption) << c.encoding;
        EXPECT_EQ(doc.SelectSingleNode("//E001/@Msg").Text(), c.message) << c.encoding;
    }
}

TEST_F(XmlFileTest, AByteOrderMarkDecidesTheEncoding) {
    // The text declares GB2312 but is stored as UTF-8 or UTF-16 behind the mark. A loader that
    // followed the declaration would therefore misread the Chinese characters.
    const std::string text = Package("GB2312", "银行", "帳號");  // the declaration is overruled
    const std::pair<const char*, std::string> cases[] = {
        {"UTF-8", "\xEF\xBB\xBF" + text},
        {"UTF-16LE", "\xFF\xFE" + rtl::ConvertCharset(text, "UTF-8", "UTF-16LE", true)},
        {"UTF-16BE", "\xFE\xFF" + rtl::ConvertCharset(text, "UTF-8", "UTF-16BE", true)},
    };
    for (const auto& [name, bytes] : cases) {
        XmlDocument doc;
        ASSERT_TRUE(doc.Load(Write("bom.xml", bytes))) << name << ": " << doc.ParseError().Reason;
        EXPECT_EQ(doc.DocumentElement().GetAttribute("Caption"), "银行") << name;
        EXPECT_EQ(doc.SelectSingleNode("//E001/@Msg").Text(), "帳號") << name;
    }
}

struct BadFileCase {
    std::string bytes;
    const char* reasonPart;
};

// Each bad file is loaded into a document that already holds <Previous/>. The IsNull check then
// shows that a failed Load discards the earlier content instead of keeping it.
TEST_F(XmlFileTest, UnreadableFilesFailTheLoadWithAReason) {
    const BadFileCase cases[] = {
        {"<?xml version=\"1.0\" encoding=\"GB2312\"?><a>\x81</a>", "not valid GB2312 text"},
        {"<?xml version=\"1.0\" encoding=\"Big5\"?><a>\xA4</a>", "not valid Big5 text"},
        {"<?xml version=\"1.0\"?><a>\xD2\xF8</a>", "not valid UTF-8"},
        {"<?xml version=\"1.0\" encoding=\"NO-SUCH-CODE\"?><a/>", "Unsupported encoding \"NO-SUCH-CODE\""},
        {"<?xml version=\"1.0\" encoding=\"UTF-8//IGNORE\"?><a/>", "Invalid encoding name"},
        {"<?xml version=\"1.0\" encoding=\"GB2312\"?><a>", "mismatch"},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadXml("<Previous/>"));
        EXPECT_FALSE(doc.Load(Write("bad.xml", c.bytes))) << c.reasonPart;
        EXPECT_NE(doc.ParseError().Reason.find(c.reasonPart), std::string::npos) << doc.ParseError().Reason;
        EXPECT_TRUE(doc.DocumentElement().IsNull()) << c.reasonPart;
    }
    // A directory with a package file's name makes opening fail for another reason than a missing
    // file does.
    std::filesystem::create_directories(folder / "folder.Lng");
    const struct {
        const char* name;
        const char* reasonPart;
    } unopened[] = {{"missing.Lng", "No such file"}, {"folder.Lng", "Is a directory"}};
    // The reason must contain the fixed "Cannot open file" prefix and also the system's own
    // message for the cause.
    for (const auto& c : unopened) {
        XmlDocument doc;
        EXPECT_FALSE(doc.Load((folder / c.name).string())) << c.name;
        EXPECT_NE(doc.ParseError().Reason.find("Cannot open file"), std::string::npos) << doc.ParseError().Reason;
        EXPECT_NE(doc.ParseError().Reason.find(c.reasonPart), std::string::npos) << doc.ParseError().Reason;
    }
}

TEST_F(XmlFileTest, PathsMayUseBackslashes) {
    fs::create_directories(folder / "MultiLanguage" / "CHS");
    Write("MultiLanguage/CHS/TfrmTRQB58.Lng", Package("UTF-8", "月结", "无"));
    XmlDocument doc;
    // The folder part uses forward slashes and the rest backslashes, and Load must still find the
    // file.
    ASSERT_TRUE(doc.Load(folder.string() + "\\MultiLanguage\\CHS\\TfrmTRQB58.Lng")) << doc.ParseError().Reason;
    EXPECT_EQ(doc.DocumentElement().GetAttribute("Caption"), "月结");
}

TEST_F(XmlFileTest, SaveWritesTheDeclaredEncodingAndReadsBack) {
    const EncodedCase cases[] = {
        {"GB2312", rtl::CP_GBK, "银行存款月结", "账号不存在"},
        {"Big5", rtl::CP_BIG5, "銀行存款月結", "帳號不存在"},
        {"UTF-8", rtl::CP_UTF8, "银行 €", "帳號"},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadXml(Package(c.encoding, c.caption, c.message)));
        const std::string path = (folder / "saved.xml").string();
        doc.Save(path);
        // The saved file must equal the document's XML text converted to the declared code page,
        // with nothing added or dropped.
        EXPECT_EQ(Read(path), rtl::ToCodePage(doc.Xml(), c.codePage, true)) << c.encoding;
        XmlDocument again;
        ASSERT_TRUE(again.Load(path)) << again.ParseError().Reason;
        // Loading the saved file back must give the same XML text, which shows the encoding round
        // trip loses nothing.
        EXPECT_EQ(again.Xml(), doc.Xml()) << c.encoding;
    }
}

TEST_F(XmlFileTest, SaveRefusesACharacterTheEncodingCannotHoldAndKeepsTheOldFile) {
    const std::string path = Write("receivers.xml", "old content");
    XmlDocument doc;
    // The Name attribute holds a character that the test expects GB2312 to be unable to encode.
    ASSERT_TRUE(doc.LoadXml("<?xml version=\"1.0\" encoding=\"GB2312\"?><Root Name=\"김\"/>"));
    // Save reports the failure by throwing EXmlError; FAIL is reached only if no exception is
    // thrown.
    try {
        doc.Save(path);
        FAIL() << "saved a character GB2312 cannot hold";
    } catch (const EXmlError& e) {
        EXPECT_NE(e.Message().find("GB2312 cannot encode"), std::string::npos) << e.Message();
    }
    // The earlier file content is still there, so a failed Save leaves an existing file as it was.
    EXPECT_EQ(Read(path), "old content");
    // A missing parent folder also makes Save throw; Save does not create the folder.
    EXPECT_THROW(doc.Save((folder / "no-such-folder" / "x.xml").string()), EXmlError);
}

}  // namespace
