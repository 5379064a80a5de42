// The sound layer's own log lines: a refused rate is logged once per sound
// and rate, and each line of our own stands on a line of its own in
// "Log.txt".
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "media/base/log.h"
#include "media/sound/midi_handles.h"
#include "media/sound/sound_buffer.h"
#include "tests/media/sound/playback_support.h"
#include "tests/support/log_lines.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

using test::Bytes;

constexpr int kLogRate = 44100;

class SoundLog : public test::ManualSound {
  protected:
    void SetUp() override {
        ManualSound::SetUp();
        CaptureLog();
    }
    int Frequency(int handle, int buffer) {
        int hz = 0;
        SoundMixer()->GetFrequency(GetSoundData(handle)->buffers[size_t(buffer)].platformBuffer, &hz);
        return hz;
    }
    static size_t Refusals() { return test::CountOf(LogText(), text::Sjis("は範囲外です")); }
    int LoadWave() { return Load(wave, 0, 2); }

    Bytes wave = test::PcmWave(2, kLogRate, 16, test::SampleBytes(test::Tone(4410, 2, kLogRate)));
};

TEST_F(SoundLog, ARefusedRateIsLoggedOncePerSoundAndRate) {
    const int a = LoadWave(), b = LoadWave();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    for (int round = 0; round < 100; ++round) {
        for (int refused : {99, 200001}) {
            ASSERT_EQ(SetSoundFrequencyBody(refused, a), -1);
            for (int buffer = 0; buffer < 2; ++buffer)
                ASSERT_EQ(Frequency(a, buffer), round == 0 ? kLogRate : 22050) << "the rate it had stays";
        }
        ASSERT_EQ(SetSoundFrequencyBody(22050, a), 0);
    }
    EXPECT_EQ(Refusals(), 2u) << LogText();
    EXPECT_EQ(SetSoundFrequencyBody(99, b), -1);
    EXPECT_EQ(Refusals(), 3u) << "another sound logs its own";

    // A sound loaded after a deleted one has logged nothing yet.
    ASSERT_EQ(DeleteSoundBody(a, 0), 0);
    const int c = LoadWave();
    ASSERT_GE(c, 0);
    EXPECT_EQ(SetSoundFrequencyBody(99, c), -1);
    EXPECT_EQ(Refusals(), 4u) << LogText();
}

// A game could ask for refused rates at every frame: each of twenty distinct
// rates is logged once, however often it comes again.
TEST_F(SoundLog, EveryDistinctRefusedRateOfASoundIsLoggedOnce) {
    const int h = LoadWave();
    for (int pass = 0; pass < 3; ++pass)
        for (int hz = 300019; hz >= 300000; --hz) ASSERT_EQ(SetSoundFrequencyBody(hz, h), -1);
    EXPECT_EQ(Refusals(), 20u) << LogText();
    for (const char* rate : {"再生周波数 300000 Hz", "再生周波数 300008 Hz", "再生周波数 300019 Hz"})
        EXPECT_EQ(test::CountOf(LogText(), text::Sjis(rate)), 1u) << rate;
    EXPECT_EQ(Frequency(h, 1), kLogRate);
}

// Each line of our own ends in one line feed: no empty line after it, and
// the next line not run on.
TEST_F(SoundLog, OurLinesAreOneLineEach) {
    const Bytes nineChannels = test::EncodeVorbis(test::Tone(4410, 9, kLogRate), 9, kLogRate);
    const Bytes tooFast = test::EncodeVorbis(test::Tone(4410, 2, kLogRate), 2, kLogRate, 1, 300000);
    ASSERT_FALSE(nineChannels.empty());
    ASSERT_FALSE(tooFast.empty());
    const char* font = std::getenv("VORN_SOUNDFONT");
    const std::optional<std::string> savedFont = font ? std::optional<std::string>(font) : std::nullopt;
    const struct {
        const char* line;
        std::function<void()> cause;
    } cases[] = {
        {"再生周波数 99 Hz は範囲外です（100 から 200000 Hz まで） in SetSoundFrequency",
         [&] { EXPECT_EQ(SetSoundFrequencyBody(99, LoadWave()), -1); }},
        {"Ogg Vorbis の 9 チャンネルの音声には対応していません", [&] { EXPECT_EQ(Load(nineChannels, 2), -1); }},
        {"Ogg Vorbis のサンプリングレート 300000 Hz には対応していません", [&] { EXPECT_EQ(Load(tooFast, 2), -1); }},
        {"ＭＩＤＩデバイスのオープンに失敗しました no General MIDI SoundFont found (install timgm6mb-soundfont or "
         "set VORN_SOUNDFONT)",
         [&] {
             setenv("VORN_SOUNDFONT", "/nonexistent/none.sf2", 1);
             const Bytes song = test::MidiFile({{60, 110}});
             const int h = AddMidiHandle(song);
             EXPECT_EQ(PlayMidiBody(h, 1), -1);
             DeleteMidiBody(h);
             if (savedFont) setenv("VORN_SOUNDFONT", savedFont->c_str(), 1);
             else unsetenv("VORN_SOUNDFONT");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        StartLog();
        c.cause();
        Log("次の行\n");
        EXPECT_TRUE(test::StandsOnceAsALogLine(LogFile(), c.line));
    }
}

}  // namespace
}  // namespace vorn
