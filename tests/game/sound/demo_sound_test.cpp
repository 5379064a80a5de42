// The generated demo's music under SDL's dummy audio driver: its BGM
// entries, the MIDI tune through the MIDI player, a cross-fade and a stop,
// with no error box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/data/common_event.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/data/game_basic_data.h"
#include "game/sound/midi_library.h"
#include "game/sound/sound_channels.h"
#include "media/media.h"
#include "media/sound/sound_data.h"
#include "media/sound/sound_play.h"
#include "platform/audio/device.h"
#include "tests/support/report_recorder.h"
#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"

namespace vorn {
namespace {

class DemoSound : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(mkgame::MakeGame(VORN_DEMO_SOURCE, dir.path(), {}, &error)) << error;
        cwd = std::make_unique<test::ScopedCwd>(dir.path());
        ASSERT_TRUE(LoadGameDat("Game.dat"));
        ASSERT_TRUE(LoadGameDatabases());
        DataFolderPath = "Data\\";
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        audio::SetManualAudioMode(Manual());
        ASSERT_EQ(InitDirectSound(), 0);
        MainInterpreter() = MainInterpreterState();
        GameSoundChannels() = SoundChannels();
    }
    void TearDown() override {
        GameSoundChannels() = SoundChannels();
        UnloadMidiDll();
        MidiLibrary().entries = {};
        MidiAvailableFlag = 0;
        EndDirectSound();
        audio::SetManualAudioMode(true);
        BasicData() = GameBasicData();
        SystemDatabase() = UserDatabase() = VariableDatabase() = Database();
        CommonEvents() = CommonEventTable();
        MainInterpreter() = MainInterpreterState();
        DataFolderPath.clear();
        cwd.reset();
    }
    virtual bool Manual() const { return false; }
    // What the start-up does for a game that declares MIDI.
    static void OpenMidi() {
        ASSERT_EQ(BasicData().Setting(kSettingMidiUse), 1);
        ASSERT_EQ(CallGGSSetDevice(BasicData().Setting(kSettingMidiDevice) == 0 ? -1 : -1000, 0), 0);
        MidiAvailableFlag = 1;
    }
    static void Update(int n) {
        for (int i = 0; i < n; ++i) GameSoundChannels().UpdateSoundChannels();
    }

    test::TempDir dir;
    std::unique_ptr<test::ScopedCwd> cwd;
    test::ReportRecorder reports;
};

TEST_F(DemoSound, TheVillageTuneCrossFadesIntoTheMidiHouseTuneAndStops) {
    ASSERT_EQ(GetSoundState().device->Caps().driver, "dummy");
    OpenMidi();
    SoundChannels& ch = GameSoundChannels();

    ch.PlayGameSound({kSoundBgm, 0, 0, 0});
    ch.PlayGameSound({kSoundBgs, 0, 0, 0});
    EXPECT_EQ(ch.bgmMidiFlags, (std::vector<int32_t>{0, 1})) << "the house tune registered as MIDI";
    const int village = ch.EntryHandle(kSoundBgm, 0), wind = ch.EntryHandle(kSoundBgs, 0);
    ASSERT_GT(village, 0);
    ASSERT_GT(wind, 0);
    Update(2);
    EXPECT_EQ(CheckSoundPlaying(village), 1);
    EXPECT_EQ(CheckSoundPlaying(wind), 1);

    // Into the house: its tune fades in over 60 frames, the village's out.
    ch.PlayGameSound({kSoundBgm, 1, 60, 0});
    ch.PlayGameSound({kSoundBgs, -1, 0, 0});
    EXPECT_TRUE(ch.bgmIsMidi);
    EXPECT_EQ(CallGGSGetStatus(0), 1);
    Update(61);  // 61 frames: the fade counts fade + 1
    EXPECT_NE(CheckSoundPlaying(village), -1) << "still fading at its last frame";
    EXPECT_EQ(CheckSoundPlaying(wind), -1) << "the wind stops indoors";
    Update(1);
    EXPECT_EQ(CheckSoundPlaying(village), -1) << "released when its fade ended";
    EXPECT_EQ(CallGGSGetStatus(0), 1);

    ch.PlayGameSound({kSoundBgm, -1, 10, 0});
    Update(10);
    EXPECT_EQ(CallGGSGetStatus(0), 1) << "fading out";
    Update(2);
    EXPECT_EQ(CallGGSGetStatus(0), 0) << "stopped";
    RestartSoundChannels();
    EXPECT_EQ(GameSoundChannels().CountLoadedSounds(), 0);
    EXPECT_TRUE(reports.errorBoxes().empty());
    EXPECT_TRUE(reports.messageBoxes().empty());
}

// The output of the manual device, the stream sounds refilled as the
// message thread does.
class DemoMusicLevel : public DemoSound {
protected:
    bool Manual() const override { return true; }
    // Decibels of the output's root mean square over `seconds`.
    static double LevelDb(double seconds) {
        auto* manual = dynamic_cast<audio::ManualAudioDevice*>(GetSoundState().device.get());
        EXPECT_NE(manual, nullptr);
        if (!manual) return 0;
        double sum = 0;
        size_t n = 0;
        for (int done = 0; done < int(seconds * 44100); done += 735) {
            for (int16_t v : manual->Advance(735)) sum += double(v) * v;
            n += 735 * 2;
            ProcessStreamSounds();
            Update(1);
        }
        return 10 * std::log10(sum / double(n) + 1e-9);
    }
};

// The village's WAVE tune and the house's MIDI tune, both entries at
// volume 70, come out of the mixer at about one loudness.
TEST_F(DemoMusicLevel, MidiAndWaveMusicAtOneVolumeSoundAlike) {
    OpenMidi();
    SoundChannels& ch = GameSoundChannels();
    ASSERT_EQ(SystemDatabase().GetDbIntValue(1, 0, 1), 70);
    ASSERT_EQ(SystemDatabase().GetDbIntValue(1, 1, 1), 70);
    ch.PlayGameSound({kSoundBgm, 0, 0, 0});
    Update(2);
    const double wave = LevelDb(8.0);
    ch.PlayGameSound({kSoundBgm, 1, 0, 0});
    Update(2);
    ASSERT_TRUE(ch.bgmIsMidi);
    const double midi = LevelDb(8.0);
    EXPECT_GT(wave, 50.0) << "the village tune is heard";
    EXPECT_NEAR(midi, wave, 3.0) << "MIDI " << midi << " dB, WAVE " << wave << " dB";
}

}  // namespace
}  // namespace vorn
