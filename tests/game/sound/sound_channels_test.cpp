/*
 * Drives the sound channels request by request and update by update, and checks handles, buffer
 * volumes, queue and recorded MIDI calls after each step. A request loads the entry and sets up a
 * fade or a queued delay; UpdateSoundChannels then carries it out one step at a time. A fade of n
 * frames has a total of T = n + 1 and a counter c that starts at T, so the first update still
 * plays the starting volume and the one that finds c at 0 finishes. The updates do not move the
 * mixer on, so a sound reaches its end only through Run.
 */
#include <gtest/gtest.h>

#include "game/core/game_services.h"
#include "media/media.h"
#include "platform/text/text.h"
#include "tests/game/sound/sound_channels_fixture.h"
#include "tests/support/sound/sound_fixtures.h"

namespace vorn::test {
namespace {

// -100 dB in hundredths of a decibel, the volume a wave has while its share of the fade is still
// 0.
constexpr int kSilent = -10000;

// Fade 0 gives T = 1. The first update has c = 1: the new BGM gets 100 x 0 / 1 and the old one 100
// x 1 / 1. The second has c = 0, which brings the new one to full volume and frees the old one;
// the counter then rests at -1, meaning no fade is under way.
TEST_F(SoundChannelsTest, BgmFadeZeroIsSilentThenFullAndReleasesTheOldAtTheSecondUpdate) {
    WriteWave("a.wav");
    WriteWave("b.wav");
    SetRows(kSoundBgm, {{"a.wav"}, {"b.wav"}});
    Play(kSoundBgm, 0);
    Update(3);
    const int old = ch().EntryHandle(kSoundBgm, 0);
    ASSERT_GT(old, 0);
    EXPECT_EQ(BufferVolume(old), Attenuation(100));
    EXPECT_EQ(CheckSoundPlaying(old), 1);

    Play(kSoundBgm, 1);
    const int now = ch().EntryHandle(kSoundBgm, 1);
    ASSERT_GT(now, 0);
    EXPECT_EQ(MainInterpreter().currentBgm, 1);
    Update();
    EXPECT_EQ(BufferVolume(now), kSilent) << "first update: the new BGM still silent";
    EXPECT_EQ(BufferVolume(old), Attenuation(100)) << "and the old one at full volume";
    Update();
    EXPECT_EQ(BufferVolume(now), Attenuation(100));
    EXPECT_EQ(CheckSoundPlaying(old), -1) << "released at the second update";
    EXPECT_EQ(ch().EntryHandle(kSoundBgm, 0), 0);
    EXPECT_EQ(ch().fadeCounter[0], -1);
    EXPECT_EQ(CheckSoundPlaying(now), 1);
}

TEST_F(SoundChannelsTest, StoppingOverThirtyFramesLowersLinearlyAndReleasesAtZero) {
    WriteWave("a.wav");
    SetRows(kSoundBgm, {{"a.wav", 80}});
    MainInterpreter().volumes[0] = 50;  // master: 80 x 50 / 100 = 40
    Play(kSoundBgm, 0);
    Update(2);
    const int h = ch().EntryHandle(kSoundBgm, 0);
    ASSERT_EQ(BufferVolume(h), Attenuation(40));
    Play(kSoundBgm, -1, 30);
    EXPECT_EQ(MainInterpreter().currentBgm, -1);
    // Fade 30 gives T = 31, and the integer division is part of what is checked: 40 at c = 31, 20
    // at c = 16 (640 / 31) and 1 at c = 1. The sound must still be playing at that last audible
    // step; only the next update releases it.
    for (int c = 31; c >= 1; --c) {
        Update();
        ASSERT_EQ(BufferVolume(h), Attenuation(40 * c / 31)) << "counter " << c;
        ASSERT_EQ(CheckSoundPlaying(h), 1);
    }
    Update();
    EXPECT_EQ(CheckSoundPlaying(h), -1) << "released when the counter reached 0";
    EXPECT_EQ(ch().CountLoadedSounds(), 0);
}

TEST_F(SoundChannelsTest, RequestingTheCurrentBgmDoesNothingWhateverTheFadeOrStart) {
    WriteWave("a.wav");
    SetRows(kSoundBgm, {{"a.wav"}});
    Play(kSoundBgm, 0);
    Update(2);
    // The id equals the current one, so the new fade and start time are dropped: the counter stays
    // at -1 and the volume stays full.
    Play(kSoundBgm, 0, 60, 500);
    EXPECT_EQ(ch().fadeCounter[0], -1);
    EXPECT_EQ(BufferVolume(ch().EntryHandle(kSoundBgm, 0)), Attenuation(100));
}

// The total shows how the fade was taken: -50 and -7 become 0 and give 1, while 4 gives 5. The id
// 0xFFFF is treated as -1, so it stops the sound instead of being looked up as a row.
TEST_F(SoundChannelsTest, NegativeFadeCountsAsZeroAnd0xFFFFStops) {
    WriteWave("a.wav");
    SetRows(kSoundBgm, {{"a.wav"}});
    SetRows(kSoundBgs, {{"a.wav"}});
    Play(kSoundBgm, 0, -50);
    EXPECT_EQ(ch().fadeTotal[0], 1);
    Play(kSoundBgs, 0, -7);
    EXPECT_EQ(ch().fadeTotal[1], 1);
    Play(kSoundBgs, 0xFFFF, 4);
    EXPECT_EQ(MainInterpreter().currentBgs, -1);
    EXPECT_EQ(ch().fadeTotal[1], 5);
}

TEST_F(SoundChannelsTest, BgsCrossFadesAndStops) {
    WriteWave("wind.wav");
    WriteWave("rain.wav");
    SetRows(kSoundBgs, {{"wind.wav"}, {"rain.wav", 60, 200, 0}});
    Play(kSoundBgs, 0, 1);
    const int wind = ch().EntryHandle(kSoundBgs, 0);
    Update(3);
    EXPECT_EQ(BufferVolume(wind), Attenuation(100));
    // Both sounds share one counter with T = 2. At c = 2 wind has 100 and rain 0, at c = 1 they
    // have 50 and 30, and at c = 0 wind is released and rain reaches its row's volume of 60.
    Play(kSoundBgs, 1, 1);
    const int rain = ch().EntryHandle(kSoundBgs, 1);
    EXPECT_EQ(ch().speed[1], 200);
    Update();
    EXPECT_EQ(BufferVolume(wind), Attenuation(100));
    EXPECT_EQ(BufferVolume(rain), kSilent);
    Update();
    EXPECT_EQ(BufferVolume(wind), Attenuation(50));
    EXPECT_EQ(BufferVolume(rain), Attenuation(30));
    Update();
    EXPECT_EQ(CheckSoundPlaying(wind), -1);
    EXPECT_EQ(BufferVolume(rain), Attenuation(60));
    // No fade is given, so T = 1 and two updates are enough to release the sound.
    Play(kSoundBgs, -1);
    Update(2);
    EXPECT_EQ(CheckSoundPlaying(rain), -1);
    EXPECT_EQ(ch().CountLoadedSounds(), 0);
    // Any other negative id stops the background sound too.
    Play(kSoundBgs, 0, 1);
    const int again = ch().EntryHandle(kSoundBgs, 0);
    Update(3);
    Play(kSoundBgs, -5);
    EXPECT_EQ(MainInterpreter().currentBgs, -1);
    Update(2);
    EXPECT_EQ(CheckSoundPlaying(again), -1);
    EXPECT_EQ(ch().CountLoadedSounds(), 0);
}

// A queued effect starts at the update that finds its delay used up: delay 0 at the first, delay
// 10 at the eleventh. Until then its handle is loaded and answers 0, not -1.
TEST_F(SoundChannelsTest, EffectDelaysZeroAndTenStartAtTheFirstAndEleventhUpdate) {
    WriteWave("bell.wav", 44100);
    WriteWave("door.wav", 44100);
    SetRows(kSoundSe, {{"bell.wav"}, {"door.wav"}});
    Play(kSoundSe, 0, 0);
    Play(kSoundSe, 1, 10);
    const int bell = ch().EntryHandle(kSoundSe, 0), door = ch().EntryHandle(kSoundSe, 1);
    EXPECT_EQ(CheckSoundPlaying(bell), 0);
    Update();
    EXPECT_EQ(CheckSoundPlaying(bell), 1);
    for (int u = 2; u <= 10; ++u) {
        Update();
        ASSERT_EQ(CheckSoundPlaying(door), 0) << "update " << u;
    }
    Update();
    EXPECT_EQ(CheckSoundPlaying(door), 1);
    EXPECT_TRUE(ch().seQueueHandles.empty()) << "value 0: kept loaded, off the queue";
    EXPECT_EQ(ch().CountLoadedSounds(), 2);
}

// Effects are off in three ways: a SEandBGM of 2 or of 0, or a master volume of 0 for effects. In
// each case the request must end before loading, so that neither a handle nor a queue entry is
// left behind.
TEST_F(SoundChannelsTest, EffectsThatSoundNotAreNeitherLoadedNorQueued) {
    WriteWave("bell.wav");
    SetRows(kSoundSe, {{"bell.wav"}});
    struct Case {
        int seAndBgm, master;
    } cases[] = {{2, 100}, {0, 100}, {3, 0}};
    for (const Case& c : cases) {
        SEandBGM = c.seAndBgm;
        MainInterpreter().volumes[2] = c.master;
        Play(kSoundSe, 0);
        EXPECT_EQ(ch().EntryHandle(kSoundSe, 0), 0) << c.seAndBgm << " " << c.master;
        EXPECT_TRUE(ch().seQueueHandles.empty());
    }
}

TEST_F(SoundChannelsTest, StopAllStopsEveryEffectWhenItsDelayIsOverAndEmptiesTheQueue) {
    WriteWave("a.wav", 44100);
    WriteWave("b.wav", 44100);
    SetRows(kSoundSe, {{"a.wav", 0, 0, 1}, {"b.wav"}});
    Play(kSoundSe, 0);
    Play(kSoundSe, 1);
    // Id -1 is queued like an effect and waits for its own delay: with 2 it acts at the third
    // update, after both sounds have started at the first. The request after it would start at the
    // sixth, but is dropped with the queue.
    Play(kSoundSe, -1, 2);
    Play(kSoundSe, 1, 5);
    const int a = ch().EntryHandle(kSoundSe, 0), b = ch().EntryHandle(kSoundSe, 1);
    Update(2);
    EXPECT_EQ(CheckSoundPlaying(a), 1);
    EXPECT_EQ(CheckSoundPlaying(b), 1);
    Update();
    // 0, not -1: the effect is stopped but stays loaded, although its row's last value is 1. That
    // value takes effect through the queue, which is now empty.
    EXPECT_EQ(CheckSoundPlaying(a), 0);
    EXPECT_EQ(CheckSoundPlaying(b), 0);
    EXPECT_TRUE(ch().seQueueHandles.empty()) << "the later request went with the queue";
    Update(10);
    EXPECT_EQ(CheckSoundPlaying(b), 0);
}

// With a positive last column the effect stays in the queue after it has started, and later
// updates watch it. While it plays they leave it alone; the first update after its end deletes the
// handle and the queue entry. The 441 frames last 10 ms, so a few runs of the mixer are enough.
TEST_F(SoundChannelsTest, AnEffectWithAPositiveValueIsUnloadedAfterItPlayed) {
    WriteWave("a.wav", 441);
    SetRows(kSoundSe, {{"a.wav", 0, 0, 1}});
    Play(kSoundSe, 0);
    const int a = ch().EntryHandle(kSoundSe, 0);
    Update();
    EXPECT_EQ(CheckSoundPlaying(a), 1);
    Update();
    EXPECT_EQ(ch().EntryHandle(kSoundSe, 0), a) << "still playing";
    Run(3);  // the mixer plays it to its end
    Update();
    EXPECT_EQ(ch().EntryHandle(kSoundSe, 0), 0);
    EXPECT_EQ(CheckSoundPlaying(a), -1);
    EXPECT_TRUE(ch().seQueueHandles.empty());
}

TEST_F(SoundChannelsTest, Mp3EntriesStaySilentWithoutABoxAndAreNotQueued) {
    WriteBytes("song.mp3", SilentMp3(20, 2));
    WriteBytes("id3.mp3", {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0});
    SetRows(kSoundBgm, {{"song.mp3"}});
    SetRows(kSoundSe, {{"id3.mp3"}});
    WriteWave("b.wav", 44100);
    SetRows(kSoundBgs, {{"b.wav"}});
    Play(kSoundBgs, 0);
    Play(kSoundBgm, 0);
    // -1 marks an entry refused as MP3, unlike 0 for one that is not loaded. It must not become
    // the current handle, and the current BGM falls back to -1.
    EXPECT_EQ(ch().EntryHandle(kSoundBgm, 0), -1);
    EXPECT_EQ(MainInterpreter().currentBgm, -1);
    EXPECT_EQ(ch().currentHandle[0], 0);
    Play(kSoundSe, 0);
    EXPECT_EQ(ch().EntryHandle(kSoundSe, 0), -1);
    EXPECT_TRUE(ch().seQueueHandles.empty()) << "its -1 would stop every effect";
    Update(3);
    EXPECT_EQ(CheckSoundPlaying(ch().currentHandle[1]), 1) << "the BGS plays on";
    EXPECT_TRUE(reports->errorBoxes().empty());
}

// The files hold at most two bytes, fewer than the three of an "ID3" tag, and two of them begin
// like a tag or an MPEG frame. A check that looked at further bytes without testing the size would
// read past the end. The names end in .wav, so the contents alone have to decide.
TEST_F(SoundChannelsTest, TheMp3SniffReadsNothingPastAShortFile) {
    // Refused as MP3, or not a sound the library reads: no handle either way.
    const std::vector<std::vector<uint8_t>> cases = {{0xFF}, {'I', 'D'}, {0xFF, 0xFB}, {}};
    int row = 0;
    std::vector<SoundRow> rows;
    for (const auto& bytes : cases) {
        const std::string name = "s" + std::to_string(row++) + ".wav";
        WriteBytes(name, bytes);
        rows.push_back({name});
    }
    SetRows(kSoundSe, rows);
    for (int i = 0; i < row; ++i) {
        ch().LoadSoundEntry(kSoundSe, i);
        // Accepts both -1 for an MP3 and 0 for a file that could not be loaded.
        EXPECT_LE(ch().EntryHandle(kSoundSe, i), 0) << i;
    }
    EXPECT_TRUE(reports->errorBoxes().empty());
}

TEST_F(SoundChannelsTest, AMissingFileShowsTheBoxOncePerAttempt) {
    SetRows(kSoundBgm, {{"gone.wav"}, {""}});
    Play(kSoundBgm, 0);
    ASSERT_EQ(reports->errorBoxes().size(), 1u);
    EXPECT_EQ(reports->errorBoxes()[0].line1, text::Sjis("音声ファイル読み込みエラー"));
    EXPECT_EQ(reports->errorBoxes()[0].line2, text::Sjis("ｼｽﾃﾑDBﾀｲﾌﾟ1-0:Data\\gone.wav が見つかりません\n"));
    EXPECT_EQ(MainInterpreter().currentBgm, -1);
    // A failed load leaves the current BGM at -1, so the same id is not skipped as already playing
    // and the box comes again.
    Play(kSoundBgm, 0);
    EXPECT_EQ(reports->errorBoxes().size(), 2u) << "the entry stays unloaded, so it is tried again";
    ch().LoadSoundEntry(kSoundBgm, 0);
    EXPECT_EQ(reports->errorBoxes().size(), 3u);
    Play(kSoundBgm, 1);
    EXPECT_EQ(reports->errorBoxes().size(), 3u) << "an empty name shows nothing";
}

// An id past the rows is no error but acts as a request for silence: id 7 with a single row sets
// the current BGM to -1 and lets the old one fade out. Effects with such ids must not reach the
// queue, and a negative id given to LoadSoundEntry loads nothing.
TEST_F(SoundChannelsTest, IdsPastTheRowsLoadNothingAndReportNothing) {
    WriteWave("a.wav");
    SetRows(kSoundBgm, {{"a.wav"}});
    SetRows(kSoundSe, {{"a.wav"}});
    Play(kSoundBgm, 0);
    Play(kSoundBgm, 7);
    EXPECT_EQ(MainInterpreter().currentBgm, -1);
    Play(kSoundBgs, 3);
    Play(kSoundSe, 99);
    ch().LoadSoundEntry(kSoundSe, -5);
    EXPECT_TRUE(ch().seQueueHandles.empty());
    EXPECT_TRUE(reports->errorBoxes().empty());
    Update(3);
    EXPECT_EQ(ch().CountLoadedSounds(), 0) << "the old BGM faded out and went";
}

// With SEandBGM at 1 the ids are still stored, and -3 is still turned into -1, but no file is
// loaded, neither by a request nor by LoadSoundEntry.
TEST_F(SoundChannelsTest, MusicOffOnlyRemembersTheIds) {
    WriteWave("a.wav");
    SetRows(kSoundBgm, {{"a.wav"}});
    SEandBGM = 1;
    Play(kSoundBgm, 0);
    Play(kSoundBgs, -3);
    EXPECT_EQ(MainInterpreter().currentBgm, 0);
    EXPECT_EQ(MainInterpreter().currentBgs, -1);
    EXPECT_EQ(ch().EntryHandle(kSoundBgm, 0), 0);
    ch().LoadSoundEntry(kSoundBgm, 0);
    EXPECT_EQ(ch().EntryHandle(kSoundBgm, 0), 0);
}

TEST_F(SoundChannelsTest, AVolumeWrittenThroughTheSystemVariablesGlidesFromThePreviousVolume) {
    WriteWave("a.wav");
    SetRows(kSoundBgm, {{"a.wav"}});
    Play(kSoundBgm, 0);
    Update(2);
    const int h = ch().EntryHandle(kSoundBgm, 0);
    // The glide has T = 2 and starts from the volume in force, so the updates give 100, 75 and 50.
    ch().StartVolumeChange(0, 50);
    Update();
    EXPECT_EQ(BufferVolume(h), Attenuation(100));
    Update();
    EXPECT_EQ(BufferVolume(h), Attenuation(75));
    Update();
    EXPECT_EQ(BufferVolume(h), Attenuation(50));
    // Written every frame, as a game fades by hand: never a silent frame.
    for (int v = 48; v >= 20; v -= 2) {
        ch().StartVolumeChange(0, v);
        Update();
        // A new write restarts the glide before the last one has finished, so the update plays the
        // volume it starts from, which is never below the new target. A fade that began at 0
        // instead would be heard as a gap at each write.
        ASSERT_GE(BufferVolume(h), Attenuation(v)) << v;
    }
    EXPECT_EQ(ch().volume[0], 20);
}

// At most 30 effects stay loaded. Effect 0 is the oldest but is playing, so loading number 30
// drops effect 1, and loading number 31 drops effect 2. All rows name the same file, yet each has
// a handle of its own and counts separately.
TEST_F(SoundChannelsTest, PastThirtyEffectsTheOldestIdleOneIsUnloaded) {
    std::vector<SoundRow> rows;
    for (int i = 0; i < 32; ++i) rows.push_back({"e.wav"});
    WriteWave("e.wav", 44100);
    SetRows(kSoundSe, rows);
    Play(kSoundSe, 0);  // queued: stays
    Update();
    for (int i = 1; i < 30; ++i) ch().LoadSoundEntry(kSoundSe, i);
    EXPECT_EQ(ch().CountLoadedSounds(), 30);
    ch().LoadSoundEntry(kSoundSe, 30);
    EXPECT_EQ(ch().CountLoadedSounds(), 30);
    EXPECT_NE(ch().EntryHandle(kSoundSe, 0), 0) << "playing";
    EXPECT_EQ(ch().EntryHandle(kSoundSe, 1), 0) << "the oldest idle one";
    EXPECT_EQ(ch().loadedSeCount, 30);
    ch().LoadSoundEntry(kSoundSe, 31);
    EXPECT_EQ(ch().EntryHandle(kSoundSe, 2), 0);
    EXPECT_NE(ch().EntryHandle(kSoundSe, 31), 0);
}

// Unloading answers whether something was deleted. It refuses the current BGM, an id of -1 and an
// entry that was never loaded; a second call for the same entry answers false because the first
// emptied it.
TEST_F(SoundChannelsTest, UnloadKeepsTheCurrentMusicAndRefusesWhatIsNotLoaded) {
    WriteWave("a.wav");
    SetRows(kSoundBgm, {{"a.wav"}, {"a.wav"}});
    Play(kSoundBgm, 0);
    ch().LoadSoundEntry(kSoundBgm, 1);
    EXPECT_FALSE(ch().UnloadSoundEntry(kSoundBgm, 0)) << "the current BGM";
    EXPECT_FALSE(ch().UnloadSoundEntry(kSoundBgm, -1));
    EXPECT_FALSE(ch().UnloadSoundEntry(kSoundBgs, 0));
    const int h = ch().EntryHandle(kSoundBgm, 1);
    EXPECT_TRUE(ch().UnloadSoundEntry(kSoundBgm, 1));
    EXPECT_EQ(CheckSoundPlaying(h), -1);
    EXPECT_FALSE(ch().UnloadSoundEntry(kSoundBgm, 1));
}

// The answer comes from the ending of the current BGM's file name, in upper or lower case, so none
// of the files has to exist. "ogg.wav" shows that "ogg" elsewhere in the name does not count. An
// id past the rows, or the BGS channel, gives 0.
TEST_F(SoundChannelsTest, OggEntriesAnswerTheTotalTimeCorrection) {
    SetRows(kSoundBgm, {{"a.ogg"}, {"b.OGG"}, {"c.wav"}, {"ogg.wav"}});
    MainInterpreter().currentBgm = 1;
    EXPECT_EQ(ch().GetCurrentBgmFlagValue(0), -1000) << "before the lists are built";
    ch().PrepareSoundLists();
    for (int id = 0; id < 4; ++id) {
        MainInterpreter().currentBgm = id;
        EXPECT_EQ(ch().GetCurrentBgmFlagValue(0), id < 2 ? -1000 : 0) << id;
    }
    MainInterpreter().currentBgm = 9;
    EXPECT_EQ(ch().GetCurrentBgmFlagValue(0), 0);
    EXPECT_EQ(ch().GetCurrentBgmFlagValue(1), 0);
}

TEST_F(SoundChannelsTest, MidiBgmPlaysThroughTheBindingAndFades) {
    MidiAvailableFlag = 1;
    WriteBytes("town.mid", MidiFile({{60, 100}}));
    WriteWave("a.wav");
    SetRows(kSoundBgm, {{"a.wav"}, {"town.mid", 80, 150}, {"lost.MID"}});
    Play(kSoundBgm, 1, 1, 250);
    // The box is about row 2, though row 1 was requested: the first BGM request also reads the
    // other MIDI files of the list.
    ASSERT_EQ(reports->errorBoxes().size(), 1u);
    EXPECT_EQ(reports->errorBoxes()[0].line1, text::Sjis("MIDI読み込みエラー"));
    EXPECT_EQ(reports->errorBoxes()[0].line2, text::Sjis("MIDIファイル Type1-2:Data\\lost.MID が見つかりません\n"));
    // Row 1 goes into list 2, one above its id. The volume is set to silence, (0 - 100) x 25 =
    // -2500, before Play, so nothing is heard ahead of the fade. The row's speed of 150 becomes a
    // tempo depth of 25, and the start time of 250 is passed on unchanged.
    EXPECT_EQ(MidiCalls(), (std::vector<std::string>{"ReadList 1,1,2", "MasterVolume -2500", "TempoDepth 25",
                                                     "Play 1,2,250"}));
    EXPECT_TRUE(ch().bgmIsMidi);
    MidiCalls().clear();
    Update(3);
    // volume 80: (80 x (T - c) / T - 100) x 25 over T = 2.
    EXPECT_EQ(MidiCalls(), (std::vector<std::string>{"MasterVolume -2500", "MasterVolume -1500", "MasterVolume -500"}));
    MidiCalls().clear();
    Update(18);
    EXPECT_EQ(MidiCalls(), (std::vector<std::string>{"TempoDepth 25"})) << "the tempo again after 20 updates";
    MidiCalls().clear();
    // A wave BGM over it: the MIDI fades out and stops.
    Play(kSoundBgm, 0, 1);
    Update(3);
    // The way out subtracts up to 100 from the volume instead of scaling it: with 80 and T = 2
    // that is 80, 30 and -20, less 100 and times 25. The last step is thus -3000, below the -2500
    // of volume 0, and Stop follows in the same update.
    EXPECT_EQ(MidiCalls(),
              (std::vector<std::string>{"MasterVolume -500", "MasterVolume -1750", "MasterVolume -3000", "Stop"}));
    EXPECT_FALSE(ch().bgmIsMidi);
    // Stopping a MIDI BGM.
    Play(kSoundBgm, 1);
    Update(2);
    MidiCalls().clear();
    Play(kSoundBgm, -1);
    Update(2);
    // The same way out with T = 1, which leaves no step in between: -500, then -3000 and Stop.
    EXPECT_EQ(MidiCalls(), (std::vector<std::string>{"MasterVolume -500", "MasterVolume -3000", "Stop"}));
    // The missing MIDI entry starts nothing.
    MidiCalls().clear();
    Play(kSoundBgm, 2);
    EXPECT_TRUE(MidiCalls().empty());
    EXPECT_EQ(ch().currentHandle[0], 0);
}

// Calls the channels through the service interface that other game code uses, with plain numbers
// for kind, id, fade and start. A channel that plays nothing answers 100 for volume and speed and
// 0 for times and frequency.
TEST_F(SoundChannelsTest, TheSeamAnswersForTheChannelsAndTheRestartClearsEverything) {
    InstallGameSound();
    WriteWave("a.wav");
    SetRows(kSoundBgm, {{"a.wav", 40, 50}});
    SetRows(kSoundSe, {{"a.wav"}});
    SoundServices& s = *Services().sound;
    EXPECT_EQ(s.CurrentVolume(0), 100) << "a fresh manager: volumes and speeds 100";
    EXPECT_EQ(s.CurrentSpeed(1), 100);
    s.PlayGameSound(0, 0, 0, 0);
    s.PlayGameSound(2, 0, 3, 0);
    EXPECT_EQ(s.PlayingEntryVolume(0), 40);
    EXPECT_EQ(s.PlayingEntryVolume(1), 100);
    EXPECT_EQ(s.CurrentVolume(0), 40);
    EXPECT_EQ(s.CurrentSpeed(0), 50);
    // The rate of the file itself; the row's 50 appears only as the speed.
    EXPECT_EQ(s.LoadedFrequency(0), 44100);
    EXPECT_EQ(s.LoadedFrequency(1), 0);
    // The BGM and the effect: an effect is loaded when it is requested, not when its delay of 3 is
    // over.
    EXPECT_EQ(s.CountLoadedSounds(), 2);
    EXPECT_EQ(s.SoundTotalTime(0), 100) << "4410 frames at 44100 Hz";
    EXPECT_EQ(s.SoundTotalTime(1), 0);
    EXPECT_EQ(s.CurrentSoundTime(0), 0);
    EXPECT_EQ(s.CurrentBgmFlagValue(0), 0);
    s.RestartSoundChannels();
    EXPECT_EQ(s.CountLoadedSounds(), 0);
    // Counts the mixer's own buffers, so a handle that was forgotten without being deleted would
    // show here.
    EXPECT_EQ(SoundMixer()->BufferCount(), 0);
    EXPECT_EQ(MainInterpreter().currentBgm, -1);
    EXPECT_TRUE(ch().seQueueHandles.empty());
    EXPECT_EQ(ch().fadeCounter[0], -1);
    // The service is global and outlives the fixture, so it is removed here for the tests that
    // follow.
    Services().sound.reset();
}

}  // namespace
}  // namespace vorn::test
