#include "platform/text/text.h"

#include <errno.h>
#include <iconv.h>

#include <map>
#include <mutex>

namespace vorn::text {
namespace {

// iconv descriptors are not thread-safe; one per direction, guarded.
struct Converter {
    std::mutex mutex;
    iconv_t cd;
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Converter() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
};

// Never destroyed: other threads may still convert while the process exits.
Converter& ToUtf8() {
    static Converter* c = new Converter("UTF-8", "CP932");
    return *c;
}
Converter& ToCp932() {
    static Converter* c = new Converter("CP932", "UTF-8");
    return *c;
}

// Converts with iconv; on an invalid or unconvertible sequence writes
// `replacement` and skips `skip(in)` bytes of input.
template <typename Skip>
std::string Convert(Converter& c, std::string_view in, std::string_view replacement, Skip skip,
                    bool* ok) {
    std::string out;
    if (ok) *ok = true;
    if (in.empty()) return out;
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.cd == reinterpret_cast<iconv_t>(-1)) {
        if (ok) *ok = false;
        return std::string(in);
    }
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buf[1024];
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        size_t r = iconv(c.cd, &src, &left, &dst, &room);
        out.append(buf, dst - buf);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (truncated sequence at the end)
            if (ok) *ok = false;
            out.append(replacement);
            size_t n = skip(reinterpret_cast<const unsigned char*>(src), left);
            src += n;
            left -= n;
            iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

}  // namespace

namespace {
bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}
}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
    // Plain ASCII is the same in both; most paths are, and iconv is slow.
    if (IsAscii(cp932)) return std::string(cp932);
    return Convert(
        ToUtf8(), cp932, "\xEF\xBF\xBD",
        [](const unsigned char* p, size_t left) -> size_t {
            return CharSize(std::string_view(reinterpret_cast<const char*>(p), left), 0);
        },
        nullptr);
}

namespace {
std::string FromUtf8(std::string_view utf8, std::string_view replacement, bool* ok) {
    if (IsAscii(utf8)) {
        if (ok) *ok = true;
        return std::string(utf8);
    }
    return Convert(
        ToCp932(), utf8, replacement,
        [](const unsigned char* p, size_t left) -> size_t {
            // Skip one whole UTF-8 sequence (or one stray byte).
            size_t n = 1;
            if (p[0] >= 0xF0) n = 4;
            else if (p[0] >= 0xE0) n = 3;
            else if (p[0] >= 0xC0) n = 2;
            if (n > left) n = left;
            for (size_t i = 1; i < n; ++i)
                if ((p[i] & 0xC0) != 0x80) return i;
            return n;
        },
        ok);
}
}  // namespace

std::string Utf8ToCp932(std::string_view utf8, bool* ok) {
    return FromUtf8(utf8, "?", ok);
}

std::string Utf8ToCp932Dropping(std::string_view utf8) {
    return FromUtf8(utf8, "", nullptr);
}

std::string PrintableLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    return line;
}

std::string PrintableUtf8Line(std::string_view utf8) {
    std::string line;
    line.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto u = static_cast<unsigned char>(utf8[i]);
        const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
        if (u == 0xC2 && next >= 0x80 && next <= 0x9F) {
            line += '?';
            ++i;
        } else {
            line += u < 0x20 || u == 0x7F ? '?' : char(u);
        }
    }
    return line;
}

std::string PrintableUtf8(std::string_view cp932) { return PrintableUtf8Line(Cp932ToUtf8(cp932)); }

const char* Sjis(const char* utf8) {
    // Node-based and never destroyed, so the returned pointers stay valid.
    static std::mutex* mutex = new std::mutex;
    static auto* cache = new std::map<std::string, std::string, std::less<>>;
    if (!utf8) return "";
    std::lock_guard<std::mutex> lock(*mutex);
    auto it = cache->find(std::string_view(utf8));
    if (it == cache->end()) it = cache->emplace(utf8, Utf8ToCp932(utf8)).first;
    return it->second.c_str();
}

}  // namespace vorn::text
