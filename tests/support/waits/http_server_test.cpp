// The test HTTP server never waits on a client without a limit: its stop
// ends a response that a client does not take, and a client that takes
// nothing for the limit (or a stall that outlasts it) fails the test and is
// let go, so that the next client is answered.
#include "tests/support/http/http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/caught_failures.h"
#include "tests/support/wait_limit.h"

namespace vorn::test {
namespace {

// A connection to the server that has asked for `path`. Its receive buffer
// is small, so that a large answer soon fills it.
class Client {
  public:
    Client(int port, const std::string& path) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const int small = 4096;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        asked_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
    }
    ~Client() { ::close(fd_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool asked() const { return asked_; }
    // The body of the answer, read until the server closes the connection.
    std::string Body() {
        std::string got;
        const Deadline deadline;
        for (pollfd p{fd_, POLLIN, 0}; ::poll(&p, 1, int(deadline.left().count())) > 0;) {
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got.append(buffer, size_t(n));
        }
        if (deadline.passed()) FailWaiting("the server's answer");
        const size_t body = got.find("\r\n\r\n");
        return body == std::string::npos ? "" : got.substr(body + 4);
    }

  private:
    const int fd_;
    bool asked_ = false;
};

// Far more than the socket buffers of both ends hold.
HttpResponse Big() {
    HttpResponse r;
    r.body.assign(size_t(16) << 20, 'x');
    return r;
}

TEST(HttpServer, ItsStopEndsAnAnswerThatTheClientDoesNotTake) {
    auto server = std::make_unique<HttpServer>();
    server->Serve("/big", Big());
    const Client client(server->port(), "/big");
    ASSERT_TRUE(client.asked());
    ASSERT_TRUE(HoldsWithin([&] { return server->Requests().size() == 1; })) << "the request never came";
    const std::vector<std::string> failures = FailuresOf([&] { server.reset(); });
    EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST(HttpServer, AClientThatTakesNothingForTheLimitIsLetGo) {
    HttpResponse stall;
    stall.body = "abc";
    stall.sendBytes = 1;
    stall.stall = true;
    HttpResponse hello;
    hello.body = "hello";
    const struct {
        const char* path;
        HttpResponse response;
        const char* said;
    } cases[] = {
        {"/big", Big(), "gave up waiting for the client to take the response to /big after 200 ms, and closed it"},
        {"/stall", stall, "gave up waiting for the server's stop while it held /stall open after 200 ms, and closed it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        HttpServer server(std::chrono::milliseconds(200));
        server.Serve(c.path, c.response);
        server.Serve("/hello", hello);
        std::string next;
        const std::vector<std::string> failures = FailuresOf([&] {
            const Client silent(server.port(), c.path);
            ASSERT_TRUE(silent.asked());
            // Answered once the server has let the silent one go.
            next = Client(server.port(), "/hello").Body();
        });
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find(c.said), std::string::npos) << failures[0];
        EXPECT_EQ(next, "hello");
    }
}

}  // namespace
}  // namespace vorn::test
