// vxappserver as a user runs it: the built program started on a free loopback
// port with the test class library registered through a registry file.

#include "platform/midas/WireProtocol.h"
#include "platform/os/ComServer.h"

#include "MidasTestSupport.h"
#include "SignedInDaemon.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio.hpp>

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

using midastest::Connection;
using rtl::Variant;
using ::testing::HasSubstr;
using ::testing::Not;

class Daemon : public ::testing::Test {
protected:
    // The daemon serves signed-in clients only: the test class is registered
    // in a demo installation, whose demo user the tests sign in as.
    void SetUp() override {
        midastest::AddDemoInstallation(folder_);
        signedIn_.emplace();
    }
    void TearDown() override { signedIn_.reset(); }

    // Starts the daemon with the test registry and the arguments; its port (0
    // when it did not start).
    int Start(std::vector<std::string> args) {
        args.insert(args.begin(), {"--registry", folder_.RegistryFile()});
        daemon_ = std::make_unique<midastest::Daemon>(args, folder_.Path() + "daemon.log");
        return daemon_->Port();
    }

    std::string Configuration(const std::string& text) { return folder_.Write("CoravelS.ini", text); }

    // The error text of a call, "" when it succeeded.
    template <class Call>
    static std::string ErrorOf(Call&& call) {
        try {
            call();
        } catch (const rtl::EOleError& e) {
            return e.Message();
        }
        return "";
    }

    midastest::TestFolder folder_;
    midastest::ScopedRegistry registry_{folder_.RegistryFile()};
    std::optional<suitetest::ScopedSignIn> signedIn_;
    std::unique_ptr<midastest::Daemon> daemon_;
};

TEST_F(Daemon, ServesTheRegisteredClassAsItAnswersInProcess) {
    const int port = Start({"--config", Configuration("[DBPasswordCtrl]\nServerPort=0\n[AppServer]\nBindAddress=127.0.0.1\n")});
    ASSERT_GT(port, 0) << daemon_->Log();
    const rtl::AutoObjectPtr local = os::CreateOleObject(midastest::kTestProgId);
    auto connection = Connection(port);
    const rtl::AutoObjectPtr remote = connection->AppServer().AsObject();

    EXPECT_EQ(remote->Call("SQLType"), local->Call("SQLType"));
    const Variant power = Variant::ArrayOf({"DB01", "U001", "TRQB58", ""});
    EXPECT_EQ(remote->Call("GetPower", {power}), local->Call("GetPower", {power}));
    std::vector<Variant> remoteArgs = {"out", Variant::ArrayOf({7})}, localArgs = remoteArgs;
    remote->Invoke("Swap", remoteArgs);
    local->Invoke("Swap", localArgs);
    EXPECT_EQ(remoteArgs, localArgs);
    EXPECT_EQ(ErrorOf([&] { remote->Call("Fail", {"Login failed"}); }),
              ErrorOf([&] { local->Call("Fail", {"Login failed"}); }));
    remote->Call("Echo", {"s3cret-password"});

    connection->Close();
    daemon_->Signal(SIGTERM);
    EXPECT_EQ(daemon_->WaitForExit(), 0);
    const std::string log = daemon_->Log();
    EXPECT_THAT(log, HasSubstr("listening on 127.0.0.1:" + std::to_string(port)));
    EXPECT_THAT(log, HasSubstr("open MidasTest.Server"));
    EXPECT_THAT(log, ::testing::ContainsRegex(R"(127\.0\.0\.1:[0-9]+ call GetPower [0-9.]+ ms ok)"));
    EXPECT_THAT(log, HasSubstr("call Fail"));
    EXPECT_THAT(log, HasSubstr("error: Login failed"));
    EXPECT_THAT(log, Not(HasSubstr("s3cret-password")));
    EXPECT_THAT(log, HasSubstr("vxappserver stopped"));
}

TEST_F(Daemon, TheCommandLineOverridesTheConfiguration) {
    asio::io_context context;
    asio::ip::tcp::acceptor busy(context, {asio::ip::address_v4::loopback(), 0});
    const std::string busyPort = std::to_string(busy.local_endpoint().port());
    const std::string config = Configuration("[DBPasswordCtrl]\nServerPort=" + busyPort + "\n");

    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string output;
    } refused[] = {
        {{"--config", config}, 1, "Cannot listen on 127.0.0.1:" + busyPort},
        {{"--config", config, "--port", "0", "--bind", "not-an-address"}, 1, "not an address to listen on"},
        {{"--port", "70000"}, 2, "--port \"70000\" is not a port"},
        {{"--port"}, 2, "--port needs a value"},
        {{"--config", folder_.Path() + "missing.ini"}, 2, "does not exist"},
        {{"--verbose"}, 2, "Unknown argument \"--verbose\""},
    };
    for (const auto& [args, exitCode, output] : refused) {
        EXPECT_EQ(Start(args), 0);
        EXPECT_EQ(daemon_->WaitForExit(), exitCode) << output;
        EXPECT_THAT(daemon_->Log(), HasSubstr(output));
    }

    const int port = Start({"--config", config, "--port=0", "--bind", "127.0.0.1"});
    ASSERT_GT(port, 0) << daemon_->Log();
    EXPECT_NE(std::to_string(port), busyPort);
    EXPECT_EQ(Connection(port)->AppServer().AsObject()->Call("SQLType"), Variant(1));
}

// A daemon that cannot read its registry would serve on defaults, on another
// port or address than configured: it refuses to start and says why.
TEST_F(Daemon, ARegistryThatCannotBeReadStopsTheStartWithTheReason) {
    std::filesystem::create_directories(folder_.Path() + "registry-folder");
    const midastest::ScopedRegistry unreadable(folder_.Path() + "registry-folder");
    daemon_ = std::make_unique<midastest::Daemon>(std::vector<std::string>{"--port", "0"},
                                                  folder_.Path() + "daemon.log");
    EXPECT_EQ(daemon_->Port(), 0);
    EXPECT_EQ(daemon_->WaitForExit(), 2);
    EXPECT_THAT(daemon_->Log(), HasSubstr("registry-folder cannot be read: Is a directory"));
}

TEST_F(Daemon, KillingTheServerMidCallGivesTheCallerAnError) {
    const int port = Start({"--port", "0"});
    ASSERT_GT(port, 0) << daemon_->Log();
    auto waiting = Connection(port);
    auto watcher = Connection(port);
    const rtl::AutoObjectPtr waitingServer = waiting->AppServer().AsObject();

    auto blocked = std::async(std::launch::async, [&] { return ErrorOf([&] { waitingServer->Call("Block", {30000}); }); });
    ASSERT_TRUE(midastest::WaitForBlockedCalls(*watcher->AppServer().AsObject(), 1));
    daemon_->Signal(SIGKILL);
    EXPECT_THAT(blocked.get(), HasSubstr("The connection to the application server at 127.0.0.1:" +
                                         std::to_string(port) + " was lost"));
    EXPECT_FALSE(waiting->Connected());
}

TEST_F(Daemon, AServerThatStopsAnsweringGivesAnErrorAtTheCallTimeout) {
    const int port = Start({"--port", "0"});
    ASSERT_GT(port, 0) << daemon_->Log();
    auto connection = Connection(port);
    connection->SetCallTimeout(300);
    const rtl::AutoObjectPtr remote = connection->AppServer().AsObject();

    daemon_->Suspend();
    EXPECT_THAT(ErrorOf([&] { remote->Call("SQLType"); }), HasSubstr("did not answer within 300 ms"));
    EXPECT_FALSE(connection->Connected());
    daemon_->Signal(SIGCONT);
}

// A frame as the wire carries it: the body's length, then the body.
std::string Frame(const std::string& body) {
    std::string frame;
    for (int i = 0; i < 4; ++i) frame += static_cast<char>((body.size() >> (8 * i)) & 0xFF);
    return frame + body;
}

TEST_F(Daemon, MalformedFramesCloseOnlyTheirOwnConnection) {
    const int port = Start({"--port", "0"});
    ASSERT_GT(port, 0) << daemon_->Log();
    auto steady = Connection(port);
    const rtl::AutoObjectPtr steadyServer = steady->AppServer().AsObject();

    const std::string open = midas::EncodeRequest(midas::Request::Open(midastest::kTestProgId));
    const std::string call = midas::EncodeRequest(midas::Request::Invoke("Echo", {Variant::ArrayOf({1, "x"})}));
    // A call whose argument is 40 arrays, one inside the other, around an integer.
    std::string deep = std::string("\x02\x01\x00\x00\x00M\x01\x00\x00\x00", 10);
    for (int i = 0; i < 40; ++i) deep += std::string("\x0C\x20\x01\x00\x00\x00\x00\x00\x00\x00\x00", 11);
    deep += std::string("\x03\x00\x01\x00\x00\x00", 6);
    const struct {
        const char* name;
        std::string bytes;
        bool thenStopSending;
    } bad[] = {
        {"empty frame", std::string(4, '\0'), false},
        {"frame of 4 GiB", std::string(4, '\xFF'), false},
        {"not the protocol at all", "GET / HTTP/1.0\r\n\r\n", false},
        {"unknown message kind", Frame("\x7F"), false},
        {"call before open", call, false},
        {"second open", open + open, false},
        // A frame is decoded before anything else looks at it, signed in or not.
        {"bad type tag", Frame(std::string("\x02\x01\x00\x00\x00M\x01\x00\x00\x00\xFF\x00", 12)), false},
        {"absurd argument count", Frame(std::string("\x02\x01\x00\x00\x00M\xFF\xFF\xFF\xFF", 10)), false},
        {"arrays nested too deep", Frame(deep), false},
        {"client gone mid-frame", open + call.substr(0, call.size() - 3), true},
    };
    for (int round = 0; round < 5; ++round) {
        for (const auto& [name, bytes, thenStopSending] : bad) {
            midastest::RawSocket socket(port);
            ASSERT_TRUE(socket.Connected()) << name;
            socket.Send(bytes);
            if (thenStopSending) socket.ShutdownSending();
            EXPECT_TRUE(socket.ClosedByServer()) << name;
        }
    }

    EXPECT_EQ(steadyServer->Call("Echo", {"still here"}), Variant("still here"));
    EXPECT_EQ(Connection(port)->AppServer().AsObject()->Call("SQLType"), Variant(1));
    const std::string log = daemon_->Log();
    EXPECT_THAT(log, HasSubstr("disconnected: Malformed frame: unknown value type 0x00FF"));
    EXPECT_THAT(log, HasSubstr("disconnected: a call before the server object was opened"));
    EXPECT_THAT(log, HasSubstr("exceeds the limit"));
    EXPECT_THAT(log, HasSubstr("nested deeper than"));
}

TEST_F(Daemon, AStopSignalLetsTheRunningCallAnswer) {
    const int port = Start({"--port", "0"});
    ASSERT_GT(port, 0) << daemon_->Log();
    auto waiting = Connection(port);
    auto watcher = Connection(port);
    const rtl::AutoObjectPtr waitingServer = waiting->AppServer().AsObject();

    auto blocked = std::async(std::launch::async, [&] { return waitingServer->Call("Block", {500}); });
    ASSERT_TRUE(midastest::WaitForBlockedCalls(*watcher->AppServer().AsObject(), 1));
    daemon_->Signal(SIGTERM);
    EXPECT_EQ(blocked.get(), Variant("timed out"));
    EXPECT_EQ(daemon_->WaitForExit(), 0);
}

TEST_F(Daemon, ASecondStopSignalEndsItAtOnce) {
    const int port = Start({"--port", "0"});
    ASSERT_GT(port, 0) << daemon_->Log();
    auto waiting = Connection(port);
    auto watcher = Connection(port);
    const rtl::AutoObjectPtr waitingServer = waiting->AppServer().AsObject();

    auto blocked = std::async(std::launch::async, [&] { return ErrorOf([&] { waitingServer->Call("Block", {30000}); }); });
    ASSERT_TRUE(midastest::WaitForBlockedCalls(*watcher->AppServer().AsObject(), 1));
    daemon_->Signal(SIGTERM);
    const auto giveUp = std::chrono::steady_clock::now() + midastest::kPatience;
    while (daemon_->Log().find("stopping on") == std::string::npos && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    daemon_->Signal(SIGTERM);
    EXPECT_EQ(daemon_->WaitForExit(), 1);
    EXPECT_THAT(blocked.get(), HasSubstr("was lost"));
}

}  // namespace
