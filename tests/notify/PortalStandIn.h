/*
 * Serves HTTP on a loopback port that the system picks, from a thread started at the end of
 * construction. Serve waits on both the listening socket and a pipe. It handles one connection at
 * a time: it reads the request up to its Content-Length, stores the body under the mutex, sends
 * the fixed response and closes the connection. The destructor writes to the pipe to end that
 * loop, then joins the thread before closing any descriptor. Bodies() copies the stored bodies
 * under the same mutex, so the test can read them while the thread runs.
 */
#pragma once
// A stand-in for the portal's web service: an HTTP server on 127.0.0.1 that
// answers every request with one fixed response, in a thread of its own,
// and keeps the bodies of the requests it received.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace notifytest {

class TPortalStandIn {
public:
    // An HTTP response with the status ("200 OK") and an XML body.
    static std::string Response(const std::string& status, const std::string& body) {
        // Content-Length counts the body's bytes, and "Connection: close" matches the server
        // closing each connection after one response.
        return "HTTP/1.1 " + status + "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    explicit TPortalStandIn(std::string response) : response_(std::move(response)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The address is zero-initialised, so binding uses port 0 and the system picks a free
        // port, which getsockname then reads back. A failure at any step throws.
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::listen(listener_, 4) != 0 || ::pipe(stop_) != 0)
            throw std::runtime_error("the portal stand-in cannot listen on 127.0.0.1");
        port_ = ntohs(address.sin_port);
        // The thread starts last, once port_ and the descriptors it uses are set.
        thread_ = std::thread([this] { Serve(); });
    }
    ~TPortalStandIn() {
        (void)!::write(stop_[1], "x", 1);
        thread_.join();
        ::close(listener_);
        ::close(stop_[0]);
        ::close(stop_[1]);
    }
    // Copying is deleted because the serving thread captures this.
    TPortalStandIn(const TPortalStandIn&) = delete;
    TPortalStandIn& operator=(const TPortalStandIn&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/portal/ws"; }
    // Returns a copy made under the lock, since the serving thread may be appending at the same
    // time.
    std::vector<std::string> Bodies() {
        const std::lock_guard lock(mutex_);
        return bodies_;
    }

private:
    void Serve() {
        for (;;) {
            pollfd waiting[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            // Waits with no timeout. A poll error, or any event on the stop pipe, ends the thread,
            // even if a connection is also waiting.
            if (::poll(waiting, 2, -1) < 1 || waiting[1].revents != 0) return;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            const std::string body = ReadBody(client);
            {
                const std::lock_guard lock(mutex_);
                bodies_.push_back(body);
            }
            // send may write only part of the response, so the loop resumes from sent.
            // MSG_NOSIGNAL keeps a closed client from raising SIGPIPE, and a failed send drops the
            // rest.
            for (std::size_t sent = 0; sent < response_.size();) {
                const ssize_t written = ::send(client, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL);
                if (written <= 0) break;
                sent += static_cast<std::size_t>(written);
            }
            ::close(client);
        }
    }

    // The body of the request, as long as its Content-Length says.
    static std::string ReadBody(int client) {
        std::string request;
        char buffer[4096];
        std::size_t wanted = std::string::npos;
        std::size_t headEnd = std::string::npos;
        // wanted stays npos until the head is complete. After that it is the head plus 4 plus
        // Content-Length; for example, a head of 100 bytes with Content-Length 20 gives 124.
        while (request.size() < wanted) {
            const ssize_t received = ::recv(client, buffer, sizeof buffer, 0);
            if (received <= 0) break;
            request.append(buffer, static_cast<std::size_t>(received));
            headEnd = request.find("\r\n\r\n");
            if (headEnd == std::string::npos) continue;
            // The header must be spelled exactly "Content-Length: ". A match found only after the
            // head counts as absent, which gives an empty body.
            const std::size_t lengthAt = request.find("Content-Length: ");
            wanted = headEnd + 4 + (lengthAt < headEnd ? std::stoul(request.substr(lengthAt + 16)) : 0);
        }
        // If the client closes before the head is complete, the body is empty.
        return headEnd == std::string::npos ? std::string() : request.substr(headEnd + 4);
    }

    std::string response_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> bodies_;
    std::thread thread_;
};

}  // namespace notifytest
