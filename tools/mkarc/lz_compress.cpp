// The archive's compression: literals stand for themselves, the escape byte
// (the rarest byte of the data, so that few literals need doubling) starts a
// match of 4 to 8195 bytes at a distance of up to 16 MB. Hash chains find
// the matches; one step of lazy evaluation lets a longer match win.
#include <array>
#include <cstring>
#include <vector>

#include "media/file/archive_format.h"
#include "tools/mkarc/archive_writer.h"

namespace vorn::mkarc {
namespace {

constexpr size_t kMinMatch = 4;
constexpr size_t kMaxMatch = 4 + 31 + (255 << 5);  // 8195
constexpr int kHashBits = 16;
constexpr size_t kWindowBits = 20;  // chain memory; distances up to 1 MB are searched
constexpr size_t kWindow = size_t(1) << kWindowBits;
constexpr int kChainDepth = 32;

uint32_t Hash4(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - kHashBits);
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

class Compressor {
public:
    explicit Compressor(std::string_view data)
        : in_(reinterpret_cast<const uint8_t*>(data.data())), n_(data.size()),
          head_(size_t(1) << kHashBits, -1), prev_(std::min(kWindow, n_ + 1)) {}

    std::string Run() {
        std::array<size_t, 256> counts{};
        for (size_t i = 0; i < n_; ++i) ++counts[in_[i]];
        escape_ = 0;
        for (int b = 1; b < 256; ++b)
            if (counts[size_t(b)] < counts[escape_]) escape_ = uint8_t(b);
        out_.assign(kArcBlockHeaderBytes, '\0');
        out_.reserve(n_ + n_ / 64 + 16);

        size_t i = 0;
        Match next;
        bool haveNext = false;
        while (i < n_) {
            Match m = haveNext ? next : Find(i);
            haveNext = false;
            if (m.Gain() > 0 && m.length < 128 && i + 1 < n_) {
                Insert(i);
                next = Find(i + 1);
                if (next.Gain() > m.Gain()) {
                    Literal(in_[i]);
                    ++i;
                    haveNext = true;
                    continue;
                }
                EmitMatch(m);
                for (size_t k = 1; k < m.length; ++k) Insert(i + k);
                i += m.length;
                continue;
            }
            if (m.Gain() > 0) {
                EmitMatch(m);
                for (size_t k = 0; k < m.length; ++k) Insert(i + k);
                i += m.length;
                continue;
            }
            Literal(in_[i]);
            Insert(i);
            ++i;
        }
        const uint32_t declared = uint32_t(n_), packed = uint32_t(out_.size());
        for (int k = 0; k < 4; ++k) {
            out_[size_t(k)] = char(declared >> (8 * k));
            out_[size_t(4 + k)] = char(packed >> (8 * k));
        }
        out_[8] = char(escape_);
        return std::move(out_);
    }

private:
    void Insert(size_t i) {
        if (i + kMinMatch > n_ || inserted_ > i) return;
        uint32_t h = Hash4(in_ + i);
        prev_[i % prev_.size()] = head_[h];
        head_[h] = int64_t(i);
        inserted_ = i + 1;
    }

    Match Find(size_t i) const {
        Match best;
        if (i + kMinMatch > n_) return best;
        const size_t limit = std::min(kMaxMatch, n_ - i);
        int64_t j = head_[Hash4(in_ + i)];
        for (int depth = 0; depth < kChainDepth && j >= 0; ++depth) {
            const size_t distance = i - size_t(j);
            if (distance == 0 || distance >= prev_.size()) break;
            size_t len = 0;
            while (len + 8 <= limit) {
                uint64_t a, b;
                std::memcpy(&a, in_ + j + len, 8);
                std::memcpy(&b, in_ + i + len, 8);
                if (a != b) {
                    len += size_t(__builtin_ctzll(a ^ b) >> 3);
                    goto done;
                }
                len += 8;
            }
            while (len < limit && in_[size_t(j) + len] == in_[i + len]) ++len;
        done:
            if (len >= kMinMatch) {
                Match m{len, distance};
                if (m.Gain() > best.Gain()) best = m;
                if (len == limit) break;
            }
            j = prev_[size_t(j) % prev_.size()];
        }
        return best;
    }

    void Literal(uint8_t b) {
        out_ += char(b);
        if (b == escape_) out_ += char(b);
    }

    void EmitMatch(const Match& m) {
        const size_t extra = m.length - 4;
        const size_t width = Width(m.distance);
        unsigned code = unsigned((extra & 31) << 3) | unsigned(width - 1);
        if (extra >= 32) code |= 4;
        out_ += char(escape_);
        out_ += char(code < escape_ ? code : code + 1);
        if (extra >= 32) out_ += char(extra >> 5);
        const size_t field = m.distance - 1;
        for (size_t k = 0; k < width; ++k) out_ += char(field >> (8 * k));
    }

    const uint8_t* in_;
    size_t n_;
    uint8_t escape_ = 0;
    std::string out_;
    std::vector<int64_t> head_;
    std::vector<int64_t> prev_;
    size_t inserted_ = 0;
};

}  // namespace

std::string CompressBlock(std::string_view data) { return Compressor(data).Run(); }

}  // namespace vorn::mkarc
