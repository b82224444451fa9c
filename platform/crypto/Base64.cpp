/*
 * Converts bytes to padded base64 text and back through OpenSSL's block encoder and decoder, which
 * neither add nor accept line breaks. Decoding checks the text's shape first, then trims the zero
 * bytes the decoder yields for '=' padding.
 */
#include "platform/crypto/Base64.h"

#include "platform/crypto/Digest.h"

#include <openssl/evp.h>

namespace crypto {

std::string Base64Encode(std::string_view bytes) {
    // Every started group of three bytes becomes four characters, e.g. 5 bytes give 4 * ((5 + 2) /
    // 3) = 8.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

namespace {

bool IsBase64Digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Four-character groups of base64 digits, the last one ending in at most two "=".
bool IsWellFormed(std::string_view text) {
    if (text.size() % 4 != 0) return false;
    std::size_t digits = text.size();
    while (digits > 0 && text.size() - digits < 2 && text[digits - 1] == '=') --digits;
    // Padding is allowed only where the last group keeps two or three digits, as in "AB==" or
    // "ABC="; the loop before strips at most two '='.
    if (text.size() - digits > 0 && digits % 4 < 2) return false;
    for (std::size_t i = 0; i < digits; ++i)
        if (!IsBase64Digit(text[i])) return false;
    return true;
}

}  // namespace

std::string Base64Decode(std::string_view text) {
    if (!IsWellFormed(text)) throw ECryptoError("\"" + std::string(text) + "\" is not base64");
    std::string bytes(text.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0) throw ECryptoError("\"" + std::string(text) + "\" is not base64");
    // The block decoder counts the padding as zero bytes.
    std::size_t padding = 0;
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && padding < 2; --i) ++padding;
    // The decoder gives 3 bytes for every group, so a 4-character text ending in "==" comes back
    // as 3 bytes, of which 3 - 2 = 1 is kept.
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

}  // namespace crypto
