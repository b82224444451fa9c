/*
 * Carries wire-protocol frames over one TCP socket, optionally wrapped in TLS, by running the
 * channel's own io_context on the calling thread. Each blocking call starts an asio operation and
 * hands it to Await, which runs the context until the handler fires, the deadline passes or
 * Interrupt stops it. OnStream picks the TLS stream or the raw socket, so sending and reading
 * share one path. Failures go through Fail or Abandon, which close the socket before throwing.
 * Receive charges a frame's buffer growth to a TBudgetShare and drains refused frames.
 */
#include "platform/midas/FrameChannel.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <poll.h>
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
// A frame's body is read in parts: the first of at most this size, then each
// doubling the buffer, so that memory follows the bytes that arrived.
constexpr std::size_t kFirstBodyPart = 64u << 10;
// The first byte of a TLS connection: a handshake record.
constexpr char kTlsHandshakeRecord = 0x16;

std::string EndpointText(const asio::ip::tcp::endpoint& endpoint) {
    const asio::ip::address address = endpoint.address();
    const std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    return host + ":" + std::to_string(endpoint.port());
}

// A failing setsockopt is ignored; the connection stays usable with the system's keep-alive
// timing.
void SetTcpOption(int handle, int level, int option, int value) {
    ::setsockopt(handle, level, option, &value, sizeof value);
}

// Orderly close, reset, or a TLS stream cut without close_notify; Receive treats these as a clean
// end between frames, and Fail reports them as a close.
bool IsClosedByPeer(const asio::error_code& error) {
    return error == asio::error::eof || error == asio::error::connection_reset ||
           error == asio::ssl::error::stream_truncated;
}

// OpenSSL checks the certificate for the name (or address) while it verifies
// it, so that a mismatch is reported as such; a name also goes out for the
// server to choose its certificate by.
bool ExpectPeerName(SSL* ssl, const std::string& hostName) {
    // A host that parses as an IP address is checked against the certificate's IP entries and
    // sends no server name; other text is checked as a DNS name and sent for server name
    // indication.
    asio::error_code notAnAddress;
    asio::ip::make_address(hostName, notAnAddress);
    if (!notAnAddress) return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), hostName.c_str()) == 1;
    return SSL_set1_host(ssl, hostName.c_str()) == 1 && SSL_set_tlsext_host_name(ssl, hostName.c_str()) == 1;
}

}  // namespace

bool IsLoopback(const asio::ip::address& address) {
    if (address.is_v4()) return address.to_v4().is_loopback();
    const asio::ip::address_v6 v6 = address.to_v6();
    if (v6.is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).is_loopback();
    return v6.is_loopback();
}

TFrameChannel::TFrameChannel() : socket_(context_), resolver_(context_) {}

TFrameChannel::~TFrameChannel() { Abandon(); }

void TFrameChannel::Adopt(asio::ip::tcp::socket socket) {
    socket_ = std::move(socket);
    Configure();
}

void TFrameChannel::Connect(const std::string& host, std::uint16_t port, Deadline deadline) {
    // Resetting TLS, peer text and the interrupt flag lets a closed channel connect again without
    // an earlier Interrupt ending the new connection.
    tls_.reset();
    peer_.clear();
    interrupted_ = false;
    ConnectTo(Resolve(host, port, deadline), deadline);
    Configure();
}

asio::ip::address TFrameChannel::PeerAddress() const {
    asio::error_code ignored;
    return socket_.remote_endpoint(ignored).address();
}

void TFrameChannel::StartTlsServer(asio::ssl::context& context, Deadline deadline) {
    tls_ = std::make_unique<TlsStream>(socket_, context);
    Handshake(asio::ssl::stream_base::server, deadline);
}

void TFrameChannel::StartTlsClient(asio::ssl::context& context, const std::string& hostName, Deadline deadline) {
    tls_ = std::make_unique<TlsStream>(socket_, context);
    // verify_peer fails the handshake when the certificate does not chain to the context's trusted
    // certificates or does not match the name set below.
    tls_->set_verify_mode(asio::ssl::verify_peer);
    if (!ExpectPeerName(tls_->native_handle(), hostName)) {
        Abandon();
        throw EConnectionError("\"" + hostName + "\" cannot be checked against a certificate");
    }
    Handshake(asio::ssl::stream_base::client, deadline);
}

bool TFrameChannel::ClientStartsTls(Deadline deadline) {
    char first = 0;
    const char* activity = "waiting for the TLS handshake";
    const asio::error_code error = Await(deadline, true, activity, [&](Completion done) {
        // message_peek leaves the byte in the socket, so the TLS handshake or the plain frame
        // reader still sees it.
        socket_.async_receive(asio::buffer(&first, 1), asio::socket_base::message_peek,
                              [done](const asio::error_code& ec, std::size_t) { done(ec); });
    });
    if (error) Fail(activity, error);
    return first == kTlsHandshakeRecord;
}

// The handshake; a failed one names why the certificate was not accepted
// when that was the cause.
void TFrameChannel::Handshake(TlsStream::handshake_type side, Deadline deadline) {
    const asio::error_code error = Await(deadline, true, "the TLS handshake", [&](Completion done) {
        tls_->async_handshake(side, [done](const asio::error_code& ec) { done(ec); });
    });
    if (!error) return;
    // The verification result tells a rejected certificate apart from a network failure, which
    // goes through Fail.
    const long verified = SSL_get_verify_result(tls_->native_handle());
    if (verified != X509_V_OK) {
        Abandon();
        throw EConnectionError(std::string("the TLS handshake failed: the server's certificate was not accepted (") +
                               X509_verify_cert_error_string(verified) + ")");
    }
    Fail("the TLS handshake", error);
}

std::vector<asio::ip::tcp::endpoint> TFrameChannel::Resolve(const std::string& host, std::uint16_t port,
                                                            Deadline deadline) {
    asio::error_code notAnAddress;
    const asio::ip::address address = asio::ip::make_address(host, notAnAddress);
    if (!notAnAddress) return {{address, port}};

    // Shared with the handler, so a resolve completing after a timeout, when this call has
    // returned, still writes to live storage.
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
    // Only adopted sockets reach this with peer_ empty; option and endpoint errors are ignored, so
    // Configure never throws.
    if (peer_.empty()) peer_ = EndpointText(socket_.remote_endpoint(ignored));
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    socket_.set_option(asio::socket_base::keep_alive(true), ignored);
    const int handle = socket_.native_handle();
    SetTcpOption(handle, IPPROTO_TCP, TCP_KEEPIDLE, kKeepAliveIdleSeconds);
    SetTcpOption(handle, IPPROTO_TCP, TCP_KEEPINTVL, kKeepAliveIntervalSeconds);
    SetTcpOption(handle, IPPROTO_TCP, TCP_KEEPCNT, kKeepAliveProbes);
}

void TFrameChannel::Send(const std::string& frame, Deadline deadline) {
    // Not interruptible, so an Interrupt never cuts a frame short halfway through sending.
    const asio::error_code error = Await(deadline, false, "sending", [&](Completion done) {
        OnStream([&](auto& stream) {
            asio::async_write(stream, asio::buffer(frame), [done](const asio::error_code& ec, std::size_t) { done(ec); });
        });
    });
    if (error) Fail("sending", error);
}

// Reads exactly `size` bytes; the error, with the count that arrived before it.
asio::error_code TFrameChannel::Read(char* data, std::size_t size, Deadline deadline, bool interruptible,
                                     const char* activity, std::size_t& received) {
    // async_read reports the bytes read even with an error, which lets Receive tell a close
    // between frames from a cut header.
    auto count = std::make_shared<std::size_t>(0);
    const asio::error_code error = Await(deadline, interruptible, activity, [&](Completion done) {
        OnStream([&](auto& stream) {
            asio::async_read(stream, asio::buffer(data, size), [count, done](const asio::error_code& ec, std::size_t n) {
                *count = n;
                done(ec);
            });
        });
    });
    received = *count;
    return error;
}

void TFrameChannel::ReadExactly(char* data, std::size_t size, Deadline deadline, const char* activity) {
    std::size_t received = 0;
    if (const asio::error_code error = Read(data, size, deadline, false, activity, received)) Fail(activity, error);
}

std::optional<std::string> TFrameChannel::Receive(const WireLimits& limits, const FrameDeadlines& deadlines,
                                                  TBudgetShare* share) {
    std::string header(kFrameHeaderSize, '\0');
    std::size_t headerBytes = 0;
    const char* waiting = "waiting for a frame";
    asio::error_code error;
    try {
        error = Read(header.data(), header.size(), deadlines.header, true, waiting, headerBytes);
    } catch (const ETimeoutError& e) {
        throw EIdleTimeoutError(e.Message());
    }
    if (error) {
        // A close with zero header bytes falls between frames and ends the stream normally; a
        // close partway through the header is a failure.
        if (IsClosedByPeer(error) && headerBytes == 0) {
            Abandon();
            return std::nullopt;
        }
        Fail(waiting, error);
    }

    const std::size_t size = DecodeFrameHeader(header, limits);
    const Deadline now = Clock::now();
    // The earlier of whole and now + bodyTime, compared so that the default duration::max() is
    // never added to now; whole 5 s away with bodyTime 10 s gives whole, bodyTime 2 s gives now +
    // 2 s.
    const Deadline bodyDeadline =
        deadlines.bodyTime >= deadlines.whole - now ? deadlines.whole : now + deadlines.bodyTime;
    TBudgetShare unbounded;
    // Without a share, a local one with no budget only counts the bytes.
    TBudgetShare& paying = share ? *share : unbounded;
    std::string body;
    while (body.size() < size) {
        const std::size_t received = body.size();
        // Each doubling is charged only for its growth: for a 200 KiB body, with capacities equal
        // to what was reserved, 64 KiB is taken, then 128 − 64 = 64 KiB, then 256 − 128 = 128 KiB,
        // the last read filling 128 to 200 KiB.
        const std::size_t room = received == 0 ? std::min(size, kFirstBodyPart) : 2 * body.capacity();
        try {
            paying.Take(room - (received == 0 ? 0 : body.capacity()));
        } catch (const EFrameRefused&) {
            // The buffer is freed, then the rest of the frame is read and dropped so the next
            // Receive starts at a frame header.
            body = std::string();
            Drain(size - received, bodyDeadline);
            throw;
        }
        body.reserve(room);
        body.resize(std::min(size, body.capacity()));
        ReadExactly(body.data() + received, body.size() - received, bodyDeadline, "reading a frame");
    }
    return body;
}

// Reads and drops the rest of a refused frame in small parts.
void TFrameChannel::Drain(std::size_t size, Deadline deadline) {
    // The part buffer stays at most 64 KiB whatever the refused size; 1 MiB left is read in 16
    // parts.
    std::string part(std::min(size, kFirstBodyPart), '\0');
    for (std::size_t left = size; left > 0;) {
        const std::size_t count = std::min(left, part.size());
        ReadExactly(part.data(), count, deadline, "reading a refused frame");
        left -= count;
    }
}

bool TFrameChannel::EndedWhileIdle() const {
    if (!socket_.is_open()) return true;
    // A zero timeout makes poll only look: readable data, a peer close or a poll error all give
    // nonzero; nothing pending gives zero.
    pollfd watched{const_cast<asio::ip::tcp::socket&>(socket_).native_handle(), POLLIN, 0};
    return ::poll(&watched, 1, 0) != 0;
}

// Runs the channel's context on this thread until the operation that `start`
// begins completes. An interruptible wait also ends at Interrupt(). The
// interrupt flag is checked after each restart, so a stop that came just
// before the restart is not lost.
asio::error_code TFrameChannel::Await(Deadline deadline, bool interruptible, const char* activity,
                                      const std::function<void(Completion)>& start) {
    // Shared with the handler, so one that runs after this call threw writes to live storage.
    auto outcome = std::make_shared<std::optional<asio::error_code>>();
    start([outcome](const asio::error_code& ec) { *outcome = ec; });
    while (!*outcome) {
        // run returns after stop() or the deadline and does not run again until restarted.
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
    if (IsClosedByPeer(error))
        throw EConnectionError(std::string(activity) + " failed: the other side closed the connection");
    throw EConnectionError(std::string(activity) + " failed: " + error.message());
}

void TFrameChannel::Interrupt() {
    interrupted_ = true;
    // stop() makes a running run() return so Await's loop sees the flag; waits that are not
    // interruptible resume.
    context_.stop();
}

void TFrameChannel::Close() { Abandon(); }

void TFrameChannel::Abandon() {
    asio::error_code ignored;
    // Errors are ignored, so Abandon may run repeatedly, including from the destructor after a
    // failure.
    resolver_.cancel();
    socket_.shutdown(asio::socket_base::shutdown_both, ignored);
    socket_.close(ignored);
}

}  // namespace midas
