/*
 * Keeps passwords as SCRAM-SHA-256 verifiers and runs both sides of the exchange. Messages are
 * comma-separated "k=value" attributes taken apart by Split, Attributes and Expect; a malformed
 * message or wrong proof raises EAuthenticationError through Refuse, a bad stored verifier plain
 * ECryptoError. A client calls FirstMessage, then FinalMessage, which stores the signed auth
 * message, then CheckServerFinal; a server takes FirstMessage, which looks up the user and keeps
 * its own reply, before FinalMessage, which rebuilds the same auth message to check the proof.
 */
#include "platform/crypto/Scram.h"

#include "platform/crypto/Base64.h"

#include <openssl/evp.h>

#include <charconv>
#include <map>
#include <utility>
#include <vector>

namespace crypto {
namespace {

constexpr std::string_view kVerifierPrefix = "SCRAM-SHA-256$";
// No channel binding: the transport (loopback or TLS) is trusted by itself.
constexpr std::string_view kGs2Header = "n,,";
// Also the length cut from the decoy HMAC, so an unknown user's salt is as long as a real one.
constexpr std::size_t kSaltSize = 16;
// 18 bytes encode to exactly 24 base64 characters with no '=' padding.
constexpr std::size_t kNonceBytes = 18;

[[noreturn]] void Refuse(const std::string& why) { throw EAuthenticationError(why); }

std::string SaltedPassword(std::string_view password, std::string_view salt, int iterations) {
    std::string key(kSha256Size, '\0');
    // Derives 32 bytes; this is the slow step, taking time in proportion to the iteration count.
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw ECryptoError("Deriving the password key failed");
    return key;
}

std::string Xor(std::string a, std::string_view b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) a[i] = static_cast<char>(a[i] ^ b[i]);
    return a;
}

int ParseIterations(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits within range, e.g. "4095" and "5000x" are both refused.
    if (error != std::errc() || end != text.data() + text.size() || value < kScramMinIterations ||
        value > kScramMaxIterations)
        throw ECryptoError("\"" + std::string(text) + "\" is not an iteration count from " +
                           std::to_string(kScramMinIterations) + " to " + std::to_string(kScramMaxIterations));
    return value;
}

// Always at least one part: "a,,b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// The "k=value" attributes of a message, in order; a malformed one is refused.
std::vector<std::pair<char, std::string_view>> Attributes(std::string_view message) {
    std::vector<std::pair<char, std::string_view>> attributes;
    for (std::string_view part : Split(message, ',')) {
        // An empty part, as after a trailing comma, is refused; "k=" with an empty value is kept.
        if (part.size() < 2 || part[1] != '=') Refuse("A malformed authentication message");
        attributes.emplace_back(part[0], part.substr(2));
    }
    return attributes;
}

// The attributes a message must hold, in this order, before any extensions.
std::vector<std::string_view> Expect(std::string_view message, std::string_view keys) {
    const auto attributes = Attributes(message);
    // Extra attributes after the expected ones are allowed and ignored.
    if (attributes.size() < keys.size()) Refuse("A malformed authentication message");
    std::vector<std::string_view> values;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (attributes[i].first != keys[i]) Refuse("A malformed authentication message");
        values.push_back(attributes[i].second);
    }
    return values;
}

std::string EscapeName(std::string_view name) {
    std::string escaped;
    for (char c : name) {
        // A ',' or '=' in a name could otherwise end or fake an attribute, e.g. "a,b" becomes
        // "a=2Cb".
        if (c == ',') escaped += "=2C";
        else if (c == '=') escaped += "=3D";
        else escaped += c;
    }
    return escaped;
}

std::string UnescapeName(std::string_view text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            name += text[i];
            continue;
        }
        // Near the end this yields fewer than two characters and is refused; codes match in upper
        // case only.
        const std::string_view code = text.substr(i + 1, 2);
        if (code == "2C") name += ',';
        else if (code == "3D") name += '=';
        else Refuse("A malformed user name in an authentication message");
        i += 2;
    }
    return name;
}

std::string NewNonce() { return Base64Encode(RandomBytes(kNonceBytes)); }

std::string Decode(std::string_view text) {
    try {
        return Base64Decode(text);
    } catch (const EAuthenticationError&) {
        throw;
    } catch (const ECryptoError&) {
        Refuse("A malformed authentication message");
    }
}

std::string ClientSignature(std::string_view storedKey, std::string_view authMessage) {
    // Keyed with StoredKey, so the server, which holds only that, can compute the same signature.
    return HmacSha256(storedKey, authMessage);
}

}  // namespace

std::string TScramVerifier::ToText() const {
    // Base64 never contains '$' or ':', so Parse can split on them without ambiguity.
    return std::string(kVerifierPrefix) + std::to_string(Iterations) + ":" + Base64Encode(Salt) + "$" +
           Base64Encode(StoredKey) + ":" + Base64Encode(ServerKey);
}

TScramVerifier TScramVerifier::Parse(std::string_view text) {
    const auto malformed = [&] { return ECryptoError("The stored password is not a SCRAM-SHA-256 verifier"); };
    if (!text.starts_with(kVerifierPrefix)) throw malformed();
    const auto halves = Split(text.substr(kVerifierPrefix.size()), '$');
    if (halves.size() != 2) throw malformed();
    const auto head = Split(halves[0], ':');
    const auto keys = Split(halves[1], ':');
    if (head.size() != 2 || keys.size() != 2) throw malformed();
    TScramVerifier verifier;
    try {
        verifier.Iterations = ParseIterations(head[0]);
        verifier.Salt = Base64Decode(head[1]);
        verifier.StoredKey = Base64Decode(keys[0]);
        verifier.ServerKey = Base64Decode(keys[1]);
    } catch (const ECryptoError&) {
        throw malformed();
    }
    if (verifier.Salt.empty() || verifier.StoredKey.size() != kSha256Size || verifier.ServerKey.size() != kSha256Size)
        throw malformed();
    return verifier;
}

TScramSecrets DeriveScramSecrets(std::string_view password, std::string_view salt, int iterations) {
    const std::string salted = SaltedPassword(password, salt, iterations);
    return {std::string(salt), iterations, HmacSha256(salted, "Client Key"), HmacSha256(salted, "Server Key")};
}

TScramVerifier VerifierOf(const TScramSecrets& secrets) {
    // Only SHA-256 of ClientKey is kept, so the verifier alone cannot produce a proof.
    return {secrets.Salt, secrets.Iterations, Sha256(secrets.ClientKey), secrets.ServerKey};
}

TScramVerifier MakeScramVerifier(std::string_view password, int iterations) {
    return VerifierOf(DeriveScramSecrets(password, RandomBytes(kSaltSize), iterations));
}

std::optional<TScramSecrets> CheckPassword(const TScramVerifier& verifier, std::string_view password) {
    TScramSecrets secrets = DeriveScramSecrets(password, verifier.Salt, verifier.Iterations);
    // Redoes the derivation with the stored salt and count; the secrets returned let the caller
    // prove the password later without it.
    if (!ConstantTimeEqual(Sha256(secrets.ClientKey), verifier.StoredKey)) return std::nullopt;
    return secrets;
}

// ---- Client ------------------------------------------------------------------------------------

TScramClient::TScramClient(std::string user, TScramSecrets secrets, std::string nonce)
    : user_(std::move(user)), secrets_(std::move(secrets)), nonce_(nonce.empty() ? NewNonce() : std::move(nonce)) {}

std::string TScramClient::FirstMessage() const {
    // Gives "n,,n=<escaped user>,r=<nonce>"; it depends on fixed members only, so FinalMessage
    // rebuilds it.
    return std::string(kGs2Header) + "n=" + EscapeName(user_) + ",r=" + nonce_;
}

std::string TScramClient::FinalMessage(std::string_view serverFirst) {
    const auto values = Expect(serverFirst, "rsi");
    const std::string_view nonce = values[0];
    // The server's nonce must start with ours and add at least one character.
    if (!nonce.starts_with(nonce_) || nonce.size() == nonce_.size())
        Refuse("The application server answered the authentication with a wrong nonce");
    int iterations = 0;
    try {
        iterations = ParseIterations(values[2]);
    } catch (const ECryptoError&) {
        Refuse("The application server asked for an unacceptable iteration count");
    }
    // The client holds only keys derived with one salt and count, so other parameters cannot be
    // answered.
    if (Decode(values[1]) != secrets_.Salt || iterations != secrets_.Iterations)
        Refuse("The password was changed since this user signed in; sign in again");

    const std::string withoutProof = "c=" + Base64Encode(kGs2Header) + ",r=" + std::string(nonce);
    // Joins our first message without its header, the server's first message and our final one
    // without its proof; kept for CheckServerFinal.
    authMessage_ = FirstMessage().substr(kGs2Header.size()) + "," + std::string(serverFirst) + "," + withoutProof;
    const std::string signature = ClientSignature(Sha256(secrets_.ClientKey), authMessage_);
    // Proof = ClientKey XOR HMAC(StoredKey, auth message); the server XORs the same signature back
    // out to recover ClientKey.
    return withoutProof + ",p=" + Base64Encode(Xor(secrets_.ClientKey, signature));
}

void TScramClient::CheckServerFinal(std::string_view serverFinal) const {
    const auto attributes = Attributes(serverFinal);
    // An "e=" attribute first is the server's error report and is passed on as the refusal's
    // reason.
    if (!attributes.empty() && attributes[0].first == 'e')
        Refuse("The application server refused the authentication: " + std::string(attributes[0].second));
    const auto values = Expect(serverFinal, "v");
    if (authMessage_.empty() ||
        !ConstantTimeEqual(Decode(values[0]), HmacSha256(secrets_.ServerKey, authMessage_)))
        Refuse("The application server could not prove that it knows this user's password");
}

// ---- Server ------------------------------------------------------------------------------------

TScramServer::TScramServer(Lookup lookup, std::string decoyKey, std::string nonce)
    : lookup_(std::move(lookup)), decoyKey_(std::move(decoyKey)), nonce_(nonce.empty() ? NewNonce() : std::move(nonce)) {}

std::string TScramServer::FirstMessage(std::string_view clientFirst) {
    // Only the "n,," header is accepted, so a client asking for channel binding is refused.
    if (!clientFirst.starts_with(kGs2Header)) Refuse("This server takes SCRAM-SHA-256 without channel binding only");
    clientFirstBare_ = std::string(clientFirst.substr(kGs2Header.size()));
    const auto values = Expect(clientFirstBare_, "nr");
    user_ = UnescapeName(values[0]);
    if (user_.empty() || values[1].empty()) Refuse("A malformed authentication message");
    verifier_ = lookup_(user_);
    // An unknown user gets a salt from HMAC(decoyKey, name), the same on every attempt, and the
    // default count, so the challenge looks real.
    const std::string salt =
        verifier_ ? verifier_->Salt : HmacSha256(decoyKey_, user_).substr(0, kSaltSize);
    const int iterations = verifier_ ? verifier_->Iterations : kScramDefaultIterations;
    // The combined nonce is the client's followed by ours; FinalMessage requires the client to
    // echo it back.
    serverFirst_ = "r=" + std::string(values[1]) + nonce_ + ",s=" + Base64Encode(salt) + ",i=" + std::to_string(iterations);
    return serverFirst_;
}

std::string TScramServer::FinalMessage(std::string_view clientFinal) {
    if (serverFirst_.empty()) Refuse("The authentication's final message came before its first");
    const auto values = Expect(clientFinal, "cr");
    // The last ",p=" marks the proof; everything before it is the signed part of the client's
    // message.
    const std::size_t proofAt = clientFinal.rfind(",p=");
    if (proofAt == std::string_view::npos) Refuse("A malformed authentication message");
    // The channel binding must repeat our header and the nonce must be the combined one from our
    // first message.
    if (values[0] != Base64Encode(kGs2Header) || values[1] != Expect(serverFirst_, "r")[0])
        Refuse("The authentication's final message does not belong to this exchange");
    const std::string authMessage = clientFirstBare_ + "," + serverFirst_ + "," + std::string(clientFinal.substr(0, proofAt));
    const std::string proof = Decode(clientFinal.substr(proofAt + 3));
    const bool known = verifier_.has_value();
    // An unknown user is checked against an empty verifier, so the same work runs and the same
    // refusal follows as for a wrong password.
    const TScramVerifier verifier = known ? *verifier_ : TScramVerifier{};
    const std::string clientKey = Xor(proof, ClientSignature(verifier.StoredKey, authMessage));
    // A proof of any length other than 32 is refused whatever the hash comparison gives.
    if (!known || proof.size() != kSha256Size || !ConstantTimeEqual(Sha256(clientKey), verifier.StoredKey))
        Refuse("Wrong user id or password");
    return "v=" + Base64Encode(HmacSha256(verifier.ServerKey, authMessage));
}

}  // namespace crypto
