// The map part's section: the current map's own, unless a pair is installed.
#include "game/save/save_writer.h"

namespace vorn {

MapSaveSection& MapSectionIo() {
    static MapSaveSection io;
    return io;
}

void SaveMapSection(const CurrentMap& map, RecordWriter& writer) {
    if (MapSectionIo().save)
        MapSectionIo().save(map, writer);
    else
        map.SaveCurrentMap(writer);
}

bool LoadMapSection(CurrentMap& map, SaveStreamCursor& cursor, bool setUp) {
    return MapSectionIo().load ? MapSectionIo().load(map, cursor, setUp) : map.LoadCurrentMap(cursor, setUp);
}

}  // namespace vorn
