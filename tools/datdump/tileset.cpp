#include <algorithm>
#include <cstdio>
#include <ostream>

#include "game/data/tileset.h"
#include "tools/datdump/dump.h"
#include "tools/datdump/printers.h"

namespace vorn::datdump {

bool PrintTilesetFile(DataFileCursor& cursor, std::ostream& out) {
    TilesetList list;
    TilesetFileInfo info;
    TilesetFileStatus status = ReadTilesetRecords(cursor, list, &info);
    char line[160];
    if (info.version) {
        std::snprintf(line, sizeof line, "version: %02X (%s)\n", *info.version,
                      status == TilesetFileStatus::UnknownVersion ? "unknown: the game ignores the file"
                      : *info.version == kTilesetVersionByteAttributes ? "attribute values of 1 byte"
                                                                        : "attribute values of 4 bytes");
        out << line;
    }
    if (status == TilesetFileStatus::UnknownVersion) return false;
    if (status == TilesetFileStatus::Damaged) {
        out << "damaged: a count or length the file cannot hold, or a field cut off (stopped at " << info.stoppedAt
            << ")\n";
        return false;
    }
    out << "tilesets: " << info.count << "\n";
    for (size_t i = 0; i < list.tilesets.size(); ++i) {
        const Tileset& t = list.tilesets[i];
        out << "tileset " << i << " " << Quoted(t.name) << "\n";
        if (std::find(info.wrongCheckRecords.begin(), info.wrongCheckRecords.end(), static_cast<int32_t>(i)) !=
            info.wrongCheckRecords.end())
            out << "  record check byte is not FF (the game reports the tileset and reads on)\n";
        for (size_t g = 0; g < t.graphicFiles.size(); ++g)
            out << "  graphic " << g << ": " << Quoted(t.graphicFiles[g]) << "\n";
        out << "  tags (" << t.tags.size() << "): " << Hex(t.tags) << "\n";
        out << "  attributes (" << t.attributes.size() << "):";
        for (int32_t a : t.attributes) {
            std::snprintf(line, sizeof line, " %X", static_cast<uint32_t>(a));
            out << line;
        }
        out << "\n";
    }
    std::snprintf(line, sizeof line, "end byte: %02X (%s)\n", *info.endByte,
                  status == TilesetFileStatus::Ok ? "ok" : "expected CF: the game reports the file");
    out << line;
    return status == TilesetFileStatus::Ok;
}

}  // namespace vorn::datdump
