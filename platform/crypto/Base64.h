#pragma once
// Base64 (RFC 4648, with padding, no line breaks).

#include <string>
#include <string_view>

namespace crypto {

std::string Base64Encode(std::string_view bytes);
// ECryptoError for anything but well-formed, padded base64.
std::string Base64Decode(std::string_view text);

}  // namespace crypto
