// Off the loopback, vxappserver and its clients speak TLS: the daemon with the
// certificate its configuration names, the client verifying it against the
// certificates the workstation trusts and for the address it connects to.

#include "platform/midas/WireProtocol.h"

#include "MidasTestSupport.h"
#include "SignedInDaemon.h"
#include "TlsTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using midastest::TestIdentity;
using rtl::Variant;
using ::testing::HasSubstr;

class TlsTransport : public ::testing::Test {
protected:
    void SetUp() override {
        address_ = midastest::NetworkAddress();
        // GTEST_SKIP in SetUp skips the test body too. TLS applies only off the loopback, so these
        // tests need a real interface address.
        if (address_.empty()) GTEST_SKIP() << "this machine has no network address but the loopback";
        authority_.WriteCertificate(folder_.Path() + "ca.pem");
        // The daemon serves the demo installation's signed-in users.
        midastest::AddDemoInstallation(folder_);
        // The sign-in is made only after the demo installation is laid out. TearDown drops it
        // before the daemon_ member is destroyed.
        signedIn_.emplace();
    }
    void TearDown() override { signedIn_.reset(); }

    // Starts the daemon on the network address with a certificate of the CA
    // for the alternative names; its port, 0 when it did not start.
    int Start(const std::string& altNames, const std::string& moreSettings = "") {
        // Every Start makes a new server certificate signed by authority_ and overwrites
        // server.pem and server.key. This lets each case in a loop carry its own alternative
        // names.
        const TestIdentity server("vxappserver", altNames, &authority_);
        server.WriteCertificate(folder_.Path() + "server.pem");
        server.WriteKey(folder_.Path() + "server.key");
        // [AppServer] is the last section, so anything in moreSettings, such as IdleTimeout, lands
        // in that section.
        const std::string config = folder_.Write(
            "CoravelS.ini", "[DBPasswordCtrl]\nServerPort=0\n[AppServer]\nBindAddress=" + address_ +
                                "\nCertificateFile=server.pem\nPrivateKeyFile=server.key\n" + moreSettings);
        daemon_ = std::make_unique<midastest::Daemon>(
            std::vector<std::string>{"--registry", folder_.RegistryFile(), "--config", config},
            folder_.Path() + "daemon.log");
        return daemon_->Port();
    }

    // A registry file naming the test class and, when given, the file of
    // certificates the workstation trusts.
    std::string Registry(const std::string& trusted) {
        std::string text = midastest::ReadFile(folder_.RegistryFile());
        // With no trusted file, no TrustedCertificates entry is written, and the client falls back
        // on the system's trust store.
        if (!trusted.empty())
            text += "[HKEY_LOCAL_MACHINE\\Software\\VXR\\Coravel]\n\"TrustedCertificates\"=\"" + trusted + "\"\n";
        return folder_.Write("workstation.reg", text);
    }

    vcl::TOwnedPtr<midas::TSocketConnection> Connection(int port) {
        auto connection = midastest::Connection(port);
        connection->SetAddress(address_);
        return connection;
    }

    std::string address_;
    // The CA key and certificate are made when the fixture is constructed. SetUp writes only the
    // certificate, as ca.pem.
    TestIdentity authority_{"Test CA", ""};
    midastest::TestFolder folder_;
    midastest::ScopedRegistry registry_{folder_.RegistryFile()};
    std::optional<suitetest::ScopedSignIn> signedIn_;
    std::unique_ptr<midastest::Daemon> daemon_;
};

// IdleTimeout=1 makes the daemon log "idle for 1000 ms". The Echo after that log line checks that
// an idled connection still answers.
TEST_F(TlsTransport, ConnectionsOffTheLoopbackAreEncryptedAndSurviveIdling) {
    const int port = Start("IP:" + address_, "IdleTimeout=1\n");
    ASSERT_GT(port, 0) << daemon_->Log();
    midastest::ScopedRegistry workstation(Registry("ca.pem"));
    auto connection = Connection(port);
    const rtl::AutoObjectPtr server = connection->AppServer().AsObject();
    EXPECT_EQ(server->Call("Echo", {"across"}), Variant("across"));

    // This socket speaks the protocol without TLS. The daemon must answer it with an error and
    // then close it.
    midastest::RawSocket plain(port, nullptr, address_.c_str());
    plain.Send(midas::EncodeRequest(midas::Request::Open(midastest::kTestProgId)));
    const midas::Reply refused = midas::DecodeReply(plain.ReceiveBody());
    EXPECT_THAT(refused.error, HasSubstr("accepts TLS connections only"));
    EXPECT_TRUE(plain.ClosedByServer());

    const auto giveUp = std::chrono::steady_clock::now() + midastest::kPatience;
    while (daemon_->Log().find("idle for 1000 ms") == std::string::npos && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(server->Call("Echo", {"again"}), Variant("again")) << daemon_->Log();
}

TEST_F(TlsTransport, AServerCertificateIsTrustedOnlyFromTheConfiguredAuthorityForTheAddress) {
    const struct {
        const char* name;
        std::string altNames;
        std::string trusted;
        const char* error;
    } cases[] = {
        {"trusted, for the address", "IP:" + address_, "ca.pem", nullptr},
        {"the system's trust store", "IP:" + address_, "", "certificate was not accepted (unable to get local issuer certificate)"},
        {"for another address", "IP:192.0.2.254,DNS:elsewhere.example", "ca.pem", "(IP address mismatch)"},
    };
    // Each case starts a new daemon and installs its own workstation registry. A null error means
    // Open must succeed and leave the connection connected.
    for (const auto& [name, altNames, trusted, error] : cases) {
        const int port = Start(altNames);
        ASSERT_GT(port, 0) << daemon_->Log();
        midastest::ScopedRegistry workstation(Registry(trusted));
        auto connection = Connection(port);
        std::string failure;
        try {
            connection->Open();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (!error) EXPECT_EQ(failure, "") << name;
        else EXPECT_THAT(failure, HasSubstr(error)) << name;
        EXPECT_EQ(connection->Connected(), error == nullptr) << name;
    }
}

}  // namespace
