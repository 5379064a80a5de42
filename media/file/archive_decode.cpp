// The archive's own compression: an escape byte marks matches, every other
// byte stands for itself. Decoding is bounded on both sides; the fast copies
// run only where the output buffer has room for their overshoot.
#include <bit>
#include <cstring>

#include "media/file/archive_format.h"
#include "platform/text/text.h"

namespace vorn {

ArcNameData ArcMakeNameData(std::string_view text, size_t* taken) {
    ArcNameData d;
    size_t i = 0;
    std::string name;
    while (i < text.size() && text[i] != '\\' && text[i] != 0) {
        unsigned char c = text[i];
        if (text::IsLeadByte(c) && i + 1 < text.size() && text[i + 1] != 0) {
            name += text.substr(i, 2);
            i += 2;
            continue;
        }
        name += (c >= 'a' && c <= 'z') ? char(c - 32) : char(c);
        ++i;
    }
    if (taken) *taken = i;
    uint16_t sum = 0;
    for (unsigned char c : name) sum = uint16_t(sum + c);
    d.words = uint16_t((name.size() + 4) / 4);
    d.checkSum = sum;
    d.upper = std::move(name);
    d.upper.resize(size_t(d.words) * 4, '\0');
    return d;
}

int ArcMatchPattern(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0;
    while (p < pattern.size()) {
        unsigned char c = pattern[p];
        if (c == '*') {
            while (p < pattern.size() && pattern[p] == '*') ++p;
            if (p == pattern.size()) return 0;  // the rest of the name
            unsigned char next = pattern[p];
            if (next == '?') continue;
            // To the first occurrence of the next byte, stepping over
            // double-byte characters of the name.
            while (n < name.size() && static_cast<unsigned char>(name[n]) != next)
                n += (text::IsLeadByte(name[n]) && n + 1 < name.size()) ? 2 : 1;
            if (n >= name.size()) return -1;
            continue;
        }
        if (n >= name.size()) return -1;
        if (c == '?') {
            ++p;
            ++n;
            continue;
        }
        if (text::IsLeadByte(c) && p + 1 < pattern.size()) {
            if (n + 1 >= name.size() || name[n] != pattern[p] || name[n + 1] != pattern[p + 1])
                return -1;
            p += 2;
            n += 2;
            continue;
        }
        if (static_cast<unsigned char>(name[n]) != c) return -1;
        ++p;
        ++n;
    }
    return n == name.size() ? 0 : -1;
}

namespace {

// Room the fast copies may write past the end of a token's output.
constexpr size_t kSlack = 16;

inline void Copy16(uint8_t* to, const uint8_t* from) {
    uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + 8, &b, 8);
}

// Copies length bytes from distance bytes back; an overlap repeats the last
// distance bytes.
inline void CopyMatch(uint8_t* out, size_t distance, size_t length, size_t room) {
    const uint8_t* from = out - distance;
    if (distance >= kSlack && room >= length + kSlack) {
        // Each 16-byte step reads only bytes already final.
        for (size_t i = 0; i < length; i += 16) Copy16(out + i, from + i);
        return;
    }
    if (distance >= length) {
        std::memcpy(out, from, length);
        return;
    }
    if (distance == 1) {
        std::memset(out, *from, length);
        return;
    }
    // The pattern doubles with every copy, none overlapping.
    uint8_t* to = out;
    while (length > 0) {
        size_t n = std::min(length, size_t(to - from));
        std::memcpy(to, from, n);
        to += n;
        length -= n;
    }
}

// The first escape byte at or after p, or end. Eight bytes at a time: a
// word XORed with the repeated escape has a zero byte where one stands.
inline const uint8_t* FindEscape(const uint8_t* p, const uint8_t* end, uint8_t escape) {
    static_assert(std::endian::native == std::endian::little, "the lowest byte comes first");
    const uint64_t pattern = 0x0101010101010101ull * escape;
    for (int step = 0; step < 4 && end - p >= 8; ++step, p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        w ^= pattern;
        const uint64_t zero = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
        if (zero) return p + (__builtin_ctzll(zero) >> 3);
    }
    if (end - p >= 8) {
        // A long run: the library's search is faster from here.
        const void* found = std::memchr(p, escape, size_t(end - p));
        return found ? static_cast<const uint8_t*>(found) : end;
    }
    while (p < end && *p != escape) ++p;
    return p;
}

}  // namespace

int64_t ArcDecode(const uint8_t* block, size_t blockBytes, uint8_t* destination,
                  size_t destinationBytes) {
    if (!block || blockBytes < kArcBlockHeaderBytes) return -1;
    const uint32_t declared = ArcGet32(block);
    const uint32_t packed = ArcGet32(block + 4);
    if (packed < kArcBlockHeaderBytes || packed > blockBytes) return -1;
    if (!destination) return declared;
    if (declared > destinationBytes) return -1;
    const uint8_t escape = block[8];
    const uint8_t* in = block + kArcBlockHeaderBytes;
    const uint8_t* const end = block + packed;
    uint8_t* out = destination;
    uint8_t* const outEnd = destination + declared;
    // Slack beyond the declared size when the caller's buffer has it.
    const size_t extra = destinationBytes - declared;

    while (in < end) {
        // A run of literals up to the next escape byte.
        const uint8_t* mark = FindEscape(in, end, escape);
        size_t run = size_t(mark - in);
        if (run > size_t(outEnd - out)) return -1;
        if (run <= 16 && size_t(outEnd - out) + extra >= 16 && end - in >= 16) {
            Copy16(out, in);
        } else {
            std::memcpy(out, in, run);
        }
        out += run;
        in = mark;
        if (in == end) break;

        if (end - in < 2) return -1;
        const uint8_t c = in[1];
        in += 2;
        if (c == escape) {
            if (out == outEnd) return -1;
            *out++ = escape;
            continue;
        }
        const unsigned code = c > escape ? c - 1u : c;
        size_t length = code >> 3;
        if (code & 4) {
            if (in == end) return -1;
            length += size_t(*in++) << 5;
        }
        length += 4;
        const unsigned width = code & 3;
        if (width == 3 || size_t(end - in) <= width) return -1;
        size_t distance = in[0];
        if (width >= 1) distance |= size_t(in[1]) << 8;
        if (width >= 2) distance |= size_t(in[2]) << 16;
        distance += 1;
        in += width + 1;
        if (distance > size_t(out - destination) || length > size_t(outEnd - out)) return -1;
        CopyMatch(out, distance, length, size_t(outEnd - out) + extra);
        out += length;
    }
    return out == outEnd ? int64_t(declared) : -1;
}

}  // namespace vorn
