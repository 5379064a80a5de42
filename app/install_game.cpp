// What the program entry wires before the start-up: the game core's seams
// and every subsystem's members of the game-module table. A subsystem that
// lands adds its installer call here.
#include "app/game_modules.h"
#include "game/commands/scenario_command.h"
#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/variable_store.h"
#include "game/scenario/dungeon.h"
#include "game/scenario/scenario_library.h"
#include "game/scenario/scenario_services.h"

namespace vorn::app {

void InstallGameModules() {
    InstallInterpreterSources();
    Services().platform = MakeMediaPlatformServices();
    // The scenario engine reads and writes the variables and calls common
    // events through the interpreter.
    InstallScenarioCommand();

    GameModules& m = Modules();
    m.rebuildScenarioStates = [] { RestartScenarioEngine(); };
}

}  // namespace vorn::app
