/*
 * Runs the portal's HTTP service on libmicrohttpd. Start opens the listening socket itself, so
 * that bind errors carry the system's reason, and then hands the socket to a daemon with a pool of
 * kThreads polling threads. For each request the daemon calls Handle several times: the first call
 * creates a TRequestState, keeps it in the connection's context pointer and checks the headers;
 * later calls collect the body; the last call answers through AnswerRequest. Completed then writes
 * one log line and frees the state. The Impl is the closure pointer of every library callback, and
 * the destructor calls Stop before impl_ is destroyed.
 */
#include "suite/portal/PortalServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <utility>

namespace portal {
namespace {

// Bytes of an over-long body (sent without a length) read and dropped before
// the connection is closed without an answer.
constexpr std::size_t kMaxDiscarded = 1024 * 1024;
// Memory of one connection's headers and buffers.
constexpr std::size_t kConnectionMemory = 32 * 1024;
// The size of the daemon's thread pool; requests run on these threads, so the user source and the
// log function can be called from two threads at once.
constexpr unsigned kThreads = 2;

// Lives from the first call of Handle until Completed. A status of 0 means no answer was queued,
// and received counts every body byte, including those dropped past kMaxBodySize.
struct TRequestState {
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::string client;
    std::string method;
    std::string path;
    std::string body;
    std::size_t received = 0;
    int status = 0;
    std::string note;
};

std::string Header(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? value : "";
}

std::string ClientAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    // Gives "?" when the library has no address; an address that is neither IPv4 nor IPv6 also
    // ends as "?", because text keeps its initial value.
    if (!info || !info->client_addr) return "?";
    char text[INET6_ADDRSTRLEN] = "?";
    const sockaddr* address = info->client_addr;
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

std::optional<std::size_t> ContentLength(MHD_Connection* connection) {
    const std::string text = Header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    // A missing header, a non-numeric one, a partly numeric one such as "12abc", or one too large
    // for size_t gives nullopt, so the size check waits for the number of bytes actually received.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return length;
}

THttpRequest RequestOf(MHD_Connection* connection, const TRequestState& state) {
    return {state.method, state.path, Header(connection, MHD_HTTP_HEADER_CONTENT_TYPE), Header(connection, "SOAPAction"),
            state.body};
}

// A client's text in a log line: control characters (a forged line break)
// become "?", and a long text is cut.
std::string Printable(const std::string& text, std::size_t limit = 200) {
    // Example with limit 3: "ab\ncd" is cut to "ab\n", the line break becomes "?", and because 5 >
    // 3 the result is "ab?...".
    std::string printable = text.substr(0, limit);
    for (char& c : printable)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text.size() > limit ? printable + "..." : printable;
}

std::string LocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is used instead of localtime because log lines are built on several pool threads
    // at once.
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// A socket bound to the address and listening, so that a port in use or an
// address that is not the machine's is reported with the system's reason.
int ListeningSocket(const std::string& bindAddress, std::uint16_t port) {
    sockaddr_storage address{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    // The address is tried as IPv4 first, then as IPv6; a host name such as "localhost" matches
    // neither and is refused.
    if (inet_pton(AF_INET, bindAddress.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, bindAddress.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    } else {
        throw std::runtime_error("\"" + bindAddress + "\" is not an IPv4 or IPv6 address");
    }
    const int socket = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) throw std::runtime_error(std::string("No socket: ") + std::strerror(errno));
    const int on = 1;
    // SO_REUSEADDR lets a restarted service bind the port while connections from the previous run
    // are still in TIME_WAIT.
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(socket, SOMAXCONN) != 0) {
        const int error = errno;
        close(socket);
        throw std::runtime_error("Cannot listen on " + bindAddress + ":" + std::to_string(port) + ": " +
                                 std::strerror(error));
    }
    return socket;
}

// With port 0 the system picks a free port; getsockname reports the port actually bound, so that
// Start and Url return the real one.
std::uint16_t BoundPort(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

}  // namespace

struct TPortalServer::Impl {
    TServerOptions options;
    TUserSource users;
    TLogLine log;
    MHD_Daemon* daemon = nullptr;
    std::uint16_t port = 0;

    // The status and note are recorded here for the log line. MHD_RESPMEM_MUST_COPY makes the
    // library copy the body, because the answer may be a temporary that is gone once Handle
    // returns. The response is destroyed right after queuing, since the queued connection holds
    // its own reference to it.
    MHD_Result Queue(MHD_Connection* connection, TRequestState& state, const THttpAnswer& answer) {
        state.status = answer.status;
        state.note = answer.logNote;
        MHD_Response* response = MHD_create_response_from_buffer(
            answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
        if (!response) return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/xml; charset=utf-8");
        if (!answer.allow.empty()) MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, answer.allow.c_str());
        const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
        MHD_destroy_response(response);
        return queued;
    }

    // Called when the headers have arrived, for each part of the body, and
    // once more when the whole request is in.
    MHD_Result Handle(MHD_Connection* connection, const char* url, const char* method, const char* data,
                      std::size_t* size, void** context) {
        auto* state = static_cast<TRequestState*>(*context);
        // First call: only the headers are available and *size is 0. A request refused by its
        // headers, such as one to a wrong path or with a Content-Length over kMaxBodySize, is
        // answered here before any of its body is buffered.
        if (!state) {
            state = new TRequestState;
            *context = state;
            state->client = ClientAddress(connection);
            state->method = method;
            state->path = url;
            // Refused by its headers before its body is read.
            if (auto refusal = RefuseByHeaders(RequestOf(connection, *state), ContentLength(connection)))
                return Queue(connection, *state, *refusal);
            // No refusal: returning MHD_YES without a response asks the library for the body.
            return MHD_YES;
        }
        // Body chunk: setting *size to 0 tells the library the chunk was consumed. Bytes past
        // kMaxBodySize are only counted. With 64 KiB plus 1 MiB, the connection is dropped once
        // more than 1,114,112 bytes have arrived.
        if (*size > 0) {
            state->received += *size;
            if (state->received <= kMaxBodySize) state->body.append(data, *size);
            else if (state->received > kMaxBodySize + kMaxDiscarded) return MHD_NO;
            *size = 0;
            return MHD_YES;
        }
        // Final call after an over-long body whose length was not announced. The header checks
        // already passed on the first call, so repeating them with the real byte count yields the
        // 413 refusal instead of answering a cut-off body.
        if (state->received > kMaxBodySize) {
            if (auto refusal = RefuseByHeaders(RequestOf(connection, *state), state->received))
                return Queue(connection, *state, *refusal);
        }
        // AnswerRequest runs on this pool thread and may query the database through the user
        // source before the answer is queued.
        return Queue(connection, *state, AnswerRequest(RequestOf(connection, *state), users));
    }

    void Completed(void** context, MHD_RequestTerminationCode how) {
        // Taking ownership frees the state allocated in Handle on every path, and clearing
        // *context leaves no dangling pointer in the library's context.
        std::unique_ptr<TRequestState> state(static_cast<TRequestState*>(*context));
        *context = nullptr;
        // A null state means Handle never created one for this request, so there is nothing to
        // log.
        if (!state) return;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                state->started);
        std::string line = LocalTime() + " " + state->client + " " + Printable(state->method) + " " +
                           Printable(state->path) + " ";
        // A request closed before any answer was queued logs "no answer" in place of a status.
        line += state->status ? std::to_string(state->status) : std::string("no answer");
        line += " " + std::to_string(took.count()) + " ms";
        if (how != MHD_REQUEST_TERMINATED_COMPLETED_OK) line += " (connection ended early)";
        if (!state->note.empty()) line += ": " + Printable(state->note, 1000);
        log(line);
    }
};

namespace {

// The Impl pointer registered in Start comes back as the void* closure of each library callback.
MHD_Result HandleRequest(void* server, MHD_Connection* connection, const char* url, const char* method,
                         const char* /*version*/, const char* data, std::size_t* size, void** context) {
    return static_cast<TPortalServer::Impl*>(server)->Handle(connection, url, method, data, size, context);
}

void RequestCompleted(void* server, MHD_Connection* /*connection*/, void** context, MHD_RequestTerminationCode how) {
    static_cast<TPortalServer::Impl*>(server)->Completed(context, how);
}

void LogLibraryMessage(void* server, const char* format, va_list arguments) {
    char text[512];
    // Messages longer than 511 bytes are cut by vsnprintf; trailing newlines are stripped below so
    // that each library message stays on one log line.
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string line = text;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    static_cast<TPortalServer::Impl*>(server)->log(LocalTime() + " " + line);
}

}  // namespace

TPortalServer::TPortalServer(TServerOptions options, TUserSource users, TLogLine log)
    : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->users = std::move(users);
    impl_->log = std::move(log);
}

TPortalServer::~TPortalServer() { Stop(); }

// While the daemon runs, a second Start only returns the bound port, without opening a new socket.
std::uint16_t TPortalServer::Start() {
    if (impl_->daemon) return impl_->port;
    const TServerOptions& options = impl_->options;
    const int socket = ListeningSocket(options.bindAddress, options.port);
    impl_->port = BoundPort(socket);
    // The variadic options must come as option/value pairs ended by MHD_OPTION_END; the daemon
    // serves on the already listening socket instead of opening its own.
    impl_->daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO | MHD_USE_ERROR_LOG, 0, nullptr, nullptr, &HandleRequest,
        impl_.get(), MHD_OPTION_EXTERNAL_LOGGER, &LogLibraryMessage, impl_.get(), MHD_OPTION_LISTEN_SOCKET, socket,
        MHD_OPTION_THREAD_POOL_SIZE, kThreads, MHD_OPTION_CONNECTION_LIMIT, options.maxConnections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, options.maxConnectionsPerAddress, MHD_OPTION_CONNECTION_TIMEOUT,
        options.idleTimeoutSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
        MHD_OPTION_NOTIFY_COMPLETED, &RequestCompleted, impl_.get(), MHD_OPTION_END);
    // If the daemon did not start, nothing else will close the socket, so it is closed here before
    // the error is raised.
    if (!impl_->daemon) {
        close(socket);
        throw std::runtime_error("The HTTP server library cannot serve on " + options.bindAddress + ":" +
                                 std::to_string(impl_->port));
    }
    return impl_->port;
}

void TPortalServer::Stop() {
    // Returns at once when the server is not running, so the destructor may follow an explicit
    // Stop.
    if (!impl_->daemon) return;
    MHD_stop_daemon(impl_->daemon);
    impl_->daemon = nullptr;
}

std::string TPortalServer::Url() const {
    const std::string& address = impl_->options.bindAddress;
    const std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    return "http://" + host + ":" + std::to_string(impl_->port) + std::string(kServicePath);
}

}  // namespace portal
