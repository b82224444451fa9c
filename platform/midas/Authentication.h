#pragma once
// Authentication of a connection to the application server: the client
// proves its user's password with SCRAM-SHA-256 before it opens a server
// object, and the server binds the connection to that user, company and
// company database.
//
// The exchange travels in two Authenticate requests of the wire protocol,
// mechanism "SCRAM-SHA-256":
//   [company, database, client-first-message]  -> server-first-message
//   [client-final-message]                     -> server-final-message
// A failure is a fault ("Wrong user id or password", ...), after which the
// server closes the connection.

#include "platform/crypto/Scram.h"
#include "platform/midas/WireProtocol.h"
#include "platform/rtl/Principal.h"

#include <functional>
#include <optional>
#include <string>

namespace midas {

// What this process's connections prove: the signed-in principal and the
// secrets derived from its password at sign-in (never the password).
struct TClientCredentials {
    rtl::TPrincipal Principal;
    crypto::TScramSecrets Secrets;
};

// Set by the shell after its user signed in; connections opened afterwards
// authenticate with them. Nothing: connections open without authentication.
void SetClientCredentials(std::optional<TClientCredentials> credentials);
std::optional<TClientCredentials> ClientCredentials();

// Runs the client's side of the exchange; `exchange` sends one request and
// gives the server's reply. crypto::EAuthenticationError when the server
// refuses or cannot prove itself.
void AuthenticateClient(const TClientCredentials& credentials, const std::function<Reply(const Request&)>& exchange);

// The verifier of a principal's user in its company database; nothing when the
// user, the company or the database is unknown there.
using TVerifierLookup = std::function<std::optional<crypto::TScramVerifier>(const rtl::TPrincipal& principal)>;

// The server's side of one connection's exchange.
class TServerAuthentication {
public:
    // decoyKey: a secret of the server that unknown users' challenges are made from.
    TServerAuthentication(TVerifierLookup lookup, std::string decoyKey);

    // The answer to one Authenticate request: the next step, or a fault after
    // which the connection is to be closed (Failed()).
    Reply Step(const Request& request);

    bool Authenticated() const { return authenticated_; }
    bool Failed() const { return failed_; }
    // The principal the connection proved; empty until Authenticated().
    const rtl::TPrincipal& Principal() const { return principal_; }

private:
    Reply Begin(const Request& request);
    Reply Finish(const Request& request);
    Reply Fail(const std::string& why);

    TVerifierLookup lookup_;
    std::string decoyKey_;
    std::optional<crypto::TScramServer> scram_;
    rtl::TPrincipal claimed_;
    rtl::TPrincipal principal_;
    bool authenticated_ = false;
    bool failed_ = false;
};

}  // namespace midas
