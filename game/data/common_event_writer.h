// Writes "BasicData\CommonEvent.dat" files, for tests and the demo-game
// generator; the game itself never writes one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/data/common_event.h"
#include "game/data/data_file.h"

namespace vorn {

// The start byte the writer gives each record (readers do not look at it).
inline constexpr uint8_t kCommonEventRecordStart = 0x8E;

// The bytes of a common-event file holding `table`: each record numbered by
// its position, with its lists as they stand; a record whose parameter data
// are those of a new record is stored without its parameter block. Reading
// the file into a new table gives `table` back whenever no list is shorter
// than a new record's. nullopt when a command lies beyond its record's
// limits or the file would be larger than any data file.
std::optional<std::vector<uint8_t>> BuildCommonEventFile(const CommonEventTable& table,
                                                         SeedSource& seeds = CurrentSeedSource());
// Writes BuildCommonEventFile's bytes to the path (CP932), replacing an old
// file only once the new one is whole.
bool WriteCommonEventFile(const CommonEventTable& table, const std::string& path);

}  // namespace vorn
