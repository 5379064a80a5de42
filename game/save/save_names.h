// The file a save slot and a name make, and the names that make none: what
// the player is told when a save or a load is refused for its name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/fs/fs.h"

namespace vorn {

// Why a slot and a name give no save file.
enum class SaveNameRefusal {
    None,
    NegativeSlot,
    NoFileName,    // empty, or ending in a separator: it names a folder
    LeavesFolder,  // a ".." above the game folder, or a drive
    NotAName,      // a ':' or a byte below 0x20 inside it
};

// The file of a slot: "\<name><slot, two digits at least>.sav" for slot 1
// and up, "\<name>" for slot 0, after the program folder; a name that begins
// with a separator joins as if it did not. nullopt, with `why`, for a slot
// and a name that give no file inside the game folder.
std::optional<std::string> SaveFilePath(int32_t slot, const std::string& name, SaveNameRefusal* why = nullptr);

// A name as the boxes and the log show it: a control byte (the pause code
// an escape left in it, say), which a box would draw as nothing, as "^" and
// its letter ("^A" to "^_", DEL as "^?").
std::string ShownName(const std::string& name);

// How the boxes name a save: "セーブデータ03", or "セーブデータ「NAME」" for slot 0
// (a control byte in NAME shown as "^A" to "^_", or "^?").
std::string SaveTitle(int32_t slot, const std::string& name);
// The cause line of a refusal, naming the refused name.
std::string SaveNameRefusalCause(SaveNameRefusal why, const std::string& name);

// The cause line of a save refused because the disk cannot name its file:
// the name (or the whole path) with its bytes on disk and the most it may
// take.
std::string NameTooLongCause(const fs::NameTooLong& tooLong);

// A load refused for its name says so in the error box (echoed on standard
// error); the running game goes on. A name that gives no file at all is no
// save, as a missing file is, and a negative slot loads nothing: neither is
// told.
void ReportRefusedLoad(int32_t slot, const std::string& name, SaveNameRefusal why);

}  // namespace vorn
