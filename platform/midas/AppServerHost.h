#pragma once
// The server end of socket connections: accepts TCP clients, creates for each
// the object of the class it names (os::CreateOleObject, so classes of server
// libraries registered in the registry file are found) and runs its calls.
// With a verifier lookup, each client signs in first and its object serves
// only the principal it proved.
//
// Every client has a thread of its own, on which its object is created,
// called and released: a slow call holds up only its own client. A malformed
// frame closes that client's connection and nothing else. The host writes one
// log line per call (time, client, call, outcome, duration; never argument
// values) and one per connection event.
//
// What clients cost is bounded: clients at once, in all and from one address;
// the time a connection has to finish its handshake and may then idle between
// calls; and the memory of the frames being received and decoded, across all
// connections (a frame that does not fit is answered with a fault, its
// connection kept). On an address other than the loopback every connection is
// TLS, with the certificate and key the options name.

#include "platform/midas/Authentication.h"
#include "platform/midas/WireProtocol.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace midas {

struct HostOptions {
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = 211;  // 0: any free port
    WireLimits limits;
    std::size_t maxClients = 200;
    // Clients served at once from one address; at most maxClients.
    std::size_t maxClientsPerAddress = 50;
    // Time for the rest of a frame (or an answer being sent) once it has begun.
    std::chrono::milliseconds frameTimeout{30000};
    // When set, a client must sign in (Authentication.h) before it may open
    // an object, and an object that holds its calls to one user
    // (rtl::IPrincipalBound) is bound to the connection's principal. Empty:
    // connections need no authentication.
    TVerifierLookup verifierLookup;
    // Time from accepting a connection until it has finished its handshake
    // (TLS, the sign-in, then opening the server object).
    std::chrono::milliseconds handshakeTimeout{15000};
    // Time a connection that finished its handshake may wait between calls.
    std::chrono::milliseconds idleTimeout{900000};
    // Bytes the frames being received and decoded may take together.
    std::size_t memoryBudget = 256u << 20;
    // PEM files of the server's certificate (chain) and private key; required
    // when bindAddress is not a loopback address.
    std::string certificateFile;
    std::string privateKeyFile;
};

class TAppServerHost {
public:
    // Receives finished log lines, one at a time.
    using LogSink = std::function<void(const std::string& line)>;

    TAppServerHost(HostOptions options, LogSink log);
    ~TAppServerHost();  // stops
    TAppServerHost(const TAppServerHost&) = delete;
    TAppServerHost& operator=(const TAppServerHost&) = delete;

    // Binds, listens and starts accepting; the port bound. An rtl::EOSError
    // when the address cannot be bound, or is not a loopback address and the
    // certificate or key is missing or cannot be used.
    std::uint16_t Start();
    // Stops accepting, lets every running call finish and answer, closes every
    // connection and waits for the client threads.
    void Stop();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace midas
