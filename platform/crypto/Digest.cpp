/*
 * Wraps OpenSSL for SHA-256, HMAC-SHA-256 and random bytes, and adds hexadecimal conversion and a
 * comparison whose time does not depend on where texts differ. Each OpenSSL failure goes through
 * Fail, which turns the library's queued error into an ECryptoError; malformed hexadecimal raises
 * the same type directly.
 */
#include "platform/crypto/Digest.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace crypto {
namespace {

// Takes the oldest queued OpenSSL error for the text and empties the queue, so a later failure
// does not report this stale reason.
[[noreturn]] void Fail(const char* what) {
    const unsigned long code = ERR_get_error();
    char reason[256] = "unknown reason";
    if (code != 0) ERR_error_string_n(code, reason, sizeof reason);
    ERR_clear_error();
    throw ECryptoError(std::string(what) + " failed: " + reason);
}

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string Sha256(std::string_view data) {
    // The output length is fixed at 32 bytes, so the length OpenSSL reports is not needed.
    std::string digest(kSha256Size, '\0');
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), reinterpret_cast<unsigned char*>(digest.data()), &length, EVP_sha256(),
                   nullptr) != 1)
        Fail("SHA-256");
    return digest;
}

std::string HmacSha256(std::string_view key, std::string_view data) {
    std::string mac(kSha256Size, '\0');
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), Bytes(data), data.size(),
              reinterpret_cast<unsigned char*>(mac.data()), &length))
        Fail("HMAC-SHA-256");
    return mac;
}

std::string RandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    // A zero count returns the empty text without calling OpenSSL.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
        Fail("Reading random bytes");
    return bytes;
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        // High nibble first, e.g. byte 0xA5 gives "a5".
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

std::string FromHex(std::string_view text) {
    if (text.size() % 2 != 0) throw ECryptoError("An odd number of hexadecimal digits");
    std::string bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) throw ECryptoError("\"" + std::string(text) + "\" is not hexadecimal");
        // Either case is accepted, e.g. "A5" and "a5" both give 10 * 16 + 5 = 165.
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
    // Texts of different lengths return at once, so only their lengths can show in the timing.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace crypto
