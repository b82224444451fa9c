#include "platform/midas/SocketConnection.h"

#include "platform/midas/Authentication.h"
#include "platform/midas/FrameChannel.h"
#include "platform/midas/ObjectBroker.h"
#include "platform/midas/TlsContext.h"
#include "platform/midas/WireProtocol.h"

#include <chrono>
#include <utility>

namespace midas {
namespace {

// Answers carry data packets, whose rows of mostly empty fields take up to
// about 40 bytes of memory per byte on the wire; the server the client chose
// sends them, so their bound is looser than the server's for requests.
constexpr std::size_t kAnswerBytesPerFrameByte = 64;

}  // namespace

// One opened server object at the other end of one TCP connection. Shared by
// the connection and the AppServer objects taken from it, so that an
// AppServer object kept after the connection closed raises an error instead
// of reaching freed memory.
class TRemoteSession {
public:
    // where_ is the "host:port" text put into every error message, e.g. "srv1:211". The call
    // time-out is copied here, so a later SetCallTimeout affects only sessions opened after it.
    TRemoteSession(std::string host, int port, int callTimeout, int maxFrameSize)
        : where_(host + ":" + std::to_string(port)), host_(std::move(host)), port_(port),
          callTimeout_(callTimeout) {
        limits_.maxFrameSize = static_cast<std::size_t>(maxFrameSize);
        limits_.decodedBytesPerFrameByte = kAnswerBytesPerFrameByte;
    }

    // Connects and opens an object of the server class. Traffic that leaves
    // the machine is TLS, the server's certificate verified for the host.
    void Open(const std::string& serverName, int connectTimeout) {
        // Kept so that Reopen can repeat the same open after the server drops an idle connection.
        serverName_ = serverName;
        connectTimeout_ = connectTimeout;
        // One deadline covers connecting, the TLS handshake, sign-in and the Open exchange
        // together, not each step separately.
        const Deadline deadline = Clock::now() + std::chrono::milliseconds(connectTimeout);
        const auto timedOut = [&] {
            return "The application server at " + where_ + " did not answer within " +
                   std::to_string(connectTimeout) + " ms";
        };
        // Each transport failure becomes an ESocketError naming the server. An rtl::EOleError from
        // a refused sign-in or a fault answer is not caught and passes through unchanged.
        try {
            channel_.Connect(host_, static_cast<std::uint16_t>(port_), deadline);
            // The loopback test uses the address actually connected to, not the host name given.
            if (!IsLoopback(channel_.PeerAddress())) StartTls(deadline);
            std::vector<rtl::Variant> noArgs;
            // Sign-in runs before the Open request, and only when the process has credentials.
            if (const auto credentials = ClientCredentials()) SignIn(*credentials, deadline);
            const Reply reply = Exchange(Request::Open(serverName), noArgs, deadline);
            if (reply.IsFault()) throw rtl::EOleError(reply.error);
            // This is the name TRemoteServer::ClassName later returns.
            className_ = reply.result.AsString();
            // Set last, so a session that failed at any step above stays dead.
            alive_ = true;
        } catch (const ETimeoutError&) {
            throw ESocketError(timedOut());
        } catch (const EConnectionError& e) {
            throw ESocketError("Cannot connect to the application server at " + where_ + ": " + e.Message());
        } catch (const EProtocolError& e) {
            throw ESocketError("The application server at " + where_ + " answered with a malformed frame: " +
                               e.Message());
        } catch (const ETlsSetupError& e) {
            throw ESocketError("Cannot connect to the application server at " + where_ + ": " + e.Message());
        }
    }

    // One request and its answer. A fault is the server's error; any failure
    // of the connection closes it.
    rtl::Variant Call(const Request& request, std::vector<rtl::Variant>& args) {
        if (!alive_) throw rtl::EOleError("Not connected to the application server at " + where_);
        // A channel the server ended while no call was in flight is reopened before sending. State
        // kept in the old server object does not carry over to the new one.
        if (channel_.EndedWhileIdle()) Reopen();
        // The deadline spans both sending the request and receiving the whole answer.
        const Deadline deadline = Clock::now() + std::chrono::milliseconds(callTimeout_);
        Reply reply;
        try {
            reply = Exchange(request, args, deadline);
        } catch (const ESendError& e) {
            throw rtl::EOleError(e.Message());
        } catch (const EFrameRefused& e) {
            throw rtl::EOleError(e.Message());
        } catch (const ETimeoutError&) {
            Lose();
            throw rtl::EOleError("The application server at " + where_ + " did not answer within " +
                                 std::to_string(callTimeout_) + " ms; the connection is closed");
        } catch (const EConnectionError& e) {
            Lose();
            throw rtl::EOleError("The connection to the application server at " + where_ + " was lost: " +
                                 e.Message());
        } catch (const EProtocolError& e) {
            Lose();
            throw rtl::EOleError("The application server at " + where_ + " answered with a malformed frame: " +
                                 e.Message());
        }
        // A fault is the server method's own error; the connection stays open for further calls.
        if (reply.IsFault()) throw rtl::EOleError(reply.error);
        return std::move(reply.result);
    }

    bool Alive() const { return alive_; }
    // Marks the session dead for every holder, then closes the channel.
    void Lose() {
        alive_ = false;
        channel_.Close();
    }
    const std::string& ClassName() const { return className_; }

private:
    // Proves the process's sign-in to the server; its refusal is the server's text.
    void SignIn(const TClientCredentials& credentials, Deadline deadline) {
        try {
            // Authentication exchanges use the same framed channel and the same deadline as Open.
            AuthenticateClient(credentials, [&](const Request& request) {
                std::vector<rtl::Variant> noArgs;
                return Exchange(request, noArgs, deadline);
            });
        } catch (const crypto::EAuthenticationError& e) {
            throw rtl::EOleError(e.Message());
        }
    }

    // The server closes a connection that stayed idle too long: the next call
    // connects anew and opens a new server object, as Open did.
    void Reopen() {
        // The old channel is closed and the session marked dead first, so if reopening fails the
        // session stays unusable.
        channel_.Close();
        alive_ = false;
        try {
            // Whatever Open raises, ESocketError or EOleError, becomes one EOleError here, the
            // type Call's callers already handle.
            Open(serverName_, connectTimeout_);
        } catch (const std::exception& e) {
            throw rtl::EOleError("The application server at " + where_ +
                                 " closed the idle connection and cannot be reached again: " + e.what());
        }
    }

    void StartTls(Deadline deadline) {
        // A new client context is built for each connection, trusting the configured file or the
        // system store. The host name is passed on for checking the server's certificate.
        const auto context = ClientTlsContext(ConfiguredTrustedCertificates());
        channel_.StartTlsClient(*context, host_, deadline);
    }

    // Encodes, sends, waits for one frame and decodes it, then copies by-reference results into
    // args. A reply that cannot be decoded throws before args is touched.
    Reply Exchange(const Request& request, std::vector<rtl::Variant>& args, Deadline deadline) {
        const std::string frame = EncodeRequest(request, limits_);
        channel_.Send(frame, deadline);
        const auto body = channel_.Receive(limits_, {deadline, Clock::duration::max(), deadline});
        // An empty result from Receive means the peer closed the stream. It is turned into a
        // connection error so that Call closes the session.
        if (!body) throw EConnectionError("the server closed the connection");
        Reply reply = DecodeReply(*body, limits_);
        // Updates the caller's vector in place; this is how by-reference arguments reach the
        // caller.
        ApplyChangedArguments(reply.changedArgs, args);
        return reply;
    }

    std::string where_;
    std::string host_;
    int port_;
    int callTimeout_;
    std::string serverName_;
    int connectTimeout_ = 0;
    WireLimits limits_;
    TFrameChannel channel_;
    std::string className_;
    bool alive_ = false;
};

namespace {

// The stand-in of the remote server object: every call travels to it.
class TRemoteServer : public rtl::AutoObject {
public:
    explicit TRemoteServer(std::shared_ptr<TRemoteSession> session) : session_(std::move(session)) {}

    // The arguments are copied into the request and the same vector is passed on, so values the
    // server changed are written back into the caller's vector.
    rtl::Variant Invoke(std::string_view method, std::vector<rtl::Variant>& args) override {
        return session_->Call(Request::Invoke(std::string(method), args), args);
    }
    rtl::Variant GetProperty(std::string_view name) override {
        std::vector<rtl::Variant> noArgs;
        return session_->Call(Request::GetProperty(std::string(name)), noArgs);
    }
    void SetProperty(std::string_view name, const rtl::Variant& value) override {
        std::vector<rtl::Variant> noArgs;
        session_->Call(Request::SetProperty(std::string(name), value), noArgs);
    }
    // Returns the class name reported when the object was opened; after a reopen, that of the new
    // object.
    std::string ClassName() const override { return session_->ClassName(); }

private:
    std::shared_ptr<TRemoteSession> session_;
};

// Used by the time-out and frame size setters; zero and negative values are refused.
void CheckPositive(int value, const char* setting) {
    if (value <= 0)
        throw rtl::EConvertError(std::string(setting) + " must be positive, not " + std::to_string(value));
}

void CheckPort(int port) {
    if (port < 1 || port > 65535)
        throw rtl::EConvertError(std::to_string(port) + " is not a valid port (1 to 65535)");
}

}  // namespace

// Registers the published properties with their getters and setters. Connected is one of them, so
// setting it opens or closes the connection.
const vcl::TClassInfo& TSocketConnection::StaticClass() {
    static const vcl::TClassInfo info = vcl::TClassInfo::Define<TSocketConnection>(
        "TSocketConnection", &TComponent::StaticClass(), [](vcl::TPropertyTable<TSocketConnection>& p) {
            p.Property("Address", &TSocketConnection::Address, &TSocketConnection::SetAddress);
            p.Property("Port", &TSocketConnection::Port, &TSocketConnection::SetPort);
            p.Property("ServerName", &TSocketConnection::ServerName, &TSocketConnection::SetServerName);
            p.Property("ObjectBroker", &TSocketConnection::ObjectBroker, &TSocketConnection::SetObjectBroker);
            p.Property("ConnectTimeout", &TSocketConnection::ConnectTimeout, &TSocketConnection::SetConnectTimeout);
            p.Property("CallTimeout", &TSocketConnection::CallTimeout, &TSocketConnection::SetCallTimeout);
            p.Property("MaxFrameSize", &TSocketConnection::MaxFrameSize, &TSocketConnection::SetMaxFrameSize);
            p.Property("Connected", &TSocketConnection::Connected, &TSocketConnection::SetConnected);
        });
    return info;
}

TSocketConnection::TSocketConnection(vcl::TComponent* owner) : TComponent(owner) {}

TSocketConnection::~TSocketConnection() = default;

// Setting the same value leaves an open connection alone; any other value closes it before the
// field changes.
void TSocketConnection::ChangeTarget(std::string& field, const std::string& value) {
    if (field == value) return;
    Close();
    field = value;
}

void TSocketConnection::SetAddress(const std::string& address) { ChangeTarget(address_, address); }

void TSocketConnection::SetServerName(const std::string& serverName) { ChangeTarget(serverName_, serverName); }

// An invalid port throws before anything changes. An equal port keeps the connection open.
void TSocketConnection::SetPort(int port) {
    CheckPort(port);
    if (port == port_) return;
    Close();
    port_ = port;
}

// Changing the broker closes the connection and moves the free notification from the old broker to
// the new one, so that Notification can clear broker_ when the broker is freed.
void TSocketConnection::SetObjectBroker(TSimpleObjectBroker* broker) {
    if (broker == broker_) return;
    Close();
    if (broker_) RemoveFreeNotification(broker_);
    broker_ = broker;
    if (broker_) FreeNotification(broker_);
}

// Unlike the target setters, this does not close the connection. A session already open keeps the
// values it was created with.
void TSocketConnection::SetConnectTimeout(int milliseconds) {
    CheckPositive(milliseconds, "ConnectTimeout");
    connectTimeout_ = milliseconds;
}

void TSocketConnection::SetCallTimeout(int milliseconds) {
    CheckPositive(milliseconds, "CallTimeout");
    callTimeout_ = milliseconds;
}

void TSocketConnection::SetMaxFrameSize(int bytes) {
    CheckPositive(bytes, "MaxFrameSize");
    maxFrameSize_ = bytes;
}

// An object set with SetAppServer has no session and counts as connected while it is held. A
// remote object counts only while its session is alive.
bool TSocketConnection::Connected() const { return server_ && (!session_ || session_->Alive()); }

void TSocketConnection::SetConnected(bool connected) {
    if (connected) Open();
    else Close();
}

void TSocketConnection::Open() {
    if (Connected()) return;
    Close();
    if (serverName_.empty()) throw ESocketError("No server name: set ServerName before connecting");
    // With a broker set, Address is ignored.
    if (broker_) return OpenThroughBroker();
    if (address_.empty()) throw ESocketError("No application server address: set Address or ObjectBroker");
    OpenAt(address_, port_);
}

void TSocketConnection::OpenThroughBroker() {
    std::string failures;
    // The candidates are taken once, before the loop. A server marked failed here is skipped by
    // later opens until ClearFailures runs.
    for (int index : broker_->Candidates()) {
        const TServerItem& server = broker_->Servers()[static_cast<std::size_t>(index)];
        try {
            // The first server that opens ends the loop. Port 0 in a broker entry means this
            // connection's Port, e.g. an entry with port 0 and Port 211 connects to 211.
            return OpenAt(server.ComputerName, server.Port != 0 ? server.Port : port_);
        } catch (const ESocketError& e) {
            // Unreachable servers and entries with an invalid port are marked failed and their
            // messages collected. An EOleError, such as a refused ServerName, is not caught: it
            // ends the attempt without marking the server.
            broker_->SetFailed(index);
            failures += "\n" + e.Message();
        } catch (const rtl::EConvertError& e) {
            broker_->SetFailed(index);
            failures += "\n" + e.Message();
        }
    }
    // No collected message means there were no candidates at all, e.g. every server was disabled
    // or already marked failed.
    throw ESocketError("No application server of the object broker could be reached" +
                       (failures.empty() ? std::string(": it has none left to try") : failures));
}

// The session is stored only after it opened, so a failure leaves the connection closed, as Open
// left it.
void TSocketConnection::OpenAt(const std::string& host, int port) {
    CheckPort(port);
    auto session = std::make_shared<TRemoteSession>(host, port, callTimeout_, maxFrameSize_);
    session->Open(serverName_, connectTimeout_);
    session_ = session;
    server_ = std::make_shared<TRemoteServer>(std::move(session));
}

void TSocketConnection::Close() {
    if (session_) session_->Lose();
    session_.reset();
    server_.reset();
}

rtl::Variant TSocketConnection::AppServer() {
    if (!Connected()) Open();
    return rtl::Variant(server_);
}

// Any remote session is closed first. session_ stays empty, so Connected holds for as long as the
// object is set.
void TSocketConnection::SetAppServer(const rtl::Variant& server) {
    Close();
    if (!server.IsEmpty()) server_ = server.AsObject();
}

void TSocketConnection::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    // Clears the pointer when the broker is freed, so a later Open cannot reach freed memory.
    if (operation == vcl::opRemove && component == broker_) broker_ = nullptr;
    TComponent::Notification(component, operation);
}

void TSocketConnection::BeforeDestruction() {
    Close();
    TComponent::BeforeDestruction();
}

}  // namespace midas
