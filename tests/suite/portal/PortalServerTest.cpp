// The portal service over HTTP on a free loopback port: the module's own
// request through the suite's web-service library, and requests a client
// could send that the service must refuse without harm.

#include "suite/portal/PortalServer.h"

#include "notify/VxNotify.h"
#include "support/LibStrs.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

using namespace portal;
using ::testing::AllOf;
using ::testing::AnyOf;
using ::testing::IsEmpty;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Only "VXDEMO" has users; any other organization gives no list, which the service answers with
// status code 1. English changes only the first user's name.
std::optional<std::vector<TPortalUser>> DemoUsers(const std::string& organization, TPortalLanguage language) {
    if (organization != "VXDEMO") return std::nullopt;
    return std::vector<TPortalUser>{{"P01", language == TPortalLanguage::English ? "Zhang" : "张三"}, {"P02", "李四"}};
}

// A connected socket to the loopback port that gives up reading after five seconds.
class TClient {
public:
    explicit TClient(std::uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // With a five-second SO_RCVTIMEO, recv returns -1 when no data arrives in time, which ends
        // Receive's loop instead of blocking forever.
        timeval timeout{5, 0};
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~TClient() { ::close(socket_); }

    bool Connected() const { return connected_; }
    // MSG_NOSIGNAL turns a write to a connection the server already closed into an error return
    // instead of a SIGPIPE that would end the test process.
    void Send(const std::string& text) const { (void)!::send(socket_, text.data(), text.size(), MSG_NOSIGNAL); }
    // Everything until the server closes or stops sending.
    std::string Receive() const {
        std::string text;
        char buffer[4096];
        // The loop stops when recv returns 0 (the server closed) or -1 (the time-out or an error).
        ssize_t got = 0;
        while ((got = ::recv(socket_, buffer, sizeof buffer, 0)) > 0) text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }

private:
    int socket_;
    bool connected_ = false;
};

class PortalServerTest : public ::testing::Test {
protected:
    TServerOptions options;
    // The callback runs on the server's threads while the test body reads log, so both sides take
    // logMutex.
    std::mutex logMutex;
    std::vector<std::string> log;
    std::unique_ptr<TPortalServer> server;
    std::uint16_t port = 0;

    // The server is built from options as they are now, so a test changes options before calling
    // Start.
    void Start() {
        server = std::make_unique<TPortalServer>(options, DemoUsers, [this](const std::string& line) {
            const std::lock_guard lock(logMutex);
            log.push_back(line);
        });
        port = server->Start();
    }
    // SetUp runs before the test body, so a test may still override this two-second idle time-out
    // before Start.
    void SetUp() override { options.idleTimeoutSeconds = 2; }

    // Each exchange uses a fresh connection and returns whatever arrives until the server closes
    // or five seconds pass.
    std::string Exchange(const std::string& request) const {
        TClient client(port);
        client.Send(request);
        return client.Receive();
    }
    // extraHeaders must end in "\r\n"; the added "\r\n" is the blank line that separates the
    // headers from the body.
    static std::string Post(const std::string& extraHeaders, const std::string& body) {
        return "POST /portal/ws HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: text/xml\r\n"
               "SOAPAction: \"PORTAL.getAllUser\"\r\n" +
               extraHeaders + "\r\n" + body;
    }
    // The module's request of the user list through the suite's web-service library.
    std::string ModuleCall(const std::string& company, const std::string& language) const {
        std::string answer;
        vx::CallWebService(server->Url(), "PORTAL.getAllUser", PortalUsersRequest("DS", company, language), answer);
        return answer;
    }
};

TEST_F(PortalServerTest, TheModulesRequestGetsTheUsersItReads) {
    Start();
    EXPECT_EQ(server->Url(), "http://127.0.0.1:" + std::to_string(port) + "/portal/ws");
    const rtl::Variant users = PortalUsersOf(ModuleCall("VXDEMO", "zh_CN"));
    ASSERT_EQ(users.Length(), 2);
    EXPECT_EQ(users[0][0].AsString(), "P01");
    EXPECT_EQ(users[0][1].AsString(), "张三");
    EXPECT_EQ(users[1][1].AsString(), "李四");
    EXPECT_EQ(PortalUsersOf(ModuleCall("VXDEMO", "ch_US"))[0][1].AsString(), "Zhang");
    EXPECT_THAT(ModuleCall("NOBODY", "zh_CN"), HasSubstr("<Status code=\"1\""));

    // Stopping first ensures all three connections have ended and written their lines.
    server->Stop();  // a request's line is written once its connection is done
    const std::lock_guard lock(logMutex);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_THAT(log[0], AllOf(HasSubstr(" 127.0.0.1 POST /portal/ws 200 "),
                              HasSubstr("user \"DS\", organization \"VXDEMO\": 2 users")));
    EXPECT_THAT(log[0], Not(HasSubstr("password"))) << "the log holds no request body";
}

TEST_F(PortalServerTest, ARefusedRequestHasItsStatusAndTheServiceGoesOn) {
    Start();
    // The chunk sizes are hexadecimal: 10000 is 65536 bytes and 10 is 16, 65552 in all, which must
    // be refused as too large. The oversized header only needs some 4xx status.
    const struct {
        const char* label;
        std::string request;
        const char* status;
    } cases[] = {
        {"GET", "GET /portal/ws HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 405"},
        {"wrong path", "POST /admin HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 404"},
        {"malformed body", Post("Content-Length: 9\r\n", "<Request>"), "HTTP/1.1 400"},
        // Refused on its announced length: the body is never sent, yet the answer comes.
        {"announced too large", Post("Content-Length: 100000000\r\n", ""), "HTTP/1.1 413"},
        {"too large in chunks",
         Post("Transfer-Encoding: chunked\r\n", "10000\r\n" + std::string(0x10000, 'x') + "\r\n10\r\n" +
                                                     std::string(0x10, 'x') + "\r\n0\r\n\r\n"),
         "HTTP/1.1 413"},
        {"header too large", "POST /portal/ws HTTP/1.1\r\nX: " + std::string(100000, 'a') + "\r\n\r\n", "HTTP/1.1 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_THAT(Exchange(c.request), StartsWith(c.status));
    }
    EXPECT_THAT(Exchange(cases[0].request), HasSubstr("Allow: POST"));
    // A line that is not HTTP may be answered with 400 or closed without any answer.
    EXPECT_THAT(Exchange("HELLO\r\n\r\n"), AnyOf(IsEmpty(), StartsWith("HTTP/1.1 400"))) << "not HTTP";
    EXPECT_EQ(PortalUsersOf(ModuleCall("VXDEMO", "zh_CN")).Length(), 2) << "still serving";
}

TEST_F(PortalServerTest, ConnectionsAreBoundedPerAddressAndIdleOnesClosed) {
    // The limit is two connections per address, and all three clients below come from 127.0.0.1.
    options.maxConnectionsPerAddress = 2;
    options.idleTimeoutSeconds = 1;
    Start();
    TClient first(port), second(port), third(port);
    // connect completes for all three; the limit shows only in what the server then does with each
    // connection.
    ASSERT_TRUE(first.Connected() && second.Connected() && third.Connected());
    EXPECT_EQ(third.Receive(), "") << "the third connection from one address is closed at once";
    // The one-second idle time-out is shorter than the client's five-second read time-out, so the
    // server's close ends the read with an empty answer.
    EXPECT_EQ(first.Receive(), "") << "an idle connection is closed after its time-out";
    EXPECT_EQ(second.Receive(), "");
    // The server frees a closed connection's place in its next round.
    std::string answer;
    // Up to 50 attempts, 100 ms apart, give the server about five seconds to free the places; a
    // refused call throws rtl::Exception and is retried.
    for (int attempt = 0; attempt < 50 && answer.empty(); ++attempt) {
        try {
            answer = ModuleCall("VXDEMO", "zh_CN");
        } catch (const rtl::Exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    EXPECT_EQ(PortalUsersOf(answer).Length(), 2) << "freed connections serve again";
}

TEST_F(PortalServerTest, APortInUseOrAnAddressThatIsNoneIsRefusedWithTheReason) {
    Start();
    // A second server on the same address and port must fail at Start with the system's message.
    TPortalServer second({"127.0.0.1", port}, DemoUsers, [](const std::string&) {});
    EXPECT_THAT([&] { second.Start(); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("Address already in use")));
    // "localhost" is a host name, not a numeric address, so it is refused before binding.
    TPortalServer named({"localhost", 0}, DemoUsers, [](const std::string&) {});
    EXPECT_THAT([&] { named.Start(); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("is not an IPv4 or IPv6 address")));
}

}  // namespace
