// Writes "BasicData\TileSetData.dat" files, for tests and the demo-game
// generator; the game itself never writes one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/data/data_file.h"
#include "game/data/tileset.h"

namespace vorn {

// The bytes of a tileset file of the given version holding `list`, the
// skipped byte of each record written as 0. nullopt for an unknown version,
// or for version 0xCF when an attribute value lies outside 0 to 255.
std::optional<std::vector<uint8_t>> BuildTilesetFile(const TilesetList& list,
                                                     uint8_t version = kTilesetVersionWordAttributes,
                                                     SeedSource& seeds = CurrentSeedSource());
// Writes BuildTilesetFile's bytes to the path (CP932), replacing an old file
// only once the new one is whole.
bool WriteTilesetFile(const TilesetList& list, const std::string& path,
                      uint8_t version = kTilesetVersionWordAttributes);

}  // namespace vorn
