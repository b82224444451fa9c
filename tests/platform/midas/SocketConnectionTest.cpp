/*
 * Checks TSocketConnection, the client that reaches an application server over a socket, mostly
 * against a TAppServerHost that each HostedServer test starts on a free loopback port and stops in
 * TearDown. Remote calls are compared with the same calls on an in-process object created from the
 * test class's ProgID, so any difference in results, changed arguments or error text shows up.
 * Other tests cover failures to open, timeouts, frame size limits, retargeting, object brokers,
 * concurrent clients and a client limit. Host log lines are appended under a mutex that Log() also
 * takes, so tests can read the log while the host writes to it.
 */
#include "platform/midas/SocketConnection.h"

#include "platform/midas/AppServerHost.h"
#include "platform/midas/ObjectBroker.h"
#include "platform/os/ComServer.h"
#include "platform/vcl/TypInfo.h"

#include "MidasTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio.hpp>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using midas::TSocketConnection;
using midastest::Connection;
using midastest::ErrorOf;
using rtl::Variant;

// A host serving the test class on a free loopback port, with its log kept.
class HostedServer : public ::testing::Test {
protected:
    void SetUp() override {
        // The host hands each log line to this callback. The lock keeps appends from overlapping a
        // read through Log().
        host_ = std::make_unique<midas::TAppServerHost>(Options(), [this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            log_ += line + "\n";
        });
        // Start returns the port actually bound. With options.port 0 the OS picks a free one, and
        // tests pass it to Connection.
        port_ = host_->Start();
    }
    void TearDown() override { host_->Stop(); }

    // This is virtual so a derived fixture such as CrowdedServer can change other options while
    // keeping port 0.
    virtual midas::HostOptions Options() const {
        midas::HostOptions options;
        options.port = 0;
        return options;
    }

    std::string Log() {
        std::lock_guard lock(logMutex_);
        return log_;
    }

    // A port nothing listens on.
    static int ClosedPort() {
        // The acceptor binds port 0 so the OS picks a free port. The acceptor closes when the
        // function returns, which leaves that port with no listener.
        asio::io_context context;
        asio::ip::tcp::acceptor acceptor(context, {asio::ip::address_v4::loopback(), 0});
        return acceptor.local_endpoint().port();
    }

    midastest::TestFolder folder_;
    // This is declared after folder_ because it is built from the folder's registry file. Members
    // are constructed in declaration order.
    midastest::ScopedRegistry registry_{folder_.RegistryFile()};
    int port_ = 0;

private:
    std::unique_ptr<midas::TAppServerHost> host_;
    std::mutex logMutex_;
    std::string log_;
};

TEST(SocketConnection, SettingsHaveDefaultsAndArePublished) {
    vcl::TOwnedPtr<TSocketConnection> connection(new TSocketConnection(nullptr));
    EXPECT_EQ(connection->Port(), 211);
    EXPECT_EQ(connection->ConnectTimeout(), 15000);
    EXPECT_EQ(connection->CallTimeout(), 600000);
    EXPECT_EQ(connection->ObjectBroker(), nullptr);
    EXPECT_FALSE(connection->Connected());

    // Properties are set by name as text. "address" in lower case still reaches Address.
    vcl::SetPropText(*connection, "address", "10.0.0.5");
    vcl::SetPropText(*connection, "Port", "2011");
    vcl::SetPropText(*connection, "ServerName", "ReportCounterS.dmReportCounter");
    EXPECT_EQ(connection->Address(), "10.0.0.5");
    EXPECT_EQ(connection->Port(), 2011);
    EXPECT_EQ(connection->ServerName(), "ReportCounterS.dmReportCounter");
    EXPECT_EQ(vcl::GetPropValue(*connection, "Connected"), Variant(false));

    // Each setter here must throw EConvertError. The check after the loop shows that the rejected
    // ports 0 and 65536 left Port at 2011.
    const struct {
        const char* name;
        std::function<void()> set;
    } invalid[] = {
        {"port 0", [&] { connection->SetPort(0); }},
        {"port 65536", [&] { connection->SetPort(65536); }},
        {"no connect time", [&] { connection->SetConnectTimeout(0); }},
        {"negative call time", [&] { connection->SetCallTimeout(-1); }},
        {"no frame size", [&] { connection->SetMaxFrameSize(0); }},
    };
    for (const auto& [name, set] : invalid) EXPECT_THROW(set(), rtl::EConvertError) << name;
    EXPECT_EQ(connection->Port(), 2011);
}

TEST_F(HostedServer, RemoteCallsAnswerAsTheObjectInProcess) {
    const rtl::AutoObjectPtr local = os::CreateOleObject(midastest::kTestProgId);
    auto connection = Connection(port_);
    const rtl::AutoObjectPtr remote = connection->AppServer().AsObject();
    EXPECT_TRUE(connection->Connected());
    EXPECT_EQ(remote->ClassName(), "TMidasTestServer");

    const struct {
        const char* method;
        std::vector<Variant> args;
    } calls[] = {
        {"SQLType", {}},
        {"GetPower", {Variant::ArrayOf({"DB01", "U001", "TRQB58", ""})}},
        {"Echo", {Variant::ArrayOf({Variant::ArrayOf({1, "中文"}), Variant::Ansi("gb"), Variant::Null()})}},
        {"Echo", {Variant(rtl::TDateTime(45000.25))}},
        {"Swap", {"left", Variant::ArrayOf({1, 2})}},
        {"Fill", {Variant()}},
    };
    // Each side gets its own copy of the arguments because Invoke may change them in place.
    // Comparing the copies afterwards checks that by-reference changes made by the remote server,
    // such as those from Swap or Fill, reach the caller just as they do in process.
    for (const auto& [method, args] : calls) {
        std::vector<Variant> localArgs = args;
        std::vector<Variant> remoteArgs = args;
        EXPECT_EQ(remote->Invoke(method, remoteArgs), local->Invoke(method, localArgs)) << method;
        EXPECT_EQ(remoteArgs, localArgs) << method;
    }

    // The remote error text must match the local text exactly, both for an error the server raises
    // and for an unknown method.
    const auto localError = ErrorOf([&] { local->Call("Fail", {"Table ADMMB is missing"}); });
    EXPECT_EQ(localError, "Table ADMMB is missing");
    EXPECT_EQ(ErrorOf([&] { remote->Call("Fail", {"Table ADMMB is missing"}); }), localError);
    EXPECT_EQ(ErrorOf([&] { remote->Call("NoSuchMethod"); }), ErrorOf([&] { local->Call("NoSuchMethod"); }));
    EXPECT_TRUE(connection->Connected()) << "a server error keeps the connection";

    // The property is set through the remote object and read back with a lower-case name. The host
    // log must also record the earlier GetPower call.
    remote->SetProperty("Value", Variant::ArrayOf({"kept", 5}));
    EXPECT_EQ(remote->GetProperty("value"), Variant::ArrayOf({"kept", 5}));
    EXPECT_THAT(Log(), ::testing::HasSubstr("call GetPower"));
}

TEST_F(HostedServer, AnObjectCannotCrossButTheConnectionStays) {
    auto connection = Connection(port_);
    const rtl::AutoObjectPtr remote = connection->AppServer().AsObject();
    const rtl::AutoObjectPtr local = os::CreateOleObject(midastest::kTestProgId);

    // An object may not cross in either direction: as a result (NewObject) or as an argument (Echo
    // of a local object). Neither case drops the connection.
    EXPECT_THAT(ErrorOf([&] { remote->Call("NewObject"); }), ::testing::HasSubstr("cannot cross"));
    EXPECT_THAT(ErrorOf([&] { remote->Call("Echo", {Variant(local)}); }), ::testing::HasSubstr("cannot cross"));
    EXPECT_TRUE(connection->Connected());
    EXPECT_EQ(remote->Call("SQLType"), Variant(1));
}

TEST_F(HostedServer, OpeningFailsClearly) {
    const struct {
        const char* name;
        std::string address;
        int port;
        std::string serverName;
        const char* error;
    } cases[] = {
        {"no server name", "127.0.0.1", port_, "", "No server name"},
        {"no address", "", port_, midastest::kTestProgId, "No application server address"},
        {"unknown class", "127.0.0.1", port_, "No.Such.Class", "Invalid class string 'No.Such.Class'"},
        {"nobody listening", "127.0.0.1", ClosedPort(), midastest::kTestProgId, "Cannot connect"},
    };
    // Connection builds a client for the port and server name, and the case's address then
    // replaces the default. The closed port yields "Cannot connect".
    for (const auto& [name, address, port, serverName, error] : cases) {
        auto connection = Connection(port, serverName);
        connection->SetAddress(address);
        EXPECT_THAT(ErrorOf([&] { connection->Open(); }), ::testing::HasSubstr(error)) << name;
        EXPECT_FALSE(connection->Connected()) << name;
    }
}

TEST_F(HostedServer, AHostNameIsLookedUp) {
    auto connection = Connection(port_);
    connection->SetAddress("localhost");
    EXPECT_EQ(connection->AppServer().AsObject()->Call("SQLType"), Variant(1));
}

// The acceptor listens, so the TCP connect can complete, but nothing ever reads or replies. Open
// therefore waits for an answer until the 200 ms connect timeout runs out.
TEST_F(HostedServer, AServerThatNeverAnswersTimesOut) {
    asio::io_context context;
    asio::ip::tcp::acceptor silent(context, {asio::ip::address_v4::loopback(), 0});
    auto connection = Connection(silent.local_endpoint().port());
    connection->SetConnectTimeout(200);
    EXPECT_THAT(ErrorOf([&] { connection->Open(); }), ::testing::HasSubstr("did not answer within 200 ms"));
    EXPECT_FALSE(connection->Connected());
}

TEST_F(HostedServer, FramesAboveTheLimitAreRefusedOrEndTheConnection) {
    auto connection = Connection(port_);
    connection->SetMaxFrameSize(4096);
    const rtl::AutoObjectPtr remote = connection->AppServer().AsObject();

    // A 5000-byte argument is over the 4096 limit. The client refuses to send it, so the
    // connection stays up.
    EXPECT_THAT(ErrorOf([&] { remote->Call("Echo", {std::string(5000, 'x')}); }),
                ::testing::HasSubstr("exceeds the frame size limit"));
    EXPECT_TRUE(connection->Connected()) << "nothing was sent";

    // Text(5000) asks for a reply larger than the limit. Receiving that reply ends the connection,
    // so later calls through the old remote object fail with "Not connected".
    EXPECT_THAT(ErrorOf([&] { remote->Call("Text", {5000}); }), ::testing::HasSubstr("exceeds the limit of 4096"));
    EXPECT_FALSE(connection->Connected());
    EXPECT_THAT(ErrorOf([&] { remote->Call("SQLType"); }), ::testing::HasSubstr("Not connected"));

    EXPECT_EQ(connection->AppServer().AsObject()->Call("SQLType"), Variant(1)) << "AppServer connects anew";
}

TEST_F(HostedServer, ClosingOrRetargetingEndsTheSession) {
    auto connection = Connection(port_);
    const rtl::AutoObjectPtr remote = connection->AppServer().AsObject();
    // Setting the address it already has leaves the session alone. Changing the server name closes
    // it.
    connection->SetAddress("127.0.0.1");
    EXPECT_TRUE(connection->Connected()) << "the same address changes nothing";
    connection->SetServerName("Other.Class");
    EXPECT_FALSE(connection->Connected());
    EXPECT_THAT(ErrorOf([&] { remote->Call("SQLType"); }), ::testing::HasSubstr("Not connected"));

    connection->SetServerName(midastest::kTestProgId);
    // Setting the published Connected property to True opens the connection again.
    vcl::SetPropText(*connection, "Connected", "True");
    EXPECT_TRUE(connection->Connected());
    connection->Close();
    EXPECT_FALSE(connection->Connected());
}

TEST(SocketConnection, AnObjectInProcessIsServedWithoutNetwork) {
    class Local : public rtl::DispatchObject {
    public:
        // A plain dispatch object, which never touches the network.
        Local() : DispatchObject("TLocal") { DefineMethod("SQLType", 0, [](Args&) { return Variant(3); }); }
    };
    vcl::TOwnedPtr<TSocketConnection> connection(new TSocketConnection(nullptr));
    const Variant local(std::make_shared<Local>());
    // An object given through SetAppServer counts as connected without any socket. Close drops it,
    // and a non-object Variant is rejected with EVariantError.
    connection->SetAppServer(local);
    EXPECT_TRUE(connection->Connected());
    EXPECT_EQ(connection->AppServer(), local);
    connection->Close();
    EXPECT_FALSE(connection->Connected());
    EXPECT_THROW(connection->SetAppServer(Variant(1)), rtl::EVariantError);
}

TEST_F(HostedServer, TheBrokersServersAreTriedInOrder) {
    // The broker and the connection are created with form as their owner, so freeing form frees
    // them.
    vcl::TOwnedPtr<vcl::TComponent> form(new vcl::TComponent(nullptr));
    auto* broker = new midas::TSimpleObjectBroker(form.get());
    broker->AddServer("127.0.0.1", ClosedPort());
    broker->AddServer("127.0.0.1");  // the connection's port
    auto* connection = new TSocketConnection(form.get());
    connection->SetServerName(midastest::kTestProgId);
    connection->SetPort(port_);
    connection->SetObjectBroker(broker);

    // Open tries the closed port first, marks that server HasFailed, and then connects to the
    // second server. Only index 1 remains a candidate.
    connection->Open();
    EXPECT_TRUE(connection->Connected());
    EXPECT_TRUE(broker->Servers()[0].HasFailed);
    EXPECT_EQ(broker->Candidates(), std::vector<int>{1});

    connection->Close();
    // With the only working server disabled, nothing is left to try. ClearFailures makes the
    // closed port a candidate again, so the next Open fails on it with "Cannot connect".
    broker->Servers()[1].Enabled = false;
    EXPECT_THAT(ErrorOf([&] { connection->Open(); }), ::testing::HasSubstr("none left to try"));
    broker->ClearFailures();
    EXPECT_THAT(ErrorOf([&] { connection->Open(); }), ::testing::HasSubstr("Cannot connect"));

    // Freeing the broker clears the connection's reference to it.
    broker->Free();
    EXPECT_EQ(connection->ObjectBroker(), nullptr);
}

TEST_F(HostedServer, ASlowCallHoldsUpOnlyItsOwnClient) {
    auto waiting = Connection(port_);
    auto other = Connection(port_);
    const rtl::AutoObjectPtr waitingServer = waiting->AppServer().AsObject();
    const rtl::AutoObjectPtr otherServer = other->AppServer().AsObject();

    // Block runs on its own thread so this test can carry on with the second client.
    // WaitForBlockedCalls returns once the server reports one blocked call.
    auto blocked = std::async(std::launch::async, [&] { return waitingServer->Call("Block", {30000}); });
    ASSERT_TRUE(midastest::WaitForBlockedCalls(*otherServer, 1));
    EXPECT_EQ(otherServer->Call("SQLType"), Variant(1));
    // Release, sent by the other client, lets the blocked call return "released". That proves the
    // first client was blocked while the second client was served.
    otherServer->Call("Release");
    EXPECT_EQ(blocked.get(), Variant("released"));
}

class CrowdedServer : public HostedServer {
protected:
    midas::HostOptions Options() const override {
        midas::HostOptions options = HostedServer::Options();
        // Only one client is allowed at a time, so a second Open is refused while the first stays
        // open.
        options.maxClients = 1;
        return options;
    }
};

TEST_F(CrowdedServer, ClientsAboveTheLimitAreRefusedWithAReason) {
    auto first = Connection(port_);
    first->Open();
    auto second = Connection(port_);
    EXPECT_THAT(ErrorOf([&] { second->Open(); }), ::testing::HasSubstr("limit of 1 clients"));
    first->Close();
    // The first client's thread ends once the server sees its connection close.
    const auto giveUp = std::chrono::steady_clock::now() + midastest::kPatience;
    // Open is retried until the server has freed the first client's slot or kPatience runs out.
    // Only EOleError counts as "try again".
    while (!second->Connected() && std::chrono::steady_clock::now() < giveUp) {
        try {
            second->Open();
        } catch (const rtl::EOleError&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    EXPECT_TRUE(second->Connected());
}

}  // namespace
