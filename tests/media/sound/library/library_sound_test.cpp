// The library starts and ends its sound device, and its message step pumps
// the stream sounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/media.h"
#include "media/sound/sound_play.h"
#include "tests/media/sound/library/library_fixture.h"
#include "tests/support/sound/sound_fixtures.h"

namespace vorn {
namespace {

using test::LibrarySound;

TEST_F(LibrarySound, StartsAndEndsWithSdlsDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio::SetManualAudioMode(false);
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_NE(GetSoundState().device, nullptr);
    EXPECT_EQ(GetSoundState().device->Caps().driver, "dummy");
    const test::Bytes wave = test::PcmWave(2, 44100, 16, test::SampleBytes(test::Tone(4410, 2, 44100)));
    const int h = LoadSoundFromMemoryImage(wave.data(), int(wave.size()), 2, -1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(PlaySoundHandle(h, 1, 1), 0);
    EXPECT_EQ(GetSoundTotalTime(h), 100);
    ASSERT_EQ(LibraryEnd(), 0);
    EXPECT_EQ(GetSoundState().device, nullptr);
    EXPECT_EQ(CheckSoundPlaying(h), -1);
    const std::string log = Log();
    for (const char* line : {"DirectSound の初期化は正常に終了しました", "DirectSound の終了処理は正常に終了しました"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

// The start-up lists the driver's outputs and what the device says of
// itself: the one rate it plays at, no sound memory of its own (buffers live
// in the process), a 16-bit stereo output and buffers of both widths and
// channel counts.
TEST_F(LibrarySound, TheStartUpLogListsTheOutputsAndTheDevicesOwnCaps) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (bool manual : {true, false}) {
        SCOPED_TRACE(manual ? "manual" : "SDL");
        audio::SetManualAudioMode(manual);
        ASSERT_EQ(LibraryInit(), 0);
        const std::vector<audio::DeviceName> outputs = GetSoundState().device->Devices();
        ASSERT_FALSE(outputs.empty());
        ASSERT_EQ(LibraryEnd(), 0);
        const std::string log = Log();
        for (const audio::DeviceName& output : outputs) {
            char line[512];
            std::snprintf(line, sizeof line, "モジュール名:%15s  ドライバ記述:%s ", output.module.c_str(),
                          output.description.c_str());
            EXPECT_NE(log.find(line), std::string::npos) << line;
        }
        for (const char* line :
             {"最大サンプリングレート:44.10KHz 最小サンプリングレート:44.10KHz ",
              "総サウンドメモリ領域:0.00KB 空きサウンドメモリ領域:0.00KB ", " プライマリ １６bit = OK  ８bit = NO ",
              " セカンダリ １６bit = OK  ８bit = OK ", " プライマリ MONO = NO  STEREO = OK ",
              " セカンダリ MONO = OK  STEREO = OK "})
            EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

TEST_F(LibrarySound, TheMessageStepPumpsStreamSounds) {
    ASSERT_EQ(LibraryInit(), 0);
    auto* manual = dynamic_cast<audio::ManualAudioDevice*>(GetSoundState().device.get());
    ASSERT_NE(manual, nullptr) << "tests run the library in manual mode";
    const auto tone = test::Tone(44100 * 8, 2, 44100);
    const test::Bytes wave = test::PcmWave(2, 44100, 16, test::SampleBytes(tone));
    ASSERT_EQ(SetCreateSoundType(2), 0);
    const int h = LoadSoundFromMemoryImageSingle(wave.data(), int(wave.size()), -1);
    ASSERT_GE(h, 0);
    ASSERT_EQ(PlaySoundHandle(h, 1, 1), 0);
    // Six seconds of sound in steps the message step follows.
    std::vector<int16_t> heard;
    for (int i = 0; i < 300; ++i) {
        const auto& out = manual->Advance(882);
        heard.insert(heard.end(), out.begin(), out.end());
        ASSERT_EQ(ProcessMessage(), 0);
    }
    EXPECT_EQ(CheckSoundPlaying(h), 1);
    EXPECT_EQ(GetSoundCurrentTime(h), 6000);
    ASSERT_EQ(heard.size(), size_t(6 * 44100 * 2));
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), tone.begin())) << "refilled past the first four seconds";
}

}  // namespace
}  // namespace vorn
