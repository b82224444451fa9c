/*
 * Tests conversion between UTF-8 text and code-page bytes. Cases cover exact round trips with
 * their byte counts, and the replacement by '?' or an EConvertError for characters a page cannot
 * hold or bytes that cannot be decoded. Unknown code pages, the process-wide system code page and
 * the UTF-8 check are tested as well.
 */
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

namespace {

using namespace rtl;

// The expected encoded length: one byte per character in the single-byte pages, two per Han
// character in GBK and Big5.
struct RoundTripCase {
    const char* text;
    int codePage;
    std::size_t bytes;
};

TEST(CodePage, RoundTripsTextTheCodePageHolds) {
    const RoundTripCase cases[] = {
        {"abc", CP_GBK, 3},
        {"银行账号", CP_GBK, 8},
        {"銀行帳號", CP_BIG5, 8},
        {"café", CP_WESTERN, 4},
        {"café", CP_ENGLISH, 4},
        {"", CP_GBK, 0},
    };
    for (const auto& c : cases) {
        // The third argument true asks for strict conversion, so any loss raises instead of
        // passing unnoticed.
        std::string bytes = ToCodePage(c.text, c.codePage, true);
        EXPECT_EQ(bytes.size(), c.bytes) << c.text;
        EXPECT_EQ(FromCodePage(bytes, c.codePage, true), c.text) << c.text;
        EXPECT_EQ(ByteLength(c.text, c.codePage), c.bytes) << c.text;
    }
}

TEST(CodePage, CharacterTheCodePageCannotHoldBecomesQuestionMark) {
    // AnsiRoundTrip encodes and then decodes, so a character the page lacks comes back as '?'.
    EXPECT_EQ(AnsiRoundTrip("a银b", CP_WESTERN), "a?b");
    EXPECT_EQ(AnsiRoundTrip("银行", CP_GBK), "银行");
    EXPECT_THROW(ToCodePage("a银b", CP_WESTERN, true), EConvertError);
}

TEST(CodePage, UndecodableBytesGiveQuestionMarkOrAClearError) {
    const std::string broken = std::string("ok") + "\xff" + "x";
    // Without the strict flag a bad byte becomes '?' and decoding goes on.
    EXPECT_EQ(FromCodePage(broken, CP_GBK), "ok?x");
    try {
        FromCodePage(broken, CP_GBK, true);
        FAIL() << "expected an error";
    } catch (const EConvertError& e) {
        // The strict error gives the offset of the bad byte counting from zero, so after the two
        // bytes "ok" it is byte 2.
        EXPECT_NE(e.Message().find("at byte 2"), std::string::npos) << e.Message();
    }
    // A lead byte cut off at the end of the input.
    EXPECT_EQ(FromCodePage("a\xd2", CP_GBK), "a?");
    // Invalid UTF-8 on the way out.
    EXPECT_EQ(ToCodePage("a\xc3", CP_GBK), "a?");
    // A broken lead byte loses only itself, not the characters after it.
    EXPECT_EQ(ToCodePage("a\xc3z", CP_GBK), "a?z");
    // Decoding as UTF-8 loses the same single byte and keeps the 'z' after it.
    EXPECT_EQ(FromCodePage("a\xc3z", CP_UTF8), "a?z");
}

TEST(CodePage, UnknownCodePageIsAnError) {
    EXPECT_THROW(ToCodePage("x", 12345), EConvertError);
}

TEST(CodePage, SystemCodePageCanBeSetForTheProcess) {
    // The setting is process-wide, so the old one is put back at the end. EXPECT rather than
    // ASSERT makes sure that restore is reached.
    int before = SystemCodePage();
    SetSystemCodePage(CP_BIG5);
    EXPECT_EQ(SystemCodePage(), CP_BIG5);
    EXPECT_EQ(ToAnsi("銀").size(), 2u);
    SetSystemCodePage(before);
}

TEST(CodePage, ValidatesUtf8) {
    EXPECT_TRUE(IsValidUtf8("银行 abc"));
    // A lead byte followed by too few continuation bytes, and a lone continuation byte, are both
    // invalid.
    EXPECT_FALSE(IsValidUtf8("\xe9\x93"));
    EXPECT_FALSE(IsValidUtf8("\x80"));
}

}  // namespace
