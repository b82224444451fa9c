// What a client can make vxappserver spend is bounded: frame memory, the
// memory budget across connections, silent and idle connections, clients per
// address. Raw sockets send what no client would.

#include "platform/midas/WireProtocol.h"

#include "MidasTestSupport.h"
#include "SignedInDaemon.h"
#include "tests/platform/os/OsTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using midas::DecodeReply;
using midas::EncodeRequest;
using midas::Reply;
using midas::Request;
using midastest::RawSocket;
using rtl::Variant;
using ::testing::HasSubstr;
using ::testing::Not;

class DaemonLimits : public ::testing::Test {
protected:
    // The daemon serves the demo installation's signed-in users.
    void SetUp() override {
        midastest::AddDemoInstallation(folder_);
        signedIn_.emplace();
    }
    void TearDown() override { signedIn_.reset(); }

    // Starts the daemon on a free loopback port with these [AppServer] settings;
    // its port, 0 when it did not start.
    int Start(const std::string& settings) {
        const std::string config =
            folder_.Write("CoravelS.ini", "[DBPasswordCtrl]\nServerPort=0\n[AppServer]\n" + settings);
        daemon_ = std::make_unique<midastest::Daemon>(
            std::vector<std::string>{"--registry", folder_.RegistryFile(), "--config", config},
            folder_.Path() + "daemon.log");
        return daemon_->Port();
    }

    // Waits until the daemon's log holds the text `count` times.
    bool WaitForLog(const std::string& text, int count = 1) {
        const auto giveUp = std::chrono::steady_clock::now() + midastest::kPatience;
        while (std::chrono::steady_clock::now() < giveUp) {
            const std::string log = daemon_->Log();
            int found = 0;
            for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
            if (found >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The answer to one request on a raw connection.
    static Reply Exchange(const RawSocket& socket, const Request& request) {
        socket.Send(EncodeRequest(request));
        return DecodeReply(socket.ReceiveBody());
    }

    static RawSocket& Opened(RawSocket& socket) {
        EXPECT_TRUE(midastest::SignIn(socket, midastest::DemoCredentials()));
        EXPECT_FALSE(Exchange(socket, Request::Open(midastest::kTestProgId)).IsFault());
        return socket;
    }

    midastest::TestFolder folder_;
    midastest::ScopedRegistry registry_{folder_.RegistryFile()};
    std::optional<suitetest::ScopedSignIn> signedIn_;
    std::unique_ptr<midastest::Daemon> daemon_;
};

// The frame header announcing a body of `size` bytes.
std::string Header(std::uint32_t size) {
    std::string header;
    for (int i = 0; i < 4; ++i) header += static_cast<char>((size >> (8 * i)) & 0xFF);
    return header;
}

// A whole frame calling Echo with one array of `count` empty values, written
// byte by byte: the array itself would take hundreds of MB here.
std::string EmptyValuesCall(std::uint32_t count) {
    std::string body = std::string("\x02\x04\x00\x00\x00" "Echo" "\x01\x00\x00\x00", 13);
    body += std::string("\x0C\x20\x01\x01\x00\x00\x00", 7);
    for (int i = 0; i < 4; ++i) body += static_cast<char>((count >> (8 * i)) & 0xFF);
    body.append(2 * std::size_t{count}, '\0');
    return Header(static_cast<std::uint32_t>(body.size())) + body;
}

TEST_F(DaemonLimits, AFrameWhoseValuesWouldTakeTooMuchMemoryIsRefusedAndTheConnectionKept) {
    const int port = Start("");
    ASSERT_GT(port, 0) << daemon_->Log();
    RawSocket socket(port);
    Opened(socket);

    socket.Send(EmptyValuesCall(4'000'000));  // 8 MB of empty values
    const Reply refused = DecodeReply(socket.ReceiveBody());
    ASSERT_TRUE(refused.IsFault());
    EXPECT_THAT(refused.error, HasSubstr("bytes of memory once decoded"));

    Variant cells = Variant::CreateArray({{1, 10000}});
    for (Variant& cell : cells.Elements()) cell = "DEMO";
    const Reply echoed = Exchange(socket, Request::Invoke("Echo", {cells}));
    ASSERT_FALSE(echoed.IsFault()) << echoed.error;
    EXPECT_EQ(echoed.result, cells);
    EXPECT_THAT(daemon_->Log(), HasSubstr("refused a frame"));
}

TEST_F(DaemonLimits, AnnouncedFrameSizesTakeMemoryOnlyAsTheirBytesArrive) {
    // Under the sanitizers no single allocation of the daemon may exceed 16 MB:
    // a body buffer of the announced 64 MB would end it.
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    const ostest::ScopedEnv smallAllocations(
        "ASAN_OPTIONS", std::string(sanitizerOptions ? sanitizerOptions : "") + ":max_allocation_size_mb=16");
    const int port = Start("MaxFrameSize=67108864\nMemoryBudget=64\n");
    ASSERT_GT(port, 0) << daemon_->Log();
    std::vector<std::unique_ptr<RawSocket>> announcers;
    for (int i = 0; i < 4; ++i) {
        announcers.push_back(std::make_unique<RawSocket>(port));
        announcers.back()->Send(Header(64u << 20) + std::string(1000, '\x02'));
    }
    auto connection = midastest::Connection(port);
    const std::string large(4u << 20, 'x');
    EXPECT_EQ(connection->AppServer().AsObject()->Call("Echo", {large}), Variant(large));
    EXPECT_THAT(daemon_->Log(), Not(HasSubstr("refused"))) << "the announcements took no budget";
    EXPECT_THAT(daemon_->Log(), Not(HasSubstr("disconnected")));
}

TEST_F(DaemonLimits, FramesBeyondTheMemoryBudgetAreRefusedWithAReason) {
    const int port = Start("MaxFrameSize=1048576\nMemoryBudget=1\n");
    ASSERT_GT(port, 0) << daemon_->Log();
    auto connection = midastest::Connection(port);
    const rtl::AutoObjectPtr server = connection->AppServer().AsObject();
    const std::string text(100000, 'x');

    // A raw client holds the whole budget with a frame it never finishes; a
    // frame of the honest client that came first may take the budget from it,
    // so the raw client tries again until it holds it.
    std::string error;
    const auto giveUp = std::chrono::steady_clock::now() + midastest::kPatience;
    while (error.empty() && std::chrono::steady_clock::now() < giveUp) {
        RawSocket hog(port);
        hog.Send(Header(1u << 20) + std::string(700000, '\x02'));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        try {
            server->Call("Echo", {text});
        } catch (const rtl::EOleError& e) {
            error = e.Message();
        }
    }
    EXPECT_THAT(error, HasSubstr("no memory to spare for this request now"));
    EXPECT_TRUE(connection->Connected());
    ASSERT_TRUE(WaitForLog("disconnected: reading a frame failed"));
    EXPECT_EQ(server->Call("Echo", {text}), Variant(text)) << "the budget is given back";
}

TEST_F(DaemonLimits, SilentAndIdleConnectionsAreClosed) {
    const int port = Start("HandshakeTimeout=1\nIdleTimeout=2\nMaxClients=3\n");
    ASSERT_GT(port, 0) << daemon_->Log();
    {
        std::vector<std::unique_ptr<RawSocket>> silent;
        for (int i = 0; i < 3; ++i) silent.push_back(std::make_unique<RawSocket>(port));
        for (const auto& socket : silent) EXPECT_TRUE(socket->ClosedByServer());
    }
    EXPECT_THAT(daemon_->Log(), HasSubstr("the handshake did not finish within 1000 ms"));

    auto form = midastest::Connection(port);
    const rtl::AutoObjectPtr server = form->AppServer().AsObject();
    RawSocket idle(port);
    Opened(idle);
    EXPECT_TRUE(idle.ClosedByServer());
    ASSERT_TRUE(WaitForLog("disconnected: idle for 2000 ms", 2));
    EXPECT_EQ(server->Call("Echo", {"still served"}), Variant("still served")) << "the form connects anew";
    EXPECT_TRUE(form->Connected());
}

TEST_F(DaemonLimits, EachAddressHasItsOwnLimitBelowTheGlobalOne) {
    const int port = Start("MaxClients=4\nMaxClientsPerAddress=2\n");
    ASSERT_GT(port, 0) << daemon_->Log();
    auto first = midastest::Connection(port);
    auto second = midastest::Connection(port);
    first->Open();
    second->Open();
    auto third = midastest::Connection(port);
    std::string error;
    try {
        third->Open();
    } catch (const rtl::EOleError& e) {
        error = e.Message();
    }
    EXPECT_EQ(error, "The application server already serves its limit of 2 clients from 127.0.0.1");

    RawSocket elsewhere(port, "127.0.0.2");
    ASSERT_TRUE(midastest::SignIn(elsewhere, midastest::DemoCredentials()));
    const Reply opened = Exchange(elsewhere, Request::Open(midastest::kTestProgId));
    EXPECT_FALSE(opened.IsFault()) << opened.error;
}

TEST_F(DaemonLimits, LimitsThatCannotHoldAreRefusedAtStart) {
    const struct {
        const char* settings;
        const char* error;
    } cases[] = {
        {"MaxClients=10\nMaxClientsPerAddress=11\n", "MaxClientsPerAddress"},
        {"MaxFrameSize=67108864\nMemoryBudget=32\n", "cannot hold a frame of MaxFrameSize"},
        {"HandshakeTimeout=0\n", "HandshakeTimeout"},
        {"IdleTimeout=-5\n", "IdleTimeout"},
        {"BindAddress=0.0.0.0\n", "needs [AppServer] CertificateFile and PrivateKeyFile"},
        {"BindAddress=0.0.0.0\nCertificateFile=missing.pem\nPrivateKeyFile=missing.key\n",
         "certificate file"},
    };
    for (const auto& [settings, error] : cases) {
        EXPECT_EQ(Start(settings), 0) << settings;
        EXPECT_NE(daemon_->WaitForExit(), 0) << settings;
        EXPECT_THAT(daemon_->Log(), HasSubstr(error)) << settings;
    }
}

}  // namespace
