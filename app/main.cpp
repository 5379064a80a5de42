// The player executable. The program entry proper (library start-up, the
// frame loop and the scenes) is not built yet, so for now it reads the whole
// game folder the way the start-up will, reports what it found or what could
// not be read, and says plainly that it cannot play the game yet. The exit
// status tells good data (0) from bad (1); usage errors exit 2.
#include <cstdio>
#include <string>
#include <vector>

#include "app/load_report.h"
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

const char kUsage[] =
    "usage: vorn-player [GAME_FOLDER] [Test_Of_Main]\n"
    "Reads the game in GAME_FOLDER (the folder that holds \"Game.dat\"; the current\n"
    "folder when none is given). Exit status: 0 when every file of the game read,\n"
    "1 when one could not be read, 2 for a usage error.\n";

int Usage(const std::string& why) {
    std::fprintf(stderr, "vorn-player: %s\n%s", why.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vorn;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "Test_Of_Main") continue;
        if (arg.size() > 1 && arg[0] == '-') return Usage("unknown option " + arg);
        if (!folder.empty()) return Usage("give one game folder");
        folder = arg;
    }
    if (folder.empty()) folder = ".";

    app::LoadReport report;
    if (std::string why = app::FolderProblem(folder); !why.empty())
        return report.Fail("no game folder at " + why);
    if (!fs::ChangeDirectory(text::Utf8ToCp932(folder))) return report.Fail("no game folder at " + folder);

    // The order of the start-up: basic data, archives with its key, then the
    // databases and common events, then what the first map needs.
    if (!report.Step("\"Game.dat\"", [] { return LoadGameDat("Game.dat"); })) return report.Finish();
    SetUseArchiveFlag(1);
    SetArchiveExtension("vorn");
    SetArchiveKeyString(BasicData().String(kStringArchiveKey).c_str());
    // A damaged archive would otherwise be taken for absent, and the first
    // file looked for in it reported in its place.
    if (!report.CheckArchives(".", "vorn")) return report.Finish();
    if (!report.Step("the game's databases", [] { return LoadGameDatabases(); })) return report.Finish();
    TilesetList tilesets;
    if (!report.Step("the tileset file",
                     [&] { return LoadTilesetData(tilesets, "Data\\", "BasicData\\TileSetData.dat"); }))
        return report.Finish();
    int maps = 0, events = 0;
    for (int32_t id = 0; id < SystemDatabase().GetDbDataCount(0); ++id) {
        MapData map;
        const std::string name = SystemDatabase().GetDbStringValue(0, id, 0);
        if (!report.Step("map \"" + text::Cp932ToUtf8(name) + "\"", [&] { return LoadMapFile(map, "Data\\", name); }))
            continue;
        ++maps;
        events += static_cast<int>(map.events.size());
    }
    std::printf("%s: %d maps with %d events, %d common events, %d tilesets, %d system database "
                "types read.\n",
                text::Cp932ToUtf8(BasicData().String(kStringTitle)).c_str(), maps, events,
                CommonEvents().count(), tilesets.count(), SystemDatabase().GetDbTypeCount());
    return report.Finish();
}
