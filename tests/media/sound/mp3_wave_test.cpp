// WAVE files of MPEG Layer-3 data, loaded as the game loads its sounds:
// whole and as stream sounds, through the compression-manager stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/media/sound/playback_support.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/sound/sound_programs.h"

namespace vorn {
namespace {

using test::Bytes;

class Mp3WaveSound : public test::ManualSound {};

Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A leading ID3v2 tag is stepped over, whatever it claims: one that claims
// 256 MB in a file of 84 bytes reserves nothing near it.
TEST_F(Mp3WaveSound, LeadingTagsAreSteppedOverWithoutReservingWhatTheyClaim) {
    constexpr size_t kFar = size_t(8) << 20;
    const Bytes frames = test::EncodeMp3WithLame(test::Tone(22050, 2, 44100), 2, 44100);
    const int frameCount = test::CountCbr128Mp3Frames(frames);
    ASSERT_GT(frameCount, 0) << "lame is installed by scripts/install-deps";
    Bytes smallTag = test::Id3v2Header(3, 0, 300);
    smallTag.resize(smallTag.size() + 300, 0);
    const Bytes huge = test::Mp3Wave(2, Join(test::Id3v2Header(3, 0, 0x0FFFFFFF), Bytes(16, 0)));
    ASSERT_EQ(huge.size(), 84u);
    const struct {
        const char* name;
        Bytes file;
        bool plays;
    } cases[] = {
        {"frames alone", test::Mp3Wave(2, frames), true},
        {"a small tag first", test::Mp3Wave(2, Join(smallTag, frames)), true},
        {"a tag claiming 256 MB", huge, false},
        {"a tag claiming 256 MB, then frames", test::Mp3Wave(2, Join(test::Id3v2Header(4, 0, 0x0FFFFFFF), frames)), false},
    };
    for (const auto& c : cases) {
        for (int type : {0, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << ", create type " << type);
            test::LargestAllocation largest;
            const int h = Load(c.file, type);
            if (c.plays) {
                ASSERT_GE(h, 0);
                if (type == 0) {
                    EXPECT_EQ(GetSoundTotalTimeBody(h), frameCount * 1152 * 1000 / 44100);
                }
                heard.clear();
                ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);
                Run(30);
                EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](int16_t v) { return std::abs(v) > 1000; }))
                    << "the tone is heard";
            }
            EXPECT_LT(largest.Largest(), kFar);
            if (h >= 0) {
                EXPECT_EQ(DeleteSoundBody(h, 0), 0);
            }
        }
    }
}

}  // namespace
}  // namespace vorn
