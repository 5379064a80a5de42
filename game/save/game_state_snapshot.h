// One whole game state as a save slot keeps it: the current map, the main
// interpreter's saved values (no interpreter: its run state is not saved),
// the variables, the hero, the pictures, the variable database and the input
// log. Every part is a deep copy.
#pragma once

#include "game/core/input_log.h"
#include "game/core/main_interpreter.h"
#include "game/core/variable_store.h"
#include "game/data/database.h"
#include "game/map/current_map.h"
#include "game/map/hero.h"
#include "game/presentation/picture_list.h"

namespace vorn {

struct GameStateSnapshot {
    GameStateSnapshot();

    CurrentMap map;
    MainInterpreterValues interpreter;
    VariableStore variables;
    Hero hero;
    PictureList pictures;
    Database variableDb;
    InputLog inputLog{0u};

    // System variable 24 of the snapshot's own state marks a snapshot that
    // was written to or read from a file; the file does not keep it.
    bool HoldsData() const { return interpreter.sv24 != 0; }
    void SetHoldsData(bool holds) { interpreter.sv24 = holds ? 1 : 0; }

    // The parts through which the slot's variables read and write.
    SlotParts VariableParts() { return {&variableDb, &interpreter}; }
};

// The six live parts of the running game (everything but the input log)
// copied into a snapshot, and back.
// The main interpreter gives and takes its values only; its run state (the
// command it may be running, its children, its waits) stays as it is.
void CopyRunningGameInto(GameStateSnapshot& snapshot);
void RestoreRunningGameFrom(const GameStateSnapshot& snapshot);

}  // namespace vorn
