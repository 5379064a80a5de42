// One whole game state as a save slot keeps it: the current map, the main
// interpreter's saved values, the variables, the hero, the pictures, the
// variable database and the input log. Every part is a deep copy.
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
    MainInterpreterState interpreter;
    VariableStore variables;
    Hero hero;
    PictureList pictures;
    Database variableDb;
    InputLog inputLog{0u};

    // System variable 24 of the snapshot's own state marks a snapshot that
    // was written to or read from a file; the file does not keep it.
    bool HoldsData() const { return interpreter.sv24 != 0; }
    void SetHoldsData(bool holds) { interpreter.sv24 = holds ? 1 : 0; }
};

// The saved values of a main interpreter copied into another, whose run state
// (its command list, position, children and identity) stays as it is: the
// running main interpreter may be in the middle of the command that loads.
void AssignSavedInterpreterValues(MainInterpreterState& to, const MainInterpreterState& from);

// The six live parts of the running game (everything but the input log)
// copied into a snapshot, and back.
void CopyRunningGameInto(GameStateSnapshot& snapshot);
void RestoreRunningGameFrom(const GameStateSnapshot& snapshot);

// The snapshot's variables read through its own interpreter state: for the
// life of the scope the running main interpreter holds the snapshot's saved
// values, so system variables answer for the slot. Changes made meanwhile go
// back into the snapshot.
class ScopedSnapshotInterpreter {
public:
    explicit ScopedSnapshotInterpreter(GameStateSnapshot& snapshot);
    ~ScopedSnapshotInterpreter();
    ScopedSnapshotInterpreter(const ScopedSnapshotInterpreter&) = delete;
    ScopedSnapshotInterpreter& operator=(const ScopedSnapshotInterpreter&) = delete;

private:
    GameStateSnapshot& snapshot_;
    MainInterpreterState running_;
};

}  // namespace vorn
