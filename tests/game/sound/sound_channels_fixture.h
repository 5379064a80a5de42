// The sound channels over the media library's sound handles with the mixer in
// manual mode: entries written as files under a temporary "Data" folder and
// rows of an in-memory system database; a recording MIDI binding.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/game_ini.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/data/database.h"
#include "game/sound/midi_library.h"
#include "game/sound/sound_channels.h"
#include "media/sound/sound_play.h"
#include "tests/media/sound/playback_support.h"
#include "tests/support/report_recorder.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {

// The MIDI calls the channels make, in order: "name arg,arg".
std::vector<std::string>& MidiCalls();
// Fills the binding's table with recording entry points.
void InstallFakeMidi();

struct SoundRow {
    std::string file;
    int32_t volume = 0, frequency = 0, column3 = 0;
};

class SoundChannelsTest : public ManualSound {
protected:
    void SetUp() override;
    void TearDown() override;

    // Rows of type kind + 1 (system database), replacing the old ones.
    void SetRows(int kind, const std::vector<SoundRow>& rows);
    // A short tone as a WAVE file below Data.
    void WriteWave(const std::string& name, int frames = 4410);
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes);

    // The volume the handle's buffer plays at, in hundredths of a decibel.
    static int BufferVolume(int handle);
    // The rate, in Hz, the handle's first buffer plays at.
    static int BufferFrequency(int handle);
    static int Attenuation(int volume) { return SoundVolumeAttenuation(volume); }
    void Update(int times = 1) {
        for (int i = 0; i < times; ++i) ch().UpdateSoundChannels();
    }
    static SoundChannels& ch() { return GameSoundChannels(); }
    void Play(int kind, int32_t id, int32_t fade = 0, int32_t start = 0) { ch().PlayGameSound({kind, id, fade, start}); }

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<ScopedCwd> cwd;
    std::unique_ptr<ReportRecorder> reports;
    int savedSeAndBgm = 3;
};

}  // namespace vorn::test
