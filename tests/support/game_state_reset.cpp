/*
 * Assigns a newly constructed value to each of the game's run-wide records, so that what one test
 * loaded does not reach the next.
 */
#include "tests/support/game_state_reset.h"

#include "game/core/input_state.h"
#include "game/core/main_interpreter.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/data/common_event.h"
#include "game/data/database.h"
#include "game/data/game_basic_data.h"
#include "game/map/current_map.h"
#include "game/map/hero.h"

namespace vorn::test {

void ResetLoadedGameState() {
    TheCurrentMap() = CurrentMap();
    CurrentHero() = Hero();
    BasicData() = GameBasicData();
    // Runs from right to left: the variable database takes the fresh value, and the other two are
    // assigned from it in turn.
    SystemDatabase() = UserDatabase() = VariableDatabase() = Database();
    CommonEvents() = CommonEventTable();
    MainInterpreter() = MainInterpreterState();
    Variables() = VariableStore();
    System() = SystemState();
    CurrentInputState() = InputState();
}

}  // namespace vorn::test
