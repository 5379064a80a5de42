/*
 * Copies the live parts of the running game into a snapshot and assigns them back. Both functions
 * must cover the same parts, or a restore would mix two states.
 */
#include "game/save/game_state_snapshot.h"

namespace vorn {

GameStateSnapshot::GameStateSnapshot() { SetHoldsData(false); }

void CopyRunningGameInto(GameStateSnapshot& snapshot) {
    snapshot.variables = Variables();
    // Overwrites sv24, the data mark, too, so a caller sets the mark after the copy.
    snapshot.interpreter = MainInterpreter().values();
    snapshot.map = TheCurrentMap();
    snapshot.hero = CurrentHero();
    snapshot.pictures = Pictures();
    snapshot.variableDb = VariableDatabase();
}

void RestoreRunningGameFrom(const GameStateSnapshot& snapshot) {
    TheCurrentMap() = snapshot.map;
    Variables() = snapshot.variables;
    CurrentHero() = snapshot.hero;
    MainInterpreter().values() = snapshot.interpreter;
    Pictures() = snapshot.pictures;
    VariableDatabase() = snapshot.variableDb;
}

}  // namespace vorn
