// The music's speed written through the system variables, with the game's
// sound services installed over the sound channels, and the effects'
// frequency column: the rate the buffers play at, and the log of the rates
// refused.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/core/game_services.h"
#include "game/core/system_variables.h"
#include "tests/game/sound/sound_channels_fixture.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {
namespace {

constexpr int kRecorded = 44100;  // WriteWave's rate

class SoundSpeedTest : public SoundChannelsTest {
  protected:
    void SetUp() override {
        SoundChannelsTest::SetUp();
        InstallGameSound();
        CaptureLog();
        WriteWave("a.wav");
    }
    void TearDown() override {
        Services().sound.reset();
        SoundChannelsTest::TearDown();
    }
    // The music (kind 0) or ambience (1) playing; its handle.
    int PlayMusic(int kind) {
        SetRows(kind, {{"a.wav", 100}});
        Play(kind, 0);
        Update(2);
        return ch().EntryHandle(kind, 0);
    }
    static size_t Refusals() { return CountOf(LogText(), text::Sjis("は範囲外です")); }
};

struct Speed {
    int kind;
    int32_t variable;
};
constexpr Speed kSpeeds[] = {{0, 96}, {1, 98}};

TEST_F(SoundSpeedTest, SpeedZeroPlaysAtTheRecordedRateAgain) {
    for (const Speed& s : kSpeeds) {
        SCOPED_TRACE(s.variable);
        const int h = PlayMusic(s.kind);
        ASSERT_GT(h, 0);
        for (int32_t before : {50, 200}) {
            SetSystemVariable(s.variable, before);
            EXPECT_EQ(BufferFrequency(h), kRecorded * before / 100);
            SetSystemVariable(s.variable, 0);
            EXPECT_EQ(BufferFrequency(h), kRecorded) << "after " << before;
            EXPECT_EQ(GetSystemVariable(s.variable), 0);
        }
    }
    EXPECT_EQ(Refusals(), 0u) << LogText();
}

// A game that writes the speed at every frame: the rate refused is logged
// once, however often it comes back between accepted ones.
TEST_F(SoundSpeedTest, AlternatingSpeedsLogTheRefusedRateOnce) {
    const int h = PlayMusic(0);
    ASSERT_GT(h, 0);
    for (int round = 0; round < 100; ++round) {
        SetSystemVariable(96, 0);
        ASSERT_EQ(BufferFrequency(h), kRecorded) << round;
        SetSystemVariable(96, -50);
        ASSERT_EQ(BufferFrequency(h), kRecorded) << "the rate it had stays";
        SetSystemVariable(96, 150);
        ASSERT_EQ(BufferFrequency(h), kRecorded * 3 / 2) << round;
    }
    EXPECT_EQ(Refusals(), 1u) << LogText();
    EXPECT_EQ(CountOf(LogText(), text::Sjis("再生周波数 -22050 Hz は範囲外です")), 1u) << LogText();
    // A product past int32 stays refused rather than wrapping to a rate.
    for (int32_t huge : {INT32_MAX, INT32_MIN}) {
        SetSystemVariable(96, huge);
        EXPECT_EQ(BufferFrequency(h), kRecorded * 3 / 2) << huge;
    }
    EXPECT_EQ(Refusals(), 3u) << LogText();
}

TEST_F(SoundSpeedTest, AnEffectPastTheLimitPlayedAHundredTimesLogsOnce) {
    SetRows(kSoundSe, {{"a.wav", 100, 1000}});  // 441000 Hz
    for (int i = 0; i < 100; ++i) {
        Play(kSoundSe, 0);
        Update();
    }
    EXPECT_EQ(CountOf(LogText(), text::Sjis("再生周波数 441000 Hz は範囲外です")), 1u) << LogText();
    EXPECT_EQ(Refusals(), 1u) << LogText();
    EXPECT_EQ(BufferFrequency(ch().EntryHandle(kSoundSe, 0)), kRecorded);
}

}  // namespace
}  // namespace vorn::test
