#include "platform/vorbis/setup_weight.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace vorn::vorbis::detail {

namespace {

// The records libvorbis 1.3.7 allocates, each with its block: a codebook as
// read, as made into the decoder, the floors, residues and mappings as read
// and looked up, and a mode.
constexpr uint64_t kStaticBookBytes = 72 + kBlockBytes;
constexpr uint64_t kDecodedBookBytes = 104;  // in one array for all the books
constexpr uint64_t kFloor0Bytes = 104 + kBlockBytes;
constexpr uint64_t kFloor0LookBytes = 64 + 2 * kBlockBytes;
constexpr uint64_t kFloor1Bytes = 1120 + kBlockBytes;
constexpr uint64_t kFloor1LookBytes = 1336 + kBlockBytes;
constexpr uint64_t kResidueBytes = 2848 + kBlockBytes;
constexpr uint64_t kResidueLookBytes = 80 + 2 * kBlockBytes;
constexpr uint64_t kMappingBytes = 3208 + kBlockBytes;
constexpr uint64_t kModeBytes = 16 + kBlockBytes;
// libvorbis's ov_ilog: the bits of an unsigned int, 0 for 0.
int BitsOf(long v) {
    return std::bit_width(uint32_t(v));
}

// A decoder codebook's first-lookup table: 2^5 to 2^8 entries of 4 bytes,
// by its used entries.
uint64_t FirstTableBytes(uint64_t used) {
    return uint64_t{4} << std::clamp(BitsOf(long(used)) - 4, 5, 8);
}

struct SetupBook {
    long dim = 0, entries = 0, mapType = 0;
};

// Whether a codebook's lengths, taken in entry order, make a prefix code, as
// libvorbis's _make_words decides when it makes the decoder: a tree that
// is overfull or left with an open branch makes none (one codeword of one
// bit is the exception). libvorbis reads such a header, fails to make its
// decoder, and keeps the books it made before the failure: a later attempt
// decodes with the broken one.
class CodeTree {
  public:
    void Take(int length) {
        if (over_) return;
        uint32_t entry = marker_[length];
        if (length < 32 && (entry >> length) != 0) {
            over_ = true;
            return;
        }
        ++count_;
        for (int j = length; j > 0; --j) {
            if (marker_[j] & 1) {
                if (j == 1)
                    ++marker_[1];
                else
                    marker_[j] = marker_[j - 1] << 1;
                break;
            }
            ++marker_[j];
        }
        for (int j = length + 1; j < 33 && (marker_[j] >> 1) == entry; ++j) {
            entry = marker_[j];
            marker_[j] = marker_[j - 1] << 1;
        }
    }
    bool MakesCode() const {
        if (over_) return false;
        if (count_ == 1 && marker_[2] == 2) return true;
        for (int i = 1; i < 33; ++i)
            if (marker_[i] & (0xFFFFFFFFu >> (32 - i))) return false;
        return true;
    }

  private:
    uint32_t marker_[33] = {};
    uint64_t count_ = 0;
    bool over_ = false;
};

uint64_t PowerUpTo(uint64_t base, long exponent, uint64_t cap) {
    uint64_t r = 1;
    for (long i = 0; i < exponent; ++i) {
        if (r > cap / base) return cap + 1;
        r *= base;
    }
    return r;
}

// The values of a lattice codebook: the greatest v with v^dim <= entries.
uint64_t LatticeValues(long entries, long dim) {
    if (entries < 1 || dim < 1) return 0;
    const uint64_t e = uint64_t(entries);
    uint64_t v =
        std::max<uint64_t>(1, uint64_t(std::floor(std::pow(double(e), 1.0 / double(dim)))));
    while (v > 1 && PowerUpTo(v, dim, e) > e) --v;
    while (PowerUpTo(v + 1, dim, e) <= e) ++v;
    return v;
}

class SetupReader {
  public:
    SetupReader(HeaderBits& b, const LinkShape& shape) : b_(b), shape_(shape) {}

    void Read() {
        const long bookCount = b_.Read(8) + 1;
        for (long i = 0; i < bookCount; ++i)
            if (!ReadBook()) return;
        const long times = b_.Read(6) + 1;
        for (long i = 0; i < times; ++i)
            if (b_.Read(16) != 0) return;
        const long floors = b_.Read(6) + 1;
        for (long i = 0; i < floors; ++i) {
            const long type = b_.Read(16);
            if (type < 0 || type > 1 || !(type == 0 ? ReadFloor0() : ReadFloor1())) return;
            ++floors_;
        }
        const long residues = b_.Read(6) + 1;
        for (long i = 0; i < residues; ++i) {
            const long type = b_.Read(16);
            if (type < 0 || type > 2 || !ReadResidue()) return;
            ++residues_;
        }
        const long mappings = b_.Read(6) + 1;
        for (long i = 0; i < mappings; ++i)
            if (b_.Read(16) != 0 || !ReadMapping()) return;
        const long modes = b_.Read(6) + 1;
        for (long i = 0; i < modes; ++i) {
            records_ += kModeBytes;
            b_.Read(1);
            const long window = b_.Read(16), transform = b_.Read(16), mapping = b_.Read(8);
            if (window != 0 || transform != 0 || mapping < 0 || mapping >= mappings) return;
        }
    }

    // The books stay as read until the link plays, and then as made; while
    // they are made both stand, and each one's codewords besides.
    void AddTo(HeaderWeight* w) const {
        w->held += records_ + std::max(staticBooks_, decodedBooks_);
        w->playing += std::min(staticBooks_, decodedBooks_) + making_ + looks_;
        w->largestBook = std::max(w->largestBook, largestBook_);
        w->codesMade = w->codesMade && codesMade_;
    }

  private:
    // One codebook, as vorbis_staticbook_unpack reads it, and as
    // vorbis_book_init_decode makes it.
    bool ReadBook() {
        if (b_.Read(24) != 0x564342) return false;
        const long dim = b_.Read(16);
        const long entries = b_.Read(24);
        if (entries == -1 || BitsOf(dim) + BitsOf(entries) > 24) return false;
        staticBooks_ +=
            kStaticBookBytes + uint64_t(entries) + kBlockBytes;  // the lengths, a byte each
        uint64_t used = 0;
        CodeTree tree;
        switch (b_.Read(1)) {
            case 0: {
                const long sparse = b_.Read(1);
                if ((entries * (sparse ? 1 : 5) + 7) >> 3 > b_.BytesLeft()) return false;
                for (long i = 0; i < entries; ++i) {
                    if (sparse && !b_.Read(1)) continue;
                    const long length = b_.Read(5);
                    if (length == -1) return false;
                    tree.Take(int(length) + 1);
                    ++used;
                }
                break;
            }
            case 1: {
                long length = b_.Read(5) + 1;
                if (length == 0) return false;
                // A book past the entry bound is refused for it: its tree is not walked.
                const bool walk = uint64_t(entries) <= kMaxCodebookEntries;
                for (long i = 0; i < entries; ++length) {
                    const long n = b_.Read(BitsOf(entries - i));
                    if (n == -1 || length > 32 || n > entries - i ||
                        (n > 0 && (n - 1) >> (length - 1) > 1))
                        return false;
                    for (long k = 0; walk && k < n; ++k) tree.Take(int(length));
                    i += n;
                }
                used = uint64_t(entries);
                break;
            }
            default:
                return false;
        }
        if (used > 0 && !tree.MakesCode()) codesMade_ = false;
        const long mapType = b_.Read(4);
        if (mapType == 1 || mapType == 2) {
            b_.Read(32);
            b_.Read(32);
            const long quantBits = b_.Read(4) + 1;
            if (b_.Read(1) == -1) return false;
            const uint64_t values = mapType == 1 ? LatticeValues(entries, dim)
                                                 : uint64_t(entries) * uint64_t(std::max(dim, 0L));
            if (long((values * uint64_t(quantBits) + 7) >> 3) > b_.BytesLeft()) return false;
            staticBooks_ += values * 8 + kBlockBytes;
            b_.Skip(values * uint64_t(quantBits));
        } else if (mapType != 0) {
            return false;
        }
        // The decoder's codebook: codewords, entry numbers, lengths, the
        // first-lookup table and, with a value map, dim floats an entry;
        // the codewords are made once more on the way.
        decodedBooks_ += kDecodedBookBytes;
        if (used > 0) {
            const uint64_t vectors = mapType == 0 ? 0 : used * uint64_t(dim) * 4;
            decodedBooks_ += used * (4 + 4 + 1) + vectors + FirstTableBytes(used) + 4 * kBlockBytes;
            making_ = std::max(making_, used * 4 + kBlockBytes);
            largestBook_ = std::max(largestBook_, used);
        }
        books_.push_back(SetupBook{dim, entries, mapType});
        return true;
    }

    bool ReadFloor0() {
        records_ += kFloor0Bytes;
        const long order = b_.Read(8), rate = b_.Read(16), barkMap = b_.Read(16);
        b_.Read(6);
        b_.Read(8);
        const long bookCount = b_.Read(4) + 1;
        if (order < 1 || rate < 1 || barkMap < 1 || bookCount < 1) return false;
        for (long j = 0; j < bookCount; ++j) {
            const long book = b_.Read(8);
            if (book < 0 || book >= long(books_.size()) || books_[size_t(book)].mapType == 0 ||
                books_[size_t(book)].dim < 1)
                return false;
        }
        // Its lookup maps each block's half to the bark scale, once it decodes.
        looks_ += kFloor0LookBytes + (shape_.shortBlock / 2 + 1 + shape_.longBlock / 2 + 1) * 4 +
                  2 * kBlockBytes;
        return true;
    }

    bool ReadFloor1() {
        records_ += kFloor1Bytes;
        const long partitions = b_.Read(5);
        std::vector<long> partitionClass;
        long maxClass = -1;
        for (long j = 0; j < partitions; ++j) {
            partitionClass.push_back(b_.Read(4));
            if (partitionClass.back() < 0) return false;
            maxClass = std::max(maxClass, partitionClass.back());
        }
        std::vector<long> classDim;
        const long bookCount = long(books_.size());
        for (long j = 0; j <= maxClass; ++j) {
            classDim.push_back(b_.Read(3) + 1);
            const long subs = b_.Read(2);
            if (subs < 0) return false;
            const long classBook = subs ? b_.Read(8) : 0;
            if (classBook < 0 || classBook >= bookCount) return false;
            for (long k = 0; k < (1L << subs); ++k) {
                const long subBook = b_.Read(8) - 1;
                if (subBook < -1 || subBook >= bookCount) return false;
            }
        }
        b_.Read(2);
        const long rangeBits = b_.Read(4);
        if (rangeBits < 0) return false;
        std::vector<long> posts{0, 1L << rangeBits};
        long count = 0;
        for (long j = 0; j < partitions; ++j) {
            count += classDim[size_t(partitionClass[size_t(j)])];
            if (count > 63) return false;
            while (long(posts.size()) - 2 < count) {
                const long t = b_.Read(int(rangeBits));
                if (t < 0 || t >= (1L << rangeBits)) return false;
                posts.push_back(t);
            }
        }
        std::sort(posts.begin(), posts.end());
        if (std::adjacent_find(posts.begin(), posts.end()) != posts.end()) return false;
        looks_ += kFloor1LookBytes;
        return true;
    }

    // One residue, as res0_unpack reads it; its lookup holds the partition
    // books of each partition's stages and a map of every partition value,
    // partitions^dim of them.
    bool ReadResidue() {
        records_ += kResidueBytes;
        b_.Read(24);
        b_.Read(24);
        b_.Read(24);
        const long partitions = b_.Read(6) + 1;
        const long groupBook = b_.Read(8);
        if (groupBook < 0) return false;
        int stages = 0;
        uint64_t stageLists = 0;
        for (long j = 0; j < partitions; ++j) {
            long cascade = b_.Read(3);
            const long more = b_.Read(1);
            if (more < 0) return false;
            if (more) {
                const long high = b_.Read(5);
                if (high < 0) return false;
                cascade |= high << 3;
            }
            stages += std::popcount(uint32_t(cascade));
            if (cascade) stageLists += uint64_t(BitsOf(cascade)) * 8 + kBlockBytes;
        }
        std::vector<long> stageBooks;
        for (int j = 0; j < stages; ++j) {
            stageBooks.push_back(b_.Read(8));
            if (stageBooks.back() < 0) return false;
        }
        const long bookCount = long(books_.size());
        if (groupBook >= bookCount) return false;
        for (const long book : stageBooks)
            if (book >= bookCount || books_[size_t(book)].mapType == 0) return false;
        const SetupBook& group = books_[size_t(groupBook)];
        if (group.dim < 1) return false;
        uint64_t partitionValues = 1;
        for (long d = 0; d < group.dim; ++d) {
            partitionValues *= uint64_t(partitions);
            if (partitionValues > uint64_t(group.entries)) return false;
        }
        looks_ += kResidueLookBytes + uint64_t(partitions) * 8 + stageLists +
                  partitionValues * (8 + uint64_t(group.dim) * 4 + kBlockBytes);
        return true;
    }

    // One mapping of type 0, as mapping0_unpack reads it.
    bool ReadMapping() {
        records_ += kMappingBytes;
        if (shape_.channels <= 0) return false;
        long submaps = 1;
        const long many = b_.Read(1);
        if (many < 0) return false;
        if (many) submaps = b_.Read(4) + 1;
        if (submaps <= 0) return false;
        const long coupled = b_.Read(1);
        if (coupled < 0) return false;
        if (coupled) {
            const long steps = b_.Read(8) + 1;
            if (steps <= 0) return false;
            const int bits = BitsOf(shape_.channels - 1);
            for (long i = 0; i < steps; ++i) {
                const long magnitude = b_.Read(bits), angle = b_.Read(bits);
                if (magnitude < 0 || angle < 0 || magnitude == angle ||
                    magnitude >= shape_.channels || angle >= shape_.channels)
                    return false;
            }
        }
        if (b_.Read(2) != 0) return false;
        if (submaps > 1) {
            for (int i = 0; i < shape_.channels; ++i) {
                const long submap = b_.Read(4);
                if (submap < 0 || submap >= submaps) return false;
            }
        }
        for (long i = 0; i < submaps; ++i) {
            b_.Read(8);
            const long floor = b_.Read(8), residue = b_.Read(8);
            if (floor < 0 || floor >= floors_ || residue < 0 || residue >= residues_) return false;
        }
        return true;
    }

    HeaderBits& b_;
    const LinkShape& shape_;
    std::vector<SetupBook> books_;
    long floors_ = 0, residues_ = 0;
    uint64_t records_ = 0, staticBooks_ = 0, decodedBooks_ = 0, making_ = 0, looks_ = 0;
    uint64_t largestBook_ = 0;
    bool codesMade_ = true;
};

}  // namespace

void WeighSetup(HeaderBits& b, const LinkShape& shape, HeaderWeight* w) {
    SetupReader reader(b, shape);
    reader.Read();
    reader.AddTo(w);
}

}  // namespace vorn::vorbis::detail
