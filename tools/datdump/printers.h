// The printers of the formats datdump knows, one per file.
#pragma once

#include <iosfwd>

#include "game/data/data_file.h"

namespace vorn::datdump {

bool PrintGameDat(DataFileCursor& cursor, std::ostream& out);
bool PrintDatabase(DataFileCursor& cursor, std::ostream& out);
bool PrintMapFile(DataFileCursor& cursor, std::ostream& out);
bool PrintTilesetFile(DataFileCursor& cursor, std::ostream& out);

}  // namespace vorn::datdump
