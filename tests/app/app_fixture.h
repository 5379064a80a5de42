// The program entry's pieces on the recording host: quiet game modules that
// log their calls into the host's list, fresh run-wide records.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/game_modules.h"
#include "app/test_play.h"
#include "game/core/game_ini.h"
#include "game/core/input_log.h"
#include "game/core/input_state.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "tests/app/recording_host.h"
#include "tests/support/app/quiet_modules.h"

namespace vorn::test {

// Gives each test a recording host and resets the run-wide game state around it, since those
// globals outlive the fixture object. A test that calls LogModules swaps the quiet modules for
// hooks that write to the host's list, so the order of calls can be checked there. The hooks hold
// a pointer to the fixture and must not be called once it is gone.
class AppTest : public testing::Test {
  protected:
    AppTest() {
        InstallQuietModules();
        app::ResetTestPlayCounters();
        System() = SystemState{};
        MainInterpreter() = MainInterpreterState();
        CurrentInputState() = InputState{};
        FramesPerTick = 1;
        TestPlayFlag = 0;
        SoftModeFlag = 0;
        ScreenShotFlag = 1;
        ReplayFlag = 0;
        ReplayStopRequest = 0;
        InterpreterStopFlag = false;
    }
    ~AppTest() override {
        // Runs while host and mapId still exist, because members are destroyed only after this
        // body; the hooks set by LogModules point at both.
        InstallQuietModules();
        app::ResetTestPlayCounters();
        System() = SystemState{};
        MainInterpreter() = MainInterpreterState();
        CurrentInputState() = InputState{};
        FramesPerTick = 1;
        TestPlayFlag = 0;
        ReplayFlag = 0;
        ReplayStopRequest = 0;
        InterpreterStopFlag = false;
    }

    // Every module call of the frame step logs its name.
    void LogModules() {
        // A reference, so the assignments below change the shared module table and not a copy.
        app::GameModules& m = app::Modules();
        // Builds one hook per name. The hook keeps the bare character pointer, so the name must
        // outlive it, as the string literals here do.
        auto log = [this](const char* name) { return [this, name] { host.Log(name); }; };
        m.updateMap = log("updateMap");
        m.updateHero = log("updateHero");
        m.buildTileDrawFlags = log("buildTileDrawFlags");
        m.releaseAllGraphics = log("releaseAllGraphics");
        m.resetMapView = log("resetMapView");
        m.loadWindowImages = log("loadWindowImages");
        m.updateChoiceWindow = log("updateChoiceWindow");
        m.updateMessageWindow = log("updateMessageWindow");
        m.updatePictures = log("updatePictures");
        m.updateSoundChannels = log("updateSoundChannels");
        m.updateParallaxAndFog = log("updateParallaxAndFog");
        m.continueDownload = log("continueDownload");
        m.drawMap = log("drawMap");
        m.drawMessageWindow = log("drawMessageWindow");
        m.drawChoiceWindow = log("drawChoiceWindow");
        m.stopMapSounds = log("stopMapSounds");
        m.playMapSounds = log("playMapSounds");
        m.resetHeroAnimation = log("resetHeroAnimation");
        m.requestPageRefresh = log("requestPageRefresh");
        m.resetFollowerTrail = log("resetFollowerTrail");
        m.closeMessageWindow = log("closeMessageWindow");
        m.closeChoiceWindow = log("closeChoiceWindow");
        // The arguments go into the entry as well: band 2 is logged as "drawPictureBand 2".
        m.drawPictureBand = [this](int band) { host.Log("drawPictureBand " + std::to_string(band)); };
        m.placeHero = [this](int32_t x, int32_t y) {
            host.Log("placeHero " + std::to_string(x) + " " + std::to_string(y));
        };
        m.playGameSound = [this](int kind, int32_t id, int32_t fade, int32_t pos) {
            host.Log("playGameSound " + std::to_string(kind) + " " + std::to_string(id) + " " + std::to_string(fade) +
                     " " + std::to_string(pos));
        };
        // Also remembers the id, so that after setUpMap(3) currentMapId answers 3 with no real map
        // loaded.
        m.setUpMap = [this](int32_t id) {
            host.Log("setUpMap " + std::to_string(id));
            mapId = id;
        };
        // Logs nothing, so asking for the map leaves no entry among the recorded calls.
        m.currentMapId = [this] { return mapId; };
        m.drawTextInputBox = [this](EventInterpreter&) { host.Log("drawTextInputBox"); };
    }

    RecordingHost host;
    // What currentMapId reports after LogModules; stays -1 until the setUpMap hook runs, unless a
    // test sets it.
    int32_t mapId = -1;
};

}  // namespace vorn::test
