/*
 * Exercises the MIDI wrappers in both states of the binding. With a SoundFont path that does not
 * exist, each wrapper must give its fixed answer; with the player loaded, a small MIDI file is
 * read, played, silenced, stopped and started from a given time, judged by the samples the manual
 * audio device hands out. A sink collects the message boxes, so a failed load can be counted
 * instead of shown.
 */
#include "game/sound/midi_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/core/message_box.h"
#include "platform/audio/device.h"
#include "platform/text/text.h"
#include "tests/support/sound/sound_fixtures.h"

namespace vorn {
namespace {

struct Shown {
    std::string text, caption;
};

class MidiLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous = SetMessageBoxSink([this](const std::string& text, const std::string& caption, MessageBoxButtons) {
            shown.push_back({text, caption});
        });
    }
    void TearDown() override {
        // Unloading leaves the entry table filled, so it is cleared by hand. The sink captures
        // this test object and has to be replaced before the object dies.
        UnloadMidiDll();
        MidiLibrary().entries = {};
        SetMessageBoxSink(previous);
        unsetenv("VORN_SOUNDFONT");
    }
    MessageBoxSink previous;
    std::vector<Shown> shown;
};

TEST_F(MidiLibraryTest, WithoutASoundFontEveryWrapperAnswersItsFixedValue) {
    setenv("VORN_SOUNDFONT", "/nonexistent/gm.sf2", 1);
    EXPECT_EQ(CallGGSSetDevice(-1, 0), -1);
    ASSERT_EQ(shown.size(), 1u) << "the cannot-load box";
    EXPECT_EQ(shown[0].caption, text::Sjis("エラー"));
    EXPECT_EQ(shown[0].text.rfind(text::Sjis("GuruGuruSMF.dllがロードできませんでした。\n"), 0), 0u);
    EXPECT_NE(shown[0].text.find("\\GuruGuruSMF.dll\n\n"), std::string::npos);
    EXPECT_EQ(CallGGSSetDevice(-1000, 0), -1);
    EXPECT_EQ(shown.size(), 2u) << "every attempt tries to load again";
    const auto smf = test::MidiFile({{60, 100}});
    // From here on nothing tries to load, as CallGGSSetDevice did, so the number of boxes stays at
    // two to the end of the test.
    EXPECT_EQ(CallGGSLoadFile("a.mid", 0), -1);
    EXPECT_EQ(CallGGSReadMemory(smf.data(), int(smf.size()), 0), -1);
    EXPECT_EQ(CallGGSAddList("a.mid", 0, 1), -1);
    EXPECT_EQ(CallGGSReadList(smf.data(), int(smf.size()), 1, 1), -1);
    EXPECT_STREQ(CallGGSViewList(), "");
    EXPECT_EQ(CallGGSPlay(1, 1, 0), -1);
    EXPECT_EQ(CallGGSGetSMFDatas(nullptr, 0), -1);
    EXPECT_EQ(CallGGSGetStatus(0), -1);
    // The rest do nothing.
    CallGGSFlushList();
    CallGGSDeleteList(1);
    CallGGSStop();
    CallGGSPause();
    CallGGSSendReset(0);
    CallGGSMasterVolume(0);
    CallGGSTempoDepth(0);
    CallGGSPitchDepth(0);
    CallGGSAddDLS("x.dls");
    CallGGSCofigDlg(0);
    UnloadMidiDll();
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(MidiLibraryTest, AWrittenMidiFilePlaysIntoTheManualOutput) {
    audio::SetManualAudioMode(true);
    auto device = audio::OpenAudioDevice();
    auto* manual = dynamic_cast<audio::ManualAudioDevice*>(device.get());
    ASSERT_NE(manual, nullptr);
    ASSERT_EQ(CallGGSSetDevice(-1, 0), 0);
    EXPECT_TRUE(shown.empty());
    auto& entries = MidiLibrary().entries;
    EXPECT_EQ(std::count(entries.begin(), entries.end(), nullptr), 8) << "the names the player does not export";
    // The highest sample magnitude over at least the given number of frames, taken in blocks of
    // 441, which is 10 ms at 44100 Hz. Each call also moves playback on, and some steps below use
    // it only to let time pass.
    auto peak = [&](int frames) {
        int p = 0;
        for (int done = 0; done < frames; done += 441)
            for (int16_t v : manual->Advance(441)) p = std::max(p, std::abs(int(v)));
        return p;
    };
    std::vector<uint8_t> smf = test::MidiFile({{60, 110}, {64, 110}, {67, 110}, {72, 110}});
    ASSERT_EQ(CallGGSReadList(smf.data(), int(smf.size()), 1, 3), 0);
    // Wiping the buffer shows that the player keeps its own copy: list 3 still plays below, while
    // the zeroed bytes are refused for list 4.
    smf.assign(smf.size(), 0);  // the game frees its copy right away
    EXPECT_EQ(CallGGSReadList(smf.data(), int(smf.size()), 1, 4), -1) << "not a MIDI file";
    // What the game does to start a MIDI BGM: silent, its tempo, play.
    CallGGSMasterVolume(-2500);
    CallGGSTempoDepth(0);
    ASSERT_EQ(CallGGSPlay(1, 3, 0), 0);
    EXPECT_EQ(CallGGSGetStatus(0), 1);
    EXPECT_EQ(peak(4410), 0) << "-2500 is silence";
    CallGGSMasterVolume(0);
    EXPECT_GT(peak(22050), 500);
    CallGGSStop();
    EXPECT_EQ(CallGGSGetStatus(0), 0);
    EXPECT_EQ(peak(4410), 0);
    // From a start time: the last note plays; past the end nothing does.
    ASSERT_EQ(CallGGSPlay(0, 3, 0), 0);
    // 4.2 s pass here. The notes end at 2 s, so the status of 1 comes from a release that still
    // sounds.
    peak(44100 * 21 / 5);
    EXPECT_EQ(CallGGSGetStatus(0), 1) << "from the start two seconds of notes and their release";
    ASSERT_EQ(CallGGSPlay(0, 3, 1500), 0);
    EXPECT_GT(peak(4410), 500);
    // Starting at 1.5 s leaves 0.5 s of notes. With the 0.1 s above, 4.1 s pass, enough for the
    // release to end as well.
    peak(44100 * 4);
    EXPECT_EQ(CallGGSGetStatus(0), 0) << "from 1.5 s only the last note and its release";
    // 2100 ms lies past the two seconds of notes: the call still answers 0, but nothing starts.
    ASSERT_EQ(CallGGSPlay(0, 3, 2100), 0);
    EXPECT_EQ(CallGGSGetStatus(0), 0);
    EXPECT_EQ(peak(4410), 0);
    UnloadMidiDll();
    EXPECT_EQ(MidiLibrary().module, nullptr);
    EXPECT_NE(MidiLibrary().entries[0], nullptr) << "the table is not cleared";
    EXPECT_EQ(peak(4410), 0);
}

}  // namespace
}  // namespace vorn
