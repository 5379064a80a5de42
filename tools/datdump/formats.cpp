#include <iterator>

#include "tools/datdump/dump.h"
#include "tools/datdump/printers.h"

namespace vorn::datdump {

namespace {
const DumpFormat kFormats[] = {
    {"game", "Game.dat", kGameDatLayout, PrintGameDat},
    {"database", "*DataBase.dat", kDatabaseLayout, PrintDatabase},
    {"map", "*.map", kMapLayout, PrintMapFile},
    {"tileset", "TileSetData.dat", kTileSetLayout, PrintTilesetFile},
};
}  // namespace

std::span<const DumpFormat> DumpFormats() { return kFormats; }

}  // namespace vorn::datdump
