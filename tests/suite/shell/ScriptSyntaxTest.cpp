/*
 * Checks the script syntax helpers on their own. SplitScriptWords turns a line into words,
 * TryParseKey reads a key name with its modifiers, and TryParseModalResult reads an answer name.
 * Each table of cases runs under SCOPED_TRACE, so a failure names its input.
 */
#include "suite/shell/ScriptSyntax.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

using TWords = std::vector<std::string>;

TEST(ScriptSyntaxTest, SplitsLinesIntoWords) {
    const struct {
        const char* line;
        TWords words;
    } cases[] = {
        {"session DS VXDEMO DEMO", {"session", "DS", "VXDEMO", "DEMO"}},
        {"  type\ted01   A001  ", {"type", "ed01", "A001"}},
        {"type ed01 \"two words\"", {"type", "ed01", "two words"}},
        {"type ed01 \"\"", {"type", "ed01", ""}},
        {"type ed01 \"say \\\"hi\\\" \\\\ bye\"", {"type", "ed01", "say \"hi\" \\ bye"}},
        {"type ed01 a#b", {"type", "ed01", "a#b"}},
        {"# a comment", {}},
        {"   #indented comment", {}},
        {"", {}},
        {"type ed01 银行", {"type", "ed01", "银行"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitScriptWords(c.line), c.words);
    }
}

TEST(ScriptSyntaxTest, RefusesBrokenQuotes) {
    // An unclosed quote, an unknown escape, and text glued to a closing quote all throw
    // EScriptError instead of yielding words.
    for (const char* line : {"type ed01 \"open", "type ed01 \"bad \\x escape\"", "type ed01 \"a\"b"}) {
        SCOPED_TRACE(line);
        EXPECT_THROW(SplitScriptWords(line), EScriptError);
    }
}

// Names ignore case, and modifiers are joined with "+". A single letter or digit yields its
// uppercase character code, so "a" gives 'A'.
TEST(ScriptSyntaxTest, ReadsKeyNamesWithModifiers) {
    const struct {
        const char* name;
        vcl::WORD key;
        vcl::TShiftState shift;
    } cases[] = {
        {"F2", vcl::VK_F2, {}},
        {"f12", vcl::VK_F12, {}},
        {"Enter", vcl::VK_RETURN, {}},
        {"esc", vcl::VK_ESCAPE, {}},
        {"Tab", vcl::VK_TAB, {}},
        {"Ctrl+Tab", vcl::VK_TAB, {vcl::ssCtrl}},
        {"Ctrl+Shift+Tab", vcl::VK_TAB, {vcl::ssCtrl, vcl::ssShift}},
        {"Ctrl+Alt+V", 'V', {vcl::ssCtrl, vcl::ssAlt}},
        {"a", 'A', {}},
        {"7", '7', {}},
        {"PgDn", vcl::VK_NEXT, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKeyStroke stroke;
        ASSERT_TRUE(TryParseKey(c.name, stroke));
        EXPECT_EQ(stroke.Key, c.key);
        EXPECT_EQ(stroke.Shift, c.shift);
    }
}

TEST(ScriptSyntaxTest, RefusesUnknownKeys) {
    // Function keys run only from F1 to F12. A "+" with nothing after it, an unknown modifier or
    // name, and two letters are all refused.
    for (const char* name : {"", "F0", "F13", "F2x", "Hyper+A", "Ctrl+", "+", "AB", "Ctrl+Nothing"}) {
        SCOPED_TRACE(name);
        TKeyStroke stroke;
        EXPECT_FALSE(TryParseKey(name, stroke));
    }
}

// Answer names ignore case, so "ok" reads as mrOk.
TEST(ScriptSyntaxTest, ReadsModalAnswers) {
    vcl::TModalResult result = vcl::mrNone;
    ASSERT_TRUE(TryParseModalResult("ok", result));
    EXPECT_EQ(result, vcl::mrOk);
    ASSERT_TRUE(TryParseModalResult("NoToAll", result));
    EXPECT_EQ(result, vcl::mrNoToAll);
    EXPECT_FALSE(TryParseModalResult("Maybe", result));
}

}  // namespace
}  // namespace shell
