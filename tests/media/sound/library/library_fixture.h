// The library started with its sound hooks on the window double, a fake
// clock and the sound device in manual mode, in a folder of its own (its
// log goes there).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "media/base/hooks.h"
#include "media/base/log.h"
#include "media/media.h"
#include "media/sound/sound_play.h"
#include "media/system/library.h"
#include "platform/audio/device.h"
#include "platform/clock/clock.h"
#include "platform/window/fake_window.h"
#include "tests/support/seam_doubles.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {

class LibrarySound : public testing::Test {
  protected:
    void SetUp() override {
        InstallSoundHooks();
        FillEmptySlots(Hooks());
        SetOutputLogFlagBody(1);
        ChangeWindowMode(1);
        SetAlwaysRunFlag(1);
    }
    void TearDown() override {
        LibraryEnd();
        EXPECT_EQ(GetSoundState().device, nullptr) << "the end drops the device";
        Hooks() = LibraryHooks{};
        audio::SetManualAudioMode(true);
    }
    std::string Log() { return ReadFile(dir.path() + "/Log.txt"); }

    TempDir dir;
    ScopedCwd cwd{dir.path()};
    clock::FakeClock clock;
    clock::ScopedClock scopedClock{clock};
    window::FakeWindowSystem fake;
    window::ScopedWindowSystem scopedWindow{fake};
};

}  // namespace vorn::test
