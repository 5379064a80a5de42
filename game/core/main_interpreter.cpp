/*
 * Builds the one main interpreter and its tile-size dependent defaults, and installs a source
 * through which its settings are read. The source looks the interpreter up on each call, so later
 * changes to its values are seen.
 */
#include "game/core/main_interpreter.h"

#include "game/core/game_services.h"
#include "game/core/input_devices.h"
#include "game/core/system_state.h"

namespace vorn {

MainInterpreterValues::MainInterpreterValues() { SetTileSizeDefaults(*this, TileSize); }

MainInterpreterState::MainInterpreterState() { InitInterpreter(0, 1); }

void SetTileSizeDefaults(MainInterpreterValues& state, int tileSize) {
    const int tile = tileSize == 16 ? 16 : 32;
    state.fontSize = tile == 32 ? 22 : 12;
    // Multiplying before the integer division keeps the fraction's effect: 32 * 43 / 10 is 137,
    // and tile 16 gives 68.
    state.messageLayout = {int16_t(tile * 10), int16_t(tile * 43 / 10)};
    state.textInputBox = {int16_t(tile * 47 / 10), int16_t(tile * 125 / 10)};
}

MainInterpreterState& MainInterpreter() {
    // What its destruction touches is built first, so it is destroyed last.
    Services();
    System();
    static MainInterpreterState state;
    return state;
}

void InstallInterpreterSources() {
    SetMainStateSettingsSource([] {
        const MainInterpreterState& m = MainInterpreter();
        return MainStateSettings{m.keyConfig, m.keyRepeat, m.fontSize};
    });
}

}  // namespace vorn
