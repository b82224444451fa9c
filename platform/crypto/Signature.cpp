/*
 * Creates, signs with, verifies and stores Ed25519 keys, passed as raw 32-byte strings, on top of
 * OpenSSL's EVP interface. Each OpenSSL object is held by a unique_ptr with its own free function,
 * so it is released on every path, throws included. OpenSSL failures become ECryptoError through
 * Fail, and private keys travel to and from unencrypted PEM text and files.
 */
#include "platform/crypto/Signature.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace crypto {
namespace {

// Reports and then clears the oldest queued OpenSSL error, so no stale reason is left for a later
// call.
[[noreturn]] void Fail(const std::string& what) {
    const unsigned long code = ERR_get_error();
    char reason[256] = "unknown reason";
    if (code != 0) ERR_error_string_n(code, reason, sizeof reason);
    ERR_clear_error();
    throw ECryptoError(what + " failed: " + reason);
}

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

struct TKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using TKey = std::unique_ptr<EVP_PKEY, TKeyFree>;

struct TContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using TContext = std::unique_ptr<EVP_MD_CTX, TContextFree>;

struct TBioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using TBio = std::unique_ptr<BIO, TBioFree>;

void CheckKeySize(std::string_view key, const char* kind) {
    // E.g. a 31-byte key raises "An Ed25519 private key has 32 bytes, not 31" before OpenSSL sees
    // it.
    if (key.size() != kEd25519KeySize)
        throw ECryptoError(std::string("An Ed25519 ") + kind + " key has " + std::to_string(kEd25519KeySize) +
                           " bytes, not " + std::to_string(key.size()));
}

TKey PrivateKey(std::string_view privateKey) {
    CheckKeySize(privateKey, "private");
    TKey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, Bytes(privateKey), privateKey.size()));
    if (!key) Fail("Reading an Ed25519 private key");
    return key;
}

std::string RawPrivateKey(EVP_PKEY* key) {
    std::string raw(kEd25519KeySize, '\0');
    std::size_t length = raw.size();
    if (EVP_PKEY_get_raw_private_key(key, reinterpret_cast<unsigned char*>(raw.data()), &length) != 1 ||
        length != kEd25519KeySize)
        Fail("Reading an Ed25519 private key");
    return raw;
}

TContext NewContext() {
    TContext context(EVP_MD_CTX_new());
    if (!context) Fail("Making a signature context");
    return context;
}

}  // namespace

// Any 32 random bytes serve as an Ed25519 private key, a seed from which the key pair is derived.
std::string NewEd25519PrivateKey() { return RandomBytes(kEd25519KeySize); }

std::string Ed25519PublicKey(std::string_view privateKey) {
    const TKey key = PrivateKey(privateKey);
    std::string raw(kEd25519KeySize, '\0');
    std::size_t length = raw.size();
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1)
        Fail("Deriving an Ed25519 public key");
    return raw;
}

std::string Ed25519Sign(std::string_view privateKey, std::string_view message) {
    const TKey key = PrivateKey(privateKey);
    const TContext context = NewContext();
    std::string signature(kEd25519SignatureSize, '\0');
    std::size_t length = signature.size();
    // Ed25519 hashes internally, so no digest is named and the message is signed in one call
    // rather than by updates.
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, Bytes(message),
                       message.size()) != 1)
        Fail("Ed25519 signing");
    return signature;
}

bool Ed25519Verify(std::string_view publicKey, std::string_view message, std::string_view signature) {
    CheckKeySize(publicKey, "public");
    // A signature of wrong length simply fails to verify, while a public key of wrong length
    // raises ECryptoError.
    if (signature.size() != kEd25519SignatureSize) return false;
    const TKey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, Bytes(publicKey), publicKey.size()));
    if (!key) Fail("Reading an Ed25519 public key");
    const TContext context = NewContext();
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        Fail("Ed25519 verification");
    // Only a return of 1 counts as valid; any other result, errors included, gives false.
    const bool valid =
        EVP_DigestVerify(context.get(), Bytes(signature), signature.size(), Bytes(message), message.size()) == 1;
    ERR_clear_error();  // a signature that does not verify leaves its reason queued
    return valid;
}

std::string Ed25519PrivateKeyToPem(std::string_view privateKey) {
    const TKey key = PrivateKey(privateKey);
    const TBio bio(BIO_new(BIO_s_mem()));
    // No cipher or passphrase is given, so the PEM text holds the key unencrypted.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        Fail("Writing an Ed25519 private key");
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    // The data pointer belongs to the memory BIO, so it is copied before the BIO is freed.
    return std::string(data, static_cast<std::size_t>(length));
}

std::string Ed25519PrivateKeyFromPem(std::string_view pem) {
    const TBio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) Fail("Reading a PEM text");
    const TKey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!key) Fail("Reading a PEM private key");
    // A PEM key of any other type is refused before its raw bytes are read.
    if (EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) throw ECryptoError("The PEM key is not an Ed25519 key");
    return RawPrivateKey(key.get());
}

void WriteEd25519PrivateKeyFile(const std::string& file, std::string_view privateKey) {
    const std::string pem = Ed25519PrivateKeyToPem(privateKey);
    // O_EXCL refuses an existing file and O_NOFOLLOW a symbolic link at the path; mode 0600,
    // further limited by the umask, lets only the owner read it.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw ECryptoError("Cannot create the key file " + file + ": " + std::strerror(errno));
    std::size_t written = 0;
    // Writes may be partial; the loop resumes after the bytes written, retries on EINTR and stops
    // on any other error or a zero count.
    while (written < pem.size()) {
        const ssize_t n = ::write(fd, pem.data() + written, pem.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    // A short write or a failed close removes the file, so no partial key file is left behind.
    if (written != pem.size() || !closed) {
        ::unlink(file.c_str());
        throw ECryptoError("Cannot write the key file " + file);
    }
}

std::string ReadEd25519PrivateKeyFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) throw ECryptoError("Cannot open the key file " + file + ": " + std::strerror(errno));
    // Reads the whole file as bytes; a missing or foreign key is left to the PEM parser to refuse.
    const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ECryptoError("Cannot read the key file " + file);
    return Ed25519PrivateKeyFromPem(pem);
}

}  // namespace crypto
