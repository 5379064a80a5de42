#include "media/sound/vorbis_setup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace vorn::sound_detail {

namespace {

// What the allocator adds to each block, and a record of libvorbis's own.
constexpr uint64_t kBlockBytes = 16;
constexpr uint64_t kRecordBytes = 128;
// A decoder codebook's first-lookup table: at most 2^8 entries of 4 bytes.
constexpr uint64_t kFirstTableBytes = 256 * 4;

// libvorbis's _ilog: the bits of an unsigned int, 0 for 0.
int BitsOf(long v) { return std::bit_width(uint32_t(v)); }

class SetupBits {
public:
    explicit SetupBits(std::span<const uint8_t> bytes) {
        oggpack_readinit(&b_, const_cast<unsigned char*>(bytes.data()), long(bytes.size()));
    }
    long Read(int bits) { return oggpack_read(&b_, bits); }
    long BytesLeft() { return b_.storage - oggpack_bytes(&b_); }
    void Skip(uint64_t bits) { oggpack_adv(&b_, int(bits)); }

private:
    oggpack_buffer b_{};
};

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
    uint64_t v = std::max<uint64_t>(1, uint64_t(std::floor(std::pow(double(e), 1.0 / double(dim)))));
    while (v > 1 && PowerUpTo(v, dim, e) > e) --v;
    while (PowerUpTo(v + 1, dim, e) <= e) ++v;
    return v;
}

// One codebook, as vorbis_staticbook_unpack reads it; what it holds as read
// and as made into the decoder is added to the weight.
bool ReadBook(SetupBits& b, SetupBook* book, VorbisSetupWeight* w) {
    if (b.Read(24) != 0x564342) return false;
    const long dim = b.Read(16);
    const long entries = b.Read(24);
    if (entries == -1 || BitsOf(dim) + BitsOf(entries) > 24) return false;
    w->bytes += kRecordBytes + kBlockBytes + uint64_t(entries) + kBlockBytes;  // the lengths, a byte each
    uint64_t used = 0;
    CodeTree tree;
    switch (b.Read(1)) {
    case 0: {
        const long sparse = b.Read(1);
        if ((entries * (sparse ? 1 : 5) + 7) >> 3 > b.BytesLeft()) return false;
        for (long i = 0; i < entries; ++i) {
            if (sparse && !b.Read(1)) continue;
            const long length = b.Read(5);
            if (length == -1) return false;
            tree.Take(int(length) + 1);
            ++used;
        }
        break;
    }
    case 1: {
        long length = b.Read(5) + 1;
        if (length == 0) return false;
        // A book past the entry bound is refused for it: its tree is not walked.
        const bool walk = uint64_t(entries) <= kMaxVorbisCodebookEntries;
        for (long i = 0; i < entries; ++length) {
            const long n = b.Read(BitsOf(entries - i));
            if (n == -1 || length > 32 || n > entries - i || (n > 0 && (n - 1) >> (length - 1) > 1)) return false;
            for (long k = 0; walk && k < n; ++k) tree.Take(int(length));
            i += n;
        }
        used = uint64_t(entries);
        break;
    }
    default: return false;
    }
    if (used > 0 && !tree.MakesCode()) w->codesMade = false;
    const long mapType = b.Read(4);
    if (mapType == 1 || mapType == 2) {
        b.Read(32);
        b.Read(32);
        const long quantBits = b.Read(4) + 1;
        if (b.Read(1) == -1) return false;
        const uint64_t values =
            mapType == 1 ? LatticeValues(entries, dim) : uint64_t(entries) * uint64_t(std::max(dim, 0L));
        if (long((values * uint64_t(quantBits) + 7) >> 3) > b.BytesLeft()) return false;
        w->bytes += values * 8 + kBlockBytes;
        b.Skip(values * uint64_t(quantBits));
    } else if (mapType != 0) {
        return false;
    }
    // The decoder's codebook: codewords (made, then kept), entry numbers,
    // lengths, the first-lookup table and, with a value map, dim floats an
    // entry.
    if (used > 0) {
        const uint64_t vectors = mapType == 0 ? 0 : used * uint64_t(dim) * 4;
        w->bytes += used * (4 + 4 + 4 + 1) + vectors + kFirstTableBytes + 5 * kBlockBytes;
        w->largestBook = std::max(w->largestBook, used);
    }
    *book = SetupBook{dim, entries, mapType};
    return true;
}

bool ReadFloor0(SetupBits& b, const std::vector<SetupBook>& books) {
    const long order = b.Read(8), rate = b.Read(16), barkMap = b.Read(16);
    b.Read(6);
    b.Read(8);
    const long bookCount = b.Read(4) + 1;
    if (order < 1 || rate < 1 || barkMap < 1 || bookCount < 1) return false;
    for (long j = 0; j < bookCount; ++j) {
        const long book = b.Read(8);
        if (book < 0 || book >= long(books.size()) || books[size_t(book)].mapType == 0 || books[size_t(book)].dim < 1)
            return false;
    }
    return true;
}

bool ReadFloor1(SetupBits& b, const std::vector<SetupBook>& books) {
    const long partitions = b.Read(5);
    std::vector<long> partitionClass;
    long maxClass = -1;
    for (long j = 0; j < partitions; ++j) {
        partitionClass.push_back(b.Read(4));
        if (partitionClass.back() < 0) return false;
        maxClass = std::max(maxClass, partitionClass.back());
    }
    std::vector<long> classDim;
    const long bookCount = long(books.size());
    for (long j = 0; j <= maxClass; ++j) {
        classDim.push_back(b.Read(3) + 1);
        const long subs = b.Read(2);
        if (subs < 0) return false;
        const long classBook = subs ? b.Read(8) : 0;
        if (classBook < 0 || classBook >= bookCount) return false;
        for (long k = 0; k < (1L << subs); ++k) {
            const long subBook = b.Read(8) - 1;
            if (subBook < -1 || subBook >= bookCount) return false;
        }
    }
    b.Read(2);
    const long rangeBits = b.Read(4);
    if (rangeBits < 0) return false;
    std::vector<long> posts{0, 1L << rangeBits};
    long count = 0;
    for (long j = 0; j < partitions; ++j) {
        count += classDim[size_t(partitionClass[size_t(j)])];
        if (count > 63) return false;
        while (long(posts.size()) - 2 < count) {
            const long t = b.Read(int(rangeBits));
            if (t < 0 || t >= (1L << rangeBits)) return false;
            posts.push_back(t);
        }
    }
    std::sort(posts.begin(), posts.end());
    return std::adjacent_find(posts.begin(), posts.end()) == posts.end();
}

// One residue, as res0_unpack reads it; the decoder's look at it holds a
// map of every partition value, partitions^dim of them.
bool ReadResidue(SetupBits& b, const std::vector<SetupBook>& books, VorbisSetupWeight* w) {
    b.Read(24);
    b.Read(24);
    b.Read(24);
    const long partitions = b.Read(6) + 1;
    const long groupBook = b.Read(8);
    if (groupBook < 0) return false;
    int stages = 0;
    for (long j = 0; j < partitions; ++j) {
        long cascade = b.Read(3);
        const long more = b.Read(1);
        if (more < 0) return false;
        if (more) {
            const long high = b.Read(5);
            if (high < 0) return false;
            cascade |= high << 3;
        }
        stages += std::popcount(uint32_t(cascade));
    }
    std::vector<long> stageBooks;
    for (int j = 0; j < stages; ++j) {
        stageBooks.push_back(b.Read(8));
        if (stageBooks.back() < 0) return false;
    }
    const long bookCount = long(books.size());
    if (groupBook >= bookCount) return false;
    for (const long book : stageBooks)
        if (book >= bookCount || books[size_t(book)].mapType == 0) return false;
    const SetupBook& group = books[size_t(groupBook)];
    if (group.dim < 1) return false;
    uint64_t partitionValues = 1;
    for (long d = 0; d < group.dim; ++d) {
        partitionValues *= uint64_t(partitions);
        if (partitionValues > uint64_t(group.entries)) return false;
    }
    w->bytes += 2 * kRecordBytes + uint64_t(partitions) * 8 +
                partitionValues * (8 + uint64_t(group.dim) * 4 + kBlockBytes);
    return true;
}

bool IsSetupHeader(const ogg_packet& p) {
    return p.bytes >= 7 && p.packet[0] == 5 && std::memcmp(p.packet + 1, "vorbis", 6) == 0;
}

}  // namespace

VorbisSetupWeight WeighVorbisSetup(std::span<const uint8_t> packet) {
    VorbisSetupWeight w;
    if (packet.size() < 7 || packet[0] != 5 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0) return w;
    SetupBits b(packet.subspan(7));
    const long bookCount = b.Read(8) + 1;
    std::vector<SetupBook> books;
    for (long i = 0; i < bookCount; ++i) {
        books.emplace_back();
        if (!ReadBook(b, &books.back(), &w)) return w;
    }
    const long times = b.Read(6) + 1;
    for (long i = 0; i < times; ++i)
        if (b.Read(16) != 0) return w;
    const long floors = b.Read(6) + 1;
    for (long i = 0; i < floors; ++i) {
        const long type = b.Read(16);
        if (type < 0 || type > 1 || !(type == 0 ? ReadFloor0(b, books) : ReadFloor1(b, books))) return w;
    }
    // Mappings and modes after the residues hold a few bytes each.
    const long residues = b.Read(6) + 1;
    for (long i = 0; i < residues; ++i) {
        const long type = b.Read(16);
        if (type < 0 || type > 2 || !ReadResidue(b, books, &w)) return w;
    }
    return w;
}

VorbisLinkHeaders::VorbisLinkHeaders(const ogg_page& bos) {
    ogg_stream_init(&stream_, ogg_page_serialno(&bos));
    Feed(bos);
}

VorbisLinkHeaders::~VorbisLinkHeaders() { ogg_stream_clear(&stream_); }

bool VorbisLinkHeaders::Feed(const ogg_page& page) {
    if (done_ || ogg_page_serialno(&page) != stream_.serialno) return done_;
    ogg_stream_pagein(&stream_, const_cast<ogg_page*>(&page));
    TakePackets();
    return done_;
}

// vorbisfile reads the identification header and the two packets after it
// as the comment and the setup header, and gives up at a hole; whichever of
// the two is a setup header is weighed.
void VorbisLinkHeaders::TakePackets() {
    ogg_packet p;
    while (!done_) {
        const int r = ogg_stream_packetout(&stream_, &p);
        if (r == 0) return;
        if (r < 0) {
            done_ = true;
            return;
        }
        if (++packets_ > 1 && IsSetupHeader(p)) {
            const VorbisSetupWeight w = WeighVorbisSetup(std::span<const uint8_t>(p.packet, size_t(p.bytes)));
            weight_.bytes += w.bytes;
            weight_.largestBook = std::max(weight_.largestBook, w.largestBook);
            weight_.codesMade = weight_.codesMade && w.codesMade;
        }
        done_ = packets_ == 3;
    }
}

void VorbisLinkWeights::Reset() {
    links_.clear();
    total_ = 0;
    refusal_.clear();
}

bool VorbisLinkWeights::Known(int64_t at, bool* admitted) const {
    const auto it = links_.find(at);
    if (it == links_.end()) return false;
    *admitted = it->second;
    return true;
}

namespace {

std::string Megabytes(uint64_t bytes) { return std::to_string((bytes + (uint64_t{1} << 20) - 1) >> 20) + " MB"; }

}  // namespace

bool VorbisLinkWeights::Admit(int64_t at, const VorbisSetupWeight& weight) {
    bool admitted = false;
    if (Known(at, &admitted)) return admitted;
    total_ = std::min(total_ + weight.bytes, uint64_t{1} << 62);
    if (refusal_.empty() && total_ > kMaxVorbisCodebookBytes) {
        refusal_ = "an Ogg Vorbis sound with codebooks of " + Megabytes(total_) + ", more than the " +
                   Megabytes(kMaxVorbisCodebookBytes) + " a sound's codebooks may take";
    } else if (refusal_.empty() && weight.largestBook > kMaxVorbisCodebookEntries) {
        refusal_ = "an Ogg Vorbis sound with a codebook of " + std::to_string(weight.largestBook) +
                   " entries, more than the " + std::to_string(kMaxVorbisCodebookEntries) + " a codebook may have";
    } else if (refusal_.empty() && !weight.codesMade) {
        refusal_ = "an Ogg Vorbis sound with a damaged codebook (its code lengths make no prefix code)";
    }
    admitted = refusal_.empty();
    links_[at] = admitted;
    return admitted;
}

}  // namespace vorn::sound_detail
