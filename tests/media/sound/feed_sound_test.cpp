// Sounds fed by a source that decodes them itself (a movie's sound track)
// play to their own end at any length and rate: the positions a stream
// sound counts pass 2^31 bytes (46 min 36 s of 192 kHz stereo) without a
// cut. Hours of sound are reached by a seek, which reads the feed on to the
// place as the movie's sound would be read, not by playing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tests/media/sound/playback_support.h"

namespace vorn {
namespace {

// One level (every byte 0x20: 8224) for frames frames of 16-bit stereo,
// then the end.
class LevelFeed final : public PcmFeed {
public:
    LevelFeed(int rate, int64_t frames) : rate_(rate), frames_(frames) {}
    WaveFormat Format() const override {
        WaveFormat f;
        f.formatTag = 1;
        f.channels = 2;
        f.samplesPerSec = uint32_t(rate_);
        f.bitsPerSample = 16;
        f.blockAlign = 4;
        f.avgBytesPerSec = f.samplesPerSec * 4;
        return f;
    }
    int Read(uint8_t* out, int bytes) override {
        const int n = int(std::min<int64_t>(bytes / 4, frames_ - read_));
        std::memset(out, 0x20, size_t(n) * 4);
        read_ += n;
        return n * 4;
    }
    bool Rewind() override {
        read_ = 0;
        return true;
    }

private:
    int rate_;
    int64_t frames_;
    int64_t read_ = 0;
};

constexpr int kLevel = 0x2020;

class FedSound : public test::ManualSound {
protected:
    int Feed(int rate, int64_t seconds) {
        const int h = AddSoundData(-1);
        EXPECT_EQ(AddStreamSoundFeed(std::make_unique<LevelFeed>(rate, seconds * rate), 0, h, -1), 0);
        return h;
    }
    // The loudest output sample of the last milliseconds heard.
    int LoudestOfLast(int ms) const {
        const size_t n = std::min(heard.size(), size_t(ms) * 441 / 10 * 2);
        int loudest = 0;
        for (auto it = heard.end() - long(n); it != heard.end(); ++it) loudest = std::max(loudest, std::abs(int(*it)));
        return loudest;
    }
};

// 46 min 36 s of 192 kHz stereo, 1 h 33 min of 96 kHz and 3 h 6 min of
// 48 kHz are 2^31 bytes; the sound before stopped 16 s short of that. Each
// plays for 30 seconds from 25 seconds before.
TEST_F(FedSound, PlaysOnPastTwoGigabytesOfSamples) {
    for (const int rate : {192000, 96000, 48000}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        const int from = int((int64_t(1) << 31) / (rate * 4)) - 25;
        const int h = Feed(rate, 4 * 3600);
        ASSERT_GE(h, 0);
        EXPECT_GT(GetSoundTotalTimeBody(h), 4 * 3600 * 1000) << "a fed sound's length is not known before its end";
        ASSERT_EQ(SetSoundCurrentTimeBody(from * 1000, h), 0);
        ASSERT_EQ(PlaySoundHandleBody(h, 1, 0), 0);
        for (int second = 1; second <= 30; ++second) {
            heard.clear();
            Run(100);
            ASSERT_EQ(LoudestOfLast(1000), kLevel) << second << " s in";
        }
        EXPECT_EQ(CheckSoundPlayingBody(h), 1);
        // The mixer steps through a sound in 32-bit fractions cut short: its
        // cursor falls a frame behind in half a minute.
        EXPECT_NEAR(GetSoundCurrentTimeBody(h), (from + 30) * 1000, 1);
        DeleteSoundBody(h, 0);
    }
}

// A fed sound ends where its feed ends, also hours in: silence after it, the
// time held at its length.
TEST_F(FedSound, EndsWhereItsFeedEnds) {
    const int64_t seconds = 3 * 3600 + 7 * 60;
    const int h = Feed(48000, seconds);
    ASSERT_EQ(SetSoundCurrentTimeBody(int(seconds - 2) * 1000, h), 0);
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 0), 0);
    Run(150);
    EXPECT_EQ(LoudestOfLast(1500), kLevel);
    EXPECT_EQ(CheckSoundPlayingBody(h), 1);
    Run(150);
    EXPECT_EQ(CheckSoundPlayingBody(h), 0);
    EXPECT_EQ(LoudestOfLast(500), 0);
    // The eighth of a second of silence after the end counts until the pump
    // stops the buffer.
    EXPECT_GE(GetSoundCurrentTimeBody(h), int(seconds) * 1000);
    EXPECT_LE(GetSoundCurrentTimeBody(h), int(seconds) * 1000 + 200);
}

}  // namespace
}  // namespace vorn
