// Connections that sign in: a host with a verifier lookup serves only clients
// that proved a user's password, and binds their objects to that user.

#include "platform/midas/AppServerHost.h"
#include "platform/midas/Authentication.h"
#include "platform/midas/SocketConnection.h"
#include "platform/midas/WireProtocol.h"

#include "MidasTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using ::testing::HasSubstr;
using midastest::Connection;
using rtl::Variant;

const rtl::TPrincipal kAlice{"alice", "C1", "D1"};
constexpr const char* kPassword = "secret-1";

// The stored verifier of alice in company C1's database D1; nobody else exists.
const crypto::TScramVerifier& AliceVerifier() {
    static const crypto::TScramVerifier verifier = crypto::MakeScramVerifier(kPassword, crypto::kScramMinIterations);
    return verifier;
}

std::optional<crypto::TScramVerifier> Lookup(const rtl::TPrincipal& who) {
    if (who == kAlice) return AliceVerifier();
    return std::nullopt;
}

midas::TClientCredentials CredentialsOf(const rtl::TPrincipal& who, const std::string& password) {
    return {who, crypto::DeriveScramSecrets(password, AliceVerifier().Salt, AliceVerifier().Iterations)};
}

// The process's client credentials for as long as it lives.
class ScopedCredentials {
public:
    explicit ScopedCredentials(std::optional<midas::TClientCredentials> credentials) {
        midas::SetClientCredentials(std::move(credentials));
    }
    ~ScopedCredentials() { midas::SetClientCredentials(std::nullopt); }
};

class Authentication : public ::testing::Test {
protected:
    void SetUp() override {
        midas::HostOptions options;
        options.port = 0;
        options.verifierLookup = Lookup;
        host_ = std::make_unique<midas::TAppServerHost>(options, [](const std::string&) {});
        port_ = host_->Start();
    }
    void TearDown() override { host_->Stop(); }

    // The error opening a connection raised, "" when it opened.
    std::string OpenError() {
        auto connection = Connection(port_);
        try {
            connection->Open();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    midastest::TestFolder folder_;
    midastest::ScopedRegistry registry_{folder_.RegistryFile()};
    std::unique_ptr<midas::TAppServerHost> host_;
    int port_ = 0;
};

TEST_F(Authentication, ASignedInClientIsServedAsItsUser) {
    ScopedCredentials signedIn(CredentialsOf(kAlice, kPassword));
    auto connection = Connection(port_);
    EXPECT_EQ(connection->AppServer().AsObject()->Call("WhoAmI"), Variant("alice (company C1, database D1)"));
}

TEST_F(Authentication, ClientsWithoutAValidSignInGetOnlyTheReason) {
    struct Case {
        const char* name;
        std::optional<midas::TClientCredentials> credentials;
        const char* error;
    };
    const Case cases[] = {
        {"no sign-in", std::nullopt, "Sign in first"},
        {"wrong password", CredentialsOf(kAlice, "secret-2"), "Wrong user id or password"},
        // The server challenges an unknown principal with a salt of its own,
        // which the client cannot answer.
        {"unknown user", CredentialsOf({"bob", "C1", "D1"}, kPassword), "sign in again"},
        {"another company", CredentialsOf({"alice", "C2", "D1"}, kPassword), "sign in again"},
        {"another database", CredentialsOf({"alice", "C1", "D2"}, kPassword), "sign in again"},
    };
    for (const Case& c : cases) {
        ScopedCredentials credentials(c.credentials);
        EXPECT_THAT(OpenError(), HasSubstr(c.error)) << c.name;
    }
}

// Frames a client without the library could send: each ends the connection
// without creating an object.
TEST_F(Authentication, ARawClientCannotSkipOrForgeTheSignIn) {
    const std::string frames[] = {
        midas::EncodeRequest(midas::Request::Open(midastest::kTestProgId)),
        midas::EncodeRequest(midas::Request::Invoke("WhoAmI", {})),
        midas::EncodeRequest(midas::Request::Authenticate("PLAIN", {Variant("alice"), Variant(kPassword)})),
        midas::EncodeRequest(midas::Request::Authenticate(std::string(crypto::kScramMechanism),
                                                          {Variant("C1"), Variant("D1"), Variant("n,,n=alice,r=x")})) +
            midas::EncodeRequest(midas::Request::Authenticate(std::string(crypto::kScramMechanism),
                                                              {Variant("c=biws,r=x,p=AAAA")})),
    };
    for (const std::string& frame : frames) {
        midastest::RawSocket raw(port_);
        ASSERT_TRUE(raw.Connected());
        raw.Send(frame + midas::EncodeRequest(midas::Request::Open(midastest::kTestProgId)) +
                 midas::EncodeRequest(midas::Request::Invoke("WhoAmI", {})));
        EXPECT_TRUE(raw.ClosedByServer());
    }
}

// A host without a lookup serves connections that do not sign in, as before.
TEST(AuthenticationOff, AHostWithoutALookupNeedsNoSignIn) {
    midastest::TestFolder folder;
    midastest::ScopedRegistry registry(folder.RegistryFile());
    midas::HostOptions options;
    options.port = 0;
    midas::TAppServerHost host(options, [](const std::string&) {});
    const int port = host.Start();
    EXPECT_EQ(Connection(port)->AppServer().AsObject()->Call("WhoAmI"), Variant(" (company , database )"));
}

}  // namespace
