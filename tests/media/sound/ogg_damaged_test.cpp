// Damaged Ogg Vorbis files: bytes that are no page, pages of a stream that
// never began, and pages that repeat. The sound decodes from its good pages
// as the stream alone would, or holds nothing, and never crashes.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tests/media/sound/decoder_support.h"
#include "tests/support/sound/ogg_pages.h"
#include "tests/support/wait_limit.h"

namespace vorn {
namespace {

using test::Bytes;
using test::MemDecoder;

TEST(DamagedOggVorbis, DecodesItsGoodPagesOrNothing) {
    // Three seconds: several data pages of some 4 KB each.
    const Bytes alone = test::EncodeVorbis(test::Tone(3 * 44100, 1, 44100), 1, 44100);
    const test::VorbisPieces p = test::VorbisPiecesOf(alone);
    ASSERT_NE(test::OggPagesOf(alone).at(2).granule, 0) << "one page of headers after the beginning page";
    // The cut page claims more than vorbisfile reads at a time, and the bytes
    // it lacks are taken from the header page after it, so that its
    // checksum can be found wrong.
    ASSERT_GT(p.first.size(), 2048u);
    ASSERT_LE(p.first.size(), p.cut.size() + p.headers.size());
    const Bytes pcm = MemDecoder(alone).Whole();
    ASSERT_EQ(pcm.size(), 3u * 44100 * 2);

    const struct {
        const char* name;
        Bytes file;
        bool sound;  // the data pages are whole
    } cases[] = {
        // vorbisfile's seek to the start took the stray page's length and the
        // cut page's segment table for one page, and libogg crashed.
        {"the header page again after a stray page and a cut one", test::StrayAndCutPages(p), false},
        {"a stray page and a cut one before the data", test::Joined({p.begin, p.headers, p.stray, p.cut, p.data}),
         true},
        {"a stray page before the data", test::Joined({p.begin, p.headers, p.stray, p.data}), true},
        {"the header page again", test::Joined({p.begin, p.headers, p.headers, p.data}), true},
        {"the first data page again", test::Joined({p.begin, p.headers, p.first, p.data}), true},
        {"beside a stream that began, a cut page before the data",
         test::Joined({p.begin, test::OtherStreamPage(0, 0), p.headers, test::OtherStreamPage(1, 171), p.cut, p.data}),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemDecoder m(c.file);
        if (!c.sound) {
            if (m.ok()) {
                EXPECT_TRUE(m.Whole().empty());
            }
            continue;
        }
        ASSERT_TRUE(m.ok());
        EXPECT_EQ(m.d().dataSize, int(pcm.size()));
        EXPECT_EQ(m.Whole(), pcm);
        ASSERT_EQ(SeekSoundDecoder(&m.d(), 0), 0);
        EXPECT_EQ(m.Read(int(pcm.size()) + 100), pcm);
    }
}

// A last page whose granule position makes the sound's length 0:
// vorbisfile's seek search at the open divides by that length, asks for a
// place far past the end of the file and steps back from there a chunk at a
// time, for hours. Such a seek is refused; the sound opens and decodes.
TEST(DamagedOggVorbis, ASeekSearchSentPastTheEndGivesUp) {
    std::vector<int16_t> noise(25 * 22050);
    uint32_t seed = 3;
    for (int16_t& v : noise) v = int16_t(((seed = seed * 1103515245 + 12345) >> 16) % 20000 - 10000);
    std::vector<test::OggPage> pages = test::OggPagesOf(test::EncodeVorbis(noise, 1, 22050));
    pages.back().bytes = test::WithGranule(pages.back().bytes, 0);
    std::vector<Bytes> parts;
    for (const test::OggPage& p : pages) parts.push_back(p.bytes);
    const Bytes file = test::Joined(parts);
    ASSERT_GT(file.size(), 2u * 65536) << "the search bisects more than vorbisfile's chunk";

    // In a child of its own, so that a search that never ends is ended.
    EXPECT_TRUE(test::EndsWithin(
        [&] {
            MemDecoder m(file);
            if (m.ok()) m.Whole();
        },
        "the open of a sound whose seek search runs past the end", std::chrono::seconds(30)));
}

}  // namespace
}  // namespace vorn
