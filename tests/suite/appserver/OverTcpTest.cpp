// The application-server class served by vxappserver: a socket connection gets
// the same answers as the object made in the caller's own process.
#include "platform/os/ComServer.h"
#include "suite/data/DemoInstallation.h"
#include "tests/platform/midas/MidasTestSupport.h"
#include "tests/platform/os/OsTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

using rtl::Variant;

constexpr const char* kProgId = "ReportCounterS.dmReportCounter";

class ReportCounterOverTcp : public ostest::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        suite::TDemoInstallationOptions options;
        options.serverLibrary = VX_REPORTCOUNTERS_LIBRARY;
        files_ = suite::LayOutDemoInstallation(Folder() + "demo", options);
        registry_.emplace("VX_REGISTRY", files_.registryFile);
        daemon_.emplace(std::vector<std::string>{"--registry", files_.registryFile, "--port", "0"},
                        Folder() + "daemon.log");
        port_ = daemon_->Port();
        ASSERT_GT(port_, 0) << daemon_->Log();
    }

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
    for (const char* user : {"DS", "NOBODY"}) {
        SCOPED_TRACE(user);
        EXPECT_EQ(remote->Call("GetPower", {PowerRequest(user)}), local->Call("GetPower", {PowerRequest(user)}));
    }
    EXPECT_EQ(remote->Call("ErrorDescript"), local->Call("ErrorDescript"));
    EXPECT_THAT(daemon_->Log(), ::testing::HasSubstr("GetPower"));
}

}  // namespace
