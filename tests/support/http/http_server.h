// A loopback HTTP server for tests: a thread on 127.0.0.1 with a port of
// its own, answering each path with a scripted response. Its stop never
// waits on a client; a client that takes no bytes for the wait limit (or
// a stall that outlasts it) fails the test, and the server goes on with
// the next one.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/wait_limit.h"

namespace vorn::test {

struct HttpResponse {
    int status = 200;
    std::string body;
    // Content-Length: the body's size (-1), another number, or none (-2).
    long long contentLength = -1;
    std::string location;  // a redirect's target path
    // Sends only this many body bytes (-1: all), then closes the connection
    // or, when stall is set, keeps it open without sending until the server
    // stops (or the wait limit passes).
    long long sendBytes = -1;
    bool stall = false;
};

class HttpServer {
public:
    // `limit` bounds each wait on a client.
    explicit HttpServer(std::chrono::milliseconds limit = kWaitLimit);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    void Serve(const std::string& path, HttpResponse response);
    int port() const { return port_; }
    std::string Url(const std::string& path) const;
    // The request lines received so far, one string per request.
    std::vector<std::string> Requests();

private:
    void Run();
    void Answer(int socket);
    enum class Ready { kYes, kStopping, kLimit };
    // Waits until the socket is ready for `events`, the server stops or
    // the deadline passes.
    Ready WaitFor(int socket, short events, const Deadline& deadline);
    // Sends all of `data` unless the client goes, the server stops or the
    // client takes nothing for the limit; whether it all went.
    bool SendAll(int socket, const char* data, size_t size, const std::string& path);

    const std::chrono::milliseconds limit_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::map<std::string, HttpResponse> responses_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace vorn::test
