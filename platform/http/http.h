// An HTTP client for fetching one file a frame at a time: open a URL, learn
// its announced length, then read the body in small non-blocking pieces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorn::http {

enum class ProxyMode {
    System,  // the environment's proxy settings
    Direct,  // no proxy at all
    Named,   // the proxy "host:port" given
};

struct ClientOptions {
    std::string userAgent;
    ProxyMode proxyMode = ProxyMode::System;
    std::string proxy;
    // Connecting and receiving the response headers wait at most this long.
    int headerWaitMilliseconds = 10000;
};

// Read's answers besides a byte count.
inline constexpr int kReadEnd = 0;
inline constexpr int kReadFailed = -1;
inline constexpr int kReadNothingYet = -2;

// ContentLength's answers besides a length.
inline constexpr int64_t kLengthAbsent = -1;
inline constexpr int64_t kLengthUnreadable = -2;  // not a number, or negative

class Connection {
public:
    virtual ~Connection() = default;
    // The response's Content-Length, kLengthAbsent or kLengthUnreadable.
    virtual int64_t ContentLength() const = 0;
    // Copies up to size bytes of the body that have arrived; never waits.
    // Answers the count, kReadEnd when the server has closed the body,
    // kReadNothingYet while nothing new has arrived, kReadFailed on a broken
    // transfer. The body is read to its real end, not cut at the announced
    // length, so a caller can tell a wrong length.
    virtual int Read(uint8_t* buffer, int size) = 0;
};

class Client {
public:
    virtual ~Client() = default;
    // Requests url with the extra header lines, following redirects and
    // bypassing caches; waits for the headers. Null with *error on failure
    // (no connection, a refused or failed request, an HTTP error status).
    virtual std::unique_ptr<Connection> Open(const std::string& url, const std::vector<std::string>& headers,
                                             std::string* error) = 0;
};

// The libcurl client; null when libcurl cannot start.
std::unique_ptr<Client> MakeCurlClient(const ClientOptions& options);

}  // namespace vorn::http
