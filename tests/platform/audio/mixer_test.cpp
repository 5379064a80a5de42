/*
 * Drives the software mixer through a device whose output moves on only when a test asks for
 * frames, so that every expected sample can be worked out by hand. Tests create a buffer, write it
 * between Lock and Unlock, play it and compare the mixed stereo frames. Sizes, offsets and cursors
 * are in bytes while output is counted in frames, so a mono 16-bit cursor of 4 means frame 2. A
 * voice keeps its cursor, volume and frequency between calls, and later checks in a test build on
 * where earlier ones left it. The last tests run the mixer from two threads and open the real
 * device types.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/audio/device.h"
#include "tests/support/wait_limit.h"

namespace vorn::audio {
namespace {

// A manual device and helpers to fill 16-bit buffers.
class MixerTest : public ::testing::Test {
  protected:
    ManualAudioDevice device{44100};
    Mixer& mixer = device.GetMixer();

    // The buffer is exactly as long as the samples, two bytes each, so playback ends or wraps
    // right after the last one. For stereo the samples must be interleaved.
    int Make16(const std::vector<int16_t>& samples, int channels = 1, int rate = 44100) {
        const int id = mixer.Create({channels, rate, 16}, int(samples.size() * 2));
        EXPECT_GT(id, 0);
        Fill(id, 0, samples);
        return id;
    }
    // Writes little-endian bytes at a byte offset. The locked region may come in two pieces, so
    // the bytes are split at firstBytes and the rest goes to the start of the buffer.
    void Fill(int id, int offset, const std::vector<int16_t>& samples) {
        LockedRegion r;
        ASSERT_EQ(mixer.Lock(id, offset, int(samples.size() * 2), &r), 0);
        std::vector<uint8_t> bytes;
        for (int16_t s : samples) {
            bytes.push_back(uint8_t(uint16_t(s)));
            bytes.push_back(uint8_t(uint16_t(s) >> 8));
        }
        std::copy(bytes.begin(), bytes.begin() + r.firstBytes, r.first);
        if (r.secondBytes) std::copy(bytes.begin() + r.firstBytes, bytes.end(), r.second);
        ASSERT_EQ(mixer.Unlock(id, r), 0);
    }
    // Left channel of each output frame.
    std::vector<int> Left(int frames) {
        // Output is interleaved stereo, so frame i has its left sample at 2 * i. Each call moves
        // all playing voices on by that many frames.
        const auto& out = device.Advance(frames);
        std::vector<int> l;
        for (int i = 0; i < frames; ++i) l.push_back(out[size_t(2 * i)]);
        return l;
    }
};

TEST_F(MixerTest, LockAcrossTheWrapComesInTwoPiecesAndLandsAtBothEnds) {
    const int id = Make16({0, 0, 0, 0, 0, 0, 0, 0});
    LockedRegion r;
    // The buffer has 16 bytes and 12 + 8 = 20, so 4 bytes lie at the end and 4 wrap to the start.
    // The values 100 and 200 land in frames 6 and 7, 300 and 400 in frames 0 and 1.
    ASSERT_EQ(mixer.Lock(id, 12, 8, &r), 0);
    EXPECT_EQ(r.firstBytes, 4);
    EXPECT_EQ(r.secondBytes, 4);
    ASSERT_NE(r.second, nullptr);
    EXPECT_EQ(mixer.Lock(id, 0, 2, &r), -1) << "one lock at a time";
    const int16_t values[4] = {100, 200, 300, 400};
    std::memcpy(r.first, values, 4);
    std::memcpy(r.second, values + 2, 4);
    ASSERT_EQ(mixer.Unlock(id, r), 0);
    ASSERT_EQ(mixer.Play(id, false), 0);
    EXPECT_EQ(Left(8), (std::vector<int>{300, 400, 0, 0, 0, 0, 100, 200}));

    // A lock that fits comes in one piece.
    ASSERT_EQ(mixer.Lock(id, 2, 4, &r), 0);
    EXPECT_EQ(r.firstBytes, 4);
    EXPECT_EQ(r.second, nullptr);
    EXPECT_EQ(r.secondBytes, 0);
    // Unlock must be given the region that Lock returned. A refused Unlock keeps the lock held, so
    // the right region still works afterwards.
    LockedRegion wrong = r;
    wrong.first += 1;
    EXPECT_EQ(mixer.Unlock(id, wrong), -1);
    EXPECT_EQ(mixer.Unlock(id, r), 0);
}

TEST_F(MixerTest, LockRefusesRegionsOutsideTheBuffer) {
    const int id = Make16({1, 2, 3, 4});
    LockedRegion r;
    // The buffer is 8 bytes long. An offset equal to that length is already outside, and a lock
    // longer than the whole buffer is refused, not wrapped onto itself.
    for (auto [offset, bytes] : std::vector<std::pair<int, int>>{{-2, 2}, {8, 2}, {0, 10}, {0, 0}, {2, -1}})
        EXPECT_EQ(mixer.Lock(id, offset, bytes, &r), -1) << offset << " " << bytes;
    EXPECT_EQ(mixer.Unlock(id, r), -1) << "not locked";
}

TEST_F(MixerTest, PlayOnceStopsAtTheEndWithTheCursorBackAtTheStart) {
    const int id = Make16({1000, 2000, 3000, 4000});
    ASSERT_EQ(mixer.Play(id, false), 0);
    EXPECT_EQ(Left(6), (std::vector<int>{1000, 2000, 3000, 4000, 0, 0}));
    int status = -1, cursor = -1;
    ASSERT_EQ(mixer.Status(id, &status), 0);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(mixer.GetPosition(id, &cursor), 0);
    EXPECT_EQ(cursor, 0);
}

TEST_F(MixerTest, LoopingWrapsToTheStartAndReportsItsStatus) {
    const int id = Make16({1000, 2000, 3000, 4000});
    ASSERT_EQ(mixer.Play(id, true), 0);
    int status = 0;
    mixer.Status(id, &status);
    EXPECT_EQ(status, kStatusPlaying | kStatusLooping);
    EXPECT_EQ(Left(10), (std::vector<int>{1000, 2000, 3000, 4000, 1000, 2000, 3000, 4000, 1000, 2000}));
    int cursor = 0;
    mixer.GetPosition(id, &cursor);
    // Ten frames are two rounds of four plus two frames, and two frames of two bytes put the
    // cursor at 4.
    EXPECT_EQ(cursor, 4);
}

TEST_F(MixerTest, StopKeepsThePositionAndPlayResumesThere) {
    const int id = Make16({1, 2, 3, 4, 5, 6});
    mixer.Play(id, false);
    Left(2);
    ASSERT_EQ(mixer.Stop(id), 0);
    // A stopped voice adds silence and its cursor stands still, so these two frames don't count
    // towards the position.
    EXPECT_EQ(Left(2), (std::vector<int>{0, 0}));
    int cursor = 0;
    mixer.GetPosition(id, &cursor);
    EXPECT_EQ(cursor, 4);
    mixer.Play(id, false);
    EXPECT_EQ(Left(3), (std::vector<int>{3, 4, 5}));
    // Byte 2 is frame 1, which holds the value 2. The voice is still playing, so the move takes
    // effect on the next frame.
    ASSERT_EQ(mixer.SetPosition(id, 2), 0);
    EXPECT_EQ(Left(1), (std::vector<int>{2}));
    EXPECT_EQ(mixer.SetPosition(id, 12), -1) << "past the end";
}

TEST_F(MixerTest, DuplicatesShareTheDataButKeepTheirOwnCursorVolumeAndFrequency) {
    const int id = Make16({1000, 2000, 3000, 4000});
    const int dup = mixer.Duplicate(id);
    ASSERT_GT(dup, 0);
    // New data written through the original is what the duplicate plays.
    Fill(id, 0, {4000, 8000, 12000, 16000});
    // At -10000 the duplicate can't be heard, yet its cursor still advances. That is why it stands
    // at frame 2 when its volume comes back.
    ASSERT_EQ(mixer.SetVolume(dup, -10000), 0);
    mixer.Play(id, false);
    mixer.Play(dup, true);
    EXPECT_EQ(Left(2), (std::vector<int>{4000, 8000}));
    mixer.SetVolume(dup, 0);
    // 88200 against an output rate of 44100 steps two source frames per output frame: the
    // duplicate reads frame 2, then 4, which wraps to 0. That adds 12000 and 4000 to the
    // original's 12000 and 16000.
    mixer.SetFrequency(dup, 88200);
    // Original at frame 2, duplicate at frame 2 stepping by two.
    EXPECT_EQ(Left(2), (std::vector<int>{12000 + 12000, 16000 + 4000}));
    int a = 0, b = 0;
    mixer.GetFrequency(id, &a);
    mixer.GetFrequency(dup, &b);
    EXPECT_EQ(a, 44100);
    EXPECT_EQ(b, 88200);
    // Releasing the original leaves the duplicate's data alive.
    ASSERT_EQ(mixer.Release(id), 0);
    EXPECT_EQ(mixer.Play(id, false), -1);
    // The duplicate goes on from frame 2 and then wraps to 0, still at double speed.
    EXPECT_EQ(Left(2), (std::vector<int>{12000, 4000}));
}

TEST_F(MixerTest, FrequencyResamplesWithLinearSteps) {
    const int id = Make16({0, 1000, 2000, 3000, 4000, 5000, 6000, 7000});
    mixer.SetFrequency(id, 88200);
    mixer.Play(id, true);
    EXPECT_EQ(Left(5), (std::vector<int>{0, 2000, 4000, 6000, 0}));
    mixer.Stop(id);
    mixer.SetPosition(id, 0);
    mixer.SetFrequency(id, 22050);
    mixer.Play(id, false);
    // Half the rate gives a step of 0.5, and a position between two frames is interpolated: 0.5
    // lies halfway from 0 to 1000, giving 500.
    EXPECT_EQ(Left(5), (std::vector<int>{0, 500, 1000, 1500, 2000}));
    // 0 returns to the recorded rate; out-of-range rates are refused.
    mixer.SetFrequency(id, 0);
    // Five half steps left the cursor at 2.5. The change of rate keeps that fraction, so whole
    // steps now read 2.5 and 3.5.
    EXPECT_EQ(Left(2), (std::vector<int>{2500, 3500}));
    EXPECT_EQ(mixer.SetFrequency(id, 99), -1);
    EXPECT_EQ(mixer.SetFrequency(id, 200001), -1);
}

TEST_F(MixerTest, StepsLongerThanTheRestWrapIntoTheNextRound) {
    const int id = Make16({0, 1000, 2000});
    mixer.SetFrequency(id, 88200);
    mixer.Play(id, true);
    // Positions run 0, 2, then 4 - 3 = 1, then 3 - 3 = 0. The overshoot is carried into the next
    // round; starting each round at 0 would lose the 1000s.
    EXPECT_EQ(Left(6), (std::vector<int>{0, 2000, 1000, 0, 2000, 1000}));
    mixer.SetFrequency(id, 132300);
    // 132300 is a step of three, the whole buffer, so every frame lands on frame 0 again.
    EXPECT_EQ(Left(3), (std::vector<int>{0, 0, 0}));
    // A single play that steps past the end stops there.
    mixer.Stop(id);
    mixer.SetPosition(id, 2);
    mixer.SetFrequency(id, 88200);
    mixer.Play(id, false);
    // Byte 2 is frame 1, worth 1000. The next step reaches 3, the end of the buffer, and a single
    // play doesn't wrap.
    EXPECT_EQ(Left(3), (std::vector<int>{1000, 0, 0}));
    int status = 1;
    mixer.Status(id, &status);
    EXPECT_EQ(status, 0);
}

TEST_F(MixerTest, BufferAtAnotherRateIsResampledToTheOutputRate) {
    const int id = Make16({0, 1000, 2000, 3000, 4000, 5000, 6000, 7000}, 1, 22050);
    mixer.Play(id, false);
    EXPECT_EQ(Left(4), (std::vector<int>{0, 500, 1000, 1500}));
}

TEST_F(MixerTest, VolumeAttenuatesInHundredthsOfADecibel) {
    struct Case {
        int volume;
        double factor;
    };
    // The factor is 10 to the power volume / 2000: -600 gives 10^-0.3 = 0.501187. At -10000 a
    // sample of 10000 would be 0.1, which the tolerance of 1 counts as silence.
    for (Case c : {Case{0, 1.0}, Case{-600, 0.501187}, Case{-2000, 0.1}, Case{-10000, 0.0}}) {
        const int id = Make16({10000, -10000});
        ASSERT_EQ(mixer.SetVolume(id, c.volume), 0);
        int v = 1;
        mixer.GetVolume(id, &v);
        EXPECT_EQ(v, c.volume);
        mixer.Play(id, false);
        const auto l = Left(2);
        EXPECT_NEAR(l[0], 10000 * c.factor, 1.0) << c.volume;
        EXPECT_NEAR(l[1], -10000 * c.factor, 1.0) << c.volume;
        mixer.Release(id);
    }
    const int id = Make16({1});
    EXPECT_EQ(mixer.SetVolume(id, 1), -1);
    EXPECT_EQ(mixer.SetVolume(id, -10001), -1);
}

TEST_F(MixerTest, EightBitAndStereoFormatsMixIntoStereo) {
    // 8-bit unsigned stereo: 0x80 is silence.
    const int id = mixer.Create({2, 44100, 8}, 4);
    LockedRegion r;
    ASSERT_EQ(mixer.Lock(id, 0, 4, &r), 0);
    const uint8_t bytes[4] = {0x90, 0x70, 0xFF, 0x00};
    std::memcpy(r.first, bytes, 4);
    mixer.Unlock(id, r);
    mixer.Play(id, false);
    const auto& out = device.Advance(2);
    // Each byte becomes (b - 0x80) * 256, so 0x90 gives 0x1000 and 0x00 gives -0x8000. The highest
    // byte reaches only 0x7F00.
    EXPECT_EQ(out, (std::vector<int16_t>{0x10 << 8, -(0x10 << 8), 0x7F << 8, -0x8000}));
    // Mono goes to both sides.
    const int mono = Make16({1234});
    mixer.Play(mono, false);
    EXPECT_EQ(device.Advance(1), (std::vector<int16_t>{1234, 1234}));
}

TEST_F(MixerTest, LoudVoicesAddAndClip) {
    const int a = Make16({30000, -30000, 100});
    const int b = Make16({30000, -30000, 200});
    mixer.Play(a, false);
    mixer.Play(b, false);
    // 60000 and -60000 are held at the 16-bit limits; wrapping would flip their sign. The third
    // frame, 100 + 200, shows that sums in range are untouched.
    EXPECT_EQ(Left(3), (std::vector<int>{32767, -32768, 300}));
}

TEST_F(MixerTest, BadFormatsAndUnknownIdsAreRefused) {
    EXPECT_EQ(mixer.Create({3, 44100, 16}, 600), -1);
    EXPECT_EQ(mixer.Create({2, 44100, 24}, 600), -1);
    EXPECT_EQ(mixer.Create({2, 50, 16}, 600), -1);
    EXPECT_EQ(mixer.Create({2, 44100, 16}, 3), -1) << "less than one frame";
    EXPECT_EQ(mixer.Play(999, false), -1);
    EXPECT_EQ(mixer.Duplicate(999), -1);
    EXPECT_EQ(mixer.Release(999), -1);
    int v;
    EXPECT_EQ(mixer.Status(999, &v), -1);
    // A refused Create must leave nothing behind.
    EXPECT_EQ(mixer.BufferCount(), 0);
}

TEST(MixerThreads, CallersAndTheOutputThreadTakeTurns) {
    Mixer mixer;
    const int id = mixer.Create({1, 44100, 16}, 64);
    mixer.Play(id, true);
    std::atomic<bool> stop{false};
    std::thread output([&] {
        std::vector<int16_t> out(256 * 2);
        while (!stop) mixer.Mix(out.data(), 256);
    });
    // Ends the output thread however the test leaves this scope: a failed
    // assertion returns early, and a thread still joinable there would end
    // the whole program.
    struct StopOutput {
        std::atomic<bool>& stop;
        std::thread& output;
        ~StopOutput() {
            // The flag has to be set before the join, or the output loop would never end.
            stop = true;
            test::WaitGuard guard("the mixer's output thread to end");
            output.join();
        }
    };
    // Every write lands whole: the output never sees a half-written lock.
    {
        const StopOutput stopOutput{stop, output};
        for (int round = 0; round < 200; ++round) {
            LockedRegion r;
            ASSERT_EQ(mixer.Lock(id, 0, 64, &r), 0);
            // The lock covers the whole 64-byte buffer from offset 0, so it comes in one piece and
            // r.first alone takes all 32 samples.
            for (int i = 0; i < 32; ++i) reinterpret_cast<int16_t*>(r.first)[i] = int16_t(round);
            ASSERT_EQ(mixer.Unlock(id, r), 0);
            mixer.SetVolume(id, -(round % 50));
            mixer.SetFrequency(id, 22050 + round);
        }
    }
    // The output thread has been joined by now, so this thread may mix. Without this reset the
    // last round's volume of -49 would weaken the samples. The buffer then holds 199 throughout,
    // so the position of the cursor doesn't matter.
    mixer.SetVolume(id, 0);
    mixer.SetFrequency(id, 0);
    std::vector<int16_t> out(8);
    mixer.Mix(out.data(), 4);
    EXPECT_EQ(out, std::vector<int16_t>(8, 199));
}

TEST(SdlAudioDevice, OpensOnTheDummyDriver) {
    // SDL reads this variable when its audio starts, so it must be set before the device is
    // opened. The dummy driver needs no sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto device = OpenSdlAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Caps().driver, "dummy");
    EXPECT_EQ(device->Caps().rate, 44100);
    const int id = device->GetMixer().Create({2, 22050, 16}, 4096);
    EXPECT_EQ(device->GetMixer().Play(id, true), 0);
    // The device goes away while its voice is still looping.
    device.reset();
}

TEST(AudioMode, ManualModeOpensTheManualDevice) {
    SetManualAudioMode(true);
    auto device = OpenAudioDevice();
    ASSERT_NE(dynamic_cast<ManualAudioDevice*>(device.get()), nullptr);
    EXPECT_EQ(device->Caps().driver, "manual");
}

}  // namespace
}  // namespace vorn::audio
