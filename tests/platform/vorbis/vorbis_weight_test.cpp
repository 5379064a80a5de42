// The weight of a Vorbis link's headers against what libvorbis itself
// holds for them, measured on the heap: what it keeps of the headers, what
// stays once the link has played, and the most it holds while it plays are
// all within the weight, and the weight is not far above them. Then the
// bounds a sound's links are held to, and their words.
#include "platform/vorbis/vorbis_weight.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <string>
#include <vector>

#include "tests/support/largest_allocation.h"
#include "tests/support/sound/vorbis_headers.h"

namespace vorn {
namespace {

using test::Bytes;

// The packets of a file's first link, headers first.
std::vector<Bytes> PacketsOf(const Bytes& file) {
    std::vector<Bytes> packets;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(file.size()));
    std::copy(file.begin(), file.end(), buffer);
    ogg_sync_wrote(&sync, long(file.size()));
    ogg_stream_state stream;
    bool begun = false;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (!begun) ogg_stream_init(&stream, ogg_page_serialno(&page));
        begun = true;
        if (ogg_page_serialno(&page) != stream.serialno) break;
        ogg_stream_pagein(&stream, &page);
        ogg_packet p;
        while (ogg_stream_packetout(&stream, &p) == 1)
            packets.emplace_back(p.packet, p.packet + p.bytes);
    }
    if (begun) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return packets;
}

struct Measured {
    size_t kept = 0;     // after the headers are read
    size_t played = 0;   // once the link played and its decoder is gone
    size_t playing = 0;  // the most at any time
};

// libvorbis reads the headers, makes a decoder, decodes every packet and
// lets the decoder go, as vorbisfile does with a link of a chain.
Measured Libvorbis(const std::vector<Bytes>& packets) {
    Measured m;
    test::LargestAllocation heap;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    for (size_t i = 0; i < packets.size(); ++i) {
        ogg_packet p{};
        p.packet = const_cast<unsigned char*>(packets[i].data());
        p.bytes = long(packets[i].size());
        p.b_o_s = i == 0;
        p.packetno = ogg_int64_t(i);
        EXPECT_EQ(vorbis_synthesis_headerin(&info, &comment, &p), 0) << "header " << i;
        if (i == 2) break;
    }
    m.kept = heap.Held();
    vorbis_dsp_state dsp;
    vorbis_block block;
    EXPECT_EQ(vorbis_synthesis_init(&dsp, &info), 0);
    vorbis_block_init(&dsp, &block);
    for (size_t i = 3; i < packets.size(); ++i) {
        ogg_packet p{};
        p.packet = const_cast<unsigned char*>(packets[i].data());
        p.bytes = long(packets[i].size());
        p.packetno = ogg_int64_t(i);
        if (vorbis_synthesis(&block, &p) == 0) vorbis_synthesis_blockin(&dsp, &block);
        float** pcm = nullptr;
        for (int n; (n = vorbis_synthesis_pcmout(&dsp, &pcm)) > 0;) vorbis_synthesis_read(&dsp, n);
    }
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    m.played = heap.Held();
    m.playing = heap.PeakHeld();
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return m;
}

struct Case {
    std::string name;
    Bytes file;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const int channels : {1, 2, 6})
        for (const int rate : {8000, 44100})
            for (const float quality : {-0.1f, 1.0f}) {
                const int frames = rate / 2;
                const std::vector<int16_t> samples = channels == 2
                                                         ? test::MusicLike(frames, rate)
                                                         : test::Tone(frames, channels, rate);
                cases.push_back({"the encoder's " + std::to_string(channels) + " channels at " +
                                     std::to_string(rate) + " Hz, quality " +
                                     std::to_string(quality),
                                 test::EncodeVorbis(samples, channels, rate, 1, 0, quality)});
            }
    using Shape = void (*)(test::VorbisSetup&);
    const struct {
        const char* name;
        Shape shape;
        int channels;
    } built[] = {
        {"the least header", [](test::VorbisSetup&) {}, 1},
        {"64 floors", [](test::VorbisSetup& s) { s.floors = 64; }, 1},
        {"64 residues", [](test::VorbisSetup& s) { s.residues = 64; }, 1},
        {"64 mappings", [](test::VorbisSetup& s) { s.mappings = 64; }, 1},
        {"64 modes", [](test::VorbisSetup& s) { s.modes = 64; }, 1},
        {"1000 empty comments", [](test::VorbisSetup& s) { s.comments = 1000; }, 1},
        {"10 comments of 1000 bytes",
         [](test::VorbisSetup& s) { s.comments = 10, s.commentBytes = 1000; }, 1},
        {"blocks of 8192", [](test::VorbisSetup& s) { s.shortBlockBits = s.longBlockBits = 13; },
         1},
        {"8 channels of blocks of 8192",
         [](test::VorbisSetup& s) { s.shortBlockBits = s.longBlockBits = 13; }, 8},
        {"a codebook of 65536 entries",
         [](test::VorbisSetup& s) {
             s.books.push_back({65536, 1, 0});
         },
         1},
        {"a lattice of 65536 values",
         [](test::VorbisSetup& s) {
             s.books.push_back({65536, 1, 1});
         },
         1},
        {"65536 entries of 4 dimensions",
         [](test::VorbisSetup& s) {
             s.books.push_back({65536, 4, 1});
         },
         1},
        {"256 codebooks of 2 entries",
         [](test::VorbisSetup& s) {
             s.books.assign(256, {2, 1, 0});
         },
         1},
        {"a residue of 50^3 partition values",
         [](test::VorbisSetup& s) {
             s.books[0] = {125000, 3, 0}, s.residuePartitions = 50;
         },
         1},
    };
    for (const auto& b : built) {
        test::VorbisSetup setup;
        b.shape(setup);
        cases.push_back({b.name, test::VorbisOfSetup(setup, b.channels, 44100, 16)});
    }
    return cases;
}

TEST(VorbisWeight, CoversWhatLibvorbisHolds) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<Bytes> packets = PacketsOf(c.file);
        ASSERT_GT(packets.size(), 3u);
        const vorbis::HeaderWeight w = vorbis::WeighHeaders(packets[0], packets[1], packets[2]);
        EXPECT_EQ(w.stated, packets[0].size() + packets[1].size() + packets[2].size());
        const Measured m = Libvorbis(packets);
        EXPECT_LE(m.kept, w.held);
        EXPECT_LE(m.played, w.held);
        EXPECT_LE(m.playing, w.held + w.playing);
        // Not far above: the allocator's share of each block, and buffers
        // that only the longest blocks fill.
        EXPECT_LE(w.held + w.playing, 2 * m.playing + (64 << 10)) << m.playing << " bytes measured";
    }
}

vorbis::HeaderWeight Weight(uint64_t held, uint64_t playing, uint64_t stated) {
    vorbis::HeaderWeight w;
    w.held = held;
    w.playing = playing;
    w.stated = stated;
    return w;
}

// A link may hold 1 MB and 256 bytes for each byte of its headers, at most
// 16 MB while it plays; the links of a chain together what all their bytes
// may make them hold, with the link that holds the most playing.
TEST(VorbisWeight, LinksAreHeldToTheirBytesAndTheCap) {
    constexpr uint64_t kMB = uint64_t{1} << 20;
    const std::string ratio =
        "more than headers may take (1 MB and 256 bytes for each of their bytes)";
    const struct {
        const char* name;
        std::vector<vorbis::HeaderWeight> links;
        std::string refusal;  // its start, its end after "..."
    } cases[] = {
        {"a link at its allowance", {Weight(kMB, 256 * 100, 100)}, ""},
        {"a link a byte past it",
         {Weight(kMB, 256 * 100 + 1, 100)},
         "an Ogg Vorbis sound with codebooks of 2 MB from 100 bytes of headers, " + ratio},
        {"a link at the cap", {Weight(8 * kMB, 8 * kMB, kMB)}, ""},
        {"a link past the cap and its allowance",
         {Weight(16 * kMB, 1, 100)},
         "an Ogg Vorbis sound with codebooks of 17 MB, more than the 16 MB a sound's codebooks may "
         "take"},
        {"a thousand links within their bytes",
         std::vector<vorbis::HeaderWeight>(1000, Weight(256 * 4000, 0, 4000)), ""},
        {"links each within its own, past them together",
         std::vector<vorbis::HeaderWeight>(20, Weight(kMB / 8 + 256 * 100, 0, 100)),
         "an Ogg Vorbis sound with codebooks of 2 MB from 900 bytes of headers, " + ratio},
        {"the one playing the most counts with all",
         {Weight(256 * 1000, 0, 1000), Weight(0, kMB + 256 * 1000, 1000), Weight(1, 0, 0)},
         "an Ogg Vorbis sound with codebooks of 2 MB from 2000 bytes of headers, " + ratio},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vorbis::LinkWeights weights;
        for (size_t i = 0; i < c.links.size(); ++i) weights.Admit(int64_t(i), c.links[i]);
        EXPECT_EQ(weights.Refusal(), c.refusal);
        // A link is counted once however often it is met.
        weights.Reset();
        for (int again = 0; again < 3; ++again) weights.Admit(0, c.links[0]);
        bool admitted = false;
        ASSERT_TRUE(weights.Known(0, &admitted));
        vorbis::LinkWeights once;
        EXPECT_EQ(admitted, once.Admit(0, c.links[0]));
    }
}

}  // namespace
}  // namespace vorn
