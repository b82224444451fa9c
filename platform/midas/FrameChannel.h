#pragma once
// A TCP connection that sends and receives whole frames of the wire protocol,
// blocking the calling thread until each operation completes or its deadline
// passes. Each channel has its own I/O context, run on the thread that calls,
// so a client's calls stay on its own thread and a server session needs no
// other thread. Used by the socket connection and the application server host.

#include "platform/midas/WireProtocol.h"
#include "platform/rtl/SysUtils.h"

#include <asio.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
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

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;
constexpr Deadline kNoDeadline = Deadline::max();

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

    void Send(const std::string& frame, Deadline deadline);
    // The next frame's body, or nothing when the other side closed the
    // connection between frames. The header must arrive by headerDeadline
    // (an interruptible wait), the body then within bodyTime.
    std::optional<std::string> Receive(const WireLimits& limits, Deadline headerDeadline, Clock::duration bodyTime);

    // From any thread: a wait for the next frame, running or coming, ends with
    // an EConnectionError. A frame being sent is still sent.
    void Interrupt();
    void Close();
    // "address:port" of the other side.
    const std::string& Peer() const { return peer_; }

private:
    using Completion = std::function<void(const asio::error_code&)>;

    void Configure();
    void ConnectTo(const std::vector<asio::ip::tcp::endpoint>& endpoints, Deadline deadline);
    std::vector<asio::ip::tcp::endpoint> Resolve(const std::string& host, std::uint16_t port, Deadline deadline);
    asio::error_code Await(Deadline deadline, bool interruptible, const char* activity,
                           const std::function<void(Completion)>& start);
    [[noreturn]] void Fail(const char* activity, const asio::error_code& error);
    void Abandon();

    asio::io_context context_;
    asio::ip::tcp::socket socket_;
    asio::ip::tcp::resolver resolver_;
    std::atomic<bool> interrupted_ = false;
    std::string peer_;
};

}  // namespace midas
