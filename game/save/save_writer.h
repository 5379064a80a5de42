// The save writer: a slot's snapshot serialised into a save image, scrambled
// behind its header and written so that the previous save survives any
// failure (a temporary file in the same folder, flushed, renamed over it).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/data/data_file.h"
#include "game/data/record_io.h"
#include "game/save/save_names.h"
#include "game/save/save_slot_store.h"

namespace vorn {

// The map part's section belongs to the current map (SaveCurrentMap and
// LoadCurrentMap); a pair installed here takes its place (tests).
struct MapSaveSection {
    void (*save)(const CurrentMap& map, RecordWriter& writer) = nullptr;
    // setUp: the map is loaded from its file first (the running game).
    bool (*load)(CurrentMap& map, SaveStreamCursor& cursor, bool setUp) = nullptr;
};
MapSaveSection& MapSectionIo();
void SaveMapSection(const CurrentMap& map, RecordWriter& writer);
bool LoadMapSection(CurrentMap& map, SaveStreamCursor& cursor, bool setUp);

// Where save files go: replaceable so tests can make a write fail.
struct SaveFileLayer {
    std::function<bool(const std::string& path, const std::vector<uint8_t>& bytes)> writeFile;
    // The bytes the caller may still write in a folder; nullopt unknown.
    std::function<std::optional<uint64_t>(const std::string& folder)> freeBytes;
};
SaveFileLayer& SaveFiles();
// Puts the real file layer back (tests).
void ResetSaveFileLayer();

// The sections of a save file, in file order.
enum class SaveSection { Identity, Map, Interpreter, Variables, Hero, Pictures, VariableDb, InputLog };

// The identity section: the game title (string16) and the format version.
void WriteGameIdentity(RecordWriter& writer);
// The sections from the map part to the input log; marks the snapshot as
// holding data. `log` is the log the file keeps. Stops at the first section
// with a value its field cannot hold and names it.
std::optional<SaveSection> WriteGameStateParts(RecordWriter& writer, GameStateSnapshot& snapshot,
                                               const InputLog& log);
// The plain image: header space, markers, identity, the parts. nullopt when
// a value does not fit its field (the image would not read back the same);
// `refused` then names the section that holds it.
std::optional<std::vector<uint8_t>> BuildSaveImage(GameStateSnapshot& snapshot, const InputLog& log,
                                                   SaveSection* refused = nullptr);

// Saves the slot: with copyCurrent the running game is copied into it first.
// Every save adds a seed-check entry to the live input log. During a replay
// nothing is written and the result is true. False, with the previous save
// as it was, when the slot or the name gives no file in the game folder or
// a name of the file's path is longer than the disk takes (both refused
// before anything is written), when a value of the game does not fit its
// field in the file (refused before anything is written, and no entry
// added to the log) or when the file cannot be written. Each shows the error box with the slot or the
// name and the cause, and the slot is read from its file again at its next
// use, so that commands 221 and 222 see what the file holds.
bool SaveGame(SaveSlotStore& store, int32_t slot, bool copyCurrent, const std::string& name);

inline constexpr const char* kDefaultSaveName = "Save\\SaveData";

}  // namespace vorn
