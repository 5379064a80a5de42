/*
 * Gathers the names of unfilled connections between the subsystems and prints them, so that the
 * program can stop before play. EmptySeams starts from the lists other modules report, then tests
 * hooks, steps and services one by one through Need, which appends a name for each gap.
 * RefuseEmptySeams prints that list and turns it into a yes or no. The installers have to run
 * first, as main does with InstallGameModules, or their seams count as empty.
 */
#include "app/seam_check.h"

#include "app/game_modules.h"
#include "game/core/event_interpreter.h"
#include "game/core/game_services.h"
#include "game/core/input_devices.h"
#include "game/core/interpreter_hooks.h"
#include "game/map/character.h"
#include "game/map/current_map.h"
#include "game/map/graphic_cache.h"
#include "game/save/save_loader.h"
#include "game/scenario/scenario_services.h"

namespace vorn::app {
namespace {

// The caller evaluates the test, so pointers, flags and callables all arrive here as a plain bool.
void Need(std::vector<std::string>& empty, bool filled, const char* name) {
    if (!filled) empty.emplace_back(name);
}

}  // namespace

std::vector<std::string> EmptySeams() {
    std::vector<std::string> empty = EmptyServiceSlots();
    for (std::string& name : EmptyModuleSlots()) empty.push_back(std::move(name));
    // Handlers are named by number: code 150 without one adds "command handler 150".
    for (int32_t code : CommandCodesWithoutHandler())
        empty.push_back("command handler " + std::to_string(code));
    const InterpreterHooks hooks = CurrentInterpreterHooks();
    // These members are listed by hand, so a new hook or step needs a line of its own here.
    Need(empty, hooks.pickAutoRunEvent != nullptr, "interpreter hook: pickAutoRunEvent");
    Need(empty, hooks.pollKeyInput != nullptr, "interpreter hook: pollKeyInput");
    const MapEventSteps& steps = EventSteps();
    Need(empty, steps.buildLiveEvents != nullptr, "map event step: buildLiveEvents");
    Need(empty, steps.selectPages != nullptr, "map event step: selectPages");
    Need(empty, steps.updateLiveEvents != nullptr, "map event step: updateLiveEvents");
    Need(empty, CurrentForcedRouteStep() != nullptr, "forced route step");
    Need(empty, MainStateSettingsSourceInstalled(), "main state settings source");
    Need(empty, PictureImageSourceInstalled(), "picture image source");
    Need(empty, LoadMedia().releaseGraphics != nullptr, "save load media: releaseGraphics");
    const ScenarioServices& scenario = InstalledScenarioServices();
    // The explicit cast lets a type such as std::function, whose conversion to bool is explicit,
    // be passed as a bool argument.
    Need(empty, static_cast<bool>(scenario.readVariable), "scenario service: readVariable");
    Need(empty, static_cast<bool>(scenario.readStringVariable), "scenario service: readStringVariable");
    Need(empty, static_cast<bool>(scenario.writeVariable), "scenario service: writeVariable");
    Need(empty, static_cast<bool>(scenario.writeStringVariable), "scenario service: writeStringVariable");
    Need(empty, static_cast<bool>(scenario.callCommonEvent), "scenario service: callCommonEvent");
    return empty;
}

bool RefuseEmptySeams(std::FILE* out) {
    const std::vector<std::string> empty = EmptySeams();
    // The whole list is printed before returning, so one start shows all the gaps found: two empty
    // seams give two lines and true, none gives no output and false.
    for (const std::string& name : empty) std::fprintf(out, "vorn-player: nothing fills %s\n", name.c_str());
    return !empty.empty();
}

}  // namespace vorn::app
