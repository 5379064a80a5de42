/*
 * Writes the three Vorbis headers bit by bit from a VorbisSetup and has libogg lay them, followed
 * by silent audio packets, on Ogg pages. VorbisOfSetup takes the headers from VorbisHeadersOf,
 * which packs each with a BitWriter of its own and hands the codebooks to PutCodebook. The caller
 * has to keep the setup's counts and sizes within the widths of the fields they are written to.
 */
#include "tests/support/sound/vorbis_headers.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace vorn::test {

namespace {

// Vorbis packs its fields from the low bit up, as libogg's oggpack does.
class BitWriter {
public:
    BitWriter() { oggpack_writeinit(&b_); }
    ~BitWriter() { oggpack_writeclear(&b_); }
    // A copy would share the heap buffer that the destructor frees.
    BitWriter(const BitWriter&) = delete;
    BitWriter& operator=(const BitWriter&) = delete;

    BitWriter& Put(uint32_t value, int bits) {
        oggpack_write(&b_, value, bits);
        return *this;
    }
    BitWriter& Text(const char* text) {
        for (; *text; ++text) Put(uint8_t(*text), 8);
        return *this;
    }
    // Copies the bytes out; a last byte only partly used is filled up with zero bits.
    Bytes Done() {
        const unsigned char* p = oggpack_get_buffer(&b_);
        return Bytes(p, p + oggpack_bytes(&b_));
    }

private:
    oggpack_buffer b_{};
};

int BitsOf(uint32_t v) { return std::bit_width(v); }

// The greatest v with v^dimensions <= entries.
uint32_t LatticeValues(uint32_t entries, uint32_t dimensions) {
    // Each round tests whether v + 1 still fits: 10 entries of 2 dimensions pass 2*2 and 3*3, fail
    // at 4*4 and give 3. Stopping once p exceeds entries keeps the product within 64 bits.
    // dimensions must be at least 1, or p stays 1 and the loop finds no end.
    uint32_t v = 1;
    for (;; ++v) {
        uint64_t p = 1;
        for (uint32_t d = 0; d < dimensions && p <= entries; ++d) p *= v + 1;
        if (p > entries) return v;
    }
}

void PutCodebook(BitWriter& w, const VorbisCodebook& book) {
    using Tree = VorbisCodebook::Tree;
    w.Put(0x564342, 24).Put(book.dimensions, 16).Put(book.entries, 24);
    // A full tree: the first 2^L - n codewords one bit shorter than the
    // rest, L the bits that number n entries (one codeword takes one bit). Runs of each length, from the
    // shortest, one bit longer each.
    const uint32_t full = book.entries + (book.tree == Tree::kOpen ? 1 : 0) - (book.tree == Tree::kOverfull ? 1 : 0);
    // For 5 entries of a full tree, longest is 3 and shorter is 8 - 5 = 3: three codewords of 2
    // bits and two of 3 bits, which fill the tree (3/4 + 2/8 = 1). An overfull book of 5 has the
    // runs 4 and 1, an open one of 4 the runs 3 and 1.
    const int longest = std::max(1, BitsOf(full - 1));
    const uint32_t shorter = full == 1 ? 0 : (uint32_t{1} << longest) - full;  // one codeword: one bit
    std::vector<uint32_t> runs;
    if (shorter > 0) runs.push_back(shorter);
    runs.push_back(full - shorter);
    if (book.tree == Tree::kOverfull) runs.push_back(1);
    if (book.tree == Tree::kOpen && --runs.back() == 0) runs.pop_back();
    w.Put(1, 1);  // ordered
    // The field holds the first run's length less one. That length is longest - 1 when there are
    // shorter codewords, otherwise longest.
    w.Put(uint32_t(longest - (shorter > 0 ? 2 : 1)), 5);
    uint32_t done = 0;
    for (const uint32_t run : runs) {
        // The field narrows as entries are used up: with 5 entries in runs of 3 and 2, the first
        // count takes 3 bits and the second 2. A reader works out the same widths, so done must
        // grow after the write.
        w.Put(run, BitsOf(book.entries - done));
        done += run;
    }
    w.Put(uint32_t(book.lookup), 4);
    if (book.lookup == 1) {
        w.Put(0, 32).Put(0, 32).Put(0, 4).Put(0, 1);  // minimum, delta, 1-bit values, no sequence
        for (uint32_t i = LatticeValues(book.entries, book.dimensions); i > 0; --i) w.Put(0, 1);
    }
}

}  // namespace

VorbisSetup LargeCodebooks(int count, uint32_t entries, uint32_t dimensions) {
    VorbisSetup setup;
    setup.books.assign(size_t(count), VorbisCodebook{entries, dimensions, 1});
    return setup;
}

// Books, floors, residues, partitions, mappings and modes are stated as their count less one, so
// each needs at least one. Eight bits hold up to 256 books, six bits up to 64 of the others.
VorbisHeaders VorbisHeadersOf(const VorbisSetup& setup, int channels, int rate) {
    VorbisHeaders h;
    BitWriter id;
    id.Put(1, 8).Text("vorbis").Put(0, 32).Put(uint32_t(channels), 8).Put(uint32_t(rate), 32);
    id.Put(0, 32).Put(0, 32).Put(0, 32);  // bit rates: unset
    id.Put(uint32_t(setup.shortBlockBits), 4).Put(uint32_t(setup.longBlockBits), 4).Put(1, 1);  // framing
    h.identification = id.Done();
    BitWriter comment;
    // The text carries no length or end mark of its own, so the 4 must match the letters of the
    // vendor name.
    comment.Put(3, 8).Text("vorbis").Put(4, 32).Text("vorn").Put(uint32_t(setup.comments), 32);
    for (int i = 0; i < setup.comments; ++i) {
        comment.Put(uint32_t(setup.commentBytes), 32);
        for (int b = 0; b < setup.commentBytes; ++b) comment.Put('a' + b % 26, 8);
    }
    comment.Put(1, 1);
    h.comment = comment.Done();

    BitWriter s;
    s.Put(5, 8).Text("vorbis").Put(uint32_t(setup.books.size() - 1), 8);
    for (const VorbisCodebook& book : setup.books) PutCodebook(s, book);
    s.Put(0, 6).Put(0, 16);  // one time entry, 0
    s.Put(uint32_t(setup.floors - 1), 6);
    for (int f = 0; f < setup.floors; ++f) s.Put(1, 16).Put(0, 5).Put(0, 2).Put(1, 4);  // type 1, no partitions
    s.Put(uint32_t(setup.residues - 1), 6);
    for (int r = 0; r < setup.residues; ++r) {
        s.Put(0, 16).Put(0, 24).Put(0, 24).Put(0, 24);  // type 0, begin, end, grouping 1
        s.Put(uint32_t(setup.residuePartitions - 1), 6).Put(0, 8);
        for (int p = 0; p < setup.residuePartitions; ++p) s.Put(0, 3).Put(0, 1);  // no cascade
    }
    s.Put(uint32_t(setup.mappings - 1), 6);
    for (int m = 0; m < setup.mappings; ++m) {
        s.Put(0, 16).Put(0, 1).Put(0, 1).Put(0, 2);  // one submap, no coupling
        s.Put(0, 8).Put(0, 8).Put(0, 8);             // its time, floor 0, residue 0
    }
    s.Put(uint32_t(setup.modes - 1), 6);
    for (int m = 0; m < setup.modes; ++m) s.Put(0, 1).Put(0, 16).Put(0, 16).Put(0, 8);  // short blocks, mapping 0
    s.Put(1, 1);
    h.setup = s.Done();
    return h;
}

Bytes VorbisOfSetup(const VorbisSetup& setup, int channels, int rate, int packets, int64_t lastGranule, int serial) {
    VorbisHeaders h = VorbisHeadersOf(setup, channels, rate);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    Bytes out;
    ogg_page page;
    // A page's header and body point into the stream's own storage, so both are copied before the
    // next call for a page.
    auto emit = [&](int (*pageout)(ogg_stream_state*, ogg_page*)) {
        while (pageout(&os, &page)) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    };
    int64_t number = 0;
    for (Bytes* header : {&h.identification, &h.comment, &h.setup}) {
        ogg_packet p{};
        p.packet = header->data();
        p.bytes = long(header->size());
        p.b_o_s = number == 0;
        p.packetno = number++;
        ogg_stream_packetin(&os, &p);
        // The flush closes the page though it is not full, so the next header, or the first audio
        // packet, starts on a new one. A large setup header runs over several pages.
        emit(ogg_stream_flush);
    }
    // Its zero bits read as an audio packet of mode 0 with the floor of each channel unused.
    unsigned char silence = 0;
    for (int i = 0; i < packets; ++i) {
        ogg_packet p{};
        p.packet = &silence;
        p.bytes = 1;
        p.e_o_s = i + 1 == packets;
        // The first packet yields no samples, as a block only comes out when overlapped with the
        // next; each later one adds half a block. With 8 block bits, the last of 200 packets
        // states 199 * 128 = 25472.
        p.granulepos = p.e_o_s && lastGranule != -1 ? lastGranule : int64_t(i) << (setup.shortBlockBits - 1);
        p.packetno = number++;
        ogg_stream_packetin(&os, &p);
        if ((i + 1) % 64 == 0) emit(ogg_stream_flush);
    }
    // Writes out the packets left over from the pages of 64, such as the last 8 of 200.
    emit(ogg_stream_flush);
    ogg_stream_clear(&os);
    return out;
}

}  // namespace vorn::test
