/*
 * Exercises the rtl string helpers with gtest: ASCII and Unicode-aware case mapping, trimming,
 * case-insensitive comparison, integer and float conversion in both directions, editing helpers,
 * and the Format family. Most tests fill a table of inputs and expected results, then loop over it
 * and stream the input into the failure message so that a failing row names itself. Failed
 * conversions are checked two ways: the Try variant must return false and leave its out-value
 * alone, and the throwing variant must raise EConvertError with a fixed message. The tests share
 * no state and can run in any order.
 */
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace rtl;

// ---- Case -----------------------------------------------------------------

TEST(StrCase, PlainVersionsChangeAsciiLettersOnly) {
    // The plain versions change only the bytes a-z and A-Z, so every multibyte UTF-8 letter must
    // come back byte for byte.
    EXPECT_EQ(UpperCase("abc xyz 09 éß银"), "ABC XYZ 09 éß银");
    EXPECT_EQ(LowerCase("ABC XYZ 09 ÉÀ银"), "abc xyz 09 ÉÀ银");
}

TEST(StrCase, AnsiVersionsMapLettersBothWays) {
    struct Pair {
        const char* lower;
        const char* upper;
    };
    // The rows cover Latin-1, Latin Extended-A, Greek, Cyrillic and full-width letters; the last
    // row checks that caseless CJK characters survive between ASCII letters that are mapped.
    const Pair pairs[] = {
        {"abc", "ABC"},
        {"éàüçñøþ", "ÉÀÜÇÑØÞ"},
        {"ÿ", "Ÿ"},                // lower case in Latin-1, upper case beyond it
        {"āăąćłńőœšźżž", "ĀĂĄĆŁŃŐŒŠŹŻŽ"},
        {"ĳ", "Ĳ"},
        {"αβγω", "ΑΒΓΩ"},
        {"привет ёж", "ПРИВЕТ ЁЖ"},
        {"ａｂｚ", "ＡＢＺ"},        // full-width
        {"银行abc账号", "银行ABC账号"},
    };
    // Each pair is checked four ways: the mapping in each direction, and that text already in the
    // target case stays unchanged.
    for (const auto& p : pairs) {
        EXPECT_EQ(AnsiUpperCase(p.lower), p.upper) << p.lower;
        EXPECT_EQ(AnsiLowerCase(p.upper), p.lower) << p.upper;
        EXPECT_EQ(AnsiUpperCase(p.upper), p.upper) << "upper case stays: " << p.upper;
        EXPECT_EQ(AnsiLowerCase(p.lower), p.lower) << "lower case stays: " << p.lower;
    }
}

TEST(StrCase, AnsiVersionsKeepWhatHasNoSimpleCounterpart) {
    const char* unchanged[] = {
        "ß",            // no single upper-case letter
        "×÷µ",          // signs and the micro sign
        "ıİĸŉſ",        // letters whose case partner changes the byte length or does not exist
        "1234 !?",
        "银行账号",
        "\xff\xfe",     // invalid UTF-8
        "a\xc3",        // a sequence cut off at the end
        "\xc3(",        // a lead byte followed by no continuation
    };
    // Equality with the ASCII-only results shows that the Ansi versions alter nothing here except
    // ASCII letters, and that invalid or truncated UTF-8 is neither dropped nor rewritten.
    for (const char* text : unchanged) {
        const std::string upper = AnsiUpperCase(text);
        const std::string lower = AnsiLowerCase(text);
        EXPECT_EQ(upper, UpperCase(text)) << text;
        EXPECT_EQ(lower, LowerCase(text)) << text;
    }
    // Final sigma maps up to Σ, but Σ maps down to σ, so this mapping is one-way and cannot go
    // into the pairs table, whose rows are checked in both directions.
    EXPECT_EQ(AnsiUpperCase("ς"), "Σ");  // final sigma
    EXPECT_EQ(AnsiLowerCase("Σ"), "σ");
}

// ---- Trimming and comparing -----------------------------------------------

TEST(StrTrim, RemovesBlanksAndControlCharacters) {
    struct Case {
        const char* text;
        const char* both;
        const char* left;
        const char* right;
    };
    // Tab, CR, LF and \x01 count as trimmable. A blank-only string trims to empty. The UTF-8 bytes
    // of 银行 are all at least 0x80, so they are kept.
    const Case cases[] = {
        {"  a b  ", "a b", "a b  ", "  a b"},
        {"\t\r\na\x01", "a", "a\x01", "\t\r\na"},
        {"", "", "", ""},
        {" \t ", "", "", ""},
        {" 银行 ", "银行", "银行 ", " 银行"},
        {"x", "x", "x", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.text), c.both) << "[" << c.text << "]";
        EXPECT_EQ(TrimLeft(c.text), c.left) << "[" << c.text << "]";
        EXPECT_EQ(TrimRight(c.text), c.right) << "[" << c.text << "]";
    }
}

TEST(StrCompare, CaseInsensitiveComparisons) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Folding to upper case decides the "_" row: 'a' becomes 0x41, which is below '_' at 0x5F, so
    // "_" sorts after it. É is C3 89 and é is C3 A9, and without folding 0x89 < 0xA9 gives -1.
    const Case cases[] = {
        {"abc", "ABC", 0}, {"a", "b", -1}, {"B", "a", 1}, {"ab", "abc", -1}, {"abc", "AB", 1},
        {"", "", 0},       {"_", "a", 1},  // letters compare as upper case
        {"É", "é", -1},    // ASCII only: the bytes of É sort first
    };
    for (const auto& c : cases) {
        const int result = CompareText(c.a, c.b);
        // Only the sign is compared, because CompareText may return any magnitude; a result of 7,
        // for example, maps to 1 - 0 = 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(SameText(c.a, c.b), c.sign == 0) << c.a << " vs " << c.b;
    }
    // AnsiSameText folds case beyond ASCII but does not strip accents, so "ete" and "été" still
    // differ.
    EXPECT_TRUE(AnsiSameText("Éte", "éTE"));
    EXPECT_FALSE(AnsiSameText("ete", "été"));
}

TEST(StrCompare, StartsAndEndsText) {
    struct Case {
        const char* sub;
        const char* text;
        bool starts;
        bool ends;
    };
    // An empty sub matches at both ends, and a sub longer than the text never matches. The É rows
    // need Unicode-aware folding.
    const Case cases[] = {
        {"AB", "abcab", true, true}, {"abcd", "abc", false, false}, {"", "x", true, true},
        {"x", "", false, false},     {"ÉT", "été", true, false},   {"TÉ", "été", false, true},
        {"银", "银行", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StartsText(c.sub, c.text), c.starts) << c.sub << " in " << c.text;
        EXPECT_EQ(EndsText(c.sub, c.text), c.ends) << c.sub << " in " << c.text;
    }
}

// ---- Numbers --------------------------------------------------------------

TEST(StrNumbers, IntToStrAndIntToHex) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-42), "-42");
    // This value has no positive int64 counterpart, so negating it before emitting digits would
    // overflow.
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    // The second argument is a minimum digit count padded with zeros. Longer values are not cut,
    // so 0x1234ABCD with 2 still gives eight digits.
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0, 0), "0");
    EXPECT_EQ(IntToHex(0x1234ABCD, 2), "1234ABCD");
    // Negative values print as two's complement at the width of the argument type: eight digits
    // for int, sixteen for int64, four for int16 (-2 gives FFFE).
    EXPECT_EQ(IntToHex(-1, 1), "FFFFFFFF");
    EXPECT_EQ(IntToHex(std::int64_t{-1}, 1), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(std::int16_t{-2}, 1), "FFFE");
    EXPECT_EQ(IntToHex(std::uint8_t{200}, 4), "00C8");
}

TEST(StrNumbers, StrToIntAcceptsDecimalAndHexadecimal) {
    struct Case {
        const char* text;
        int value;
    };
    // The prefixes "$" and "0x" select hex. A hex text may use all 32 bits and wraps, so $FFFFFFFF
    // gives -1, while a decimal text must fit in int.
    const Case cases[] = {
        {"123", 123},        {" 42", 42},          {"-7", -7},           {"+7", 7},
        {"0", 0},            {"007", 7},           {"$FF", 255},         {"0x1f", 31},
        {"-$10", -16},       {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"$FFFFFFFF", -1},   {"$7FFFFFFF", 2147483647},
    };
    for (const auto& c : cases) {
        int value = 0;
        // Both the Try form and the throwing form are checked against the same table.
        EXPECT_TRUE(TryStrToInt(c.text, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    }
}

TEST(StrNumbers, StrToIntRefusesEverythingElse) {
    // Each row fails for its own reason: trailing blank, decimal point, exponent, group separator,
    // one past either end of int, a sign or prefix with no digits, doubled or spaced sign, nine
    // hex digits, full-width digits, or trailing letters.
    const char* cases[] = {
        "", " ", "abc", "12 ", "1.5", "1e3", "1,000", "2147483648", "-2147483649", "$", "0x", "-", "+",
        "--1", "- 1", "$100000000", "１２", "12a",
    };
    for (const char* text : cases) {
        // Presetting 99 proves that a failed parse never writes the out-value.
        int value = 99;
        EXPECT_FALSE(TryStrToInt(text, value)) << "[" << text << "]";
        EXPECT_EQ(value, 99) << "a failed parse leaves the value: " << text;
        EXPECT_EQ(StrToIntDef(text, -5), -5) << text;
        EXPECT_THROW(StrToInt(text), EConvertError) << text;
    }
    try {
        StrToInt("abc");
        FAIL() << "expected an error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
    }
}

TEST(StrNumbers, FloatToStrUsesFifteenSignificantDigits) {
    struct Case {
        double value;
        const char* text;
    };
    // With fifteen significant digits, 0.1 + 0.2 rounds to "0.3". Exponent form appears once the
    // integer part needs sixteen digits (1e15) or the value drops below 0.0001. Negative zero
    // prints as "0".
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {-2.25, "-2.25"},
        {100, "100"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-1.5e-7, "-1.5E-7"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.text;
}

TEST(StrNumbers, StrToFloatReadsDecimalNumbersWithAPoint) {
    struct Case {
        const char* text;
        double value;
    };
    // Blanks on either side are accepted, and the point may have digits on only one side. The
    // invalid list rejects a comma separator, the words inf and nan, hex, a dangling exponent, and
    // 1e999, which is out of range.
    const Case valid[] = {
        {"1.5", 1.5}, {" -2.5 ", -2.5}, {"+3", 3}, {".5", 0.5}, {"5.", 5}, {"1e3", 1000},
        {"1.5E-7", 1.5e-7}, {"007", 7}, {"-0", 0},
    };
    for (const auto& c : valid) {
        double value = 0;
        EXPECT_TRUE(TryStrToFloat(c.text, value)) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value) << c.text;
    }
    const char* invalid[] = {"", " ", "1,5", "abc", "1e", "e5", ".", "1.2.3", "inf", "nan", "0x10", "1e999", "- 1", "1 2", "+-1"};
    for (const char* text : invalid) {
        // 9.5 is preset to prove that a failed parse leaves the value untouched.
        double value = 9.5;
        EXPECT_FALSE(TryStrToFloat(text, value)) << "[" << text << "]";
        EXPECT_EQ(value, 9.5) << text;
    }
    try {
        StrToFloat("1,5");
        FAIL() << "expected an error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'1,5' is not a valid floating point value");
    }
}

// ---- Editing --------------------------------------------------------------

TEST(StrEditing, QuotedStrDoublesQuotes) {
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(QuotedStr(""), "''");
    // Each of the two inner quotes is doubled to give four, then the wrapping pair makes six.
    EXPECT_EQ(QuotedStr("''"), "''''''");
}

TEST(StrEditing, StringReplace) {
    struct Case {
        const char* text;
        const char* oldPattern;
        const char* newPattern;
        TReplaceFlags flags;
        const char* expected;
    };
    // Without rfReplaceAll only the first match changes. rfIgnoreCase also folds non-ASCII text.
    // Matching runs left to right without overlap, so "aaa" with "aa" gives "b" plus the leftover
    // "a". An empty pattern returns the text unchanged.
    const Case cases[] = {
        {"a-b-c", "-", "+", rfNone, "a+b-c"},
        {"a-b-c", "-", "+", rfReplaceAll, "a+b+c"},
        {"a-b-c", "-", "", rfReplaceAll, "abc"},
        {"Abc abc", "a", "x", rfReplaceAll, "Abc xbc"},
        {"Hello hello", "HELLO", "x", rfReplaceAll | rfIgnoreCase, "x x"},
        {"Hello hello", "HELLO", "x", rfIgnoreCase, "x hello"},
        {"ÉTÉ été", "été", "x", rfReplaceAll | rfIgnoreCase, "x x"},
        {"银行ABC银行", "银行", "bank", rfReplaceAll, "bankABCbank"},
        {"aa", "a", "aa", rfReplaceAll, "aaaa"},   // the replacement is not searched again
        {"aaa", "aa", "b", rfReplaceAll, "ba"},
        {"abc", "", "x", rfReplaceAll, "abc"},
        {"abc", "x", "y", rfReplaceAll, "abc"},
        {"", "x", "y", rfReplaceAll, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringReplace(c.text, c.oldPattern, c.newPattern, c.flags), c.expected) << c.text << " / " << c.oldPattern;
}

TEST(StrEditing, PosIsOneBasedAndZeroWhenAbsent) {
    struct Case {
        const char* sub;
        const char* text;
        int offset;
        int position;
    };
    // Positions count bytes: "银" in "中银" is at 4 because 中 takes three bytes. An offset below 1 or
    // past the end, an empty sub, or an empty text gives 0.
    const Case cases[] = {
        {"b", "abc", 1, 2},   {"abc", "abc", 1, 1}, {"x", "abc", 1, 0},   {"", "abc", 1, 0},
        {"a", "", 1, 0},      {"abcd", "abc", 1, 0}, {"a", "aba", 2, 3},  {"a", "aba", 3, 3},
        {"a", "aba", 4, 0},   {"a", "aba", 0, 0},   {"a", "aba", -1, 0},  {"银", "中银", 1, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pos(c.sub, c.text, c.offset), c.position) << c.sub << " in " << c.text << " from " << c.offset;
}

TEST(StrEditing, CopyIsOneBasedAndClipped) {
    struct Case {
        int index;
        int count;
        const char* expected;
    };
    // An index below 1 is treated as 1, which is why 0 and -5 both give "ab". The count is clipped
    // at the end, and an index past the end or a count of zero or less gives an empty result.
    const Case cases[] = {
        {2, 3, "bcd"}, {1, 6, "abcdef"}, {0, 2, "ab"}, {-5, 2, "ab"}, {5, 10, "ef"}, {6, 1, "f"},
        {7, 1, ""},    {100, 1, ""},     {2, 0, ""},   {2, -1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Copy("abcdef", c.index, c.count), c.expected) << c.index << ", " << c.count;
    // Without a count, Copy takes everything from the index to the end.
    EXPECT_EQ(Copy("abcdef", 3), "cdef");
    EXPECT_EQ(Copy("", 1, 1), "");
}

TEST(StrEditing, IncludeTrailingPathDelimiter) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // A trailing slash or backslash is kept as it is. Otherwise these rows add a backslash when
    // the path holds one and '/' when it holds none, and the empty path becomes "/".
    const Case cases[] = {
        {"C:\\Temp", "C:\\Temp\\"}, {"C:\\Temp\\", "C:\\Temp\\"}, {"/tmp", "/tmp/"},
        {"/tmp/", "/tmp/"},         {"C:\\Temp/", "C:\\Temp/"},   {"a/b\\c", "a/b\\c\\"},
        {"Log", "Log/"},            {"", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(IncludeTrailingPathDelimiter(c.path), c.expected) << c.path;
}

// ---- Format ---------------------------------------------------------------

static_assert(!std::is_constructible_v<FormatArg, bool>, "a boolean is no Format argument");
// Both checks happen at compile time, so neither a bool nor a char can reach Format and be taken
// silently as an integer.
static_assert(!std::is_constructible_v<FormatArg, char>, "a single character is no Format argument");

TEST(StrFormat, Specifiers) {
    const std::string text = "abc";
    const char* nothing = nullptr;
    struct Case {
        std::string actual;
        const char* expected;
    };
    // A %d precision sets the minimum digit count with the sign outside the padding, so -5 with
    // %.3d gives "-005". %f defaults to two decimals, and a null char pointer formats as empty.
    // Width and precision for %s count UTF-8 characters: "%4s" pads the six-byte 银行 with two
    // spaces.
    const Case cases[] = {
        {Format("plain"), "plain"},
        {Format("%d", 42), "42"},
        {Format("%D", -42), "-42"},
        {Format("%.2d", 5), "05"},
        {Format("%.3d", -5), "-005"},
        {Format("%.1d", 123), "123"},
        {Format("%5d|%-5d|", 42, 42), "   42|42   |"},
        {Format("%d", std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {Format("%d", std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {Format("%x", 255), "FF"},
        {Format("%.4x", 255), "00FF"},
        {Format("%x", -1), "FFFFFFFF"},
        {Format("%x", std::int64_t{-1}), "FFFFFFFFFFFFFFFF"},
        {Format("%s", text), "abc"},
        {Format("%s|%s", "lit", std::string_view("view")), "lit|view"},
        {Format("[%s]", nothing), "[]"},
        {Format("%5s|%-5s|", "ab", "ab"), "   ab|ab   |"},
        {Format("%.2s", "abcdef"), "ab"},
        {Format("%.1s|%4s", "银行", "银行"), "银|  银行"},  // characters, not bytes
        {Format("%f", 1.5), "1.50"},
        {Format("%.2f", 3.14159), "3.14"},
        {Format("%.0f", 2.6), "3"},
        {Format("%8.3f|", 1.5f), "   1.500|"},
        {Format("100%%"), "100%"},
        {Format("%d%%", 5), "5%"},
        {Format("%.4d%s%.2d%s%.2d", 2003, "/", 5, "/", 7), "2003/05/07"},
        {Format("%.3d", 92), "092"},
        {Format("%d", 1, 2), "1"},   // arguments beyond those used are ignored
        {Format("%s: %d (%s)", "a", 1, std::string("b")), "a: 1 (b)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(StrFormat, MismatchesAndBadFormatsRaise) {
    // The rows cover type mismatches, an unknown specifier, a trailing %, a width with no type,
    // '*' widths, an oversized width, and too few arguments.
    const std::function<std::string()> cases[] = {
        [] { return Format("%d", "x"); },
        [] { return Format("%d", 1.5); },
        [] { return Format("%s", 5); },
        [] { return Format("%f", 5); },
        [] { return Format("%x", 1.0); },
        [] { return Format("%q", 1); },
        [] { return Format("abc %", 1); },
        [] { return Format("%5", 1); },
        [] { return Format("%*d", 1); },
        [] { return Format("%99999d", 1); },
        [] { return Format("%d"); },
        [] { return Format("%d %d", 1); },
    };
    // The index is streamed because a lambda gives no readable text to identify the failing row.
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_THROW(cases[i](), EConvertError) << "case " << i;
    try {
        Format("%d", "x");
        FAIL() << "expected an error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Format '%d' invalid or incompatible with argument");
    }
    try {
        Format("%d %d", 1);
        FAIL() << "expected an error";
    } catch (const EConvertError& e) {
        // A missing argument gives a different message from a mismatch, and it quotes the whole
        // format string.
        EXPECT_EQ(e.Message(), "No argument for format '%d %d'");
    }
}

TEST(StrFormat, ArgumentListsBuiltAtRunTime) {
    // FormatList takes arguments collected at run time, here a std::string and an int, instead of
    // a fixed parameter pack.
    std::vector<FormatArg> args;
    const std::string name = "ACCOUNT";
    args.emplace_back(name);
    args.emplace_back(3);
    EXPECT_EQ(FormatList("%s has %d rows", args), "ACCOUNT has 3 rows");
}

}  // namespace
