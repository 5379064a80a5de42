#include <gtest/gtest.h>

#include <algorithm>

#include "game/core/main_interpreter.h"
#include "media/media.h"
#include "tests/game/sound/sound_channels_fixture.h"
#include "tests/support/sound/ogg_pages.h"

namespace vorn::test {
namespace {

// The damaged Ogg file that crashed libvorbisfile, as the game's music and
// effect: it holds no whole page of sound, so it plays silence while the
// game runs on; the file it was cut from is heard.
TEST_F(SoundChannelsTest, AnOggFileThatCrashedVorbisfilePlaysSilence) {
    const Bytes sound = EncodeVorbis(Tone(3 * 44100, 1, 44100), 1, 44100);
    WriteBytes("whole.ogg", sound);
    WriteBytes("damaged.ogg", StrayAndCutPages(VorbisPiecesOf(sound)));
    for (const char* name : {"whole.ogg", "damaged.ogg"}) {
        SCOPED_TRACE(name);
        const bool whole = name[0] == 'w';
        SetRows(kSoundBgm, {{name}});
        SetRows(kSoundSe, {{name}});
        DeleteAllSounds(0);
        ch() = SoundChannels();
        MainInterpreter() = MainInterpreterState();
        heard.clear();
        Play(kSoundBgm, 0);
        Play(kSoundSe, 0);
        for (int i = 0; i < 10; ++i) {
            Update();
            Run(2);
        }
        for (int kind : {kSoundBgm, kSoundSe}) EXPECT_GT(ch().EntryHandle(kind, 0), 0) << kind;
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(std::all_of(heard.begin(), heard.end(), [](int16_t s) { return s == 0; }), !whole);
    }
}

}  // namespace
}  // namespace vorn::test
