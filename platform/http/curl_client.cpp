// The HTTP client over libcurl's multi interface: every call does only the
// work that is ready, so a frame never waits on the network after the open.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>

#include <strings.h>

#include "platform/http/http.h"

namespace vorn::http {
namespace {

// Bytes held before the transfer is paused until the reader catches up.
constexpr size_t kHoldLimit = 1 << 20;

// Reads a header's value as a length once the blanks and line end around it are gone: " 1024\r\n"
// gives 1024. A sign is no digit, so "-5" is unreadable, as is an empty value. At most 18 digits
// are taken, which keeps the value below 10^18 and so within int64_t.
int64_t ParseLength(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    if (text.empty() || text.size() > 18) return kLengthUnreadable;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return kLengthUnreadable;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The static runs libcurl's global set-up on the first call only; a failure is remembered and not
// tried again.
bool GlobalInit() {
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

// One request and its body. Start drives the transfer until the final headers are in; after that
// it moves on only when Read pumps it or lifts a pause. The callbacks run inside those calls, on
// the caller's thread, so the fields go without a lock and one thread at a time may use the
// object.
class CurlConnection final : public Connection {
public:
    // The easy handle leaves the multi handle before either is freed, and the header list goes
    // last because libcurl keeps a pointer to it, not a copy. The tests cover a Start that stopped
    // partway.
    ~CurlConnection() override {
        if (multi_ && easy_) curl_multi_remove_handle(multi_, easy_);
        if (easy_) curl_easy_cleanup(easy_);
        if (multi_) curl_multi_cleanup(multi_);
        if (headers_) curl_slist_free_all(headers_);
    }

    bool Start(const ClientOptions& options, const std::string& url, const std::vector<std::string>& headers,
               std::string* error) {
        multi_ = curl_multi_init();
        easy_ = curl_easy_init();
        if (!multi_ || !easy_) {
            *error = "libcurl could not start";
            return false;
        }
        for (const std::string& line : headers) headers_ = curl_slist_append(headers_, line.c_str());
        // Always the server's copy, never a cache's.
        headers_ = curl_slist_append(headers_, "Cache-Control: no-cache");
        headers_ = curl_slist_append(headers_, "Pragma: no-cache");
        // The body ends where the server closes it, so that a body longer or
        // shorter than its Content-Length is seen.
        headers_ = curl_slist_append(headers_, "Connection: close");
        curl_easy_setopt(easy_, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(easy_, CURLOPT_USERAGENT, options.userAgent.c_str());
        // Two limits, since the first covers the URL given and the second the places a redirect
        // may lead to.
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        // At least 1, because libcurl takes 0 as its own default wait.
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, options.headerWaitMilliseconds)));
        if (options.proxyMode == ProxyMode::Direct) {
            curl_easy_setopt(easy_, CURLOPT_PROXY, "");  // also ignores the environment's
        } else if (options.proxyMode == ProxyMode::Named) {
            curl_easy_setopt(easy_, CURLOPT_PROXY, options.proxy.c_str());
        }
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlConnection::OnBody);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlConnection::OnHeader);
        curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
        if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
            *error = "libcurl could not start the request";
            return false;
        }
        // The connect limit no longer counts once connected, so this deadline also covers a server
        // that accepts and then sends no headers.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(1, options.headerWaitMilliseconds));
        for (;;) {
            Pump();
            if (headersDone_ || done_) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                *error = "no answer from the server in time";
                return false;
            }
            curl_multi_poll(multi_, nullptr, 0, 20, nullptr);
        }
        // A small answer may be complete by now; its body waits in held_ for Read.
        if (done_ && result_ != CURLE_OK) {
            *error = curl_easy_strerror(result_);
            return false;
        }
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 400) {
            *error = "HTTP status " + std::to_string(status);
            return false;
        }
        return true;
    }

    int64_t ContentLength() const override { return length_; }

    int Read(uint8_t* buffer, int size) override {
        if (size <= 0) return 0;
        // Held bytes go out before the network is asked again and before an end or failure is
        // told, so what arrived ahead of a break still reaches the caller.
        if (held_.size() == taken_) Pump();
        if (taken_ < held_.size()) {
            const size_t n = std::min(held_.size() - taken_, static_cast<size_t>(size));
            std::memcpy(buffer, held_.data() + taken_, n);
            taken_ += n;
            if (taken_ == held_.size()) {
                held_.clear();
                taken_ = 0;
                if (paused_) {
                    // Buffer and flag are reset first: lifting the pause can call OnBody before
                    // curl_easy_pause returns, and that may fill held_ or pause again.
                    paused_ = false;
                    curl_easy_pause(easy_, CURLPAUSE_CONT);
                }
            }
            return static_cast<int>(n);
        }
        if (done_) return result_ == CURLE_OK ? kReadEnd : kReadFailed;
        return kReadNothingYet;
    }

private:
    // Moves the transfer on without waiting, then empties the message queue. The multi handle
    // carries a single transfer, so a done message is about this one.
    void Pump() {
        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                done_ = true;
                result_ = message->data.result;
            }
        }
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto* c = static_cast<CurlConnection*>(self);
        // Tested before the chunk is added, so held_ may pass the limit by up to one chunk. A
        // paused chunk is not taken; libcurl delivers it again after the pause.
        if (c->held_.size() - c->taken_ >= kHoldLimit) {
            c->paused_ = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        c->held_.insert(c->held_.end(), data, data + size * count);
        return size * count;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto* c = static_cast<CurlConnection*>(self);
        const size_t n = size * count;
        const std::string_view line(data, n);
        // Without this reset, a redirect stating 154 bytes would lend its length to a final answer
        // that states none.
        if (line.starts_with("HTTP/")) c->length_ = kLengthAbsent;  // a new response begins
        if (line.size() > 15 && strncasecmp(data, "Content-Length:", 15) == 0) c->length_ = ParseLength(line.substr(15));
        // A blank line ends one response's headers; a redirect's are followed
        // by the next response's.
        if (n <= 2 && (n == 0 || data[0] == '\r' || data[0] == '\n')) {
            long status = 0;
            curl_easy_getinfo(c->easy_, CURLINFO_RESPONSE_CODE, &status);
            // A 1xx or a redirect leaves Start waiting for the next response; a 404 ends the wait,
            // and Start then refuses it by its status.
            if (status >= 200 && !(status >= 300 && status < 400)) c->headersDone_ = true;
        }
        return n;
    }

    CURLM* multi_ = nullptr;
    CURL* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    std::vector<uint8_t> held_;
    // The bytes of held_ before this index have been read.
    size_t taken_ = 0;
    bool paused_ = false;
    bool headersDone_ = false;
    bool done_ = false;
    CURLcode result_ = CURLE_OK;
    int64_t length_ = -1;
};

class CurlClient final : public Client {
public:
    explicit CurlClient(ClientOptions options) : options_(std::move(options)) {}
    std::unique_ptr<Connection> Open(const std::string& url, const std::vector<std::string>& headers,
                                     std::string* error) override {
        std::string ignored;
        // Start writes its reason without testing the pointer, so a null one is swapped for a
        // local string.
        if (!error) error = &ignored;
        auto connection = std::make_unique<CurlConnection>();
        if (!connection->Start(options_, url, headers, error)) return nullptr;
        return connection;
    }

private:
    ClientOptions options_;
};

}  // namespace

std::unique_ptr<Client> MakeCurlClient(const ClientOptions& options) {
    if (!GlobalInit()) return nullptr;
    return std::make_unique<CurlClient>(options);
}

}  // namespace vorn::http
