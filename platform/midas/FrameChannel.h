#pragma once
// A TCP connection that sends and receives whole frames of the wire protocol,
// blocking the calling thread until each operation completes or its deadline
// passes. Each channel has its own I/O context, run on the thread that calls,
// so a client's calls stay on its own thread and a server session needs no
// other thread. Used by the socket connection and the application server host.
//
// A channel may be made TLS after connecting (StartTls...); frames then travel
// through the TLS stream by the same code as over plain TCP. A frame's body is
// read in parts into a buffer that grows with the bytes that arrived, never
// with what the header announces.

#include "platform/midas/MemoryBudget.h"
#include "platform/midas/WireProtocol.h"
#include "platform/rtl/SysUtils.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace midas {

// The connection failed, was closed by the other side or was interrupted.
class EConnectionError : public rtl::Exception {
public:
    using Exception::Exception;
};

// An operation did not complete before its deadline; the connection is closed.
class ETimeoutError : public EConnectionError {
public:
    using EConnectionError::EConnectionError;
};

// No frame began before the deadline for its header: the connection was idle.
class EIdleTimeoutError : public ETimeoutError {
public:
    using ETimeoutError::ETimeoutError;
};

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;
constexpr Deadline kNoDeadline = Deadline::max();

// When a frame must arrive: its header by `header` (an interruptible wait),
// then its body within `bodyTime` of the header, and all of it by `whole`.
struct FrameDeadlines {
    Deadline header = kNoDeadline;
    Clock::duration bodyTime = Clock::duration::max();
    Deadline whole = kNoDeadline;
};

// True for the loopback addresses (127.0.0.0/8, ::1 and ::ffff:127.x.x.x),
// whose traffic never leaves the machine.
bool IsLoopback(const asio::ip::address& address);

class TFrameChannel {
public:
    TFrameChannel();
    ~TFrameChannel();
    TFrameChannel(const TFrameChannel&) = delete;
    TFrameChannel& operator=(const TFrameChannel&) = delete;

    // The context a server accepts the channel's socket into.
    asio::io_context& Context() { return context_; }
    // Takes an accepted socket of this channel's context.
    void Adopt(asio::ip::tcp::socket socket);

    // Connects to a host name or address.
    void Connect(const std::string& host, std::uint16_t port, Deadline deadline);
    // Makes the connection TLS: as the server, with the context's certificate;
    // as the client, verifying the server's certificate against the context's
    // trusted certificates and for the host name. An EConnectionError with the
    // reason when the handshake fails.
    void StartTlsServer(asio::ssl::context& context, Deadline deadline);
    void StartTlsClient(asio::ssl::context& context, const std::string& hostName, Deadline deadline);
    bool IsTls() const { return tls_ != nullptr; }
    // As a TLS server, before StartTlsServer: false when the client's first
    // byte is not that of a TLS handshake (a client sending plain frames).
    bool ClientStartsTls(Deadline deadline);
    // The address of the other side (after Connect or Adopt).
    asio::ip::address PeerAddress() const;

    void Send(const std::string& frame, Deadline deadline);
    // The next frame's body, or nothing when the other side closed the
    // connection between frames. The buffer's growth is taken from the share
    // as the bytes arrive; when the share refuses, the rest of the frame is
    // read and dropped and the EFrameRefused passed on, the connection in step.
    std::optional<std::string> Receive(const WireLimits& limits, const FrameDeadlines& deadlines,
                                       TBudgetShare* share = nullptr);
    // True when something arrived, or the other side closed, while no answer
    // was awaited: a server that ends an idle connection.
    bool EndedWhileIdle() const;

    // From any thread: a wait for the next frame, running or coming, ends with
    // an EConnectionError. A frame being sent is still sent.
    void Interrupt();
    void Close();
    // "address:port" of the other side.
    const std::string& Peer() const { return peer_; }

private:
    using Completion = std::function<void(const asio::error_code&)>;
    using TlsStream = asio::ssl::stream<asio::ip::tcp::socket&>;

    void Configure();
    void Handshake(TlsStream::handshake_type side, Deadline deadline);
    asio::error_code Read(char* data, std::size_t size, Deadline deadline, bool interruptible, const char* activity,
                          std::size_t& received);
    void ReadExactly(char* data, std::size_t size, Deadline deadline, const char* activity);
    void Drain(std::size_t size, Deadline deadline);
    template <class Operation>
    void OnStream(Operation&& operation) {
        if (tls_) operation(*tls_);
        else operation(socket_);
    }
    void ConnectTo(const std::vector<asio::ip::tcp::endpoint>& endpoints, Deadline deadline);
    std::vector<asio::ip::tcp::endpoint> Resolve(const std::string& host, std::uint16_t port, Deadline deadline);
    asio::error_code Await(Deadline deadline, bool interruptible, const char* activity,
                           const std::function<void(Completion)>& start);
    [[noreturn]] void Fail(const char* activity, const asio::error_code& error);
    void Abandon();

    asio::io_context context_;
    asio::ip::tcp::socket socket_;
    asio::ip::tcp::resolver resolver_;
    std::unique_ptr<TlsStream> tls_;
    std::atomic<bool> interrupted_ = false;
    std::string peer_;
};

}  // namespace midas
