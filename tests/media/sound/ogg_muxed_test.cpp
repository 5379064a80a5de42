// Ogg Vorbis beside another stream in one file, as a movie's sound lies
// beside its video: whatever the layout, the sound decodes to the same
// samples as the stream alone, from the start and from a seek.
#include <gtest/gtest.h>

#include <vector>

#include "tests/media/sound/decoder_support.h"
#include "tests/support/sound/ogg_pages.h"

namespace vorn {
namespace {

using test::Bytes;
using test::MemDecoder;

// The sound's beginning page, the other stream's, the sound's other header
// pages, then before each data page of the sound a page of the other
// stream of `otherBytes` bytes.
Bytes Muxed(const Bytes& sound, int otherBytes) {
    const std::vector<test::OggPage> pages = test::OggPagesOf(sound);
    std::vector<Bytes> pieces{pages[0].bytes, test::OtherStreamPage(0, 0)};
    int number = 0;
    for (size_t i = 1; i < pages.size(); ++i) {
        if (pages[i].granule != 0) pieces.push_back(test::OtherStreamPage(++number, otherBytes));
        pieces.push_back(pages[i].bytes);
    }
    return test::Joined(pieces);
}

TEST(OggVorbisBesideOtherStreams, DecodesAsTheSoundAlone) {
    const struct {
        const char* name;
        int frames;
        int otherBytes;
    } cases[] = {
        // All of the sound on one page, after a page larger than a read.
        {"one page of sound after a large page", 11025, 6000},
        {"one page of sound after a small page", 11025, 100},
        {"pages of sound between large pages", 3 * 44100, 9000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes alone = test::EncodeVorbis(test::Tone(c.frames, 1, 44100), 1, 44100);
        size_t dataPages = 0;
        for (const test::OggPage& p : test::OggPagesOf(alone)) dataPages += p.granule != 0;
        ASSERT_EQ(dataPages == 1, c.frames == 11025) << dataPages;
        const Bytes pcm = MemDecoder(alone).Whole();
        ASSERT_EQ(pcm.size(), size_t(c.frames) * 2);

        MemDecoder m(Muxed(alone, c.otherBytes));
        ASSERT_TRUE(m.ok());
        EXPECT_EQ(m.d().dataSize, c.frames * 2);
        EXPECT_EQ(m.Whole(), pcm);
        // A loop's seek back to the start, and one into the middle.
        for (const int sample : {0, c.frames / 2}) {
            ASSERT_EQ(SeekSoundDecoder(&m.d(), sample), 0) << sample;
            const Bytes want(pcm.begin() + sample * 2, pcm.end());
            EXPECT_EQ(m.Read(int(want.size()) + 100), want) << sample;
        }
    }
}

}  // namespace
}  // namespace vorn
