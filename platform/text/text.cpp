/*
 * Converts text between CP932 and UTF-8 and makes text fit to print. Both directions run through
 * Convert, which shares one iconv descriptor per direction under its mutex and puts a replacement
 * where iconv stops; plain ASCII skips it. The printing functions step through UTF-8 with
 * Utf8CharAt, which decides what is well-formed. Cp932CharAt instead looks pairs up in a table
 * that iconv fills on first use, and Sjis caches its conversions under a mutex of its own.
 */
#include "platform/text/text.h"

#include <errno.h>
#include <iconv.h>

#include <map>
#include <mutex>
#include <vector>

namespace vorn::text {
namespace {

// iconv descriptors are not thread-safe; one per direction, guarded.
struct Converter {
    std::mutex mutex;
    iconv_t cd;
    // iconv_open reports failure as -1. The value is kept as it is, so whoever uses cd must test
    // for it first.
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
// Has its own mutex, so the two directions do not hold each other up.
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
    // The descriptor is shared between calls, so any state left by the last conversion is cleared
    // first.
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buf[1024];
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        size_t r = iconv(c.cd, &src, &left, &dst, &room);
        // Whatever was converted before a stop is in buf, so it is appended before the error is
        // looked at.
        out.append(buf, dst - buf);
        if (r == static_cast<size_t>(-1)) {
            // Only the buffer was full: src and left have already moved on, and the next round
            // continues from there.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (truncated sequence at the end)
            if (ok) *ok = false;
            out.append(replacement);
            // src now points at the sequence iconv refused. The skip must return at least 1 and at
            // most left, or the loop would never end or left would wrap.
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
            // CharSize takes a pair with a valid trail byte whole and anything else as one byte,
            // so a line feed after a lone lead byte is still converted.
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
            // The lead byte only states a length; the loop below cuts it at the first byte that
            // does not continue the sequence. For E3 81 41 it returns 2, and the 'A' is kept.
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

// A '?' in the result may also come from the input; only *ok tells the two apart.
std::string Utf8ToCp932(std::string_view utf8, bool* ok) {
    return FromUtf8(utf8, "?", ok);
}

std::string Utf8ToCp932Dropping(std::string_view utf8) {
    return FromUtf8(utf8, "", nullptr);
}

std::string PrintableLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for controls below
        // 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    return line;
}

namespace {
// Whether the n-byte UTF-8 character at utf8[at] is a C1 control (U+0080-U+009F).
bool IsC1(std::string_view utf8, size_t at, size_t n) {
    // n must come from Utf8CharAt at the same place: 2 means that the second byte exists and is at
    // least 0x80, so only the upper end needs a test.
    return n == 2 && static_cast<unsigned char>(utf8[at]) == 0xC2 && static_cast<unsigned char>(utf8[at + 1]) <= 0x9F;
}
}  // namespace

std::string PrintableUtf8Line(std::string_view utf8) {
    std::string line;
    line.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto u = static_cast<unsigned char>(utf8[i]);
        const size_t n = Utf8CharAt(utf8, i);
        // The last case is a byte 0x80-0x9F outside a character. ASCII never gets there, as its n
        // is 1.
        if (IsC1(utf8, i, n) || u < 0x20 || u == 0x7F || (n == 0 && u <= 0x9F)) {
            line += '?';
        } else {
            // A stray byte from 0xA0 up is copied alone, so the scan starts afresh at the byte
            // after it.
            line.append(utf8.substr(i, n ? n : 1));
        }
        i += n ? n : 1;
    }
    return line;
}

std::string WellFormedUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = Utf8CharAt(utf8, i);
        if (n == 0) {
            // U+FFFD takes three bytes, so the result can be longer than the input.
            out += "\xEF\xBF\xBD";
        } else if (IsC1(utf8, i, n)) {
            out += '?';
        } else {
            out.append(utf8.substr(i, n));
        }
        i += n ? n : 1;
    }
    return out;
}

// at must be below text.size(), as the first byte is read without a test.
size_t Utf8CharAt(std::string_view text, size_t at) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char c = byte(0);
    if (c < 0x80) return 1;
    // C0 and C1 could only begin overlong forms of ASCII, and F5 and above would pass U+10FFFF, so
    // none of them has a length.
    const size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || at + n > text.size()) return 0;
    // The second byte's range leaves out overlong forms, surrogates and
    // code points past U+10FFFF.
    const unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    // ED A0 80 would be the surrogate U+D800, and F4 90 80 80 would be U+110000; both fail on
    // their second byte.
    const unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t k = 2; k < n; ++k)
        if ((byte(k) & 0xC0) != 0x80) return 0;
    return n;
}

// A real U+0000 gives 0 too; Utf8CharAt tells it from a malformed sequence.
char32_t Utf8CodePoint(std::string_view text, size_t at) {
    const size_t n = at < text.size() ? Utf8CharAt(text, at) : 0;
    if (n == 0) return 0;
    if (n == 1) return static_cast<unsigned char>(text[at]);
    // The shifted mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. E3
    // 81 82 gives 3, then 3 << 6 | 1, then U+3042.
    char32_t c = static_cast<unsigned char>(text[at]) & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    return c;
}

namespace {

// Which double-byte codes have a character, asked of iconv once.
const std::vector<bool>& Cp932Pairs() {
    static const std::vector<bool>* pairs = [] {
        // Indexed by lead << 8 | trail. Without a descriptor it stays all false for the life of
        // the process, and Cp932CharAt then finds no pair.
        auto* table = new std::vector<bool>(0x10000, false);
        Converter& c = ToUtf8();
        std::lock_guard<std::mutex> lock(c.mutex);
        if (c.cd == reinterpret_cast<iconv_t>(-1)) return table;
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (!IsTrailByte(static_cast<unsigned char>(trail))) continue;
                char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                char out[8];
                char* src = in;
                char* dst = out;
                size_t left = 2, room = sizeof out;
                // Each pair is tried from a clean state, so a refused one cannot affect the next.
                iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
                (*table)[lead << 8 | trail] = iconv(c.cd, &src, &left, &dst, &room) != static_cast<size_t>(-1);
            }
        }
        iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
        return table;
    }();
    return *pairs;
}

}  // namespace

size_t Cp932CharAt(std::string_view text, size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    // ASCII and the half-width katakana are single bytes and need no table.
    if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) return 1;
    // 0x80, 0xA0, 0xFD-0xFF and a lead byte without its trail end here, so the lookup below can
    // read text[at + 1].
    if (CharSize(text, at) != 2) return 0;
    return Cp932Pairs()[c << 8 | static_cast<unsigned char>(text[at + 1])] ? 2 : 0;
}

std::string PrintableUtf8(std::string_view cp932) { return PrintableUtf8Line(Cp932ToUtf8(cp932)); }

const char* Sjis(const char* utf8) {
    // Node-based and never destroyed, so the returned pointers stay valid.
    static std::mutex* mutex = new std::mutex;
    static auto* cache = new std::map<std::string, std::string, std::less<>>;
    if (!utf8) return "";
    // Held during the conversion as well, which takes the converter's mutex inside this one; code
    // under that mutex must not call Sjis.
    std::lock_guard<std::mutex> lock(*mutex);
    // The transparent std::less<> lets a hit be found without building a std::string.
    auto it = cache->find(std::string_view(utf8));
    if (it == cache->end()) it = cache->emplace(utf8, Utf8ToCp932(utf8)).first;
    return it->second.c_str();
}

}  // namespace vorn::text
