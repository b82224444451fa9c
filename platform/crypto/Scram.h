#pragma once
// Passwords as salted slow hashes and the password exchange SCRAM-SHA-256
// (RFC 5802, RFC 7677), which proves a password to a server that keeps only
// its verifier and proves the server's knowledge of the verifier back.
//
// A verifier is stored as text in the common form
//   SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>   (base64 parts)
// where SaltedPassword = PBKDF2-HMAC-SHA-256(password, salt, iterations),
// ClientKey = HMAC(SaltedPassword, "Client Key"), StoredKey = SHA-256(ClientKey)
// and ServerKey = HMAC(SaltedPassword, "Server Key"). Passwords are taken as
// their UTF-8 bytes (no further normalisation).

#include "platform/crypto/Digest.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace crypto {

// A password or proof was wrong, or a message of the exchange was malformed.
class EAuthenticationError : public ECryptoError {
public:
    using ECryptoError::ECryptoError;
};

inline constexpr std::string_view kScramMechanism = "SCRAM-SHA-256";
inline constexpr int kScramMinIterations = 4096;
inline constexpr int kScramDefaultIterations = 100000;
inline constexpr int kScramMaxIterations = 10000000;

struct TScramVerifier {
    std::string Salt;
    int Iterations = 0;
    std::string StoredKey;
    std::string ServerKey;

    std::string ToText() const;
    // ECryptoError for a text that is not a verifier of this form.
    static TScramVerifier Parse(std::string_view text);
};

// What a signed-in client keeps to prove its password again without it.
struct TScramSecrets {
    std::string Salt;
    int Iterations = 0;
    std::string ClientKey;
    std::string ServerKey;
};

TScramSecrets DeriveScramSecrets(std::string_view password, std::string_view salt, int iterations);
TScramVerifier VerifierOf(const TScramSecrets& secrets);
// A new verifier with a random 16-byte salt.
TScramVerifier MakeScramVerifier(std::string_view password, int iterations = kScramDefaultIterations);
// The secrets of the password when it matches the verifier; nothing otherwise.
std::optional<TScramSecrets> CheckPassword(const TScramVerifier& verifier, std::string_view password);

// The client's side: FirstMessage, then FinalMessage with the server's first
// message, then CheckServerFinal with the server's last one.
class TScramClient {
public:
    TScramClient(std::string user, TScramSecrets secrets, std::string nonce = {});
    std::string FirstMessage() const;
    std::string FinalMessage(std::string_view serverFirst);
    // EAuthenticationError when the server could not prove it holds the verifier.
    void CheckServerFinal(std::string_view serverFinal) const;

private:
    std::string user_;
    TScramSecrets secrets_;
    std::string nonce_;
    std::string authMessage_;
};

// The server's side. The lookup gives the verifier of a user name, nothing
// for an unknown user; an unknown user still gets a plausible challenge and
// fails only at the proof, as a wrong password does.
class TScramServer {
public:
    using Lookup = std::function<std::optional<TScramVerifier>(const std::string& user)>;

    // decoyKey: a secret of this server from which the decoy salts of unknown users are made.
    TScramServer(Lookup lookup, std::string decoyKey, std::string nonce = {});
    std::string FirstMessage(std::string_view clientFirst);
    // The server's last message; EAuthenticationError for a wrong proof.
    std::string FinalMessage(std::string_view clientFinal);
    const std::string& User() const { return user_; }

private:
    Lookup lookup_;
    std::string decoyKey_;
    std::string nonce_;
    std::string user_;
    std::optional<TScramVerifier> verifier_;
    std::string clientFirstBare_;
    std::string serverFirst_;
};

}  // namespace crypto
