/*
 * Tests CallWebService against a loopback HTTP server that answers one request with a fixed
 * response from its own thread. Each test builds the response with HttpResponse, starts a
 * OneRequestServer and calls CallWebService with its Address. It then checks the answer string,
 * the raw request read through Request(), and that no ~Tarvo_ answer file is left in the temporary
 * folder. Request() and the destructor both join the server thread. Request() is therefore read
 * only after the call returns, and a server that is never contacted holds its test up to
 * kWaitMilliseconds.
 */
#include "support/LibStrs.h"

#include "SupportTestFixture.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace vx;
using ::testing::HasSubstr;

// A listening socket on 127.0.0.1 with a port the system chose.
int ListenOnFreePort(int& port) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // A zeroed address has port 0, so bind lets the system choose a port; getsockname then reads
    // back the one it chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::listen(listener, 1) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port = ntohs(address.sin_port);
    return listener;
}

// An HTTP server that answers one request with a fixed response, in a thread
// of its own. Request() is what it received, complete once the server is gone.
class OneRequestServer {
public:
    // The listener and port are set before the thread starts, because Serve reads listener_.
    explicit OneRequestServer(std::string response) : response_(std::move(response)) {
        listener_ = ListenOnFreePort(port_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~OneRequestServer() {
        // The thread is joined before the listener is closed, so Serve never polls a closed
        // descriptor.
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }

    std::string Address(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    const std::string& Request() {
        // Joining first makes request_ complete. Later calls find the thread already joined and
        // return the same text.
        if (thread_.joinable()) thread_.join();
        return request_;
    }

private:
    // Caps the wait for a connection at 20 seconds.
    static constexpr int kWaitMilliseconds = 20000;

    void Serve() {
        pollfd waiting{listener_, POLLIN, 0};
        // The poll timeout lets Serve end when no client ever connects, rather than blocking in
        // accept.
        if (::poll(&waiting, 1, kWaitMilliseconds) != 1) return;
        int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        ReadRequest(client);
        // send may take only part of the response, so the loop resumes from the byte count already
        // sent. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
        for (std::size_t sent = 0; sent < response_.size();) {
            ssize_t written = ::send(client, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL);
            if (written <= 0) break;
            sent += static_cast<std::size_t>(written);
        }
        ::close(client);
    }

    // Reads the head and as many body bytes as its Content-Length names.
    void ReadRequest(int client) {
        char buffer[4096];
        // npos keeps the loop reading until the head is complete. For example, a head ending at
        // offset 100 with Content-Length 30 sets wanted to 100 + 4 + 30 = 134.
        std::size_t wanted = std::string::npos;
        while (request_.size() < wanted) {
            ssize_t received = ::recv(client, buffer, sizeof buffer, 0);
            if (received <= 0) return;
            request_.append(buffer, static_cast<std::size_t>(received));
            std::size_t headEnd = request_.find("\r\n\r\n");
            if (headEnd == std::string::npos) continue;
            std::size_t lengthAt = request_.find("Content-Length: ");
            // "Content-Length: " is 16 characters, and stoul stops at the CR after the digits.
            // Only a header found before the blank line counts; otherwise the body length is 0.
            std::size_t bodyLength = lengthAt < headEnd ? std::stoul(request_.substr(lengthAt + 16)) : 0;
            wanted = headEnd + 4 + bodyLength;
        }
    }

    std::string response_;
    int listener_ = -1;
    int port_ = 0;
    std::string request_;
    std::thread thread_;
};

std::string HttpResponse(const std::string& status, const std::string& contentType, const std::string& body) {
    // Content-Length counts the body's bytes. Connection: close lets the client take the closed
    // socket as the end of the answer.
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + contentType + "\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

class CallWebServiceTest : public supporttest::SupportTest {
protected:
    // The answer files left in the temporary folder.
    int AnswerFilesLeft() const {
        int files = 0;
        // Counts temporary entries whose names start with ~Tarvo_. Every test expects none,
        // whether the call succeeded or raised.
        for (const auto& entry : std::filesystem::directory_iterator(TempDir()))
            if (entry.path().filename().string().starts_with("~Tarvo_")) ++files;
        return files;
    }
};

// CallWebService must post this text unchanged as the request body, as the EndsWith check shows.
const std::string kRequest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>   <Access>     <Authentication user=\"U\" password=\"\"/>"
    "   </Access>   <RequestContent/> </Request>";

TEST_F(CallWebServiceTest, PostsTheRequestAndReturnsTheAnswerText) {
    const std::string body = "<Answer><Status code=\"0\" Description=\"好\"/></Answer>";
    OneRequestServer server(HttpResponse("200 OK", "text/xml; charset=utf-8", body));
    // The answer starts as "stale" to show that CallWebService replaces it. The UTF-8 character in
    // the body passes through unchanged.
    std::string answer = "stale";
    CallWebService(server.Address("/portal/ws"), "PORTAL.getAllUser", kRequest, answer);
    EXPECT_EQ(answer, body);
    const std::string& request = server.Request();
    EXPECT_THAT(request, ::testing::StartsWith("POST /portal/ws HTTP/1.1\r\n"));
    EXPECT_THAT(request, HasSubstr("SOAPAction: \"PORTAL.getAllUser\"\r\n"));
    EXPECT_THAT(request, ::testing::EndsWith("\r\n\r\n" + kRequest));
    EXPECT_EQ(AnswerFilesLeft(), 0);
}

TEST_F(CallWebServiceTest, AnswerInADeclaredCharsetIsDecoded) {
    // The body is sent as code page 936 bytes labelled GB2312, and the answer must come back as
    // the same UTF-8 text.
    OneRequestServer server(HttpResponse("200 OK", "text/xml; charset=GB2312", rtl::ToCodePage("<A>汉字</A>", 936, true)));
    std::string answer;
    CallWebService(server.Address("/"), "M", "<Q/>", answer);
    EXPECT_EQ(answer, "<A>汉字</A>");
    EXPECT_EQ(AnswerFilesLeft(), 0);
}

TEST_F(CallWebServiceTest, ErrorStatusRaisesWithTheAnswerReceived) {
    OneRequestServer server(HttpResponse("500 Internal Server Error", "text/plain", "fault text"));
    std::string answer;
    try {
        CallWebService(server.Address("/"), "M", "<Q/>", answer);
        ADD_FAILURE() << "an error status must raise";
    } catch (const rtl::Exception& error) {
        EXPECT_THAT(error.Message(), HasSubstr("HTTP status 500"));
    }
    // The body of a 500 response still reaches the answer before the exception is raised.
    EXPECT_EQ(answer, "fault text");
    EXPECT_EQ(AnswerFilesLeft(), 0);
}

TEST_F(CallWebServiceTest, ServiceThatCannotBeReachedRaises) {
    int port = 0;
    ::close(ListenOnFreePort(port));  // the port is free again: nothing listens there
    std::string answer = "stale";
    try {
        CallWebService("http://127.0.0.1:" + std::to_string(port) + "/", "M", "<Q/>", answer);
        ADD_FAILURE() << "a service that cannot be reached must raise";
    } catch (const rtl::Exception& error) {
        EXPECT_THAT(error.Message(), HasSubstr("cannot be reached"));
    }
    // When no reply comes at all, the stale answer is cleared to empty.
    EXPECT_EQ(answer, "");
    EXPECT_EQ(AnswerFilesLeft(), 0);
}

}  // namespace
