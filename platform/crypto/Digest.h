#pragma once
// Digests, message authentication codes and random bytes. Every function
// takes and gives raw bytes in a std::string; Hex and FromHex convert for
// storage in texts.

#include "platform/rtl/SysUtils.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace crypto {

// A cryptographic operation failed (OpenSSL's reason in the text), or a
// stored value is malformed.
class ECryptoError : public rtl::Exception {
public:
    using Exception::Exception;
};

constexpr std::size_t kSha256Size = 32;

std::string Sha256(std::string_view data);
std::string HmacSha256(std::string_view key, std::string_view data);

// Bytes from the operating system's random source.
std::string RandomBytes(std::size_t count);

// Lower-case hexadecimal digits of the bytes; FromHex raises ECryptoError for
// anything but an even number of hexadecimal digits.
std::string Hex(std::string_view bytes);
std::string FromHex(std::string_view text);

// Compares in time that does not depend on where the texts differ.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

}  // namespace crypto
