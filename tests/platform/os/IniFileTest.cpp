/*
 * Tests TIniFile: case-insensitive lookup of sections and keys, typed reads that fall back to a
 * default, section listings, removal of quotes around values, and decoding of files on disk. A
 * file on disk is decoded by the system code page, or as UTF-8 when it has a byte order mark or
 * its bytes are valid UTF-8. The IniFileOnDisk fixture restores the system code page that a test
 * changes.
 */
#include "platform/os/IniFile.h"

#include "platform/rtl/CodePage.h"

#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

using namespace os;

// The sample covers a comment, a key before any section, blanks around keys and values, an empty
// value, and a key repeated in another case. It also has a line without "=", an indented comment,
// an empty key, a section written twice in different case and a header with no closing bracket.
const char* const kWorkstationIni =
    "; workstation settings\r\n"
    "orphan=before any section\r\n"
    "[Server Information]\r\n"
    "ComputerName = a;b; \r\n"
    "ServerPort=0x00D3\r\n"
    "SupportCallBack=\r\n"
    "[CodePage]\r\n"
    "UICodePage=950\r\n"
    "DBCodePage=abc\r\n"
    "a line without an equals sign\r\n"
    "  ; an indented comment=not a key\r\n"
    "=no key\r\n"
    "uicodepage=936\r\n"
    "[WorkDLLPath]\r\n"
    "1=D:\\Lib\r\n"
    "2=\\Sub\r\n"
    "1=Rel\r\n"
    "[codepage]\r\n"
    "Extra=x=y\r\n"
    "[Unclosed\r\n"
    "Key=value\r\n";

TEST(IniFile, ReadsSectionsAndKeysWithoutRegardToCase) {
    TIniFile ini = TIniFile::FromText(kWorkstationIni);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // The first case shows that blanks around the value are trimmed while semicolons inside it are
    // kept. A key that comes before any section cannot be read even with an empty section name.
    const Case cases[] = {
        {"Server Information", "ComputerName", "a;b;"},
        {"SERVER INFORMATION", "computername", "a;b;"},
        {"Server Information", "SupportCallBack", ""},
        {"CodePage", "UICodePage", "950"},      // the first of two keys wins
        {"CodePage", "Extra", "x=y"},           // a section written twice adds its keys
        {"Unclosed", "Key", "value"},
        {"CodePage", "an indented comment", "(default)"},
        {"CodePage", "a line without an equals sign", "(default)"},
        {"", "orphan", "(default)"},
        {"Missing", "ComputerName", "(default)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "(default)"), c.expected) << c.section << "/" << c.key;
    // A key with an empty value still exists, but the "=no key" line gives no key named "".
    EXPECT_TRUE(ini.ValueExists("server information", "SUPPORTCALLBACK"));
    EXPECT_FALSE(ini.ValueExists("CodePage", ""));
    EXPECT_TRUE(ini.SectionExists("workdllpath"));
    EXPECT_FALSE(ini.SectionExists("Client Components"));
}

TEST(IniFile, IntegersAreDecimalOrHexElseTheDefault) {
    // Decimal and hex with "0x", "0X" or "$" are read, and a sign also applies to hex ("-0x10"
    // gives -16). A value that overflows an int, has trailing text, or is malformed gives the
    // default of -1.
    const std::pair<const char*, int> cases[] = {
        {"211", 211},        {"-5", -5},          {"+7", 7},          {"0x00D3", 211},   {"0XfF", 255},  {"$D3", 211},
        {"-0x10", -16},      {"2147483647", 2147483647},              {"2147483648", -1}, {"0x", -1},
        {"12abc", -1},       {"abc", -1},         {"", -1},           {"1.5", -1},       {"--1", -1},
        {"0x-1", -1},        {"1 2", -1},
    };
    for (const auto& [text, expected] : cases) {
        TIniFile ini = TIniFile::FromText(std::string("[S]\nPort=") + text + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "Port", -1), expected) << "'" << text << "'";
    }
    EXPECT_EQ(TIniFile::FromText("").ReadInteger("S", "Port", 1024), 1024);
}

TEST(IniFile, BooleansAreNumbersOrWordsElseTheDefault) {
    // Any non-zero number is true, and the words true, on, off and no are read in any case. "Y"
    // and "" give the default, marked -1 and checked with both defaults.
    const std::pair<const char*, int> cases[] = {
        {"1", 1}, {"0", 0}, {"2", 1}, {"TRUE", 1}, {"no", 0}, {"On", 1}, {"off", 0}, {"Y", -1}, {"", -1},
    };
    for (const auto& [text, expected] : cases) {
        TIniFile ini = TIniFile::FromText(std::string("[S]\nFlag=") + text + "\n");
        if (expected < 0) {
            EXPECT_TRUE(ini.ReadBool("S", "Flag", true)) << text;
            EXPECT_FALSE(ini.ReadBool("S", "Flag", false)) << text;
        } else {
            EXPECT_EQ(ini.ReadBool("S", "Flag", false), expected == 1) << text;
        }
    }
}

TEST(IniFile, SectionListsKeepEveryLineInFileOrder) {
    TIniFile ini = TIniFile::FromText(kWorkstationIni);
    // ReadSection keeps repeated keys, their order and their case. ReadSectionValues appends the
    // lines of the second "[codepage]" section and leaves out the line without "=", the indented
    // comment and the "=no key" line.
    EXPECT_EQ(ini.ReadSection("WORKDLLPATH"), (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_EQ(ini.ReadSectionValues("WorkDLLPath"), (std::vector<std::string>{"1=D:\\Lib", "2=\\Sub", "1=Rel"}));
    EXPECT_EQ(ini.ReadSectionValues("CodePage"),
              (std::vector<std::string>{"UICodePage=950", "DBCodePage=abc", "uicodepage=936", "Extra=x=y"}));
    EXPECT_TRUE(ini.ReadSection("Missing").empty());
}

TEST(IniFile, OnePairOfSurroundingQuotesIsRemovedFromAValue) {
    // After the blanks are trimmed, only one outer pair of matching quotes is removed, and the
    // blanks inside it are kept. A single quote, or quotes of two different kinds, are left as
    // written.
    const std::pair<const char*, const char*> cases[] = {
        {"\"host1;host2\"", "host1;host2"},
        {"'host1;host2'", "host1;host2"},
        {"  \" kept blanks \"  ", " kept blanks "},
        {"\"\"", ""},
        {"\"\"quoted\"\"", "\"quoted\""},      // one pair only
        {"\"a\" and \"b\"", "a\" and \"b"},  // the outer pair
        {"\"unbalanced", "\"unbalanced"},
        {"\"mixed'", "\"mixed'"},
        {"\"", "\""},
        {"in\"side\"", "in\"side\""},
    };
    for (const auto& [text, expected] : cases) {
        TIniFile ini = TIniFile::FromText(std::string("[S]\nKey=") + text + "\n");
        EXPECT_EQ(ini.ReadString("S", "Key", "(default)"), expected) << text;
        EXPECT_EQ(ini.ReadSectionValues("S"), std::vector<std::string>{std::string("Key=") + expected}) << text;
    }
    // Quotes are removed before a number is parsed, so "212" reads as 212.
    EXPECT_EQ(TIniFile::FromText("[S]\nPort=\"212\"\n").ReadInteger("S", "Port", 211), 212);
}

class IniFileOnDisk : public ostest::TempFolderTest {
protected:
    // The fixture puts back the code page it saved when it was built, before the base class cleans
    // up the folder.
    void TearDown() override {
        rtl::SetSystemCodePage(savedCodePage_);
        TempFolderTest::TearDown();
    }
    const int savedCodePage_ = rtl::SystemCodePage();
};

TEST_F(IniFileOnDisk, GbkFileIsReadOnA936Workstation) {
    const std::string text = "[语言]\r\n名称=简体中文\r\nPath=D:\\程序\\\r\n";
    // The text is stored as GBK bytes, and with the system code page set to GBK the values read
    // back as the same text, including the trailing backslash.
    std::string path = WriteFile("CoravelC.ini", rtl::ToCodePage(text, rtl::CP_GBK, true));
    rtl::SetSystemCodePage(rtl::CP_GBK);
    TIniFile ini(path);
    EXPECT_EQ(ini.FileName(), path);
    EXPECT_EQ(ini.ReadString("语言", "名称", ""), "简体中文");
    EXPECT_EQ(ini.ReadString("语言", "path", ""), "D:\\程序\\");
}

TEST_F(IniFileOnDisk, Utf8FileWithByteOrderMarkIsReadWhateverTheCodePage) {
    WriteFile("sub/CoravelS.ini", "\xEF\xBB\xBF[语言]\n名称=繁體中文\n");
    rtl::SetSystemCodePage(rtl::CP_WESTERN);
    // The byte order mark makes the file read as UTF-8 even with a Western code page, and the
    // backslash in the name still finds the "sub" folder.
    TIniFile ini(Folder() + "sub\\CoravelS.ini");
    EXPECT_EQ(ini.ReadString("语言", "名称", ""), "繁體中文");
}

TEST_F(IniFileOnDisk, UndecodableBytesBecomeQuestionMarks) {
    std::string path = WriteFile("broken.ini", "[S]\nGbk=ok\xFF\n");
    rtl::SetSystemCodePage(rtl::CP_GBK);
    // A byte that does not decode becomes "?", both under GBK and in a UTF-8 file with a byte
    // order mark.
    EXPECT_EQ(TIniFile(path).ReadString("S", "Gbk", ""), "ok?");
    std::string utf8Path = WriteFile("broken-utf8.ini", "\xEF\xBB\xBF[S]\nKey=a\xFFz\n");
    EXPECT_EQ(TIniFile(utf8Path).ReadString("S", "Key", ""), "a?z");
}

TEST_F(IniFileOnDisk, MissingFileReadsAsEmpty) {
    TIniFile ini(Folder() + "missing.ini");
    EXPECT_EQ(ini.ReadString("Server Information", "ComputerName", "127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(ini.ReadInteger("Server Information", "ServerPort", 211), 211);
    EXPECT_FALSE(ini.SectionExists("Server Information"));
    EXPECT_FALSE(ini.ReadError()) << "a missing file is no failure";
}

}  // namespace

namespace {

using namespace os;

TEST_F(IniFileOnDisk, UnreadableFileReadsAsEmptyWithoutRaising) {
    // A directory at the file's path cannot be read as a file.
    std::filesystem::create_directories(Folder() + "CoravelC.ini");
    std::optional<TIniFile> ini;
    ASSERT_NO_THROW(ini.emplace(Folder() + "CoravelC.ini"));
    EXPECT_EQ(ini->ReadString("Server Information", "ComputerName", "127.0.0.1"), "127.0.0.1");
    // The constructor does not throw, reads give their defaults, and ReadError reports the
    // directory.
    EXPECT_EQ(ini->ReadError(), std::errc::is_a_directory);
}

TEST_F(IniFileOnDisk, Utf8FileWithoutByteOrderMarkIsReadAsUtf8) {
    std::string path = WriteFile("CoravelC.ini", "[WorkDLLPath]\n1=工作目录\n[CodePage]\nName=銀行\n");
    // Valid UTF-8 without a byte order mark is expected to read as UTF-8 under each of the three
    // code pages.
    for (int codePage : {rtl::CP_GBK, rtl::CP_BIG5, rtl::CP_WESTERN}) {
        rtl::SetSystemCodePage(codePage);
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("WorkDLLPath", "1", ""), "工作目录") << codePage;
        EXPECT_EQ(ini.ReadString("CodePage", "Name", ""), "銀行") << codePage;
    }
}

}  // namespace
