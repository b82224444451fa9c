// Program identity, message codes, setting defaults and rights: the rules
// of the generic program form that need no form.

#include "framework/BaseGeneU.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A file name, whether it names a library, and the program id expected from it.
struct ProgramIdCase {
    const char* fileName;
    bool library;
    const char* programId;
};

TEST(ProgramIdentityTest, TheIdIsTheFileNameLessExtensionAndEditionLetter) {
    // The path is dropped at either separator and the id is upper-cased. A library loses its
    // extension and one edition letter: QRSAR05C gives QRSAR05. A program loses two letters:
    // test_module has 11 characters and gives 9. For ABC.dll, the stem less its letter has 2
    // characters, so the six taken from the name include ".DL".
    const ProgramIdCase cases[] = {
        {"TRQB58C.dll", true, "TRQB58"},
        {"/opt/vx/client/TRQB58C.so", true, "TRQB58"},
        {"C:\\App\\trqb58c.SO", true, "TRQB58"},
        {"TRQB58C.DLL", true, "TRQB58"},
        {"QRSAR05C.dll", true, "QRSAR05"},
        {"ABC.dll", true, "ABC.DL"},       // a short stem still gives 6 characters
        {"TRQB58CT.exe", false, "TRQB58"},  // a program loses two characters
        {"/tmp/test_module", false, "TEST_MODU"},
    };
    for (const ProgramIdCase& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(IsLibraryFileName(c.fileName), c.library);
        EXPECT_EQ(ProgramIdOfFile(c.fileName), c.programId);
    }
}

// A code string with the type, number, arguments and shown flag ParseMessageCode should give.
struct MessageCodeCase {
    const char* code;
    const char* type;
    const char* number;
    std::vector<std::string> arguments;
    bool shown;
};

TEST(MessageCodeTest, CodesSplitIntoTypeNumberAndArguments) {
    // Fields split at ';': the type, the number, then the arguments. A trailing ';' adds no
    // argument, empty middle ones are kept, and at most ten are kept. A number starting with '-'
    // or a non-digit loses that character and makes Shown false. Without arguments the list holds
    // one empty string.
    const MessageCodeCase cases[] = {
        {"E;000006", "E", "000006", {""}, true},
        {"E;000006;", "E", "000006", {""}, true},
        {"I;-000004;20030507001", "I", "000004", {"20030507001"}, false},
        {"W;000002;Options;5;3;", "W", "000002", {"Options", "5", "3"}, true},
        {"W;000002;a;;c", "W", "000002", {"a", "", "c"}, true},
        {"E;-1", "E", "1", {""}, false},
        {"Q;abc;x", "Q", "bc", {"x"}, false},  // not a number: logged only
        {"E", "E", "", {""}, false},
        {"E;000001;1;2;3;4;5;6;7;8;9;10;11", "E", "000001", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, true},
    };
    for (const MessageCodeCase& c : cases) {
        SCOPED_TRACE(c.code);
        const TMessageCode message = ParseMessageCode(c.code);
        EXPECT_EQ(message.Type, c.type);
        EXPECT_EQ(message.Number, c.number);
        EXPECT_THAT(message.Arguments, ElementsAreArray(c.arguments));
        EXPECT_EQ(message.Shown, c.shown);
    }
}

// What the application server answers is a code only in the written form.
TEST(MessageCodeTest, OnlyATypeLetterAndSixDigitsMakeACode) {
    // A code is one upper-case letter, ';', an optional '-' and exactly six digits, optionally
    // followed by ';' and further text.
    const std::pair<const char*, bool> cases[] = {
        {"E;200236", true},          {"I;-000004;12", true},   {"R;200235;", true},
        {"E;20023", false},          {"E;2002367", false},     {"e;200236", false},
        {"EE;200236", false},        {"E200236", false},       {"E;20a236", false},
        {"The scheme \"x\" does not exist", false},            {"", false},
    };
    for (const auto& [text, code] : cases) EXPECT_EQ(IsMessageCode(text), code) << text;
}

TEST(MessageCodeTest, TextsAreFilledOrKeptWithTheirArgumentsAppended) {
    // Each %s takes the next argument, and missing ones become empty. A text with another
    // conversion such as %d, or with eleven %s, is kept as it is, and the arguments are appended
    // after \r, each ended by ';'.
    EXPECT_EQ(FillMessageText("请求单号 %s 已送出", {"123"}), "请求单号 123 已送出");
    EXPECT_EQ(FillMessageText("%s 应有 %s 项, 实有 %s 项", {"选项", "5", "3"}), "选项 应有 5 项, 实有 3 项");
    EXPECT_EQ(FillMessageText("无参数", {""}), "无参数");
    EXPECT_EQ(FillMessageText("%s-%s", {"a"}), "a-");  // missing arguments are empty
    EXPECT_EQ(FillMessageText("%d 笔", {"x", "y"}), "%d 笔\rx;y;");
    EXPECT_EQ(FillMessageText("%s%s%s%s%s%s%s%s%s%s%s", {"1"}), "%s%s%s%s%s%s%s%s%s%s%s\r1;");
}

TEST(MessageCodeTest, TypesChooseBoxKindAndButtons) {
    using namespace vcl;
    const struct {
        const char* type;
        TMsgDlgType kind;
        TMsgDlgButtons buttons;
    } cases[] = {
        {"C", mtWarning, mbOKCancel},         {"D", mtWarning, mbYesNoCancel},   {"E", mtError, {mbOK}},
        {"I", mtInformation, {mbOK}},         {"Q", mtConfirmation, mbOKCancel}, {"W", mtWarning, mbOKCancel},
        {"R", mtCustom, {mbOK}},              {"e", mtCustom, {mbOK}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(MessageBoxKind(c.type), c.kind);
        EXPECT_EQ(MessageCodeButtons(c.type), c.buttons);
    }
    // Captions are looked up by button name; a name that is not a button gives an empty string.
    EXPECT_EQ(MessageButtonCaption("NoToAll"), "全否(&o)");
    EXPECT_EQ(MessageButtonCaption("OK"), "确定");
    EXPECT_EQ(MessageButtonCaption("Message"), "");
}

TEST(SettingDefaultTest, CategorySchemesDefaultByUserInterfaceCodePage) {
    // Keys match regardless of case. SYS007 to SYS010 get default names: the Chinese texts for 936
    // and 950, the English ones for 437, where SYS010 repeats the third English name. Other keys
    // give an empty text.
    const struct {
        const char* key;
        const char* codePage;
        const char* text;
    } cases[] = {
        {"SYS007", "936", "商品分类方式一"}, {"sys008", "950", "商品分类方式二"}, {"Sys009", "936", "商品分类方式三"},
        {"SYS010", "936", "商品分类方式四"}, {"SYS007", "437", "Inv.Cate.1"},       {"SYS009", "437", "Inv.Cate.3"},
        {"SYS010", "437", "Inv.Cate.3"},     {"SYS011", "936", ""},                 {"Sys001", "437", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.codePage);
        EXPECT_EQ(CategorySchemeDefault(c.key, c.codePage), c.text);
    }
}

rtl::Variant RightsRecord(const std::string& items, const std::string& restriction, rtl::Variant counted) {
    // The item list is the second element; the restriction name and the counted values are the
    // fifth and sixth, the layout of the fake server's GetPower answer.
    return rtl::Variant::ArrayOf({"", items, "", "", restriction, std::move(counted)});
}

TEST(RightsTest, FlagsAndDataRestrictionComeFromTheRecord) {
    // The fourth item's seventh character sets LookupRightA and its eighth sets LookupRightB, 'Y'
    // meaning true. The restriction becomes name, count and each value, each one followed by \3.
    const TRights rights = UnpackRights(RightsRecord("a,b,c,YYYYYYNY,e,f", "DEPT", rtl::Variant::ArrayOf({2, "D01", "D02"})));
    EXPECT_FALSE(rights.LookupRightA);
    EXPECT_TRUE(rights.LookupRightB);
    EXPECT_EQ(rights.DataRestriction, "DEPT\3" "2\3" "D01\3" "D02\3");

    // A missing eighth character counts as true, and an empty name still gets its \3.
    const TRights shortFlags = UnpackRights(RightsRecord("a,b,c,YYYYYYN,e,f", "", rtl::Variant::ArrayOf({0})));
    EXPECT_FALSE(shortFlags.LookupRightA);
    EXPECT_TRUE(shortFlags.LookupRightB);  // no 8th character
    EXPECT_EQ(shortFlags.DataRestriction, "\3" "0\3");

    // Without a fourth item, both rights are true.
    const TRights noFlags = UnpackRights(RightsRecord("a,b,c", "", rtl::Variant::ArrayOf({0})));
    EXPECT_TRUE(noFlags.LookupRightA);
    EXPECT_TRUE(noFlags.LookupRightB);
}

}  // namespace
