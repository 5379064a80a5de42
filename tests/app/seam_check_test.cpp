// The program's own installers against the start-up check: every seam they
// fill, every command code of the dispatch table with its handler, and each
// seam that is left empty named by the check that keeps the program from
// starting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/game_modules.h"
#include "app/seam_check.h"
#include "game/core/event_interpreter.h"
#include "game/core/game_services.h"
#include "game/core/input_devices.h"
#include "game/core/interpreter_hooks.h"
#include "game/map/character.h"
#include "game/map/current_map.h"
#include "game/map/graphic_cache.h"
#include "game/map/map_view.h"
#include "game/save/save_loader.h"
#include "game/scenario/scenario_services.h"

namespace vorn {
namespace {

// Every seam as a program starts: nothing installed.
void EmptyEverySeam() {
    // These seams outlive a single test, so each is overwritten with an empty value; one left
    // filled would hide a gap that the check has to report.
    Services() = GameServices{};
    app::Modules() = app::GameModules{};
    ClearCommandHandlers();
    SetInterpreterHooks({});
    EventSteps() = MapEventSteps{};
    SetForcedRouteStep(nullptr);
    SetMainStateSettingsSource({});
    SetPictureImageSource(nullptr);
    LoadMedia() = SaveLoadMedia{};
    SetScenarioServices({});
}

class SeamCheck : public testing::Test {
  protected:
    // Emptied before the test as well as after it, so that the result does not depend on which
    // tests ran earlier in the same process.
    SeamCheck() { EmptyEverySeam(); }
    ~SeamCheck() override { EmptyEverySeam(); }
};

// The 55 codes of the interpreter's dispatch table.
const std::vector<int32_t> kCommandCodes = {
    101, 102, 104, 105, 111, 112, 121, 122, 123, 124, 130, 140, 150, 151, 160, 161, 162, 170, 171,
    172, 173, 174, 175, 176, 177, 178, 179, 180, 201, 202, 210, 211, 212, 213, 220, 221, 222, 230,
    231, 240, 241, 242, 250, 260, 270, 280, 281, 290, 401, 402, 420, 421, 498, 499, 10001};

// Whole names are compared: "command handler 10" is not found in a list that holds only "command
// handler 101".
bool Names(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

TEST_F(SeamCheck, TheProgramsInstallersFillEverySeamAndEveryCommandCode) {
    ASSERT_EQ(kCommandCodes.size(), 55u);
    // Vectors compare element by element, so the order counts too: a new code has to go into the
    // list above at the place where KnownCommandCodes returns it.
    EXPECT_EQ(KnownCommandCodes(), kCommandCodes);

    // Before the installers the check names every empty seam, each code too.
    const std::vector<std::string> before = app::EmptySeams();
    for (int32_t code : kCommandCodes) EXPECT_TRUE(Names(before, "command handler " + std::to_string(code))) << code;
    // One name from each kind of seam besides the command handlers, enough to show that the check
    // looks at every kind while nothing is installed.
    for (const char* name : {"game services: map", "game modules: drawMap", "interpreter hook: pickAutoRunEvent",
                             "map event step: updateLiveEvents", "forced route step", "scenario service: callCommonEvent",
                             "picture image source", "save load media: releaseGraphics", "main state settings source"})
        EXPECT_TRUE(Names(before, name)) << name;

    app::InstallGameModules();
    EXPECT_EQ(CommandCodesWithoutHandler(), std::vector<int32_t>{});
    EXPECT_EQ(app::EmptySeams(), std::vector<std::string>{});
    // The check writes its message to a stream it is given; a temporary file lets the test see
    // that a full set of seams writes nothing, as the position is still 0.
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(app::RefuseEmptySeams(out));
    EXPECT_EQ(std::ftell(out), 0);
    std::fclose(out);
}

TEST_F(SeamCheck, ASeamLeftEmptyIsNamedAndTheProgramRefusesToStart) {
    // Each case pairs the exact name the check has to report with a step that empties that one
    // seam after a full install.
    struct Case {
        const char* name;
        std::function<void()> empty;
    } cases[] = {
        {"game services: map", [] { Services().map.reset(); }},
        {"game services: pictures", [] { Services().pictures.reset(); }},
        {"game services: keyInput", [] { Services().keyInput.reset(); }},
        {"game modules: drawMap", [] { app::Modules().drawMap = nullptr; }},
        {"game modules: graphicCacheFiles", [] { app::Modules().graphicCacheFiles = nullptr; }},
        {"command handler 242", [] { RegisterCommandHandler(242, nullptr); }},
        {"command handler 10001", [] { RegisterCommandHandler(10001, nullptr); }},
        {"interpreter hook: pollKeyInput",
         [] {
             // Hooks are set as a whole, so the current set is copied, one member cleared and the
             // copy set again; starting from an empty set would leave the other hooks empty too.
             InterpreterHooks hooks = CurrentInterpreterHooks();
             hooks.pollKeyInput = nullptr;
             SetInterpreterHooks(hooks);
         }},
        {"map event step: selectPages", [] { EventSteps().selectPages = nullptr; }},
        {"forced route step", [] { SetForcedRouteStep(nullptr); }},
        {"main state settings source", [] { SetMainStateSettingsSource({}); }},
        {"picture image source", [] { SetPictureImageSource(nullptr); }},
        {"save load media: releaseGraphics", [] { LoadMedia().releaseGraphics = nullptr; }},
        {"scenario service: writeStringVariable",
         [] {
             ScenarioServices services = InstalledScenarioServices();
             services.writeStringVariable = nullptr;
             SetScenarioServices(services);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Installing again on each turn refills what the case before emptied. Without it the
        // second case would report "game services: map" besides its own name.
        app::InstallGameModules();
        c.empty();
        // Equality with a list of one also fails when a second seam is reported or the same one
        // twice.
        EXPECT_EQ(app::EmptySeams(), std::vector<std::string>{c.name});
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        EXPECT_TRUE(app::RefuseEmptySeams(out));
        // The stream was just written to, so it has to be repositioned before it can be read, here
        // to the start of the message.
        std::rewind(out);
        // fgets keeps the newline, which is why the expected text ends in one; a line of 200 bytes
        // or more would arrive cut and fail the comparison.
        char line[200] = {};
        ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
        EXPECT_EQ(std::string(line), std::string("vorn-player: nothing fills ") + c.name + "\n");
        std::fclose(out);
    }
}

// The frame step hands the camera over after the frame's update; the map is
// drawn from what it was handed, not from where the camera moved since.
TEST_F(SeamCheck, TheMapViewDrawsFromTheCameraTheFrameStepHandsIt) {
    app::InstallGameModules();
    // A fresh map comes first and the view is rebuilt after it, so nothing of an earlier map takes
    // part in the drawing.
    TheCurrentMap() = CurrentMap();
    RebuildMapView();
    // Neither 400 and 200 nor their quarters, 100 and 50, equal the 37 and 11 handed over below,
    // so a view that read the map's own camera would fail the test.
    TheCurrentMap().cameraX = 4 * 100;
    TheCurrentMap().cameraY = 4 * 50;
    app::Modules().setViewCamera(37, 11);
    app::Modules().drawMap();
    EXPECT_EQ(TheMapView().tiles.scrollX, 37);
    EXPECT_EQ(TheMapView().tiles.scrollY, 11);
    // The fixture empties only the seams, so the view and the map are put back here.
    DestroyMapView();
    TheCurrentMap() = CurrentMap();
}

}  // namespace
}  // namespace vorn
