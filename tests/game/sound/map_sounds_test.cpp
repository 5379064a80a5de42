/*
 * Checks what a map change does to loaded sounds: idle ones lose their handles, while playing ones
 * and effects still waiting in the queue keep theirs. The first test brings six entries into
 * different states, calls StopMapSounds and compares each entry with the handle it had before. The
 * second does the same with nothing loaded.
 */
#include <gtest/gtest.h>

#include "game/sound/map_sounds.h"
#include "media/media.h"
#include "tests/game/sound/sound_channels_fixture.h"

namespace vorn::test {
namespace {

TEST_F(SoundChannelsTest, AMapChangeDeletesIdleSoundsAndKeepsPlayingAndQueuedOnes) {
    WriteWave("a.wav", 44100);
    SetRows(kSoundBgm, {{"a.wav"}, {"a.wav"}});
    SetRows(kSoundBgs, {{"a.wav"}});
    SetRows(kSoundSe, {{"a.wav"}, {"a.wav"}, {"a.wav"}});
    Play(kSoundBgm, 0);
    ch().LoadSoundEntry(kSoundBgm, 1);
    ch().LoadSoundEntry(kSoundBgs, 0);
    Play(kSoundSe, 0, 0);
    ch().LoadSoundEntry(kSoundSe, 2);
    // This one update starts BGM 0 and effect 0. Effect 1 is requested after it, so its delay of
    // 10 is still whole when the map changes.
    Update();
    Play(kSoundSe, 1, 10);
    const int bgm = ch().EntryHandle(kSoundBgm, 0), idleBgm = ch().EntryHandle(kSoundBgm, 1),
              idleBgs = ch().EntryHandle(kSoundBgs, 0), playingSe = ch().EntryHandle(kSoundSe, 0),
              queuedSe = ch().EntryHandle(kSoundSe, 1), idleSe = ch().EntryHandle(kSoundSe, 2);
    for (int h : {bgm, idleBgm, idleBgs, playingSe, queuedSe, idleSe}) ASSERT_GT(h, 0);
    const int loaded = ch().CountLoadedSounds();

    StopMapSounds(ch());

    const struct {
        const char* what;
        int kind, id, handle;
        bool kept;
    } cases[] = {
        {"the playing BGM", kSoundBgm, 0, bgm, true},
        {"an idle BGM", kSoundBgm, 1, idleBgm, false},
        {"an idle BGS", kSoundBgs, 0, idleBgs, false},
        {"a playing effect", kSoundSe, 0, playingSe, true},
        {"an effect waiting for its delay", kSoundSe, 1, queuedSe, true},
        {"an idle effect", kSoundSe, 2, idleSe, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ch().EntryHandle(c.kind, c.id), c.kept ? c.handle : 0);
        // -1 means the handle is gone and 0 that it is loaded but not playing, so the queued
        // effect counts as kept before it starts.
        EXPECT_EQ(CheckSoundPlaying(c.handle) != -1, c.kept) << "deleted only when released";
    }
    EXPECT_EQ(ch().CountLoadedSounds(), loaded - 3);
    // The queued effect still plays after its delay.
    Update(11);
    EXPECT_EQ(CheckSoundPlaying(queuedSe), 1);
}

TEST_F(SoundChannelsTest, AMapChangeWithNothingLoadedDoesNothing) {
    SetRows(kSoundSe, {{"a.wav"}});
    StopMapSounds(ch());
    EXPECT_EQ(ch().CountLoadedSounds(), 0);
    // The row exists but its handle list was never built; the sweep must cope with that and not
    // build it.
    EXPECT_TRUE(ch().entryHandles[kSoundSe].empty());
}

}  // namespace
}  // namespace vorn::test
