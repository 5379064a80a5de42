/*
 * Checks the table that hands out sound handles: how a handle is put together, when it is refused,
 * how slots are reused and what the queries answer. A handle holds a type, a check value and a
 * slot; the check value moves on with each new sound, so an old handle stops matching once its
 * slot is taken again. The table is global state, so the fixture starts a manual device before
 * each test and ends it afterwards, and the last test works without the fixture to cover the time
 * before a start.
 */
#include <gtest/gtest.h>

#include "media/base/log.h"
#include "media/sound/entries.h"
#include "media/sound/sound_data.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

class SoundTable : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(StartSoundDevice(std::make_unique<audio::ManualAudioDevice>()), 0); }
    void TearDown() override { EndSoundDevice(); }
};

TEST_F(SoundTable, NewHandlesCarryTypeCheckAndSlot) {
    const int a = AddSoundData(-1);
    const int b = AddSoundData(-1);
    // The slot fills the low 16 bits, the check value the 11 bits above and the type the bits from
    // 27 up. Both counts begin at 0 on a fresh device, so the second handle is 0x10010001.
    EXPECT_EQ(a, 0x10000000 | (0 << 16) | 0);
    EXPECT_EQ(b, 0x10000000 | (1 << 16) | 1);
    EXPECT_EQ(HandleTypeOf(a), kHandleSound);
    ASSERT_NE(GetSoundData(a), nullptr);
    EXPECT_EQ(GetSoundData(b)->check, 1);
    EXPECT_EQ(GetSoundState().liveCount, 2);
    EXPECT_EQ(GetSoundState().usedEnd, 2);
}

TEST_F(SoundTable, HandleChecksRefuseEverythingButALiveHandle) {
    const int h = AddSoundData(-1);
    // In order: a negative value, two wrong types, an empty slot, a wrong check value for a live
    // slot, the first slot past the table and the largest slot the bits can hold.
    const int cases[] = {-1, h | 0x40000000, (h & ~0x78000000) | (1 << 27), h + 1, h ^ (1 << 16), 0x10000000 | 4096,
                         0x10000000 | 0xFFFF};
    for (int bad : cases) EXPECT_EQ(GetSoundData(bad), nullptr) << std::hex << bad;
    EXPECT_NE(GetSoundData(h), nullptr);
    EXPECT_EQ(FreeSoundData(h), 0);
    EXPECT_EQ(GetSoundData(h), nullptr);
    EXPECT_EQ(FreeSoundData(h), -1);
}

TEST_F(SoundTable, FullTableRefusesTheNextSoundAndLogsIt) {
    test::TempDir dir;
    // The folder must be set before the log starts, or Log.txt would not land in the temporary
    // folder read below.
    SetStartupDirectory(dir.path());
    SetOutputLogFlagBody(1);
    StartLog();
    std::vector<int> handles;
    for (int i = 0; i < kMaxSoundHandles; ++i) {
        handles.push_back(AddSoundData(-1));
        ASSERT_GE(handles.back(), 0) << i;
    }
    EXPECT_EQ(AddSoundData(-1), -1);
    EXPECT_NE(test::ReadFile(dir.path() + "/Log.txt").find("サウンドの数が許容量を越えました"), std::string::npos);
    // A freed slot in the middle is found again once the used end is at 4096.
    ASSERT_EQ(FreeSoundData(handles[100]), 0);
    // The refused call must not use up a check value: 4096 sounds were made, so this one gets 4096
    // % 2048 = 0, not 1.
    const int again = AddSoundData(-1);
    ASSERT_GE(again, 0);
    EXPECT_EQ(HandleSlotOf(again), 100);
    // Check values wrapped after 2048 handles, so slot 100 now has check
    // 4096 % 2048 = 0 while the stale handle had 100.
    EXPECT_EQ(HandleCheckOf(again), 0);
    EXPECT_EQ(GetSoundData(handles[100]), nullptr);
    // The log flag and folder are global and would carry over into later tests.
    SetOutputLogFlagBody(0);
    SetStartupDirectory("");
}

TEST_F(SoundTable, StaleHandleOfAReusedSlotIsRefusedAfterChecksWrap) {
    const int first = AddSoundData(-1);
    ASSERT_EQ(FreeSoundData(first), 0);
    EXPECT_EQ(GetSoundState().usedEnd, 0);
    // 2048 more handles in slot 0, one after another: the check value comes
    // round to the first one's again only after all of them.
    int h = -1;
    // The first handle took check value 0 and these 2047 rounds take 1 to 2047, so the next sound
    // gets 0 again. Each free brings the used end back to 0, which keeps every new sound in slot
    // 0.
    for (int i = 1; i < 2048; ++i) {
        h = AddSoundData(-1);
        ASSERT_EQ(HandleSlotOf(h), 0);
        EXPECT_EQ(GetSoundData(first), nullptr);
        ASSERT_EQ(FreeSoundData(h), 0);
    }
    h = AddSoundData(-1);
    EXPECT_EQ(h, first) << "check values repeat from 0 after 2048";
}

TEST_F(SoundTable, UsedEndFollowsTheHighestOccupiedSlot) {
    const int a = AddSoundData(-1), b = AddSoundData(-1), c = AddSoundData(-1);
    ASSERT_EQ(FreeSoundData(b), 0);
    EXPECT_EQ(GetSoundState().usedEnd, 3);
    // Slot 1 is already empty, so the used end drops past it as well, from 3 straight to 1.
    ASSERT_EQ(FreeSoundData(c), 0);
    EXPECT_EQ(GetSoundState().usedEnd, 1) << "one past slot 0";
    ASSERT_EQ(FreeSoundData(a), 0);
    EXPECT_EQ(GetSoundState().usedEnd, 0);
    EXPECT_EQ(HandleSlotOf(AddSoundData(-1)), 0);
}

TEST_F(SoundTable, RebuildingUnderTheSameHandleKeepsItValid) {
    const int a = AddSoundData(-1);
    const int b = AddSoundData(-1);
    ASSERT_EQ(FreeSoundData(b), 0);
    // Passing a freed handle instead of -1 asks for that very slot and check value, so copies of
    // the handle held elsewhere work again.
    EXPECT_EQ(AddSoundData(b), b);
    EXPECT_NE(GetSoundData(b), nullptr);
    // Even though its delete had lowered the used end, the slot is in range.
    EXPECT_EQ(GetSoundState().usedEnd, 2);
    EXPECT_EQ(AddSoundData(a), -1) << "slot in use";
    EXPECT_EQ(AddSoundData(0x08000000), -1) << "not a sound handle";
}

TEST_F(SoundTable, CreateTypeAcceptsZeroToThree) {
    for (int t : {0, 1, 2, 3}) {
        EXPECT_EQ(SetCreateSoundType(t), 0);
        EXPECT_EQ(GetCreateSoundType(), t);
    }
    EXPECT_EQ(SetCreateSoundType(4), -1);
    EXPECT_EQ(SetCreateSoundType(-1), -1);
    // The refused values leave the last accepted one in place.
    EXPECT_EQ(GetCreateSoundType(), 3);
}

TEST_F(SoundTable, FrequencyAndLengthQueries) {
    const int h = AddSoundData(-1);
    SoundData* d = GetSoundData(h);
    d->format.samplesPerSec = 44100;
    d->format.blockAlign = 4;
    d->pcmSize = 44100 * 4;
    EXPECT_EQ(GetSoundFrequency(h), 44100);
    EXPECT_EQ(GetSoundSampleCount(h), 44100);
    EXPECT_EQ(GetSoundTotalTime(h), 1000);
    // 44099 samples at 44100 Hz last 999.98 ms.
    d->pcmSize = 44099 * 4;
    EXPECT_EQ(GetSoundTotalTime(h), 999) << "truncated, not rounded";
    // A stream's length comes from totalSamples; pcmSize still holds the old value and must no
    // longer count.
    d->isStream = 1;
    d->totalSamples = 88200;
    EXPECT_EQ(GetSoundSampleCount(h), 88200);
    EXPECT_EQ(GetSoundTotalTime(h), 2000);
    EXPECT_EQ(GetSoundFrequency(h + 1), -1);
    EXPECT_EQ(GetSoundTotalTime(h + 1), -1);
}

TEST(SoundTableWithoutDevice, EveryQueryAnswersMinusOne) {
    EXPECT_EQ(SoundMixer(), nullptr);
    EXPECT_EQ(EndSoundDevice(), -1);
    const int h = AddSoundData(-1);
    ASSERT_GE(h, 0);
    // A sound can be added without a device, but its handle is refused until one runs, so every
    // query below fails too.
    EXPECT_EQ(GetSoundData(h), nullptr);
    EXPECT_EQ(GetSoundFrequency(h), -1);
    EXPECT_EQ(GetSoundTotalTime(h), -1);
    EXPECT_EQ(GetSoundSampleCount(h), -1);
    // The start-up clears what was left.
    ASSERT_EQ(StartSoundDevice(std::make_unique<audio::ManualAudioDevice>()), 0);
    EXPECT_EQ(GetSoundState().liveCount, 0);
    // A second start is refused while a device runs, and the one end below is enough to stop it.
    EXPECT_EQ(StartSoundDevice(std::make_unique<audio::ManualAudioDevice>()), -1);
    EXPECT_EQ(EndSoundDevice(), 0);
}

}  // namespace
}  // namespace vorn
