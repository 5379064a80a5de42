// Chained Ogg Vorbis files: a chain of any number of links plays whole, as
// a sound and as a BGM from memory; what libvorbis keeps of every link's
// headers is weighed against their bytes; and no chain, damaged or
// refused, makes vorbisfile search its links for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "media/base/load_report.h"
#include "tests/media/sound/decoder_support.h"
#include "tests/media/sound/playback_support.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/sound/ogg_pages.h"
#include "tests/support/sound/vorbis_headers.h"
#include "tests/support/wait_limit.h"

namespace vorn {
namespace {

using test::Bytes;
using test::MemDecoder;

constexpr int kLinkFrames = 4410;

// A tenth of a second of stereo music, the link every chain repeats.
const Bytes& Link() {
    static const Bytes link = test::EncodeVorbis(test::MusicLike(kLinkFrames, 44100), 2, 44100);
    return link;
}

// A chain's samples: the link's, each link after the other.
std::vector<int16_t> ChainSamples(int links) {
    const std::vector<int16_t> link = test::OvReadAll(Link());
    std::vector<int16_t> all;
    for (int i = 0; i < links; ++i) all.insert(all.end(), link.begin(), link.end());
    return all;
}

// The ratio refusal's words, up to the numbers they give.
bool PastHeaderAllowance(const std::string& reason) {
    return reason.rfind("an Ogg Vorbis sound with codebooks of ", 0) == 0 &&
           reason.find(
               " bytes of headers, more than headers may take (1 MB and 256 bytes for each of "
               "their bytes)") != std::string::npos;
}

// Chains of 124 and of 199 links passed the bound the links' codebooks had
// together: the link past it was held back, and vorbisfile's search for the
// links went round the same bytes for ever. Every link of every chain plays.
TEST(OggVorbisChain, AChainOfAnyNumberOfLinksPlaysWhole) {
    ASSERT_EQ(test::OvReadAll(Link()).size(), size_t(kLinkFrames) * 2);
    for (const int links : {120, 124, 199, 400}) {
        SCOPED_TRACE(testing::Message() << links << " links");
        const Bytes file = test::Chained(std::vector<Bytes>(size_t(links), Link()));
        ASSERT_TRUE(test::EndsWithin(
            [&] {
                MemDecoder m(file);
                if (m.ok()) m.Whole();
            },
            "the decoding of a chain of " + std::to_string(links) + " links"));
        TakeLoadRefusal();
        MemDecoder m(file);
        ASSERT_TRUE(m.ok()) << TakeLoadRefusal();
        EXPECT_EQ(m.d().dataSize, int64_t(links) * kLinkFrames * 4);
        EXPECT_TRUE(test::Samples16(m.Whole()) == ChainSamples(links));
    }
}

// A chain is walked whole as it opens: three links of ten minutes, 30 MB,
// open, seek to the last link's last second and play it, under a limit.
TEST(OggVorbisChain, ALongChainOpensAndSeeksToItsEnd) {
    const Bytes second = test::EncodeVorbis(test::MusicLike(44100, 44100), 2, 44100);
    const Bytes tenMinutes = test::Repeated(second, 600);
    const Bytes file = test::Chained({tenMinutes, tenMinutes, tenMinutes});
    const int64_t frames = int64_t(3) * 600 * 44100;
    ASSERT_TRUE(test::EndsWithin(
        [&] {
            MemDecoder m(file);
            if (m.ok() && SeekSoundDecoder(&m.d(), int(frames - 44100)) == 0) m.Read(44100 * 4);
        },
        "the open of a chain of three links of ten minutes"));
    MemDecoder m(file);
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.d().dataSize, frames * 4);
    ASSERT_EQ(SeekSoundDecoder(&m.d(), int(frames - 44100)), 0);
    EXPECT_GE(m.Read(44100 * 4 + 4096).size(), size_t(44100) * 4);
}

class OggVorbisChainBgm : public test::ManualSound {};

// The game's BGM: a stream sound from the file's bytes in memory, played to
// its end.
TEST_F(OggVorbisChainBgm, AChainOfManyLinksPlaysToItsEnd) {
    const Bytes file = test::Chained(std::vector<Bytes>(199, Link()));
    ASSERT_TRUE(
        test::EndsWithin([&] { Load(file, 2); }, "the load of a BGM of a chain of 199 links"));
    const int h = Load(file, 2);
    ASSERT_GE(h, 0) << TakeLoadRefusal();
    const std::vector<int16_t> whole = ChainSamples(199);
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);
    Run(int(whole.size() / 2 / 4410) + 20, 4410);
    ExpectSame(heard, 0, whole);
    EXPECT_EQ(CheckSoundPlayingBody(h), 0) << "stopped at its end";
}

// Bytes damaged anywhere in a chain: the view holds back the page they are
// in, and vorbisfile, finding a link's pages missing in the middle of the
// file, searched for them for ever. The sound opens at once and plays its
// good pages, losing at most the link the damage is in.
TEST(OggVorbisChain, NoDamageMakesTheOpenSearchForEver) {
    const Bytes chain = test::Chained(std::vector<Bytes>(120, Link()));
    for (int permille = 50; permille < 1000; permille += 100) {
        SCOPED_TRACE(testing::Message() << "a byte damaged at " << permille << "/1000 of the file");
        Bytes file = chain;
        file[file.size() * size_t(permille) / 1000] ^= 0x5A;
        ASSERT_TRUE(test::EndsWithin(
            [&] {
                MemDecoder m(file);
                if (m.ok()) m.Whole();
            },
            "the decoding of a damaged chain", std::chrono::seconds(30)));
        MemDecoder m(file);
        ASSERT_TRUE(m.ok());
        EXPECT_GE(m.Whole().size(), size_t(119) * kLinkFrames * 4);
    }
}

// Each floor, residue and mapping a setup header states in a few bits is a
// record of 1 to 3 KB that libvorbis keeps while the file is open, for
// every link: 600 links of 64 of each, some 1.5 KB of headers a link,
// would hold some 280 MB. Links are weighed together against their bytes,
// and such a chain is refused once they pass what their bytes may take, a
// few links in; so is one such link, or one whose codebooks take many
// times their bytes, in a chain of good links, wherever it lies.
TEST(OggVorbisChain, WhatEveryLinkKeepsIsWeighedAgainstItsBytes) {
    test::VorbisSetup records;
    records.floors = records.residues = records.mappings = 64;
    const Bytes recordLink = test::VorbisOfSetup(records, 1, 44100, 8);
    test::VorbisSetup books;  // 13 codebooks of 16384 x 16 in some 300 bytes: 16 MB once played
    books = test::LargeCodebooks(13, 16384, 16);
    const Bytes bookLink = test::VorbisOfSetup(books, 1, 44100, 8);
    std::vector<Bytes> good(120, Link());
    const auto amid = [&](const Bytes& odd, size_t at) {
        std::vector<Bytes> pieces = good;
        pieces[at] = odd;
        return test::Chained(pieces);
    };
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"600 links of records", test::Chained(std::vector<Bytes>(600, recordLink))},
        {"a link of codebooks alone", bookLink},
        {"a link of codebooks amid 120", amid(bookLink, 60)},
        {"a link of codebooks last of 120", amid(bookLink, 119)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            test::EndsWithin([&] { MemDecoder m(c.file); }, std::string("the open of ") + c.name));
        TakeLoadRefusal();
        test::LargestAllocation held;
        {
            MemDecoder m(c.file);
            EXPECT_FALSE(m.ok());
        }
        EXPECT_LT(held.PeakHeld(), size_t(4) << 20);
        const std::string reason = TakeLoadRefusal();
        EXPECT_TRUE(PastHeaderAllowance(reason)) << reason;
    }
}

}  // namespace
}  // namespace vorn
