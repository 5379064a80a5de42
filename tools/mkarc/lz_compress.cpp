// The archive's compression: literals stand for themselves, the escape byte
// (the rarest byte of the data, so that few literals need doubling) starts a
// match of 4 to 8195 bytes at a distance of up to 16 MB. Hash chains of
// bounded depth find the matches; one step of lazy evaluation lets a longer
// match win.
//
// Where the data packs too little over a stretch (noise, or data packed
// already: PNG, JPEG, Ogg, MP3, which still yield a short match of a byte or
// two of gain every hundred bytes or so, and MP3 the runs of equal bytes its
// encoder pads frames with), bytes are passed over unsearched, more of them
// the longer it lasts, and what is searched then looks at few candidates:
// such data goes through hundreds of times faster than a search of every
// byte would take it. What is passed over is still indexed, at every
// kIndexStep-th position, and a search there looks from kIndexStep
// positions in a row, one of which lines up with the indexed ones wherever
// a later repeat of it lies; a match found there is extended back over the
// bytes passed over. Once matches start often enough again, every byte is
// searched again.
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
// saves, less one for every byte passed (searched, passed over, or covered
// by a match), at most 0. Below -kSkipAfter (4 KB without a match, or longer
// stretches that save less than one byte in kShare) the data packs too
// little: a search looks at kSkipDepth candidates at each of its kIndexStep
// positions, and one that finds no match steps on by kIndexStep bytes or
// more, twice as many for every kDoubling the balance lies further below, up
// to kMaxStep. What brings the search of every byte back is matches that
// start often (text, pictures), not a long one now and then, which a sparse
// search finds as well: while the data packs too little, a match weighs as
// one of at most kLongMatch bytes and its bytes do not count as passed. So a
// search that lands in a run of equal bytes now and then (an MP3 encoder's
// padding) weighs little against the bytes passed over to reach it, and the
// data stays sparse.
constexpr long kShare = 12;
constexpr long kSkipAfter = 4096;
constexpr long kDoubling = 256;
constexpr size_t kMaxStepBits = 8;
constexpr size_t kMaxStep = size_t(1) << kMaxStepBits;
constexpr long kFloor = -kSkipAfter - long(kMaxStepBits) * kDoubling;
constexpr int kSkipDepth = 2;
constexpr size_t kIndexStep = 8;
constexpr size_t kLongMatch = 16;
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

// How many of the first `limit` bytes at a and b are equal.
size_t Common(const uint8_t* a, const uint8_t* b, size_t limit) {
    size_t len = 0;
    for (; len + 8 <= limit; len += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + len, 8);
        std::memcpy(&y, b + len, 8);
        if (x != y) return len + size_t(__builtin_ctzll(x ^ y) >> 3);
    }
    while (len < limit && a[len] == b[len]) ++len;
    return len;
}

size_t Width(size_t distance) {  // bytes of the distance field
    return distance <= 0x100 ? 1 : distance <= 0x10000 ? 2 : 3;
}

size_t MatchCost(size_t distance, size_t length) {
    return 2 + ((length - 4) >= 32 ? 1 : 0) + Width(distance);
}

struct Match {
    size_t at = 0, length = 0, distance = 0;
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
    size_t weighed = 0;  // the bytes before here count in the balance
    bool searchAll = false;  // Search::kEveryByte
    size_t searches = 0;
    uint8_t escape = 0;
    std::string* out = nullptr;

    // Indexes the positions from `from` up to `to`: every one, or with
    // `sparse` those on the grid of kIndexStep.
    void Index(size_t from, size_t to, bool sparse) {
        to = std::min(to, n - std::min(n, kMinMatch - 1));
        size_t i = std::max(from, inserted);
        const size_t step = sparse ? kIndexStep : 1;
        uint32_t* const heads = head.data();
        uint32_t* const chains = prev.data();
        for (i += (step - i % step) % step; i < to; i += step) {
            const uint32_t h = Hash4(in + i, hashBits);
            chains[i & mask] = heads[h];
            heads[h] = uint32_t(i);
        }
        inserted = std::max(inserted, to);
    }

    // The best match that starts at one of the `window` positions from i.
    Match Find(size_t i, size_t window = 1) {
        Match best;
        const int depthLimit = PacksTooLittle() ? kSkipDepth : kChainDepth;
        for (size_t at = i; at < i + window && at + kMinMatch <= n; ++at) {
            ++searches;
            const size_t limit = std::min(kMaxMatch, n - at);
            uint32_t j = head[Hash4(in + at, hashBits)];
            for (int depth = 0; depth < depthLimit && j != kNone; ++depth) {
                const size_t distance = at - size_t(j);
                if (distance == 0 || distance > mask) break;
                const size_t len = Common(in + j, in + at, limit);
                if (len >= kMinMatch) {
                    const Match m{at, len, distance};
                    if (m.Gain() > best.Gain()) best = m;
                    if (len == limit) break;
                }
                j = prev[j & mask];
            }
        }
        return best;
    }

    bool PacksTooLittle() const { return searchAll ? false : balance < -kSkipAfter; }

    void Account(size_t passed, long saved) {
        balance = std::clamp(balance + saved * kShare - long(passed), kFloor, 0L);
    }

    // The bytes from `weighed` up to `end` passed, a match (when given)
    // among them.
    void Weigh(size_t end, const Match* m = nullptr) {
        if (!m) {
            Account(end - weighed, 0);
        } else if (!PacksTooLittle()) {
            Account(end - weighed, m->Gain());
        } else {
            const size_t start = end - m->length;
            const Match counted{m->at, std::min(m->length, kLongMatch), m->distance};
            Account(start > weighed ? start - weighed : 0, counted.Gain());
        }
        weighed = end;
    }

    // The bytes a search that found no match passes: one, or while the data
    // packs too little its window and more the longer that lasts.
    size_t Step() const {
        if (!PacksTooLittle()) return 1;
        const long below = -kSkipAfter - balance;  // 0 up to kMaxStepBits * kDoubling
        const size_t step = size_t(kDoubling + below % kDoubling) << size_t(below / kDoubling);
        return std::clamp(step / size_t(kDoubling), kIndexStep, kMaxStep);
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
            const bool sparse = PacksTooLittle();
            Match m = haveNext ? next : Find(i, sparse ? kIndexStep : 1);
            haveNext = false;
            if (m.Gain() <= 0) {
                const size_t end = std::min(n, i + Step());
                Index(i, end, sparse);
                i = end;
                Weigh(i);
                continue;
            }
            Index(i, m.at, sparse);
            i = m.at;
            if (m.length < 128 && i + 1 < n) {
                Index(i, i + 1, false);
                next = Find(i + 1);
                if (next.Gain() > m.Gain()) {
                    Weigh(++i);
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
            Index(i, i + m.length, false);
            i += m.length;
            anchor = i;
            Weigh(i, &m);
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
    t.weighed = 0;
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

void BlockCompressor::SetSearch(Search search) {
    t_->searchAll = search == Search::kEveryByte;
}

std::string CompressBlock(std::string_view data, size_t* searches, Search search) {
    BlockCompressor c;
    c.SetSearch(search);
    std::string block;
    c.Compress(data, &block);
    if (searches) *searches = c.searches();
    return block;
}

}  // namespace vorn::mkarc
