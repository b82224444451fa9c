/*
 * Tests the string helpers: delimited fields, replacement, number parsing, character-safe prefixes
 * and code page conversion of strings and Variants. CodePageTest writes ClientPath and sets the
 * system code page before each test. The system code page stands in for a code page that cannot be
 * used. A conversion that fails even then returns its input and writes a line to the day's
 * Alert_libstrs log, which LibStrsLog reads back.
 */
#include "support/LibStrs.h"

#include "SupportTestFixture.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Variant.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vx;
using rtl::ArrayBound;
using rtl::Variant;
using supporttest::ReadFile;
using supporttest::TodayStamp;
using ::testing::HasSubstr;

// ---- Fields -------------------------------------------------------------------------

TEST(GetDelimitedField, CountsFieldsFromOne) {
    // Fields count from one; an index of 0, below 0 or past the last field gives "". Separators
    // match case-sensitively ("x" doesn't split "aXb"), an empty separator leaves the whole text
    // as field 1, and a trailing separator adds an empty last field.
    struct Case {
        const char* text;
        const char* separator;
        int index;
        const char* expected;
    };
    const Case cases[] = {
        {"a||b||c", "||", 1, "a"},  {"a||b||c", "||", 2, "b"}, {"a||b||c", "||", 3, "c"},
        {"a||b||c", "||", 4, ""},   {"a;b;", ";", 2, "b"},     {"a;b;", ";", 3, ""},
        {"a;b;", ";", 4, ""},       {"abc", ";", 1, "abc"},    {"abc", ";", 0, ""},
        {"abc", ";", -1, ""},       {"abc", "", 1, "abc"},     {"abc", "", 2, ""},
        {"", ";", 1, ""},           {";a", ";", 1, ""},        {";a", ";", 2, "a"},
        {"aXb", "x", 1, "aXb"},     {"D\x03" "20240301\x03" "M", "\x03", 2, "20240301"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDelimitedField(c.text, c.separator, c.index), c.expected)
            << "'" << c.text << "' '" << c.separator << "' " << c.index;
}

TEST(CountDelimitedFields, SeparatorsPlusOneAndNoneForAnEmptyText) {
    struct Case {
        const char* text;
        const char* separator;
        int expected;
    };
    // The count is separators found plus one, searching left to right without overlap: "aaa" with
    // "aa" finds one at 0 and leaves "a", so 2 fields; an empty text has 0.
    const Case cases[] = {
        {"a;b;c", ";", 3}, {"", ";", 0}, {"abc", ";", 1}, {"a;;", ";", 3}, {"a||||b", "||", 3}, {"aaa", "aa", 2}, {"abc", "", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountDelimitedFields(c.text, c.separator), c.expected) << "'" << c.text << "' '" << c.separator << "'";
}

// The text before the first separator is returned and removed from the argument together with that
// separator; without a separator the whole text is returned and the argument emptied.
TEST(CutFirstField, TakesTheFieldAndLeavesTheRest) {
    struct Case {
        const char* text;
        const char* separator;
        const char* field;
        const char* rest;
    };
    const Case cases[] = {
        {"abc", ";", "abc", ""}, {"a;b;c", ";", "a", "b;c"}, {"a||b", "||", "a", "b"}, {";x", ";", "", "x"},
        {"x;", ";", "x", ""},    {"abc", "", "abc", ""},     {"", ";", "", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(CutFirstField(text, c.separator), c.field) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

// ---- Replacing and numbers ----------------------------------------------------------

TEST(ReplaceText, ReplacesEveryOccurrenceAndEnds) {
    struct Case {
        const char* text;
        const char* oldText;
        const char* newText;
        bool trim;
        const char* expected;
    };
    // Worked case: in "abb" the "ab" becomes "a", which with the following 'b' forms a new "ab",
    // giving "a". With trim set, surrounding spaces are removed from the result.
    const Case cases[] = {
        {"  one\r\ntwo\r\n three \r\n", "\r\n", "", true, "onetwo three"},
        {"abcabc", "b", "X", false, "aXcaXc"},
        {"abc", "b", "B", false, "abc"},   // equal without regard to case: nothing is replaced
        {"abc", "", "x", false, "abc"},
        {" abc ", "y", "z", true, "abc"},
        // Occurrences that a replacement completes across its boundaries are replaced too.
        {"aabb", "ab", "", false, ""},
        {"abb", "ab", "a", false, "a"},
        {"aaab", "ab", "b", false, "b"},
        // A new text that contains the old one: replaced once, left to right.
        {"a.b.c", ".", "..", false, "a..b..c"},
        {"xx", "x", "xx", false, "xxxx"},
        {"abab", "ab", "xaby", false, "xabyxaby"},
        // Occurrences made of inserted text alone stay.
        {"aab", "ab", "bbaa", false, "bbaabaa"},
    };
    // Trace for the last case: "aab" becomes "abbaa", where the leading 'a' and an inserted 'b'
    // form "ab"; that gives "bbaabaa", whose remaining "ab" lies wholly in inserted text and
    // stays.
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceText(c.text, c.oldText, c.newText, c.trim), c.expected)
            << "'" << c.text << "' '" << c.oldText << "' -> '" << c.newText << "'";
}

TEST(StrToFloatDefault, DecimalPointNumbersElseTheDefault) {
    // Only '.' is a decimal point; surrounding spaces are allowed, but a comma, trailing text or
    // an exponent without digits gives the default.
    const std::pair<const char*, double> cases[] = {
        {"1.5", 1.5}, {"-2e3", -2000}, {".5", 0.5}, {" 3 ", 3}, {"1,5", -1}, {"", -1}, {"abc", -1}, {"1.5x", -1}, {"1e", -1},
    };
    for (const auto& [text, expected] : cases) EXPECT_DOUBLE_EQ(StrToFloatDefault(text, -1), expected) << text;
}

TEST(LeadingCharacters, NeverCutsACharacter) {
    // Counts characters, not bytes: 3 from "汉字ab" is "汉字a"; a count beyond the length gives the
    // whole text.
    EXPECT_EQ(LeadingCharacters("汉字ab", 1), "汉");
    EXPECT_EQ(LeadingCharacters("汉字ab", 3), "汉字a");
    EXPECT_EQ(LeadingCharacters("ab", 5), "ab");
    EXPECT_EQ(LeadingCharacters("ab", 0), "");
}

// ---- Code pages -------------------------------------------------------------------------

class CodePageTest : public supporttest::SupportTest {
protected:
    void SetUp() override {
        SupportTest::SetUp();
        WriteInstallationKey({{"ClientPath", Folder() + "client"}});
        // Set per test because conversions fall back to the system code page; tests below change
        // it again.
        rtl::SetSystemCodePage(936);
    }
    std::string LibStrsLog() const { return ReadFile(Folder() + "client/Log/Alert_libstrs_" + TodayStamp() + ".log"); }
};

TEST_F(CodePageTest, TextsKeepWhatTheCodePageHolds) {
    // Characters the code page can't hold become one '?' each. WideToAnsi stops at an embedded
    // NUL, while AnsiToWide keeps all three bytes of "a\0b".
    EXPECT_EQ(WideToAnsi("汉字", 936), "汉字");
    EXPECT_EQ(WideToAnsi("汉字", 1252), "??");
    EXPECT_EQ(WideToAnsi(std::string("a\0b", 3), 936), "a");
    EXPECT_EQ(AnsiToWide("汉字", 950), "?字");
    EXPECT_EQ(AnsiToWide(std::string("a\0b", 3), 936), std::string("a\0b", 3));
    // A code page that cannot be converted to stands for the system code page.
    rtl::SetSystemCodePage(1252);
    // Code page 12345 can't be used, so 1252 applies: the first character becomes '?' and é
    // survives.
    EXPECT_EQ(WideToAnsi("汉é", 12345), "?é");
    EXPECT_EQ(AnsiToWide("汉é", 12345), "?é");
}

TEST_F(CodePageTest, VariantToAnsiConvertsOnlyWideStrings) {
    // The wide string inside the array becomes ansi; the number is left alone.
    EXPECT_EQ(VariantToAnsi(Variant::ArrayOf({Variant(5), Variant("汉字")}), 936),
              Variant::ArrayOf({Variant(5), Variant::Ansi("汉字")}));
    // One dimension: nested arrays are walked too; ansi strings stay as they are.
    EXPECT_EQ(VariantToAnsi(Variant::ArrayOf({Variant("汉"), Variant::ArrayOf({Variant("字"), Variant::Ansi("x汉")})}), 1252),
              Variant::ArrayOf({Variant::Ansi("?"), Variant::ArrayOf({Variant::Ansi("?"), Variant::Ansi("x汉")})}));
    // Two dimensions: only the array's own elements.
    Variant grid = Variant::CreateArray({ArrayBound{0, 1}, ArrayBound{1, 1}});
    // Only this element is converted; the nested array set next keeps its wide string.
    grid.At({0, 1}) = Variant("汉");
    grid.At({1, 1}) = Variant::ArrayOf({Variant("汉")});
    Variant expectedGrid = grid;
    expectedGrid.At({0, 1}) = Variant::Ansi("?");
    EXPECT_EQ(VariantToAnsi(grid, 1252), expectedGrid);
    // Three dimensions stay.
    Variant cube = Variant::CreateArray({ArrayBound{0, 0}, ArrayBound{0, 0}, ArrayBound{0, 0}});
    // Even this wide string survives, since the three-dimensional array comes back unchanged.
    cube.At({0, 0, 0}) = Variant("汉");
    EXPECT_EQ(VariantToAnsi(cube, 1252), cube);
}

TEST_F(CodePageTest, VariantToAnsiMakesSingleStringsAnsi) {
    struct Case {
        Variant value;
        Variant expected;
    };
    // An empty wide string still becomes an ansi string; unassigned, Null and numeric values come
    // back as they are.
    const Case cases[] = {
        {Variant("汉字"), Variant::Ansi("汉字")},
        {Variant::Ansi("汉字"), Variant::Ansi("汉字")},
        {Variant(""), Variant::Ansi("")},
        {Variant(), Variant()},
        {Variant::Null(), Variant::Null()},
        {Variant(2.5), Variant(2.5)},
    };
    for (const auto& c : cases) EXPECT_EQ(VariantToAnsi(c.value, 936), c.expected) << Variant::TypeName(c.value.Type());
    // An ansi string is itself passed through the code page: in 1252 its first character becomes
    // '?'.
    EXPECT_EQ(VariantToAnsi(Variant::Ansi("汉a"), 1252), Variant::Ansi("?a"));
}

TEST_F(CodePageTest, VariantToWideReadsStringsFromTheCodePage) {
    EXPECT_EQ(VariantToWide(Variant::Ansi("汉字"), 936), Variant("汉字"));
    EXPECT_EQ(VariantToWide(Variant("汉字"), 950), Variant("?字"));
    EXPECT_EQ(VariantToWide(Variant(7), 936), Variant(7));
    // Inside arrays, ansi elements are kept, while wide ones, nested included, go through the code
    // page like the single wide string above.
    EXPECT_EQ(VariantToWide(Variant::ArrayOf({Variant::Ansi("汉"), Variant("汉"), Variant::ArrayOf({Variant("汉")})}), 950),
              Variant::ArrayOf({Variant::Ansi("汉"), Variant("?"), Variant::ArrayOf({Variant("?")})}));
}

TEST_F(CodePageTest, FailureLeavesTheValueAndIsLogged) {
    // With the system code page unusable too there is no fallback: each value is returned
    // unchanged, and each function logs its own line naming the code page.
    rtl::SetSystemCodePage(12345);
    const Variant request = Variant::ArrayOf({Variant("a"), Variant(1)});
    EXPECT_EQ(VariantToAnsi(request, 12345), request);
    EXPECT_EQ(VariantToWide(Variant::Ansi("b"), 12345), Variant::Ansi("b"));
    const std::string log = LibStrsLog();
    EXPECT_THAT(log, HasSubstr("] LINE[2735] Unsupported code page 12345\r\n"));
    EXPECT_THAT(log, HasSubstr("] LINE[115] Unsupported code page 12345\r\n"));
}

TEST_F(CodePageTest, LongTempFolderIsTheSystemTemporaryFolder) {
    // The temp folder is the fixture's tmp folder, in native path form.
    EXPECT_EQ(GetLongTempFolder(), TempDir());
    EXPECT_EQ(GetLongTempFolder(), os::NativePath(Folder() + "tmp/"));
}

}  // namespace
