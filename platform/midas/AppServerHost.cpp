#include "platform/midas/AppServerHost.h"

#include "platform/crypto/Digest.h"
#include "platform/midas/FrameChannel.h"
#include "platform/midas/MemoryBudget.h"
#include "platform/midas/TlsContext.h"
#include "platform/os/ComServer.h"
#include "platform/rtl/AutoObject.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace midas {
namespace {

// Texts from the other side in a log line: one line, bounded length.
constexpr std::size_t kMaxLoggedName = 200;
constexpr std::size_t kMaxLoggedError = 500;
constexpr auto kAcceptRetryDelay = std::chrono::milliseconds(100);
// A refused client is told why on a thread of its own (a TLS handshake may
// come first), within this time; beyond this many at once, refused
// connections are closed without a word.
constexpr auto kRefusalTime = std::chrono::seconds(2);
constexpr std::size_t kMaxRefusing = 16;

// Control characters become blanks; a long text is cut at a character boundary.
std::string LogText(std::string_view text, std::size_t maxLength) {
    std::string line;
    std::size_t length = text.size();
    if (length > maxLength) {
        length = maxLength;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    for (char c : text.substr(0, length)) line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
    return length < text.size() ? line + "..." : line;
}

// Local time to the millisecond: "2024-05-01 08:30:00.125".
std::string Timestamp(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
    return text;
}

std::string Milliseconds(Clock::duration duration) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", std::chrono::duration<double, std::milli>(duration).count());
    return text;
}

// What a request does, for the log: the call's kind and name, never its values.
std::string CallLabel(const Request& request) {
    const std::string name = LogText(request.name, kMaxLoggedName);
    switch (request.kind) {
        case MessageKind::Open: return "open " + name;
        case MessageKind::Authenticate: return "sign-in " + name;
        case MessageKind::GetProperty: return "get " + name;
        case MessageKind::SetProperty: return "set " + name;
        default: return "call " + name;
    }
}

std::string Outcome(const Reply& reply) {
    return reply.IsFault() ? "error: " + LogText(reply.error, kMaxLoggedError) : "ok";
}

}  // namespace

class TAppServerHost::Impl {
public:
    Impl(HostOptions options, LogSink log)
        : options_(std::move(options)), sink_(std::move(log)), acceptor_(acceptContext_), retryTimer_(acceptContext_),
          budget_(options_.memoryBudget) {}

    ~Impl() { Stop(); }

    std::uint16_t Start();
    void Stop();

private:
    struct Client {
        TFrameChannel channel;
        std::thread thread;
        std::atomic<bool> finished = false;
        std::string address;        // the peer's address, without the port
        bool served = false;        // counted among the clients served
        Deadline handshakeDeadline = kNoDeadline;
        bool handshakeFinished = false;
    };

    // What one connection has established: its sign-in and its object.
    struct Session {
        std::optional<TServerAuthentication> authentication;
        rtl::AutoObjectPtr object;
        bool ending = false;  // the connection closes after the current answer
    };

    void PrepareTls(const asio::ip::address& address);
    void Accept();
    void Admit(const std::shared_ptr<Client>& client);
    std::string RefusalReason(const std::string& address) const;
    void Refuse(Client& client, const std::string& why);
    void ReapFinished();
    void Serve(Client& client);
    void StartTls(Client& client);
    std::string ServeFrames(Client& client, Session& session);
    FrameDeadlines NextFrameDeadlines(const Client& client) const;
    void FinishHandshake(Client& client);
    std::string TimeoutEnding(const Client& client, const ETimeoutError& error) const;
    void RefuseFrame(Client& client, const EFrameRefused& refusal);
    bool Answer(Client& client, const Request& request, Session& session);
    Reply Run(const Request& request, Session& session);
    Reply SignIn(const Request& request, Session& session);
    Reply OpenObject(const Request& request, Session& session);
    std::string Encode(Reply& reply) const;
    void Log(const std::string& client, const std::string& text,
             std::chrono::system_clock::time_point time = std::chrono::system_clock::now());

    HostOptions options_;
    LogSink sink_;
    const std::string decoyKey_ = crypto::RandomBytes(32);
    std::mutex logMutex_;

    asio::io_context acceptContext_;
    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer retryTimer_;
    std::thread acceptThread_;
    bool started_ = false;
    bool stopped_ = false;

    TMemoryBudget budget_;
    std::shared_ptr<asio::ssl::context> tls_;  // set when every connection is TLS

    std::mutex clientsMutex_;
    std::list<std::shared_ptr<Client>> clients_;
    std::size_t served_ = 0;
    std::size_t refusing_ = 0;
    std::map<std::string, std::size_t> servedPerAddress_;
};

std::uint16_t TAppServerHost::Impl::Start() {
    asio::error_code error;
    const asio::ip::address address = asio::ip::make_address(options_.bindAddress, error);
    if (error) throw rtl::EOSError("\"" + options_.bindAddress + "\" is not an address to listen on");
    PrepareTls(address);
    const asio::ip::tcp::endpoint endpoint(address, options_.port);
    acceptor_.open(endpoint.protocol(), error);
    if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor_.bind(endpoint, error);
    if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
    if (error)
        throw rtl::EOSError("Cannot listen on " + options_.bindAddress + ":" + std::to_string(options_.port) + ": " +
                            error.message());
    Accept();
    acceptThread_ = std::thread([this] { acceptContext_.run(); });
    started_ = true;
    return acceptor_.local_endpoint().port();
}

// Traffic that leaves the machine is encrypted: on any address but the
// loopback, every connection is TLS with the configured certificate.
void TAppServerHost::Impl::PrepareTls(const asio::ip::address& address) {
    if (IsLoopback(address)) return;
    if (options_.certificateFile.empty() || options_.privateKeyFile.empty())
        throw rtl::EOSError("Listening on " + options_.bindAddress +
                            ", which is not a loopback address, needs TLS: name the server's certificate and "
                            "private key files");
    try {
        tls_ = ServerTlsContext(options_.certificateFile, options_.privateKeyFile);
    } catch (const ETlsSetupError& e) {
        throw rtl::EOSError(e.Message());
    }
}

void TAppServerHost::Impl::Stop() {
    if (!started_ || stopped_) return;
    stopped_ = true;
    acceptContext_.stop();
    acceptThread_.join();
    asio::error_code ignored;
    acceptor_.close(ignored);

    std::list<std::shared_ptr<Client>> clients;
    {
        std::lock_guard lock(clientsMutex_);
        clients.swap(clients_);
    }
    for (const auto& client : clients) client->channel.Interrupt();
    for (const auto& client : clients) client->thread.join();
}

// The next client's socket belongs to the context of its own channel.
void TAppServerHost::Impl::Accept() {
    auto client = std::make_shared<Client>();
    const asio::any_io_executor clientExecutor = client->channel.Context().get_executor();
    acceptor_.async_accept(clientExecutor, [this, client](const asio::error_code& error, asio::ip::tcp::socket socket) {
        if (error == asio::error::operation_aborted) return;
        if (error) {
            // Out of descriptors, for instance: try again a little later instead of spinning.
            Log("-", "accepting a connection failed: " + error.message());
            retryTimer_.expires_after(kAcceptRetryDelay);
            retryTimer_.async_wait([this](const asio::error_code& e) { if (!e) Accept(); });
            return;
        }
        client->channel.Adopt(std::move(socket));
        Admit(client);
        Accept();
    });
}

// Serves the client, or tells it why not, on a thread of its own.
void TAppServerHost::Impl::Admit(const std::shared_ptr<Client>& client) {
    std::lock_guard lock(clientsMutex_);
    ReapFinished();
    client->address = client->channel.PeerAddress().to_string();
    client->handshakeDeadline = Clock::now() + options_.handshakeTimeout;
    const std::string refusal = RefusalReason(client->address);
    if (!refusal.empty() && refusing_ >= kMaxRefusing) {
        client->channel.Close();
        return Log(client->channel.Peer(), "refused without an answer: " + refusal);
    }
    if (refusal.empty()) {
        client->served = true;
        ++served_;
        ++servedPerAddress_[client->address];
    } else {
        ++refusing_;
    }
    clients_.push_back(client);
    client->thread = std::thread([this, client, refusal] {
        if (refusal.empty()) Serve(*client);
        else Refuse(*client, refusal);
        client->finished = true;
    });
}

std::string TAppServerHost::Impl::RefusalReason(const std::string& address) const {
    if (served_ >= options_.maxClients)
        return "The application server already serves its limit of " + std::to_string(options_.maxClients) +
               " clients";
    const auto fromAddress = servedPerAddress_.find(address);
    if (fromAddress != servedPerAddress_.end() && fromAddress->second >= options_.maxClientsPerAddress)
        return "The application server already serves its limit of " + std::to_string(options_.maxClientsPerAddress) +
               " clients from " + address;
    return {};
}

// Tells the client why (its open request reads the fault) and closes.
void TAppServerHost::Impl::Refuse(Client& client, const std::string& why) {
    const Deadline deadline = Clock::now() + kRefusalTime;
    try {
        if (tls_) client.channel.StartTlsServer(*tls_, deadline);
        client.channel.Send(EncodeReply(Reply::Fault(why), options_.limits), deadline);
    } catch (const EConnectionError&) {
        // The client is gone already, or never finished the TLS handshake.
    }
    client.channel.Close();
    Log(client.channel.Peer(), "refused: " + why);
}

void TAppServerHost::Impl::ReapFinished() {
    for (auto it = clients_.begin(); it != clients_.end();) {
        Client& client = **it;
        if (!client.finished) {
            ++it;
            continue;
        }
        client.thread.join();
        if (!client.served) {
            --refusing_;
        } else {
            --served_;
            if (--servedPerAddress_[client.address] == 0) servedPerAddress_.erase(client.address);
        }
        it = clients_.erase(it);
    }
}

// The client's thread: its frames one by one until it closes, breaks the
// protocol, stays idle too long or the host stops. Its object is created and
// released here.
void TAppServerHost::Impl::Serve(Client& client) {
    const std::string peer = client.channel.Peer();
    Log(peer, "connected");
    std::string ending;
    Session session;
    if (options_.verifierLookup) session.authentication.emplace(options_.verifierLookup, decoyKey_);
    try {
        if (tls_) StartTls(client);
        ending = ServeFrames(client, session);
    } catch (const ETimeoutError& e) {
        ending = TimeoutEnding(client, e);
    } catch (const std::exception& e) {
        ending = e.what();
    }
    client.channel.Close();
    session.object.reset();
    Log(peer, "disconnected: " + LogText(ending, kMaxLoggedError));
}

// A client that sends plain frames is told, in a plain frame, that it must
// use TLS.
void TAppServerHost::Impl::StartTls(Client& client) {
    if (!client.channel.ClientStartsTls(client.handshakeDeadline)) {
        const std::string why = "The application server at " + options_.bindAddress +
                                " accepts TLS connections only; connect to it by its network name or address";
        client.channel.Send(EncodeReply(Reply::Fault(why), options_.limits), Clock::now() + kRefusalTime);
        throw EProtocolError("a client without TLS");
    }
    client.channel.StartTlsServer(*tls_, client.handshakeDeadline);
}

// Every frame takes its share of the memory budget while it is received,
// decoded and answered; a frame refused for memory is answered with a fault.
// Why the connection ended, when it ended without an error.
std::string TAppServerHost::Impl::ServeFrames(Client& client, Session& session) {
    for (;;) {
        TBudgetShare share(&budget_);
        try {
            const auto body = client.channel.Receive(options_.limits, NextFrameDeadlines(client), &share);
            if (!body) return "closed by the client";
            const Request request =
                DecodeRequest(*body, options_.limits, [&share](std::size_t bytes) { share.Take(bytes); });
            if (Answer(client, request, session)) continue;
            const bool signInFailed = session.authentication && session.authentication->Failed();
            return signInFailed ? "the sign-in failed" : "the server object was not opened";
        } catch (const EFrameRefused& refusal) {
            RefuseFrame(client, refusal);
        }
    }
}

// Until its handshake is finished a connection has its handshake deadline for
// all of it; then it may wait IdleTimeout for each call.
FrameDeadlines TAppServerHost::Impl::NextFrameDeadlines(const Client& client) const {
    if (!client.handshakeFinished) return {client.handshakeDeadline, options_.frameTimeout, client.handshakeDeadline};
    return {Clock::now() + options_.idleTimeout, options_.frameTimeout, kNoDeadline};
}

// The one point where a connection counts as having finished its handshake.
void TAppServerHost::Impl::FinishHandshake(Client& client) { client.handshakeFinished = true; }

std::string TAppServerHost::Impl::TimeoutEnding(const Client& client, const ETimeoutError& error) const {
    const auto milliseconds = [](std::chrono::milliseconds time) { return std::to_string(time.count()) + " ms"; };
    if (!client.handshakeFinished)
        return "the handshake did not finish within " + milliseconds(options_.handshakeTimeout) + " (" +
               error.Message() + ")";
    if (dynamic_cast<const EIdleTimeoutError*>(&error))
        return "idle for " + milliseconds(options_.idleTimeout);
    return error.Message();
}

void TAppServerHost::Impl::RefuseFrame(Client& client, const EFrameRefused& refusal) {
    Log(client.channel.Peer(), "refused a frame: " + refusal.Message());
    client.channel.Send(EncodeReply(Reply::Fault(refusal.Message()), options_.limits),
                        Clock::now() + options_.frameTimeout);
}

// Runs one request and sends its answer; false when the connection should end.
bool TAppServerHost::Impl::Answer(Client& client, const Request& request, Session& session) {
    const auto startedAt = std::chrono::system_clock::now();
    const auto started = Clock::now();
    Reply reply = Run(request, session);
    if (request.kind == MessageKind::Open && session.object) FinishHandshake(client);
    const std::string frame = Encode(reply);
    std::string outcome = Outcome(reply);
    const auto& authentication = session.authentication;
    if (request.kind == MessageKind::Authenticate && authentication && authentication->Authenticated())
        outcome += " as " + LogText(authentication->Principal().Describe(), kMaxLoggedName);
    Log(client.channel.Peer(), CallLabel(request) + " " + Milliseconds(Clock::now() - started) + " " + outcome,
        startedAt);
    client.channel.Send(frame, Clock::now() + options_.frameTimeout);
    return !session.ending;
}

// The object's answer or its error; an EProtocolError for a request out of turn.
Reply TAppServerHost::Impl::Run(const Request& request, Session& session) {
    if (request.kind == MessageKind::Authenticate) return SignIn(request, session);
    rtl::AutoObjectPtr& object = session.object;
    const bool opening = request.kind == MessageKind::Open;
    if (opening && object) throw EProtocolError("a second open request on one connection");
    if (!opening && !object) throw EProtocolError("a call before the server object was opened");
    try {
        switch (request.kind) {
            case MessageKind::Open: return OpenObject(request, session);
            case MessageKind::GetProperty: return Reply::Answer(object->GetProperty(request.name));
            case MessageKind::SetProperty:
                object->SetProperty(request.name, request.args.at(0));
                return Reply::Answer(rtl::Variant());
            default: {
                std::vector<rtl::Variant> args = request.args;
                rtl::Variant result = object->Invoke(request.name, args);
                return Reply::Answer(std::move(result), ChangedArguments(request.args, args));
            }
        }
    } catch (const std::exception& e) {
        return Reply::Fault(e.what());
    } catch (...) {
        return Reply::Fault("The application server failed with an unknown error");
    }
}

// One step of the connection's sign-in; a failed one ends the connection.
Reply TAppServerHost::Impl::SignIn(const Request& request, Session& session) {
    if (!session.authentication) {
        session.ending = true;
        return Reply::Fault("This application server takes connections without sign-in");
    }
    if (session.object) throw EProtocolError("a sign-in after the server object was opened");
    Reply reply = session.authentication->Step(request);
    session.ending = session.authentication->Failed();
    return reply;
}

Reply TAppServerHost::Impl::OpenObject(const Request& request, Session& session) {
    session.ending = true;  // unless the object is opened
    if (request.version != kProtocolVersion)
        return Reply::Fault("The application server speaks protocol version " + std::to_string(kProtocolVersion) +
                            ", not " + std::to_string(request.version));
    const auto& authentication = session.authentication;
    if (authentication && !authentication->Authenticated())
        return Reply::Fault("Sign in first: this application server serves signed-in users only");
    rtl::AutoObjectPtr created = os::CreateOleObject(request.name);
    if (auto* bound = dynamic_cast<rtl::IPrincipalBound*>(created.get()); bound && authentication)
        bound->BindPrincipal(authentication->Principal());
    rtl::Variant className(created->ClassName());
    session.object = std::move(created);
    session.ending = false;
    return Reply::Answer(std::move(className));
}

// The reply's frame; a reply that cannot be sent (an object in it, too large)
// becomes a fault saying so.
std::string TAppServerHost::Impl::Encode(Reply& reply) const {
    try {
        return EncodeReply(reply, options_.limits);
    } catch (const ESendError& e) {
        reply = Reply::Fault(e.Message());
    }
    return EncodeReply(reply, options_.limits);
}

void TAppServerHost::Impl::Log(const std::string& client, const std::string& text,
                               std::chrono::system_clock::time_point time) {
    const std::string line = Timestamp(time) + " " + client + " " + text;
    std::lock_guard lock(logMutex_);
    if (sink_) sink_(line);
}

TAppServerHost::TAppServerHost(HostOptions options, LogSink log)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(log))) {}

TAppServerHost::~TAppServerHost() = default;

std::uint16_t TAppServerHost::Start() { return impl_->Start(); }

void TAppServerHost::Stop() { impl_->Stop(); }

}  // namespace midas
