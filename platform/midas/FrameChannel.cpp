#include "platform/midas/FrameChannel.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <memory>
#include <utility>

namespace midas {
namespace {

// Keep-alive probes find a peer that vanished without closing (a machine
// switched off, a cable pulled) while a long call is waiting: after 30 idle
// seconds, a probe every 10 seconds, given up after 3 unanswered.
constexpr int kKeepAliveIdleSeconds = 30;
constexpr int kKeepAliveIntervalSeconds = 10;
constexpr int kKeepAliveProbes = 3;

std::string EndpointText(const asio::ip::tcp::endpoint& endpoint) {
    const asio::ip::address address = endpoint.address();
    const std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    return host + ":" + std::to_string(endpoint.port());
}

void SetTcpOption(int handle, int level, int option, int value) {
    ::setsockopt(handle, level, option, &value, sizeof value);
}

}  // namespace

TFrameChannel::TFrameChannel() : socket_(context_), resolver_(context_) {}

TFrameChannel::~TFrameChannel() { Abandon(); }

void TFrameChannel::Adopt(asio::ip::tcp::socket socket) {
    socket_ = std::move(socket);
    Configure();
}

void TFrameChannel::Connect(const std::string& host, std::uint16_t port, Deadline deadline) {
    ConnectTo(Resolve(host, port, deadline), deadline);
    Configure();
}

std::vector<asio::ip::tcp::endpoint> TFrameChannel::Resolve(const std::string& host, std::uint16_t port,
                                                            Deadline deadline) {
    asio::error_code notAnAddress;
    const asio::ip::address address = asio::ip::make_address(host, notAnAddress);
    if (!notAnAddress) return {{address, port}};

    auto found = std::make_shared<std::vector<asio::ip::tcp::endpoint>>();
    const asio::error_code error = Await(deadline, true, "looking up the host", [&](Completion done) {
        resolver_.async_resolve(host, std::to_string(port),
                                [found, done](const asio::error_code& ec, asio::ip::tcp::resolver::results_type r) {
                                    for (const auto& entry : r) found->push_back(entry.endpoint());
                                    done(ec);
                                });
    });
    if (error) Fail("looking up the host", error);
    return std::move(*found);
}

void TFrameChannel::ConnectTo(const std::vector<asio::ip::tcp::endpoint>& endpoints, Deadline deadline) {
    const asio::error_code error = Await(deadline, true, "connecting", [&](Completion done) {
        asio::async_connect(socket_, endpoints,
                            [done](const asio::error_code& ec, const asio::ip::tcp::endpoint&) { done(ec); });
    });
    if (error) Fail("connecting", error);
    peer_ = EndpointText(socket_.remote_endpoint());
}

void TFrameChannel::Configure() {
    asio::error_code ignored;
    if (peer_.empty()) peer_ = EndpointText(socket_.remote_endpoint(ignored));
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    socket_.set_option(asio::socket_base::keep_alive(true), ignored);
    const int handle = socket_.native_handle();
    SetTcpOption(handle, IPPROTO_TCP, TCP_KEEPIDLE, kKeepAliveIdleSeconds);
    SetTcpOption(handle, IPPROTO_TCP, TCP_KEEPINTVL, kKeepAliveIntervalSeconds);
    SetTcpOption(handle, IPPROTO_TCP, TCP_KEEPCNT, kKeepAliveProbes);
}

void TFrameChannel::Send(const std::string& frame, Deadline deadline) {
    const asio::error_code error = Await(deadline, false, "sending", [&](Completion done) {
        asio::async_write(socket_, asio::buffer(frame), [done](const asio::error_code& ec, std::size_t) { done(ec); });
    });
    if (error) Fail("sending", error);
}

std::optional<std::string> TFrameChannel::Receive(const WireLimits& limits, Deadline headerDeadline,
                                                  Clock::duration bodyTime) {
    std::string header(kFrameHeaderSize, '\0');
    auto received = std::make_shared<std::size_t>(0);
    const asio::error_code error = Await(headerDeadline, true, "waiting for a frame", [&](Completion done) {
        asio::async_read(socket_, asio::buffer(header), [received, done](const asio::error_code& ec, std::size_t n) {
            *received = n;
            done(ec);
        });
    });
    if (error == asio::error::eof && *received == 0) return std::nullopt;
    if (error) Fail("waiting for a frame", error);

    std::string body(DecodeFrameHeader(header, limits), '\0');
    const Deadline now = Clock::now();
    const Deadline bodyDeadline = bodyTime >= headerDeadline - now ? headerDeadline : now + bodyTime;
    const asio::error_code bodyError = Await(bodyDeadline, false, "reading a frame", [&](Completion done) {
        asio::async_read(socket_, asio::buffer(body), [done](const asio::error_code& ec, std::size_t) { done(ec); });
    });
    if (bodyError) Fail("reading a frame", bodyError);
    return body;
}

// Runs the channel's context on this thread until the operation that `start`
// begins completes. An interruptible wait also ends at Interrupt(). The
// interrupt flag is checked after each restart, so a stop that came just
// before the restart is not lost.
asio::error_code TFrameChannel::Await(Deadline deadline, bool interruptible, const char* activity,
                                      const std::function<void(Completion)>& start) {
    auto outcome = std::make_shared<std::optional<asio::error_code>>();
    start([outcome](const asio::error_code& ec) { *outcome = ec; });
    while (!*outcome) {
        context_.restart();
        if (interruptible && interrupted_) {
            Abandon();
            throw EConnectionError(std::string(activity) + " was interrupted");
        }
        if (deadline == kNoDeadline) context_.run();
        else context_.run_until(deadline);
        if (!*outcome && Clock::now() >= deadline) {
            Abandon();
            throw ETimeoutError(std::string(activity) + " timed out");
        }
    }
    return **outcome;
}

void TFrameChannel::Fail(const char* activity, const asio::error_code& error) {
    Abandon();
    if (error == asio::error::eof || error == asio::error::connection_reset)
        throw EConnectionError(std::string(activity) + " failed: the other side closed the connection");
    throw EConnectionError(std::string(activity) + " failed: " + error.message());
}

void TFrameChannel::Interrupt() {
    interrupted_ = true;
    context_.stop();
}

void TFrameChannel::Close() { Abandon(); }

void TFrameChannel::Abandon() {
    asio::error_code ignored;
    resolver_.cancel();
    socket_.shutdown(asio::socket_base::shutdown_both, ignored);
    socket_.close(ignored);
}

}  // namespace midas
