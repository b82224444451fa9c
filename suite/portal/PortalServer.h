#pragma once
// The portal's HTTP server: libmicrohttpd carries the connections and the
// HTTP parsing; each complete request is answered by AnswerRequest
// (PortalService.h). What a client may cost is bounded: connections at once
// (in all and per address), idle time, memory per connection and the body
// size.

#include "suite/portal/PortalService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace portal {

struct TServerOptions {
    std::string bindAddress = "127.0.0.1";  // an IPv4 or IPv6 address
    std::uint16_t port = 0;                 // 0: any free port
    unsigned maxConnections = 64;
    unsigned maxConnectionsPerAddress = 16;
    unsigned idleTimeoutSeconds = 15;       // a connection that sends nothing for this long is closed
};

// One line per request and per failure of the server; called from the server's threads.
using TLogLine = std::function<void(const std::string&)>;

class TPortalServer {
public:
    TPortalServer(TServerOptions options, TUserSource users, TLogLine log);
    ~TPortalServer();  // stops
    TPortalServer(const TPortalServer&) = delete;
    TPortalServer& operator=(const TPortalServer&) = delete;

    // Listens and serves in the server's own threads; returns the port bound.
    // Raises std::runtime_error with the reason when it cannot listen.
    std::uint16_t Start();
    // Stops listening and closes every connection.
    void Stop();

    // The address of the service, e.g. "http://127.0.0.1:8210/portal/ws".
    std::string Url() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace portal
