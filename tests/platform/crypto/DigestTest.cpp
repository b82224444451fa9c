#include "platform/crypto/Digest.h"

#include <gtest/gtest.h>

namespace {

TEST(DigestTest, KnownAnswers) {
    EXPECT_EQ(crypto::Hex(crypto::Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // RFC 4231, test case 2.
    EXPECT_EQ(crypto::Hex(crypto::HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(DigestTest, HexRoundTripsAndRefusesMalformedText) {
    const std::string bytes("\x00\x7f\x80\xff", 4);
    EXPECT_EQ(crypto::FromHex(crypto::Hex(bytes)), bytes);
    EXPECT_EQ(crypto::FromHex("ABcd"), "\xab\xcd");
    for (const char* bad : {"abc", "zz", "0g"}) EXPECT_THROW(crypto::FromHex(bad), crypto::ECryptoError) << bad;
}

TEST(DigestTest, RandomBytesDifferAndEqualityIsExact) {
    EXPECT_EQ(crypto::RandomBytes(16).size(), 16u);
    EXPECT_NE(crypto::RandomBytes(16), crypto::RandomBytes(16));
    EXPECT_TRUE(crypto::ConstantTimeEqual("abc", "abc"));
    EXPECT_FALSE(crypto::ConstantTimeEqual("abc", "abd"));
    EXPECT_FALSE(crypto::ConstantTimeEqual("abc", "ab"));
}

}  // namespace
