// An Ogg Vorbis setup header is weighed before libvorbis reads it: one whose
// codebooks (or residue maps) would take more than a sound may is refused
// with the bound it met, before any of it is held, wherever the header lies
// in the file; every file libvorbis's encoder writes plays as before.
#include <gtest/gtest.h>
#include <vorbis/codec.h>

#include <string>
#include <vector>

#include "media/base/load_report.h"
#include "tests/media/sound/decoder_support.h"
#include "tests/media/sound/playback_support.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/sound/ogg_pages.h"
#include "tests/support/sound/vorbis_headers.h"

namespace vorn {
namespace {

using test::Bytes;

// What opening and refusing a file of a few kilobytes may hold in all.
constexpr size_t kRefusalHolds = size_t{2} << 20;

struct Hostile {
    const char* name;
    test::VorbisSetup setup;
    // The memory libvorbis would fill for it, in MB: what the refusal states
    // at least.
    uint64_t leastMegabytes;
};

std::vector<Hostile> HostileSetups() {
    test::VorbisSetup residues;  // 64 maps of 50^3 partition values
    residues.books = {{131072, 3, 0}};
    residues.residues = 64;
    residues.residuePartitions = 50;
    test::VorbisSetup wide;  // sorted on the stack: 12 MB of it
    wide.books = {{uint32_t{1} << 20, 1, 0}};
    const uint64_t book = uint64_t{131071} * 127 * 4 >> 20;
    return {
        {"4 codebooks of 131071 x 127", test::LargeCodebooks(4), 4 * book},
        {"16 codebooks of 131071 x 127", test::LargeCodebooks(16), 16 * book},
        {"64 residues of 125000 partition values", residues, uint64_t{64} * 125000 * 20 >> 20},
        {"a codebook of 2^20 entries", wide, 0},
    };
}

// The megabytes a codebook refusal states, -1 without one.
long long StatedMegabytes(const std::string& reason) {
    const std::string lead = "an Ogg Vorbis sound with codebooks of ";
    if (reason.rfind(lead, 0) != 0) return -1;
    return std::stoll(reason.substr(lead.size()));
}

void ExpectRefused(const Hostile& h, const std::string& reason) {
    if (h.leastMegabytes == 0) {
        EXPECT_EQ(reason, "an Ogg Vorbis sound with a codebook of 1048576 entries, more than the 65536 a codebook "
                          "may have");
        return;
    }
    EXPECT_NE(reason.find(", more than the 16 MB a sound's codebooks may take"), std::string::npos) << reason;
    EXPECT_GE(StatedMegabytes(reason), (long long)h.leastMegabytes) << reason;
}

TEST(OggVorbisCodebooks, AHeaderPastTheBoundsIsRefusedBeforeAnyOfItIsHeld) {
    const Bytes good = test::EncodeVorbis(test::Tone(4410, 1, 44100), 1, 44100);
    for (const Hostile& h : HostileSetups()) {
        const Bytes sound = test::VorbisOfSetup(h.setup);
        ASSERT_LT(sound.size(), 4000u) << h.name;
        // Alone; a chain's second link; beside another stream, as a movie's
        // sound: its pages are then walked and kept apart.
        const struct {
            const char* layout;
            Bytes file;
        } layouts[] = {
            {"alone", sound},
            {"after a good link", test::Joined({good, sound})},
            {"beside another stream", test::Joined({test::OtherStreamPage(0, 0), sound})},
        };
        for (const auto& l : layouts) {
            SCOPED_TRACE(std::string(h.name) + ", " + l.layout);
            TakeLoadRefusal();
            test::LargestAllocation held;
            {
                test::MemDecoder m(l.file);
                EXPECT_FALSE(m.ok());
            }
            EXPECT_LT(held.PeakHeld(), kRefusalHolds);
            ExpectRefused(h, TakeLoadRefusal());
        }
    }
}

// Whether libvorbis itself reads the headers and makes a decoder of them.
bool LibvorbisMakesADecoder(const test::VorbisSetup& setup) {
    const test::VorbisHeaders h = test::VorbisHeadersOf(setup, 1, 44100);
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    bool read = true;
    long number = 0;
    for (const Bytes* header : {&h.identification, &h.comment, &h.setup}) {
        ogg_packet p{};
        p.packet = const_cast<unsigned char*>(header->data());
        p.bytes = long(header->size());
        p.b_o_s = number == 0;
        p.packetno = number++;
        read = read && vorbis_synthesis_headerin(&info, &comment, &p) == 0;
    }
    vorbis_dsp_state dsp;
    // A failed attempt clears the decoder itself.
    const bool made = read && vorbis_synthesis_init(&dsp, &info) == 0;
    if (made) vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return made;
}

// libvorbis reads a header whose codebook lengths make no prefix code, fails
// to make its decoder, and keeps the codebooks it made before the broken
// one: the next attempt (a rewind, the next read) decodes with a broken
// book and divides by zero. Such a sound is refused as damaged before
// libvorbis sees it; one whose lengths make a code, a single codeword of one
// bit included, plays.
TEST(OggVorbisCodebooks, ABookWhoseLengthsMakeNoCodeIsRefusedAsDamaged) {
    using Tree = test::VorbisCodebook::Tree;
    const struct {
        const char* name;
        test::VorbisCodebook book;
        bool plays;
    } cases[] = {
        {"one codeword of one bit", {1, 1, 0, Tree::kFull}, true},
        {"a full tree of 5", {5, 1, 0, Tree::kFull}, true},
        {"a full tree of 64", {64, 1, 1, Tree::kFull}, true},
        {"one codeword past a full tree of 4", {5, 1, 0, Tree::kOverfull}, false},
        {"one codeword past a full tree of 64", {65, 1, 1, Tree::kOverfull}, false},
        {"a tree of 6 with a branch left open", {5, 1, 0, Tree::kOpen}, false},
        {"a tree of 3 with a branch left open", {2, 1, 0, Tree::kOpen}, false},
    };
    const Bytes good = test::EncodeVorbis(test::Tone(4410, 1, 44100), 1, 44100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::VorbisSetup setup;
        setup.books.push_back(c.book);  // book 0 stays the residues' partition book
        ASSERT_EQ(LibvorbisMakesADecoder(setup), c.plays) << "the case is not the one named";
        const Bytes sound = test::VorbisOfSetup(setup);
        for (const Bytes& file : {sound, test::Joined({good, sound})}) {
            TakeLoadRefusal();
            test::MemDecoder m(file);
            EXPECT_EQ(m.ok(), c.plays);
            if (m.ok()) m.Whole();
            EXPECT_EQ(TakeLoadRefusal(),
                      c.plays ? "" : "an Ogg Vorbis sound with a damaged codebook (its code lengths make no prefix code)");
        }
    }
}

// A sound of each libvorbis mode: 8 to 48 kHz, mono to 5.1, its lowest,
// middle and highest quality (5.1 at 44.1 kHz and quality 1 holds the most,
// some 660 KB). Mono and stereo play as vorbisfile itself decodes them; 5.1
// plays whole in stereo frames, each channel's tone mixed to its sides as a
// standard downmix of vorbisfile's own float samples puts it.
TEST(OggVorbisCodebooks, EveryEncoderModePlays) {
    for (const int channels : {1, 2, 6})
        for (const int rate : {8000, 22050, 44100, 48000})
            for (const float quality : {-0.1f, 0.4f, 1.0f}) {
                SCOPED_TRACE(::testing::Message() << channels << " channels, " << rate << " Hz, quality " << quality);
                const Bytes file =
                    test::EncodeVorbis(test::Tone(rate / 10, channels, rate), channels, rate, 1, 0, quality);
                ASSERT_FALSE(file.empty());
                TakeLoadRefusal();
                test::MemDecoder m(file);
                ASSERT_TRUE(m.ok()) << TakeLoadRefusal();
                const std::vector<int16_t> whole = test::Samples16(m.Whole());
                if (channels < 6) {
                    EXPECT_EQ(whole, test::OvReadAll(file));
                    continue;
                }
                EXPECT_EQ(m.d().outputFormat.channels, 2);
                EXPECT_EQ(m.d().outputFormat.blockAlign, 4);
                const std::vector<int16_t> mixed = test::OvMixedToStereo(file);
                ASSERT_GE(mixed.size(), size_t(rate / 10) * 2);
                EXPECT_EQ(m.d().dataSize, int64_t(mixed.size()) * 2);
                const int apart = test::LargestDifference(whole, mixed);
                EXPECT_GE(apart, 0) << whole.size() << " samples, the reference " << mixed.size();
                EXPECT_LE(apart, 1) << "no more than rounding apart";
            }
}

// 2 GB of decoded sound, less the 44100 samples its length adds, is the
// most one sound may state in its last granule position.
TEST(OggVorbisLength, ALengthPastTwoGigabytesIsNamed) {
    // Pages of sound before the last: the first tells where the sound starts.
    const Bytes sound = test::EncodeVorbis(test::Tone(3 * 44100, 1, 44100), 1, 44100);
    const std::vector<test::OggPage> pages = test::OggPagesOf(sound);
    ASSERT_GT(pages.size(), 3u);
    const int64_t most = 0x7FFFFFFF / 2 - 44100;
    const auto stating = [&](int64_t samples) {
        std::vector<Bytes> pieces;
        for (const test::OggPage& p : pages) pieces.push_back(p.bytes);
        pieces.back() = test::WithGranule(pieces.back(), samples);
        return test::Joined(pieces);
    };
    {
        test::MemDecoder m(stating(most));
        ASSERT_TRUE(m.ok());
        EXPECT_EQ(m.d().dataSize, most * 2);
    }
    for (const int64_t samples : {most + 1, int64_t{3000000000}}) {
        TakeLoadRefusal();
        test::MemDecoder m(stating(samples));
        EXPECT_FALSE(m.ok());
        const std::string reason = TakeLoadRefusal();
        EXPECT_EQ(reason.rfind("an Ogg Vorbis sound of " + std::to_string(samples) + " samples (", 0), 0u) << reason;
        EXPECT_NE(reason.find("), longer than the 2 GB of decoded sound one sound may have (1073697723 samples in "
                              "mono)"),
                  std::string::npos)
            << reason;
    }
}

class OggVorbisBgm : public test::ManualSound {};

// The game's BGM path: a stream sound from the file's bytes in memory.
TEST_F(OggVorbisBgm, AStreamSoundFromMemoryNamesTheBoundItMet) {
    const Bytes file = test::VorbisOfSetup(test::LargeCodebooks(16));
    TakeLoadRefusal();
    test::LargestAllocation held;
    EXPECT_EQ(Load(file, 2), -1);
    EXPECT_LT(held.PeakHeld(), kRefusalHolds);
    ExpectRefused(HostileSetups()[1], TakeLoadRefusal());
    // A good one after it plays.
    const Bytes good = test::EncodeVorbis(test::Tone(44100, 2, 44100), 2, 44100);
    const int handle = Load(good, 2);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(TakeLoadRefusal(), "");
}

}  // namespace
}  // namespace vorn
