// A stream sound counts its positions in 64 bits: a BGM of more than 2 GB
// of PCM (3 h 22 min of 44.1 kHz stereo) plays, seeks past that and tells
// its time there, and ends where its data does.
#include <gtest/gtest.h>

#include "media/base/load_report.h"
#include "tests/media/sound/playback_support.h"
#include "tests/support/sound/silent_vorbis.h"

namespace vorn {
namespace {

constexpr int kBgmRate = 44100;
constexpr int kBgmMinuteMs = 60 * 1000;

class LongStream : public test::ManualSound {};

TEST_F(LongStream, ABgmPastTwoGigabytesPlaysSeeksAndTellsItsTime) {
    const int64_t frames = int64_t{210} * 60 * kBgmRate;  // 2.2 GB of stereo PCM
    const int h = Load(test::SilentVorbis(2, kBgmRate, frames), 2);
    ASSERT_GE(h, 0) << TakeLoadRefusal();
    // With the second a Vorbis length adds.
    EXPECT_EQ(GetSoundTotalTimeBody(h), 210 * kBgmMinuteMs + 1000);
    // Past 2^31 bytes, 3 h 22 min 53 s in.
    const int at = 205 * kBgmMinuteMs;
    ASSERT_EQ(SetSoundCurrentTimeBody(at, h), 0);
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 0), 0);
    Run(100);
    EXPECT_EQ(CheckSoundPlayingBody(h), 1);
    EXPECT_EQ(GetSoundCurrentTimeBody(h), at + 1000);
    // Its last second, then the end of its data.
    const int last = 210 * kBgmMinuteMs - 1000;
    ASSERT_EQ(SetSoundCurrentTimeBody(last, h), 0);
    Run(50);
    EXPECT_EQ(GetSoundCurrentTimeBody(h), last + 500);
    Run(200);
    EXPECT_EQ(CheckSoundPlayingBody(h), 0) << "the end of its data";
    EXPECT_GE(GetSoundCurrentTimeBody(h), last + 1000);
    EXPECT_LE(GetSoundCurrentTimeBody(h), GetSoundTotalTimeBody(h));
}

}  // namespace
}  // namespace vorn
