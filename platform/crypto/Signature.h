#pragma once
// Ed25519 signatures. Keys and signatures are raw bytes in a std::string: a
// private key is its 32-byte seed, a public key 32 bytes, a signature 64
// bytes. A private key is stored in a PEM file (PKCS #8, as OpenSSL's own
// tools write it) that only its owner may read.

#include "platform/crypto/Digest.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace crypto {

constexpr std::size_t kEd25519KeySize = 32;
constexpr std::size_t kEd25519SignatureSize = 64;

// A new private key from the operating system's random source.
std::string NewEd25519PrivateKey();

// The public key of a private key; ECryptoError for a key of the wrong size.
std::string Ed25519PublicKey(std::string_view privateKey);

std::string Ed25519Sign(std::string_view privateKey, std::string_view message);

// Whether the signature is the key's signature of the message. False for a
// signature of the wrong size; ECryptoError for a public key of the wrong size.
bool Ed25519Verify(std::string_view publicKey, std::string_view message, std::string_view signature);

// The private key as PEM text, and back; ECryptoError for text that holds no
// Ed25519 private key.
std::string Ed25519PrivateKeyToPem(std::string_view privateKey);
std::string Ed25519PrivateKeyFromPem(std::string_view pem);

// Writes the key as PEM to a new file that only its owner can read and
// write; refuses (ECryptoError) an existing name, a link among them.
void WriteEd25519PrivateKeyFile(const std::string& file, std::string_view privateKey);
// The private key of a PEM file; ECryptoError when it cannot be read or holds none.
std::string ReadEd25519PrivateKeyFile(const std::string& file);

}  // namespace crypto
