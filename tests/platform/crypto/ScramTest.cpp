#include "platform/crypto/Base64.h"
#include "platform/crypto/Scram.h"

#include <gtest/gtest.h>

namespace {

using crypto::TScramClient;
using crypto::TScramServer;

// The exchange of RFC 7677, section 3.
constexpr const char* kUser = "user";
constexpr const char* kPassword = "pencil";
constexpr const char* kClientNonce = "rOprNGfwEbeRWgbNEkqO";
constexpr const char* kServerNonce = "%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0";
constexpr const char* kSalt = "W22ZaJ0SNY7soEsUEjb6gQ==";

crypto::TScramSecrets KnownSecrets() {
    return crypto::DeriveScramSecrets(kPassword, crypto::Base64Decode(kSalt), 4096);
}

TScramServer::Lookup OnlyUser(const crypto::TScramVerifier& verifier) {
    return [verifier](const std::string& user) -> std::optional<crypto::TScramVerifier> {
        if (user == kUser) return verifier;
        return std::nullopt;
    };
}

TEST(ScramTest, ExchangeMatchesThePublishedExample) {
    TScramClient client(kUser, KnownSecrets(), kClientNonce);
    TScramServer server(OnlyUser(crypto::VerifierOf(KnownSecrets())), "decoy", kServerNonce);

    EXPECT_EQ(client.FirstMessage(), "n,,n=user,r=rOprNGfwEbeRWgbNEkqO");
    const std::string serverFirst = server.FirstMessage(client.FirstMessage());
    EXPECT_EQ(serverFirst, "r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096");
    const std::string clientFinal = client.FinalMessage(serverFirst);
    EXPECT_EQ(clientFinal,
              "c=biws,r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,p=dHzbZapWIk4jUhN+Ute9ytag9zjfMHgsqmmiz7AndVQ=");
    const std::string serverFinal = server.FinalMessage(clientFinal);
    EXPECT_EQ(serverFinal, "v=6rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4=");
    EXPECT_NO_THROW(client.CheckServerFinal(serverFinal));
    EXPECT_EQ(server.User(), "user");
}

TEST(ScramTest, VerifierTextRoundTripsAndChecksPasswords) {
    const crypto::TScramVerifier verifier = crypto::MakeScramVerifier("秘密 pass", crypto::kScramMinIterations);
    const crypto::TScramVerifier read = crypto::TScramVerifier::Parse(verifier.ToText());
    EXPECT_EQ(read.ToText(), verifier.ToText());
    EXPECT_TRUE(crypto::CheckPassword(read, "秘密 pass").has_value());
    EXPECT_FALSE(crypto::CheckPassword(read, "秘密 pasS").has_value());
    EXPECT_NE(crypto::MakeScramVerifier("x", 4096).Salt, crypto::MakeScramVerifier("x", 4096).Salt);

    for (const char* bad : {"", "plain password", "SCRAM-SHA-256$4096:c2FsdA==$AAAA", "SCRAM-SHA-256$10:c2FsdA==$a:b",
                            "SCRAM-SHA-256$4096:c2FsdA==$AAAA:AAAA"})
        EXPECT_THROW(crypto::TScramVerifier::Parse(bad), crypto::ECryptoError) << bad;
}

// A wrong password, an unknown user and a replayed proof all fail alike at the proof.
TEST(ScramTest, WrongProofsAreRefused) {
    const crypto::TScramVerifier verifier = crypto::VerifierOf(KnownSecrets());
    struct Case {
        const char* name;
        std::string user;
        crypto::TScramSecrets secrets;
    };
    const Case cases[] = {
        {"wrong password", kUser, crypto::DeriveScramSecrets("pencil2", crypto::Base64Decode(kSalt), 4096)},
        {"unknown user", "nobody", KnownSecrets()},
    };
    for (const Case& c : cases) {
        TScramClient client(c.user, c.secrets);
        TScramServer server(OnlyUser(verifier), "decoy");
        const std::string serverFirst = server.FirstMessage(client.FirstMessage());
        if (c.user == kUser) {
            EXPECT_THROW(server.FinalMessage(client.FinalMessage(serverFirst)), crypto::EAuthenticationError) << c.name;
        } else {
            // The unknown user's decoy salt differs from the client's: the client stops itself.
            EXPECT_THROW(client.FinalMessage(serverFirst), crypto::EAuthenticationError) << c.name;
        }
    }

    TScramClient client(kUser, KnownSecrets(), kClientNonce);
    TScramServer first(OnlyUser(verifier), "decoy", kServerNonce);
    const std::string clientFinal = client.FinalMessage(first.FirstMessage(client.FirstMessage()));
    TScramServer second(OnlyUser(verifier), "decoy");  // a fresh server nonce
    second.FirstMessage(client.FirstMessage());
    EXPECT_THROW(second.FinalMessage(clientFinal), crypto::EAuthenticationError);
}

TEST(ScramTest, MalformedMessagesAndAFakeServerAreRefused) {
    TScramServer server(OnlyUser(crypto::VerifierOf(KnownSecrets())), "decoy");
    for (const char* bad : {"", "n,,", "p=tls-unique,,n=user,r=abc", "n,,r=abc,n=user", "n,,n=us=ZZer,r=abc"})
        EXPECT_THROW(TScramServer(server).FirstMessage(bad), crypto::EAuthenticationError) << bad;
    EXPECT_THROW(server.FinalMessage("c=biws,r=x,p=AAAA"), crypto::EAuthenticationError);

    TScramClient client(kUser, KnownSecrets(), kClientNonce);
    for (const char* bad : {"r=other,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096", "r=rOprNGfwEbeRWgbNEkqOx,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=10",
                            "r=rOprNGfwEbeRWgbNEkqOx,s=AAAA,i=4096"})
        EXPECT_THROW(TScramClient(client).FinalMessage(bad), crypto::EAuthenticationError) << bad;
    client.FinalMessage("r=rOprNGfwEbeRWgbNEkqOx,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096");
    EXPECT_THROW(client.CheckServerFinal("v=6rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4="), crypto::EAuthenticationError);
    EXPECT_THROW(client.CheckServerFinal("e=invalid-proof"), crypto::EAuthenticationError);
}

TEST(ScramTest, UserNamesWithSeparatorsAreEscaped) {
    const crypto::TScramVerifier verifier = crypto::VerifierOf(KnownSecrets());
    TScramClient client("a,b=c", KnownSecrets());
    EXPECT_EQ(client.FirstMessage().substr(0, 15), "n,,n=a=2Cb=3Dc,");
    TScramServer server([&](const std::string& user) -> std::optional<crypto::TScramVerifier> {
        if (user == "a,b=c") return verifier;
        return std::nullopt;
    }, "decoy");
    const std::string serverFinal = server.FinalMessage(client.FinalMessage(server.FirstMessage(client.FirstMessage())));
    EXPECT_NO_THROW(client.CheckServerFinal(serverFinal));
}

TEST(Base64Test, RoundTripsAndRefusesMalformedText) {
    for (std::string bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"), std::string("\0\xff", 2)})
        EXPECT_EQ(crypto::Base64Decode(crypto::Base64Encode(bytes)), bytes);
    EXPECT_EQ(crypto::Base64Encode("foob"), "Zm9vYg==");
    for (const char* bad : {"Zm9", "Zm9v!A==", "===="}) EXPECT_THROW(crypto::Base64Decode(bad), crypto::ECryptoError) << bad;
}

}  // namespace
