// The player executable. The program entry proper (library start-up, the
// frame loop and the scenes) is not built yet, so for now it reads the whole
// game folder the way the start-up will, reports what it found, and says
// plainly that it cannot play the game yet (exit status 1).
#include <cstdio>
#include <string>

#include "game/data/common_event.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/data/game_basic_data.h"
#include "game/data/map_data.h"
#include "game/data/map_file.h"
#include "game/data/tileset.h"
#include "media/media.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace {

int CannotPlay(const char* why) {
    std::fflush(stdout);
    std::fprintf(stderr, "vorn-player: %s\n", why);
    std::fprintf(stderr,
                 "vorn-player: cannot play games yet: the program entry, frame loop and scenes "
                 "are not built in this version.\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vorn;
    std::string folder = ".";
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) != "Test_Of_Main") folder = argv[i];
    if (!fs::ChangeDirectory(text::Utf8ToCp932(folder)))
        return CannotPlay(("no game folder at " + folder).c_str());

    // The order of the start-up: basic data, archives with its key, then the
    // databases and common events, then what the first map needs.
    if (!LoadGameDat("Game.dat")) return CannotPlay("\"Game.dat\" could not be read");
    SetUseArchiveFlag(1);
    SetArchiveExtension("vorn");
    SetArchiveKeyString(BasicData().String(kStringArchiveKey).c_str());
    if (!LoadGameDatabases()) return CannotPlay("the game's databases could not be read");
    TilesetList tilesets;
    if (!LoadTilesetData(tilesets, "Data\\", "BasicData\\TileSetData.dat"))
        return CannotPlay("the tileset file could not be read");
    int maps = 0, events = 0;
    for (int32_t id = 0; id < SystemDatabase().GetDbDataCount(0); ++id) {
        MapData map;
        std::string name = SystemDatabase().GetDbStringValue(0, id, 0);
        if (!LoadMapFile(map, "Data\\", name))
            return CannotPlay(("map \"" + text::Cp932ToUtf8(name) + "\" could not be read").c_str());
        ++maps;
        events += static_cast<int>(map.events.size());
    }
    std::printf("%s: %d maps with %d events, %d common events, %d tilesets, %d system database "
                "types read.\n",
                text::Cp932ToUtf8(BasicData().String(kStringTitle)).c_str(), maps, events,
                CommonEvents().count(), tilesets.count(), SystemDatabase().GetDbTypeCount());
    return CannotPlay("the game's data is complete");
}
