/*
 * Answers HTTP requests on the loopback address from one background thread, one client at a time
 * and one request per connection. Run waits for a client and hands it to Answer, which reads the
 * request head, looks up the scripted response and sends it through SendAll. The test's thread and
 * the server's share the responses and the recorded requests, both guarded by the mutex. A pipe
 * carries the stop: it is polled along with the sockets, so a byte written there ends any wait.
 */
#include "tests/support/http/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace vorn::test {

HttpServer::HttpServer(std::chrono::milliseconds limit) : limit_(limit) {
    // Accepts only what a poll has seen come.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0 || ::pipe(wake_) != 0) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below; servers running
    // side by side do not collide.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("bind");
    }
    port_ = ntohs(address.sin_port);
    // Started last, since the thread uses the listener, the pipe and the port. Clients that
    // connect before it runs wait in the listen queue.
    thread_ = std::thread([this] { Run(); });
}

HttpServer::~HttpServer() {
    stop_ = true;
    // The byte is not read out again, so the pipe stays readable and each later poll sees the stop
    // at once.
    const char byte = 1;
    (void)!::write(wake_[1], &byte, 1);
    {
        // Every wait of the server's thread ends on that byte.
        const WaitGuard limit("the HTTP server's thread to stop");
        // The join comes before the closes because the thread still polls these descriptors.
        thread_.join();
    }
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void HttpServer::Serve(const std::string& path, HttpResponse response) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Replaces an earlier response for the path; a request already being answered keeps its own
    // copy.
    responses_[path] = std::move(response);
}

std::string HttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> HttpServer::Requests() {
    std::lock_guard<std::mutex> hold(mutex_);
    return requests_;
}

void HttpServer::Run() {
    while (!stop_) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) <= 0) continue;  // a client, or the stop's byte
        // Checked before the listener, so a stop wins over a waiting client.
        if (fds[1].revents) break;
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // The client may have gone since the poll; the listener does not block, so accept fails
        // instead of hanging.
        if (socket < 0) continue;
        Answer(socket);
        ::close(socket);
    }
}

void HttpServer::Answer(int socket) {
    std::string request;
    char buffer[1024];
    // A client that does not ask within moments is let go.
    const Deadline asked(std::chrono::seconds(5));
    // A request head may come in pieces, so reading goes on until the blank line that ends it. The
    // one deadline covers all the pieces together.
    while (request.find("\r\n\r\n") == std::string::npos) {
        if (WaitFor(socket, POLLIN, asked) != Ready::kYes) return;
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return;
        request.append(buffer, static_cast<size_t>(n));
    }
    const size_t lineEnd = request.find("\r\n");
    const std::string line = request.substr(0, lineEnd);
    // For "GET /a?x=1 HTTP/1.1" the target is "/a?x=1" and the path "/a", so one scripted response
    // serves each query of a path.
    const size_t from = line.find(' ') + 1;
    const std::string target = line.substr(from, line.find(' ', from) - from);
    const std::string path = target.substr(0, target.find('?'));
    HttpResponse response;
    {
        // Held for the record and the copy but not for the sending, so a slow client does not
        // block Serve or Requests.
        std::lock_guard<std::mutex> hold(mutex_);
        // Recorded before the answer goes out: a client that has its response can count on finding
        // its request in the list. Requests answered with 404 are recorded too.
        requests_.push_back(request);
        const auto found = responses_.find(path);
        if (found == responses_.end()) {
            response.status = 404;
            response.body = "missing";
        } else {
            response = found->second;
        }
    }
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " X\r\nConnection: close\r\n";
    if (!response.location.empty()) head += "Location: " + Url(response.location) + "\r\n";
    const long long length =
        response.contentLength == -1 ? static_cast<long long>(response.body.size()) : response.contentLength;
    // With a body of 5 bytes, -1 states 5 and 100 states 100, leaving the client short of 95; with
    // -2 the close of the connection marks the end.
    if (response.contentLength != -2) head += "Content-Length: " + std::to_string(length) + "\r\n";
    head += "\r\n";
    if (!SendAll(socket, head.data(), head.size(), path)) return;
    size_t bytes = response.body.size();
    // A count above the body's size sends the whole body. The stated length does not change.
    if (response.sendBytes >= 0) bytes = std::min(bytes, static_cast<size_t>(response.sendBytes));
    if (!SendAll(socket, response.body.data(), bytes, path)) return;
    // Held open until the server stops.
    if (response.stall && WaitFor(-1, 0, Deadline(limit_)) == Ready::kLimit)
        FailWaiting("the server's stop while it held " + path + " open", limit_, ", and closed it");
}

HttpServer::Ready HttpServer::WaitFor(int socket, short events, const Deadline& deadline) {
    for (;;) {
        // A negative descriptor is left out: the stop alone is waited for.
        pollfd fds[2] = {{socket, events, 0}, {wake_[0], POLLIN, 0}};
        // The time left is worked out anew on each turn, so a signal does not lengthen the wait.
        const int r = ::poll(fds, 2, static_cast<int>(deadline.left().count()));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 || fds[1].revents) return Ready::kStopping;
        // An error or hang-up on the socket also counts as ready; the recv or send that follows
        // reports it.
        return r > 0 ? Ready::kYes : Ready::kLimit;
    }
}

bool HttpServer::SendAll(int socket, const char* data, size_t size, const std::string& path) {
    while (size > 0) {
        // Each turn starts a new deadline: the limit bounds a pause, not the whole transfer, and a
        // slow client that keeps taking bytes is served to the end.
        const Ready ready = WaitFor(socket, POLLOUT, Deadline(limit_));
        if (ready == Ready::kLimit)
            FailWaiting("the client to take the response to " + path, limit_, ", and closed it");
        if (ready != Ready::kYes) return false;
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test process. The call may take part of the data, and the loop sends
        // the rest.
        const ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace vorn::test
