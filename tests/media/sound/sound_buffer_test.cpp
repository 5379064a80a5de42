/*
 * Checks the low-level buffer calls against a mixer that moves when the test advances it, so each
 * expected output sample can be worked out by hand. The fixture starts the device and builds
 * formats. The tests cover calls on a buffer not in use, creating over one in use, refused
 * formats, and a locked write followed through to the mixed output. A buffer has to be created
 * before the other calls accept it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "media/sound/sound_buffer.h"

namespace vorn {
namespace {

class SoundBufferLayer : public ::testing::Test {
  protected:
    void SetUp() override {
        auto device = std::make_unique<audio::ManualAudioDevice>();
        // Taken before the move: StartSoundDevice receives the ownership, and the tests still need
        // the device to call Advance.
        manual = device.get();
        ASSERT_EQ(StartSoundDevice(std::move(device)), 0);
    }
    void TearDown() override { EndSoundDevice(); }

    static SoundBufferDesc Desc(int bytes, uint16_t channels = 1, uint32_t rate = 44100, uint16_t bits = 16) {
        SoundBufferDesc d;
        d.flags = 0x80E2;
        d.bytes = bytes;
        d.format.formatTag = 1;
        d.format.channels = channels;
        d.format.samplesPerSec = rate;
        d.format.bitsPerSample = bits;
        // Bytes per frame: the defaults give 1 * 16 / 8 = 2, and so 88200 bytes per second.
        d.format.blockAlign = uint16_t(channels * bits / 8);
        d.format.avgBytesPerSec = rate * d.format.blockAlign;
        return d;
    }
    audio::ManualAudioDevice* manual = nullptr;
};

TEST_F(SoundBufferLayer, BuffersNotInUseAreRefusedByEveryOperation) {
    SoundBuffer b;
    int status = 0, position = 0, len1 = 0, len2 = 0;
    uint8_t *p1 = nullptr, *p2 = nullptr;
    EXPECT_EQ(SoundBufferPlay(&b, 0), -1);
    EXPECT_EQ(SoundBufferStop(&b), -1);
    EXPECT_EQ(SoundBufferGetStatus(&b, &status), -1);
    EXPECT_EQ(SoundBufferLock(0, &b, 2, &p1, &len1, &p2, &len2), -1);
    EXPECT_EQ(SoundBufferUnlock(&b, p1, len1, p2, len2), -1);
    EXPECT_EQ(SoundBufferSetFrequency(&b, 0), -1);
    EXPECT_EQ(SoundBufferSetVolume(&b, 0), -1);
    EXPECT_EQ(SoundBufferSetCurrentPosition(0, &b), -1);
    EXPECT_EQ(SoundBufferGetCurrentPosition(&b, &position), -1);
    EXPECT_EQ(SoundBufferRelease(&b), -1);
    SoundBuffer copy;
    EXPECT_EQ(SoundBufferDuplicate(&b, &copy), -1);
}

TEST_F(SoundBufferLayer, CreateAndDuplicateRefuseABufferInUse) {
    SoundBuffer a, b;
    ASSERT_EQ(SoundBufferCreate(&a, Desc(8)), 0);
    EXPECT_EQ(a.inUse, 1);
    EXPECT_EQ(SoundBufferCreate(&a, Desc(8)), -1);
    ASSERT_EQ(SoundBufferDuplicate(&a, &b), 0);
    EXPECT_EQ(SoundBufferDuplicate(&a, &b), -1);
    // The duplicate outlives its source: b is still in use here and needs its own release before
    // the mixer's count is 0.
    EXPECT_EQ(SoundBufferRelease(&a), 0);
    EXPECT_EQ(a.inUse, 0);
    EXPECT_EQ(a.platformBuffer, 0);
    EXPECT_EQ(SoundBufferRelease(&b), 0);
    EXPECT_EQ(SoundMixer()->BufferCount(), 0);
}

TEST_F(SoundBufferLayer, CreateRefusesFormatsThePlayerCannotPlay) {
    SoundBuffer b;
    SoundBufferDesc compressed = Desc(8);
    compressed.format.formatTag = 2;
    EXPECT_EQ(SoundBufferCreate(&b, compressed), -1);
    EXPECT_EQ(SoundBufferCreate(&b, Desc(8, 6)), -1);
    EXPECT_EQ(SoundBufferCreate(&b, Desc(8, 2, 44100, 24)), -1);
    SoundBufferDesc wrongAlign = Desc(8);
    // A mono 16-bit frame takes 2 bytes, so 3 contradicts the other fields.
    wrongAlign.format.blockAlign = 3;
    EXPECT_EQ(SoundBufferCreate(&b, wrongAlign), -1);
    EXPECT_EQ(b.inUse, 0);
}

TEST_F(SoundBufferLayer, LockWritesPlayThroughTheMixer) {
    SoundBuffer b, dup;
    ASSERT_EQ(SoundBufferCreate(&b, Desc(8)), 0);
    uint8_t *p1, *p2;
    int l1, l2;
    // Eight bytes from offset 4 of an 8-byte buffer wrap round: p1 covers bytes 4 to 7 and p2
    // bytes 0 to 3. Writing 30, 40 and then 10, 20 therefore leaves 10, 20, 30, 40 in play order.
    ASSERT_EQ(SoundBufferLock(4, &b, 8, &p1, &l1, &p2, &l2), 0);
    EXPECT_EQ(l1, 4);
    EXPECT_EQ(l2, 4);
    const int16_t values[4] = {30, 40, 10, 20};
    std::memcpy(p1, values, 4);
    std::memcpy(p2, values + 2, 4);
    ASSERT_EQ(SoundBufferUnlock(&b, p1, l1, p2, l2), 0);
    ASSERT_EQ(SoundBufferDuplicate(&b, &dup), 0);
    // Silenced, so that the output checked below is that of b alone.
    SoundBufferSetVolume(&dup, -10000);
    SoundBufferSetCurrentPosition(2, &dup);
    SoundBufferPlay(&b, 1);
    SoundBufferPlay(&dup, 0);
    int status = 0;
    ASSERT_EQ(SoundBufferGetStatus(&b, &status), 0);
    EXPECT_EQ(status & 1, 1);
    // The looping b gives its four frames and wraps to the first, each mono sample going to both
    // channels. The duplicate starts at byte 2, has three frames left and ends within these five.
    const auto& out = manual->Advance(5);
    EXPECT_EQ(out, (std::vector<int16_t>{10, 10, 20, 20, 30, 30, 40, 40, 10, 10}));
    int cursor = 0;
    SoundBufferGetCurrentPosition(&dup, &cursor);
    EXPECT_EQ(cursor, 0) << "the single play ended";
    SoundBufferGetStatus(&dup, &status);
    EXPECT_EQ(status & 1, 0);
    SoundBufferStop(&b);
    SoundBufferGetCurrentPosition(&b, &cursor);
    EXPECT_EQ(cursor, 2);
    SoundBufferSetFrequency(&b, 88200);
    SoundBufferPlay(&b, 1);
    // At twice the rate each output frame moves two source frames: from byte 2, frame 1 gives 20
    // and frame 3 gives 40.
    EXPECT_EQ(manual->Advance(2), (std::vector<int16_t>{20, 20, 40, 40}));
}

}  // namespace
}  // namespace vorn
