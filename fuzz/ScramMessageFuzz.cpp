// Feeds arbitrary texts to the server's side of the password exchange (a
// client's first and final messages) and to the stored verifier's reader:
// each either goes through or is refused with an authentication error, and
// only the right proof ever signs in.
#include "platform/crypto/Scram.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

const crypto::TScramVerifier& Verifier() {
    static const crypto::TScramVerifier verifier =
        crypto::VerifierOf(crypto::DeriveScramSecrets("pencil", "0123456789abcdef", crypto::kScramMinIterations));
    return verifier;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        crypto::TScramVerifier::Parse(bytes);
    } catch (const crypto::ECryptoError&) {
    }
    // The input split at its first line break: the client's first message, then its final one.
    const std::size_t split = bytes.find('\n');
    crypto::TScramServer server([](const std::string&) { return std::optional(Verifier()); }, "decoy", "servernonce");
    try {
        server.FirstMessage(bytes.substr(0, split));
        if (split != std::string_view::npos) {
            server.FinalMessage(bytes.substr(split + 1));
            __builtin_trap();  // a proof made up from fuzz input must never be accepted
        }
    } catch (const crypto::EAuthenticationError&) {
    }
    return 0;
}
