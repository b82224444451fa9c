#include "platform/crypto/Signature.h"

#include "tests/platform/os/OsTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

// RFC 8032, section 7.1, test 2 (one-byte message).
const std::string kRfcPrivateKey =
    crypto::FromHex("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb");
const std::string kRfcPublicKey =
    crypto::FromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
const std::string kRfcSignature = crypto::FromHex(
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
    "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");

TEST(SignatureTest, KnownAnswer) {
    EXPECT_EQ(crypto::Ed25519PublicKey(kRfcPrivateKey), kRfcPublicKey);
    EXPECT_EQ(crypto::Ed25519Sign(kRfcPrivateKey, "\x72"), kRfcSignature);
    EXPECT_TRUE(crypto::Ed25519Verify(kRfcPublicKey, "\x72", kRfcSignature));
}

TEST(SignatureTest, OnlyTheKeysSignatureOfTheSameMessageVerifies) {
    const std::string key = crypto::NewEd25519PrivateKey();
    const std::string publicKey = crypto::Ed25519PublicKey(key);
    const std::string signature = crypto::Ed25519Sign(key, "package list");
    std::string flipped = signature;
    flipped[10] ^= 0x01;
    const struct {
        const char* label;
        std::string publicKey, message, signature;
        bool valid;
    } cases[] = {
        {"as signed", publicKey, "package list", signature, true},
        {"another message", publicKey, "package list.", signature, false},
        {"a changed signature", publicKey, "package list", flipped, false},
        {"another key", kRfcPublicKey, "package list", signature, false},
        {"a short signature", publicKey, "package list", signature.substr(0, 63), false},
        {"no signature", publicKey, "package list", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(crypto::Ed25519Verify(c.publicKey, c.message, c.signature), c.valid);
    }
    EXPECT_NE(crypto::NewEd25519PrivateKey(), key);
}

TEST(SignatureTest, KeysOfTheWrongSizeAreRefused) {
    EXPECT_THROW(crypto::Ed25519PublicKey("short"), crypto::ECryptoError);
    EXPECT_THROW(crypto::Ed25519Sign(std::string(33, 'k'), "m"), crypto::ECryptoError);
    EXPECT_THROW(crypto::Ed25519Verify("short", "m", kRfcSignature), crypto::ECryptoError);
}

TEST(SignatureTest, APemTextRoundTripsAndOtherTextIsRefused) {
    const std::string pem = crypto::Ed25519PrivateKeyToPem(kRfcPrivateKey);
    EXPECT_EQ(pem.rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);
    EXPECT_EQ(crypto::Ed25519PrivateKeyFromPem(pem), kRfcPrivateKey);
    for (const std::string& bad : {std::string(), std::string("not a key"), pem.substr(0, pem.size() / 2)}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(crypto::Ed25519PrivateKeyFromPem(bad), crypto::ECryptoError);
    }
}

class SignatureFileTest : public ostest::TempFolderTest {};

TEST_F(SignatureFileTest, AKeyFileIsTheOwnersOnlyAndNeverReplaced) {
    const std::string file = Folder() + "package.key";
    crypto::WriteEd25519PrivateKeyFile(file, kRfcPrivateKey);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(crypto::ReadEd25519PrivateKeyFile(file), kRfcPrivateKey);
    // Neither an existing file nor a link planted at the name is written through.
    EXPECT_THROW(crypto::WriteEd25519PrivateKeyFile(file, crypto::NewEd25519PrivateKey()), crypto::ECryptoError);
    EXPECT_EQ(crypto::ReadEd25519PrivateKeyFile(file), kRfcPrivateKey);
    const std::string link = Folder() + "link.key";
    std::filesystem::create_symlink(Folder() + "elsewhere.key", link);
    EXPECT_THROW(crypto::WriteEd25519PrivateKeyFile(link, kRfcPrivateKey), crypto::ECryptoError);
    EXPECT_FALSE(std::filesystem::exists(Folder() + "elsewhere.key"));
    EXPECT_THROW(crypto::ReadEd25519PrivateKeyFile(Folder() + "missing.key"), crypto::ECryptoError);
}

}  // namespace
