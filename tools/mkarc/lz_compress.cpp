// The archive's compression: literals stand for themselves, the escape byte
// (the rarest byte of the data, so that few literals need doubling) starts a
// match of 4 to 8195 bytes at a distance of up to 16 MB. Hash chains of
// bounded depth find the matches; one step of lazy evaluation lets a longer
// match win.
//
// Where the data yields no match for long (noise, or data packed already:
// PNG, Ogg), bytes are passed over unsearched, more of them the longer the
// misses last, and what is searched then looks at few candidates: such data
// goes through hundreds of times faster than a search of every byte would
// take it. Every byte is still indexed, so a later
// repeat of what was passed over is found, and a match found there is
// extended back over the bytes passed over; the first match searches every
// byte again. (Sounds in PCM find their matches far apart: indexing what is
// passed over keeps them packed as small as a search of every byte.)
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "media/file/archive_format.h"
#include "tools/mkarc/archive_parts.h"

namespace vorn::mkarc {
namespace {

constexpr size_t kMinMatch = 4;
constexpr size_t kMaxMatch = 4 + 31 + (255 << 5);  // 8195
constexpr int kHashBits = 16;
constexpr size_t kWindowBits = 20;  // chain memory; distances up to 1 MB are searched
constexpr size_t kWindow = size_t(1) << kWindowBits;
constexpr int kChainDepth = 32;
// After kSkipAfter searches in a row without a match, one byte more is
// passed over after every 2^kSkipRamp searches, up to kMaxSkip, and a
// search looks at kSkipDepth candidates.
constexpr size_t kSkipAfter = 4096;
constexpr size_t kSkipRamp = 4;
constexpr size_t kMaxSkip = 256;
constexpr int kSkipDepth = 4;
constexpr uint32_t kNone = 0xFFFFFFFF;  // no position: block data stays under 4 GB

uint32_t Hash4(const uint8_t* p, int bits) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - bits);
}

// As many hash heads as positions, up to 2^kHashBits: an archive holds many
// small files, each of which resets the table.
int HashBitsFor(size_t n) {
    int bits = 10;
    while (bits < kHashBits && (size_t(1) << bits) < n) ++bits;
    return bits;
}

size_t Width(size_t distance) {  // bytes of the distance field
    return distance <= 0x100 ? 1 : distance <= 0x10000 ? 2 : 3;
}

size_t MatchCost(size_t distance, size_t length) {
    return 2 + ((length - 4) >= 32 ? 1 : 0) + Width(distance);
}

struct Match {
    size_t length = 0, distance = 0;
    long Gain() const { return length ? long(length) - long(MatchCost(distance, length)) : 0; }
};

}  // namespace

struct BlockCompressor::Tables {
    const uint8_t* in = nullptr;
    size_t n = 0;
    int hashBits = kHashBits;
    std::vector<uint32_t> head, prev;
    size_t mask = 0;  // prev is a ring of a power of two
    size_t inserted = 0;
    size_t misses = 0;  // searches in a row that found no match
    size_t searches = 0;
    uint8_t escape = 0;
    std::string* out = nullptr;

    void Insert(size_t i) {
        if (i + kMinMatch > n || inserted > i) return;
        const uint32_t h = Hash4(in + i, hashBits);
        prev[i & mask] = head[h];
        head[h] = uint32_t(i);
        inserted = i + 1;
    }

    Match Find(size_t i) {
        Match best;
        if (i + kMinMatch > n) return best;
        ++searches;
        const size_t limit = std::min(kMaxMatch, n - i);
        const int depthLimit = misses < kSkipAfter ? kChainDepth : kSkipDepth;
        uint32_t j = head[Hash4(in + i, hashBits)];
        for (int depth = 0; depth < depthLimit && j != kNone; ++depth) {
            const size_t distance = i - size_t(j);
            if (distance == 0 || distance > mask) break;
            size_t len = 0;
            while (len + 8 <= limit) {
                uint64_t a, b;
                std::memcpy(&a, in + j + len, 8);
                std::memcpy(&b, in + i + len, 8);
                if (a != b) {
                    len += size_t(__builtin_ctzll(a ^ b) >> 3);
                    goto done;
                }
                len += 8;
            }
            while (len < limit && in[size_t(j) + len] == in[i + len]) ++len;
        done:
            if (len >= kMinMatch) {
                Match m{len, distance};
                if (m.Gain() > best.Gain()) best = m;
                if (len == limit) break;
            }
            j = prev[j & mask];
        }
        return best;
    }

    // Each escape byte among them doubled.
    void Literals(size_t from, size_t to) {
        while (from < to) {
            const void* found = std::memchr(in + from, escape, to - from);
            const size_t end = found ? size_t(static_cast<const uint8_t*>(found) - in) + 1 : to;
            out->append(reinterpret_cast<const char*>(in + from), end - from);
            if (found) *out += char(escape);
            from = end;
        }
    }

    void EmitMatch(const Match& m) {
        const size_t extra = m.length - 4;
        const size_t width = Width(m.distance);
        unsigned code = unsigned((extra & 31) << 3) | unsigned(width - 1);
        if (extra >= 32) code |= 4;
        *out += char(escape);
        *out += char(code < escape ? code : code + 1);
        if (extra >= 32) *out += char(extra >> 5);
        const size_t field = m.distance - 1;
        for (size_t k = 0; k < width; ++k) *out += char(field >> (8 * k));
    }

    void Run() {
        size_t i = 0;
        size_t anchor = 0;  // the literals from here to i are not written yet
        Match next;
        bool haveNext = false;
        while (i < n) {
            Match m = haveNext ? next : Find(i);
            haveNext = false;
            if (m.Gain() <= 0) {
                Insert(i++);
                const size_t skip =
                    ++misses < kSkipAfter
                        ? 0
                        : std::min({(misses - kSkipAfter) >> kSkipRamp, kMaxSkip, n - i});
                for (size_t k = 0; k < skip; ++k) Insert(i++);
                continue;
            }
            misses = 0;
            if (m.length < 128 && i + 1 < n) {
                Insert(i);
                next = Find(i + 1);
                if (next.Gain() > m.Gain()) {
                    ++i;
                    haveNext = true;
                    continue;
                }
            }
            // A match found after bytes passed over may start among them.
            while (i > anchor && i > m.distance && m.length < kMaxMatch &&
                   in[i - 1] == in[i - 1 - m.distance]) {
                --i;
                ++m.length;
            }
            Literals(anchor, i);
            EmitMatch(m);
            for (size_t k = 0; k < m.length; ++k) Insert(i + k);
            i += m.length;
            anchor = i;
        }
        Literals(anchor, n);
    }
};

BlockCompressor::BlockCompressor() : t_(std::make_unique<Tables>()) {}
BlockCompressor::~BlockCompressor() = default;

void BlockCompressor::Compress(std::string_view data, std::string* block) {
    Tables& t = *t_;
    t.in = reinterpret_cast<const uint8_t*>(data.data());
    t.n = data.size();
    t.hashBits = HashBitsFor(t.n);
    t.head.assign(size_t(1) << t.hashBits, kNone);
    // Old entries are never reached: chains start at the heads, made anew.
    t.prev.resize(std::min(kWindow, std::bit_ceil(t.n + 1)));
    t.mask = t.prev.size() - 1;
    t.inserted = 0;
    t.misses = 0;
    t.searches = 0;
    std::array<size_t, 256> counts{};
    for (size_t i = 0; i < t.n; ++i) ++counts[t.in[i]];
    t.escape = 0;
    for (int b = 1; b < 256; ++b)
        if (counts[size_t(b)] < counts[t.escape]) t.escape = uint8_t(b);
    block->assign(kArcBlockHeaderBytes, '\0');
    block->reserve(t.n + t.n / 64 + 16);
    t.out = block;
    t.Run();
    t.out = nullptr;
    const uint32_t declared = uint32_t(t.n), packed = uint32_t(block->size());
    for (int k = 0; k < 4; ++k) {
        (*block)[size_t(k)] = char(declared >> (8 * k));
        (*block)[size_t(4 + k)] = char(packed >> (8 * k));
    }
    (*block)[8] = char(t.escape);
}

size_t BlockCompressor::searches() const {
    return t_->searches;
}

std::string CompressBlock(std::string_view data, size_t* searches) {
    BlockCompressor c;
    std::string block;
    c.Compress(data, &block);
    if (searches) *searches = c.searches();
    return block;
}

}  // namespace vorn::mkarc
