// One variable of a save slot read or written without loading the game.
// Slot 0 names a save by its name and is read again at every access; other
// slots are read once and kept.
#pragma once

#include <cstdint>
#include <string>

#include "game/save/save_slot_store.h"

namespace vorn {

int32_t ReadSaveIntVariable(SaveSlotStore& store, int32_t slot, int32_t id, const std::string& name);
std::string ReadSaveStringVariable(SaveSlotStore& store, int32_t slot, int32_t id, const std::string& name);
// A slot without a usable file becomes a new game's state with the one value
// set; the slot is then saved.
void WriteSaveIntVariable(SaveSlotStore& store, int32_t slot, int32_t id, int32_t value, const std::string& name);
void WriteSaveStringVariable(SaveSlotStore& store, int32_t slot, int32_t id, const std::string& text,
                             const std::string& name);

}  // namespace vorn
