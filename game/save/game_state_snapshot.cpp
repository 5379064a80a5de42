#include "game/save/game_state_snapshot.h"

namespace vorn {

GameStateSnapshot::GameStateSnapshot() { SetHoldsData(false); }

void AssignSavedInterpreterValues(MainInterpreterState& to, const MainInterpreterState& from) {
    if (&to == &from) return;
    EventInterpreter run = to;
    to = from;
    static_cast<EventInterpreter&>(to) = std::move(run);
}

void CopyRunningGameInto(GameStateSnapshot& snapshot) {
    snapshot.variables = Variables();
    AssignSavedInterpreterValues(snapshot.interpreter, MainInterpreter());
    snapshot.map = TheCurrentMap();
    snapshot.hero = CurrentHero();
    snapshot.pictures = Pictures();
    snapshot.variableDb = VariableDatabase();
}

void RestoreRunningGameFrom(const GameStateSnapshot& snapshot) {
    TheCurrentMap() = snapshot.map;
    Variables() = snapshot.variables;
    CurrentHero() = snapshot.hero;
    AssignSavedInterpreterValues(MainInterpreter(), snapshot.interpreter);
    Pictures() = snapshot.pictures;
    VariableDatabase() = snapshot.variableDb;
}

ScopedSnapshotInterpreter::ScopedSnapshotInterpreter(GameStateSnapshot& snapshot) : snapshot_(snapshot) {
    AssignSavedInterpreterValues(running_, MainInterpreter());
    AssignSavedInterpreterValues(MainInterpreter(), snapshot.interpreter);
}

ScopedSnapshotInterpreter::~ScopedSnapshotInterpreter() {
    AssignSavedInterpreterValues(snapshot_.interpreter, MainInterpreter());
    AssignSavedInterpreterValues(MainInterpreter(), running_);
}

}  // namespace vorn
