// The application-server class served by vxappserver: a socket connection gets
// the same answers as the object made in the caller's own process.
#include "platform/midas/Authentication.h"
#include "platform/midas/WireProtocol.h"
#include "platform/os/ComServer.h"
#include "suite/data/DemoInstallation.h"
#include "tests/suite/data/SignInSupport.h"
#include "tests/platform/midas/MidasTestSupport.h"
#include "tests/platform/os/OsTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

using midastest::ErrorOf;
using rtl::Variant;

// The same ProgID is used for the object made in this process and for the object asked for over
// the connection, so both answers come from one registered class.
constexpr const char* kProgId = "ReportCounterS.dmReportCounter";

// Each test gets a fresh demo installation in a temporary folder, a daemon started on that
// installation's registry, and a signed-in demo principal. TearDown signs out before the folder is
// removed.
class ReportCounterOverTcp : public ostest::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        suite::TDemoInstallationOptions options;
        options.serverLibrary = VX_REPORTCOUNTERS_LIBRARY;
        files_ = suite::LayOutDemoInstallation(Folder() + "demo", options);
        // VX_REGISTRY points at the installation's registry file for the test's lifetime, and the
        // daemon is given the same file through --registry.
        registry_.emplace("VX_REGISTRY", files_.registryFile);
        // Port 0 asks for any free port. Port() then reads back the port the daemon bound, and a
        // non-positive value fails setup with the daemon's log attached.
        daemon_.emplace(std::vector<std::string>{"--registry", files_.registryFile, "--port", "0"},
                        Folder() + "daemon.log");
        port_ = daemon_->Port();
        ASSERT_GT(port_, 0) << daemon_->Log();
        // A connection refuses to open without credentials (see "Sign in first" in the second
        // test), so setup signs in before any test connects.
        suitetest::SignInAs(suitetest::kDemoPrincipal, std::string(suite::kDemoPassword));
    }
    void TearDown() override {
        suitetest::SignOut();
        TempFolderTest::TearDown();
    }

    // GetPower takes one four-element array: database, user, program and an empty last element,
    // here for database DEMO and program TRQB58.
    static Variant PowerRequest(const char* user) { return Variant::ArrayOf({"DEMO", user, "TRQB58", ""}); }

    suite::TDemoInstallation files_;
    std::optional<ostest::ScopedEnv> registry_;
    std::optional<midastest::Daemon> daemon_;
    int port_ = 0;
};

TEST_F(ReportCounterOverTcp, AnswersAsTheInProcessObject) {
    const rtl::AutoObjectPtr local = os::CreateOleObject(kProgId);
    auto connection = midastest::Connection(port_, kProgId);
    connection->Open();
    ASSERT_TRUE(connection->Connected());
    const rtl::AutoObjectPtr remote = connection->AppServer().AsObject();

    EXPECT_EQ(remote->Call("SQLType"), local->Call("SQLType"));
    EXPECT_EQ(remote->Call("GetPower", {PowerRequest("DS")}), local->Call("GetPower", {PowerRequest("DS")}));
    EXPECT_EQ(remote->Call("ErrorDescript"), local->Call("ErrorDescript"));
    // Another user's rights are refused alike.
    const std::string refusal = ErrorOf([&] { local->Call("GetPower", {PowerRequest("NOBODY")}); });
    EXPECT_THAT(refusal, ::testing::HasSubstr("may not act for user \"NOBODY\""));
    EXPECT_EQ(ErrorOf([&] { remote->Call("GetPower", {PowerRequest("NOBODY")}); }), refusal);
    EXPECT_THAT(daemon_->Log(), ::testing::HasSubstr("GetPower"));
    // The daemon log names the principal it served the call as: user DS of company VXDEMO on
    // database DEMO.
    EXPECT_THAT(daemon_->Log(), ::testing::HasSubstr("as DS (company VXDEMO, database DEMO)"));
}

// The daemon serves only signed-in clients, each as itself.
TEST_F(ReportCounterOverTcp, ServesOnlySignedInClientsAsThemselves) {
    // Both frames are sent without any credentials. The expected outcome is that the server closes
    // the socket rather than answering.
    midastest::RawSocket raw(port_);
    ASSERT_TRUE(raw.Connected());
    raw.Send(midas::EncodeRequest(midas::Request::Open(kProgId)) +
             midas::EncodeRequest(midas::Request::Invoke("GetPower", {PowerRequest("DS")})));
    EXPECT_TRUE(raw.ClosedByServer());

    midas::SetClientCredentials(std::nullopt);
    EXPECT_THAT(ErrorOf([&] { midastest::Connection(port_, kProgId)->Open(); }), ::testing::HasSubstr("Sign in first"));

    // After signing in as FIN01, calls run as FIN01. Its own rights come back with element 4
    // holding its restriction, and asking for DS's rights is refused with a message naming the
    // signed-in principal.
    suitetest::SignInAs({"FIN01", "VXDEMO", "DEMO"}, "fin01-demo");
    auto connection = midastest::Connection(port_, kProgId);
    const rtl::AutoObjectPtr remote = connection->AppServer().AsObject();
    EXPECT_EQ(remote->Call("GetPower", {PowerRequest("FIN01")})[4], Variant("NOTMA.MA001"));
    EXPECT_THAT(ErrorOf([&] { remote->Call("GetPower", {PowerRequest("DS")}); }),
                ::testing::HasSubstr("signed in as FIN01 (company VXDEMO, database DEMO) and may not act for user \"DS\""));
}

}  // namespace
