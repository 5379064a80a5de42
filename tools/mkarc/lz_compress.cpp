// The archive's compression: literals stand for themselves, the escape byte
// (the rarest byte of the data, so that few literals need doubling) starts a
// match of 4 to 8195 bytes at a distance of up to 16 MB. Hash chains of
// bounded depth find the matches; one step of lazy evaluation lets a longer
// match win.
//
// Where the data packs too little over a stretch (noise, or data packed
// already: PNG, Ogg, which still yield a short match of a byte or two of gain
// every hundred bytes or so), bytes are passed over unsearched, more of them
// the longer it lasts, and what is searched then looks at few candidates:
// such data goes through hundreds of times faster than a search of every
// byte would take it. Every byte is still indexed, so a later repeat of what
// was passed over is found, and a match found there is extended back over
// the bytes passed over; once matches save enough again, every byte is
// searched again. (Sounds in PCM find their matches far apart: indexing what
// is passed over keeps them packed as small as a search of every byte.)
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
// How well the data packs lately, the balance: kShare for every byte a match
// saves, less one for every byte a search passed (a search that finds no
// match passes one byte, one that finds a match passes the match), at most
// 0. Below -kSkipAfter (4 KB without a match, or longer stretches that save
// less than one byte in kShare) the data packs too little: a search looks at
// kSkipDepth candidates, and after one that finds no match bytes are passed
// over unsearched, twice as many for every kDoubling the balance lies
// further below, up to kMaxSkip. Bytes passed over do not count: what the
// searches find is a sample of the data, so that data that packs again
// raises the balance and is searched more densely, and every byte again
// once it is back above -kSkipAfter.
constexpr long kShare = 12;
constexpr long kSkipAfter = 4096;
constexpr long kDoubling = 256;
constexpr size_t kMaxSkipBits = 8;
constexpr size_t kMaxSkip = (size_t(1) << kMaxSkipBits) - 1;
constexpr long kFloor = -kSkipAfter - long(kMaxSkipBits) * kDoubling;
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
    long balance = 0;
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
        const int depthLimit = PacksTooLittle() ? kSkipDepth : kChainDepth;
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

    bool PacksTooLittle() const { return balance < -kSkipAfter; }

    // Bytes a search passed, of which a match saved `saved`.
    void Account(size_t passed, long saved) {
        balance = std::clamp(balance + saved * kShare - long(passed), kFloor, 0L);
    }

    // Bytes to pass over unsearched after a search that found no match.
    size_t Skip() const {
        if (!PacksTooLittle()) return 0;
        const long below = -kSkipAfter - balance;  // 0 up to kMaxSkipBits * kDoubling
        const size_t step = size_t(kDoubling + below % kDoubling) << size_t(below / kDoubling);
        return std::min(step / size_t(kDoubling) - 1, kMaxSkip);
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
                Account(1, 0);
                const size_t skip = std::min(Skip(), n - i);
                for (size_t k = 0; k < skip; ++k) Insert(i++);
                continue;
            }
            if (m.length < 128 && i + 1 < n) {
                Insert(i);
                next = Find(i + 1);
                if (next.Gain() > m.Gain()) {
                    ++i;
                    Account(1, 0);
                    haveNext = true;
                    continue;
                }
            }
            const size_t searched = i;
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
            Account(i - searched, m.Gain());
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
    t.balance = 0;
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
