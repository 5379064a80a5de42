/*
 * Plays sounds through handles on a mixer that moves only when a test advances it, so times and
 * cursors can be checked exactly. A load gives a handle owning one or more play buffers; volume
 * and frequency go to its buffers, while each start from the top takes the next buffer in turn.
 * The tests compare what the handle functions answer with what the mixer holds for each buffer.
 * The last two run without the fixture, to check the calls with no device and the device's own
 * start and end.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "media/sound/sound_buffer.h"
#include "media/base/log.h"
#include "platform/clock/clock.h"
#include "platform/text/text.h"
#include "tests/support/temp_dir.h"
#include "tests/media/sound/playback_support.h"

namespace vorn {
namespace {

using test::Bytes;
using test::Distinct;
using test::PcmWave;
using test::SampleBytes;

// At this rate 441 frames are 10 ms, the step the timed tests count in.
constexpr int kWholeRate = 44100;

class WholeSound : public test::ManualSound {
  protected:
    // Attenuations are 0 or less, so the starting 1 can't pass for an answer from the mixer.
    int Volume(int handle, int buffer) {
        int v = 1;
        SoundMixer()->GetVolume(GetSoundData(handle)->buffers[size_t(buffer)].platformBuffer, &v);
        return v;
    }
    // A byte offset, not frames: one stereo 16-bit frame is 4 bytes.
    int Cursor(int handle, int buffer) {
        int c = -1;
        SoundBufferGetCurrentPosition(&GetSoundData(handle)->buffers[size_t(buffer)], &c);
        return c;
    }
    // Only bit 0 of the status says that the buffer plays; other bits are masked off.
    bool Playing(int handle, int buffer) {
        int s = 0;
        SoundBufferGetStatus(&GetSoundData(handle)->buffers[size_t(buffer)], &s);
        return s & 1;
    }
    // One second of stereo: 44100 frames, 176400 bytes.
    Bytes wave = PcmWave(2, kWholeRate, 16, SampleBytes(Distinct(kWholeRate)));
};

// The expected values fit 1000 * log10(volume / 255), cut toward zero: 128 gives -299.3 and so
// -299. Volumes above 255 count as 255, and 0 or less gives the floor of -10000, where the
// logarithm has no value.
TEST_F(WholeSound, VolumeGoesToEveryBufferAsHundredthsOfADecibel) {
    const int h = Load(wave, 0, 3);
    ASSERT_GE(h, 0);
    const struct {
        int volume, attenuation;
    } cases[] = {{255, 0}, {200, -105}, {128, -299}, {100, -406}, {1, -2406},
                 {300, 0}, {0, -10000}, {-5, -10000}, {254, -1}, {2, -2105}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(SoundVolumeAttenuation(c.volume), c.attenuation);
        ASSERT_EQ(SetSoundVolumeBody(c.volume, h), 0);
        for (int b = 0; b < 3; ++b) EXPECT_EQ(Volume(h, b), c.attenuation);
    }
    EXPECT_EQ(SetSoundVolumeBody(100, h + 1), -1);
}

TEST_F(WholeSound, FrequencyMinusOneAndZeroBothMeanTheRecordedRate) {
    const int h = Load(wave, 0, 2);
    int hz = 0;
    const int id = GetSoundData(h)->buffers[1].platformBuffer;
    ASSERT_EQ(SetSoundFrequencyBody(22050, h), 0);
    SoundMixer()->GetFrequency(id, &hz);
    EXPECT_EQ(hz, 22050);
    for (int f : {-1, 0}) {
        // Sets another rate before each pass; otherwise the 0 pass would find the recorded rate
        // already restored by -1 and prove nothing.
        ASSERT_EQ(SetSoundFrequencyBody(22050, h), 0);
        ASSERT_EQ(SetSoundFrequencyBody(f, h), 0);
        SoundMixer()->GetFrequency(id, &hz);
        EXPECT_EQ(hz, kWholeRate) << f;
    }
}

TEST_F(WholeSound, FrequencyOutsideThePlayableRangeIsRefusedWithALogLine) {
    CaptureLog();
    const int h = Load(wave, 0, 2);
    ASSERT_EQ(SetSoundFrequencyBody(22050, h), 0);
    // 99 and 200001 lie just outside the range, whose ends 100 and 200000 are accepted below. The
    // two extremes of int would show a check that overflows.
    for (int f : {99, 200001, -2, -2147483647 - 1, 2147483647}) {
        SCOPED_TRACE(f);
        // Empties the log so that a line from an earlier pass can't satisfy this one.
        LogText().clear();
        EXPECT_EQ(SetSoundFrequencyBody(f, h), -1);
        EXPECT_TRUE(Logged("は範囲外です")) << LogText();
        for (int b = 0; b < 2; ++b) {
            int hz = 0;
            SoundMixer()->GetFrequency(GetSoundData(h)->buffers[size_t(b)].platformBuffer, &hz);
            EXPECT_EQ(hz, 22050) << "the rate it had stays";
        }
    }
    for (int f : {100, 200000}) EXPECT_EQ(SetSoundFrequencyBody(f, h), 0) << f;
}

// Up to 8 channels load mixed to stereo, whole and streamed; more are
// refused with a log line.
TEST_F(WholeSound, OggVorbisOfMoreThanEightChannelsIsRefusedWithALogLine) {
    CaptureLog();
    for (const int channels : {8, 9}) {
        const Bytes file = test::EncodeVorbis(test::Tone(4410, channels, kWholeRate), channels, kWholeRate);
        ASSERT_FALSE(file.empty());
        for (int type : {0, 2}) {
            SCOPED_TRACE(::testing::Message() << channels << " channels, type " << type);
            LogText().clear();
            const int h = Load(file, type);
            // Checks both ways: the line must appear for 9 channels and must not for 8.
            EXPECT_EQ(Logged("チャンネルの音声には対応していません"), channels == 9) << LogText();
            if (channels == 9) {
                EXPECT_EQ(h, -1);
                EXPECT_TRUE(Logged("Ogg Vorbis の 9 チャンネルの音声には対応していません")) << LogText();
                continue;
            }
            ASSERT_GE(h, 0);
            EXPECT_EQ(GetSoundData(h)->format.channels, 2);
        }
    }
}

TEST_F(WholeSound, PlayStopAndTheCurrentTime) {
    const int h = Load(wave, 0);
    EXPECT_EQ(CheckSoundPlayingBody(h), 0);
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);
    // 25 steps of 10 ms, hence the 250 expected from the current time.
    Run(25);
    EXPECT_EQ(CheckSoundPlayingBody(h), 1);
    EXPECT_EQ(GetSoundCurrentTimeBody(h), 250);
    ASSERT_EQ(StopSoundBody(h), 0);
    EXPECT_EQ(CheckSoundPlayingBody(h), 0);
    // One buffer resumes where it stopped.
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 0), 0);
    Run(25);
    EXPECT_EQ(GetSoundCurrentTimeBody(h), 500);
    EXPECT_EQ(PlaySoundHandleBody(h, 1, 0), 0) << "a playing sound is left alone";
    EXPECT_EQ(GetSoundCurrentTimeBody(h), 500);
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);
    EXPECT_EQ(GetSoundCurrentTimeBody(h), 0) << "from the top";
    Run(100);
    EXPECT_EQ(CheckSoundPlayingBody(h), 0) << "a single play ends";
    ASSERT_EQ(PlaySoundHandleBody(h, 3, 1), 0);
    Run(300);
    // Three seconds are exactly three passes of a one-second sound, so it still plays and its time
    // is back at 0.
    EXPECT_EQ(CheckSoundPlayingBody(h), 1) << "play type 3 loops";
    EXPECT_EQ(GetSoundCurrentTimeBody(h), 0);
}

TEST_F(WholeSound, CurrentTimeIsSetOnAStoppedBufferInWholeFrames) {
    const int h = Load(wave, 0, 2);
    // 3 ms at 44100 Hz are 132.3 frames: 529.2 bytes, set as frame 132.
    ASSERT_EQ(SetSoundCurrentTimeBody(3, h), 0);
    // The time went to buffer 0, the current one before any start. Each start from the top moves
    // on first, so buffer 1 plays before buffer 0.
    EXPECT_EQ(Cursor(h, 0), 528);
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);  // buffer 1
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);  // buffer 0
    ASSERT_TRUE(Playing(h, 0) && Playing(h, 1));
    EXPECT_EQ(SetSoundCurrentTimeBody(500, h), -1) << "every buffer plays";
    // Buffer 0 lost its 528 when it was started from the top, and the refused call moved neither
    // cursor.
    EXPECT_EQ(Cursor(h, 0), 0);
    EXPECT_EQ(Cursor(h, 1), 0);
}

TEST_F(WholeSound, TheEleventhStartOfTenBuffersReusesTheFirstStartsBuffer) {
    const int h = Load(wave, 0, 10);
    ASSERT_EQ(GetSoundData(h)->bufferCount, 10);
    // A start steps to the next buffer before playing, wrapping after the last, so this is the one
    // the first start will take.
    const int first = (GetSoundData(h)->currentBuffer + 1) % 10;
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);
        // Starts lie 100 frames apart: after ten of them the first has played 1000 frames and the
        // second 900, far short of the 44100 at which a buffer would stop and spoil the check.
        Run(1, 100);
    }
    for (int b = 0; b < 10; ++b) EXPECT_TRUE(Playing(h, b)) << b;
    EXPECT_EQ(Cursor(h, first), 1000 * 4);
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);
    EXPECT_EQ(GetSoundData(h)->currentBuffer, first);
    EXPECT_EQ(Cursor(h, first), 0);
    EXPECT_EQ(Cursor(h, (first + 1) % 10), 900 * 4) << "the others go on";
}

TEST_F(WholeSound, BufferCountsAndRefusals) {
    // A sound takes 1 to 10 buffers; 11 and 0 are just outside.
    EXPECT_EQ(Load(wave, 0, 11), -1);
    EXPECT_EQ(Load(wave, 0, 0), -1);
    EXPECT_EQ(Load(Bytes(64, 1), 0), -1);
    EXPECT_EQ(GetSoundState().liveCount, 0) << "failed loads leave no handle";
    const int h = Load(wave, 0, 4);
    EXPECT_EQ(GetSoundData(h)->bufferCount, 4);
    EXPECT_EQ(SoundMixer()->BufferCount(), 4);
    const int empty = Load(PcmWave(1, kWholeRate, 16, {}), 0);
    ASSERT_GE(empty, 0) << "an empty sound loads and plays nothing";
    EXPECT_EQ(GetSoundTotalTimeBody(empty), 0);
    EXPECT_EQ(PlaySoundHandleBody(empty, 1, 1), 0);
    for (int bad : {-1, 0, h + 1}) {
        EXPECT_EQ(PlaySoundHandleBody(bad, 1, 1), -1);
        EXPECT_EQ(StopSoundBody(bad), -1);
        EXPECT_EQ(CheckSoundPlayingBody(bad), -1);
        EXPECT_EQ(DeleteSoundBody(bad, 0), -1);
        EXPECT_EQ(GetSoundCurrentTimeBody(bad), -1);
        EXPECT_EQ(SetSoundLoopTimeBody(0, bad), -1);
    }
}

TEST_F(WholeSound, ARefusedBufferIsReportedNotFatal) {
    CaptureLog();
    // A format the mixer cannot play (the decoders never hand one out; a
    // mixer refuses otherwise only for want of memory).
    WaveFormat tooFast{1, 1, 300000, 600000, 2, 16, 0};
    const struct {
        int isStream;
        const char* log;
    } cases[] = {{0, "DirectSoundBuffer の作成に失敗しました"}, {1, "ストリーム風サウンドバッファの作成に失敗しました"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        LogText().clear();
        // Takes a bare handle and calls CreateSoundBuffers directly, since no decoder would give
        // it this format.
        const int h = AddSoundData(-1);
        EXPECT_EQ(CreateSoundBuffers(tooFast, 400, c.isStream, 2, h), -1);
        EXPECT_TRUE(Logged(c.log)) << LogText();
        // The failure leaves the handle alive with no buffers, and the caller still has to delete
        // it.
        EXPECT_EQ(GetSoundData(h)->bufferCount, 0);
        EXPECT_EQ(DeleteSoundBody(h, 0), 0);
    }
    EXPECT_GE(Load(wave, 0), 0) << "and the next load works";
}

TEST_F(WholeSound, AfterDeletingAllTheNextHandleTakesSlotZero) {
    // Mixes whole and streamed sounds, as deleting all must release the buffers of both kinds.
    for (int i = 0; i < 5; ++i) Load(wave, i % 2 ? 2 : 0);
    ASSERT_EQ(DeleteAllSoundsBody(0), 0);
    EXPECT_EQ(GetSoundState().liveCount, 0);
    EXPECT_EQ(SoundMixer()->BufferCount(), 0);
    EXPECT_EQ(HandleSlotOf(Load(wave, 0)), 0);
}

TEST_F(WholeSound, PlayTypeZeroReturnsWhenTheSoundHasEnded) {
    clock::FakeClock fake;
    clock::ScopedClock scoped{fake};
    int sleeps = 0;
    // Play type 0 sleeps until the sound ends, and this mixer doesn't move by itself. Each sleep
    // therefore advances it 441 frames, without which the call would never return; 44100 frames
    // need 100 sleeps.
    fake.OnSleep([&](int) {
        ++sleeps;
        manual->Advance(441);
    });
    for (int type : {0, 2}) {
        SCOPED_TRACE(type);
        sleeps = 0;
        const int h = Load(wave, type);
        ASSERT_EQ(PlaySoundHandleBody(h, 0, 1), 0);
        EXPECT_EQ(CheckSoundPlayingBody(h), 0);
        EXPECT_GE(sleeps, 100) << "a second of sound";
        EXPECT_LE(sleeps, 102);
    }
    // The callback refers to sleeps, which is destroyed before fake, so it is taken off first.
    fake.OnSleep(nullptr);
}

TEST(SoundWithoutDevice, EveryOperationAnswersMinusOne) {
    // The answers below hold only while no device is started, so a mixer left by another test must
    // stop this one here.
    ASSERT_EQ(SoundMixer(), nullptr);
    const Bytes wave = PcmWave(1, kWholeRate, 16, Bytes(100, 0));
    EXPECT_EQ(LoadSoundFromMemoryImageBody(wave.data(), int(wave.size()), 1, -1), -1);
    EXPECT_EQ(LoadSoundFromFileBody("x.wav", 1, -1), -1);
    EXPECT_EQ(DeleteAllSoundsBody(0), -1);
    EXPECT_EQ(ProcessStreamSounds(), -1);
    EXPECT_EQ(EndDirectSound(), -1);
    const int fake = 0x10000000;
    EXPECT_EQ(PlaySoundHandleBody(fake, 1, 1), -1);
    EXPECT_EQ(SetSoundVolumeBody(1, fake), -1);
    EXPECT_EQ(SetSoundFrequencyBody(1, fake), -1);
    EXPECT_EQ(SetSoundCurrentTimeBody(1, fake), -1);
}

TEST(SoundDevice, StartsOnceAndEnds) {
    audio::SetManualAudioMode(true);
    ASSERT_EQ(InitDirectSound(), 0);
    EXPECT_EQ(InitDirectSound(), -1) << "already started";
    const Bytes wave = PcmWave(1, kWholeRate, 16, Bytes(100, 0));
    // Left loaded on purpose: EndDirectSound has to delete it, which the live count of 0 at the
    // end confirms.
    EXPECT_GE(LoadSoundFromMemoryImageBody(wave.data(), int(wave.size()), 1, -1), 0);
    EXPECT_EQ(GetCreateSoundType(), 0);
    EXPECT_EQ(EndDirectSound(), 0);
    EXPECT_EQ(EndDirectSound(), -1);
    EXPECT_EQ(GetSoundState().liveCount, 0);
}

}  // namespace
}  // namespace vorn
