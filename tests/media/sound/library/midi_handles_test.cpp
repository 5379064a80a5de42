// MIDI handles on the running library: the table, playing through the MIDI
// device, the end notice that reaches the window procedure, the library's
// music handle and the end of the library.
#include "media/sound/midi_handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "media/base/handle.h"
#include "media/base/lock.h"
#include "tests/media/sound/library/library_fixture.h"
#include "tests/support/sound/sound_fixtures.h"

namespace vorn {
namespace {

class MidiHandles : public test::LibrarySound {
  protected:
    void SetUp() override {
        LibrarySound::SetUp();
        ASSERT_EQ(LibraryInit(), 0);
        manual = dynamic_cast<audio::ManualAudioDevice*>(GetSoundState().device.get());
        ASSERT_NE(manual, nullptr) << "tests run the library in manual mode";
    }
    // The loudest sample of some seconds of output, a message step after
    // every hundredth of a second (the end notice reaches the window
    // procedure there).
    int Run(double seconds) {
        int peak = 0;
        for (int done = 0; done < int(seconds * 100); ++done) {
            for (int16_t v : manual->Advance(441)) peak = std::max(peak, std::abs(int(v)));
            EXPECT_EQ(ProcessMessage(), 0);
        }
        return peak;
    }
    // A song of a tenth of a second.
    int ShortSong() {
        return Add(test::MidiFile({{60, 110}}, 100000));
    }
    // The bodies run under the library lock, as the message thread runs too.
    static int Add(const test::Bytes& file) {
        return Locked(AddMidiHandle, std::span<const uint8_t>(file));
    }

    audio::ManualAudioDevice* manual = nullptr;
};

TEST_F(MidiHandles, TheTableHoldsTwoHundredFiftySixChecked) {
    EXPECT_EQ(Add(test::Bytes(64, 0x4D)), -1) << "no MIDI file";
    std::vector<int> handles;
    for (int i = 0; i < kMaxMidiHandles; ++i) {
        handles.push_back(ShortSong());
        ASSERT_GE(handles.back(), 0) << i;
        EXPECT_EQ(HandleTypeOf(handles.back()), kHandleMidi);
        EXPECT_EQ(Locked(GetMidiPlayState, handles.back()), 0);
    }
    EXPECT_EQ(ShortSong(), -1) << "every slot taken";
    const int old = handles[7];
    ASSERT_EQ(Locked(DeleteMidiBody, old), 0);
    for (int stale : {old, -1, 0, MakeHandle(kHandleSound, 0, 0)}) {
        EXPECT_EQ(Locked(GetMidiPlayState, stale), -1) << stale;
        EXPECT_EQ(Locked(StopMidiBody, stale), -1) << stale;
        EXPECT_EQ(Locked(DeleteMidiBody, stale), -1) << stale;
        EXPECT_EQ(Locked(PlayMidiBody, stale, 1), -1) << stale;
    }
    const int reused = ShortSong();
    EXPECT_EQ(HandleSlotOf(reused), HandleSlotOf(old));
    EXPECT_NE(reused, old);
    EXPECT_EQ(Locked(DeleteAllMidiBody), 0);
    EXPECT_EQ(Locked(GetMidiPlayState, reused), -1);
    EXPECT_GE(ShortSong(), 0);
}

TEST_F(MidiHandles, ASongPlayedOnceEndsByTheEndNotice) {
    const int h = ShortSong();
    ASSERT_EQ(Locked(PlayMidiBody, h, 1), 0);
    EXPECT_EQ(Locked(GetMidiPlayState, h), 1);
    EXPECT_GT(Run(0.1), 500) << "heard";
    // The notice comes once the last note has died away.
    Run(6);
    EXPECT_EQ(Locked(GetMidiPlayState, h), 0);
    EXPECT_EQ(Run(0.5), 0);
    EXPECT_EQ(Locked(UpdateMidiPlayState), 0);
}

TEST_F(MidiHandles, ARepeatingSongStartsAgainOnItsEndNotice) {
    const int h = ShortSong();
    ASSERT_EQ(Locked(PlayMidiBody, h, 3), 0);
    Run(6);
    EXPECT_EQ(Locked(GetMidiPlayState, h), 1);
    EXPECT_GT(Run(6), 500) << "played again";
    EXPECT_EQ(Locked(StopMidiBody, h), 0);
    EXPECT_EQ(Locked(GetMidiPlayState, h), 0);
    EXPECT_EQ(Run(0.5), 0) << "stopped at once";
}

TEST_F(MidiHandles, ANewSongTakesTheDeviceFromTheOldOne) {
    const int first = ShortSong(), second = ShortSong();
    ASSERT_EQ(Locked(PlayMidiBody, first, 3), 0);
    Run(0.2);
    ASSERT_EQ(Locked(PlayMidiBody, second, 1), 0);
    EXPECT_EQ(Locked(GetMidiPlayState, first), 0);
    EXPECT_EQ(Locked(GetMidiPlayState, second), 1);
    EXPECT_EQ(Locked(StopMidiBody, first), 0) << "stopping a song that does not play";
    EXPECT_EQ(Locked(GetMidiPlayState, second), 1);
    Run(6);
    EXPECT_EQ(Locked(GetMidiPlayState, second), 0) << "played once, not repeated";
}

TEST_F(MidiHandles, TheLibrarysEndStopsItsMusicAndDeletesEveryHandle) {
    const int song = ShortSong(), other = ShortSong();
    ASSERT_EQ(Locked(PlayMidiBody, song, 3), 0);
    Locked(SetLibraryMusicHandle, song);
    ASSERT_EQ(Locked(EndMusicPlayback), 0);
    EXPECT_EQ(Locked(GetMidiPlayState, song), -1) << "stopped and deleted";
    EXPECT_EQ(Locked(GetLibraryMusicHandle), 0);
    EXPECT_EQ(Run(0.5), 0);
    // A stream sound as the music: stopped and deleted the same way.
    const test::Bytes wave = test::PcmWave(2, 44100, 16, test::SampleBytes(test::Tone(44100, 2, 44100)));
    ASSERT_EQ(SetCreateSoundType(2), 0);
    const int sound = LoadSoundFromMemoryImageSingle(wave.data(), int(wave.size()), -1);
    ASSERT_EQ(PlaySoundHandle(sound, 1, 1), 0);
    Locked(SetLibraryMusicHandle, sound);
    ASSERT_EQ(Locked(EndMusicPlayback), 0);
    EXPECT_EQ(CheckSoundPlaying(sound), -1) << "stopped and deleted";
    // The library's end does it through its own slot.
    Locked(SetLibraryMusicHandle, other);
    ASSERT_EQ(LibraryEnd(), 0);
    EXPECT_EQ(Locked(GetLibraryMusicHandle), 0);
    EXPECT_EQ(Locked(GetMidiPlayState, other), -1) << "the sound device's end deletes every MIDI handle";
    EXPECT_EQ(Locked(UpdateMidiPlayState), -1);
}

}  // namespace
}  // namespace vorn
