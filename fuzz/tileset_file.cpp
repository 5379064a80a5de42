// Feeds arbitrary bytes to the tileset file reader. Tilesets that read must
// write back in the same version and read again to the same list; a file
// that does not read leaves the list as it was.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/data/tileset.h"
#include "game/data/tileset_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    TilesetList list;
    TilesetFileInfo info;
    TilesetFileStatus status = ParseTilesetFile(std::vector<uint8_t>(data, data + size), list, &info);
    if (status == TilesetFileStatus::Damaged || status == TilesetFileStatus::UnknownVersion) {
        if (!(list == TilesetList())) std::abort();
        return 0;
    }
    if (list.count() != info.count) std::abort();
    FixedSeedSource seeds({{9, 8, 7}});
    std::optional<std::vector<uint8_t>> file = BuildTilesetFile(list, *info.version, seeds);
    if (!file) std::abort();
    TilesetList again;
    if (ParseTilesetFile(*file, again) != TilesetFileStatus::Ok || !(again == list)) std::abort();
    return 0;
}
