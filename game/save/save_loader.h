// The save loader: a save file read into the running game (apply mode), into
// a slot only (slot mode) or into a slot for a replay from the title (replay
// mode). Every failure leaves the running game as it was; a damaged file is
// reported once with its slot number and the slot is marked failed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/data/data_file.h"
#include "game/save/save_slot_store.h"

namespace vorn {

// What an apply-mode load does to the media before it reads; the program
// installs ReleaseMediaForLoad, tests their own.
struct SaveLoadMedia {
    void (*releaseGraphics)() = nullptr;
};
SaveLoadMedia& LoadMedia();
// The cached character graphics and every graph of the media library go,
// and the message fonts; the message icons are loaded again at once, the
// rest by the next frame and by the load itself.
void ReleaseMediaForLoad();

// Reads the identity section; false, with the "セーブエラー" box, for a save
// of another game. A version above the newest is read as the newest, and
// logged so, naming the file (`displayName`), once in the run.
bool CheckGameIdentity(SaveStreamCursor& cursor, const std::string& displayName);

// Reads the sections from the map part to the input log into a snapshot
// (slot and replay mode), or into the running game (apply mode).
bool ReadGameStateParts(SaveStreamCursor& cursor, GameStateSnapshot& snapshot);
bool ReadRunningGameParts(SaveStreamCursor& cursor);

enum class SaveReadOutcome {
    Loaded,
    Failed,   // no file, or a save of another game (reported by its box)
    Damaged,  // the caller reports it with the slot number
};
// A whole save file (scrambled as written) read into a snapshot. `displayName`
// names it in the log.
SaveReadOutcome ReadSaveImage(std::vector<uint8_t> file, GameStateSnapshot& snapshot,
                              const std::string& displayName);

// apply and replay are not both set; both clear is slot mode.
bool LoadGame(SaveSlotStore& store, int32_t slot, bool apply, bool replay, const std::string& name);

}  // namespace vorn
