// A game's Ogg Vorbis music of 5.1 channels plays as the game plays its BGM,
// mixed to stereo; one of 9 channels is named on standard error and the game
// runs on without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/game/sound/sound_channels_fixture.h"
#include "tests/support/sound/sound_fixtures.h"

namespace vorn::test {
namespace {

// Two seconds of 5.1 with a tone on the front left alone.
Bytes FrontLeftTone() {
    const int rate = 44100, frames = 2 * rate;
    std::vector<int16_t> samples(size_t(frames) * 6, 0);
    for (int i = 0; i < frames; ++i) samples[size_t(i) * 6] = int16_t(12000 * std::sin(2 * M_PI * 440.0 * i / rate));
    return EncodeVorbis(samples, 6, rate);
}

TEST_F(SoundChannelsTest, A51OggBgmPlaysInStereoAndOneOfNineChannelsIsNamed) {
    WriteBytes("Surround.ogg", FrontLeftTone());
    WriteBytes("Nine.ogg", EncodeVorbis(Tone(4410, 9, 44100), 9, 44100));
    SetRows(kSoundBgm, {{"Surround.ogg"}, {"Nine.ogg"}});

    ::testing::internal::CaptureStderr();
    Play(kSoundBgm, 0);
    Update(2);
    Run(50);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_GT(ch().EntryHandle(kSoundBgm, 0), 0);
    int left = 0, right = 0;
    for (size_t i = 0; i + 1 < heard.size(); i += 2) {
        left = std::max(left, std::abs(int(heard[i])));
        right = std::max(right, std::abs(int(heard[i + 1])));
    }
    // The front left's share of a side that takes centre and surround
    // too, 1 / (1 + 2 x -3 dB), at the BGM's volume.
    const double share = 1 / (1 + 2 * std::sqrt(0.5));
    const double volume = std::pow(10.0, BufferVolume(ch().EntryHandle(kSoundBgm, 0)) / 2000.0);
    EXPECT_NEAR(left, 12000 * share * volume, 12000 * share * volume * 0.05) << "at " << volume;
    EXPECT_LT(right, 100) << "the front left stays on its side";

    ::testing::internal::CaptureStderr();
    Play(kSoundBgm, 1);
    Update(2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "vorn: sound \"Data/Nine.ogg\": an Ogg Vorbis sound of 9 channels; the player plays up to 8, mixed to "
              "stereo\n");
    EXPECT_EQ(ch().EntryHandle(kSoundBgm, 1), -1);
}

}  // namespace
}  // namespace vorn::test
