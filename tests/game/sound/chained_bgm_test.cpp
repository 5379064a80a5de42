// A game's Ogg Vorbis music chained of links at other rates plays, as the
// game plays its BGM, each link at its own pitch and for its own length.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/sound/sound_channels_fixture.h"
#include "tests/media/sound/decoder_support.h"
#include "tests/support/sound/ogg_pages.h"
#include "tests/support/sound/sound_fixtures.h"

namespace vorn::test {
namespace {

// A second of a sine of hz on both sides.
Bytes SecondOf(int rate, double hz, int serial) {
    std::vector<int16_t> samples;
    for (int i = 0; i < rate; ++i) {
        const auto v = int16_t(12000 * std::sin(2 * M_PI * hz * i / rate));
        samples.insert(samples.end(), {v, v});
    }
    return EncodeVorbis(samples, 2, rate, serial);
}

TEST_F(SoundChannelsTest, EachLinkOfAChainedOggBgmPlaysAtItsPitchAndLength) {
    constexpr int rate = 44100;
    // 660 Hz at 44.1 kHz, then 440 Hz at 22.05 kHz, which used to play an
    // octave high and for half its second.
    WriteBytes("Chain.ogg", Joined({SecondOf(rate, 660, 1), SecondOf(22050, 440, 2)}));
    SetRows(kSoundBgm, {{"Chain.ogg"}});
    Play(kSoundBgm, 0);
    Update(2);
    const int h = ch().EntryHandle(kSoundBgm, 0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(GetSoundTotalTimeBody(h), 3000) << "two seconds and the one a Vorbis length adds";
    Run(300);
    // Half a second from a quarter into each second: the first link, the
    // second, and the first again as the music loops.
    const auto level = [&](double hz, int second) {
        return ToneLevel(heard, 2, 0, hz, rate, second * rate + rate / 4, rate / 2);
    };
    const double first = level(660, 0);
    ASSERT_GT(first, 1000) << "the music is heard";
    EXPECT_NEAR(level(440, 1), first, first * 0.05) << "the second link at its pitch";
    EXPECT_LT(level(660, 1), first * 0.02);
    EXPECT_NEAR(level(660, 2), first, first * 0.05) << "the loop after the second link's whole second";
    EXPECT_LT(level(440, 2), first * 0.02);
}

}  // namespace
}  // namespace vorn::test
