// Map files: one map's header, its three tile layers and its events with
// their pages, conditions, move routes and commands, scrambled behind a
// 20-byte header (kMapLayout).
//
//   int32 format number (100; not used), byte 0x65
//   map header: string32 name, int32 tileset, width, height, event count
//   int32 cells, 3 x width x height: layer 0..2, then x, then y
//   events, each: byte 0x6F, int32 12345, int32 id, string32 name, int32 x,
//     y, page count, int32 n + n extra bytes, the pages, byte 0x70
//   byte 0x66
//
// A page: byte 0x79; graphic: int32 id, string32 file, bytes facing,
// pattern, opacity, blend; conditions: byte trigger, 4 operator bytes, 4
// int32 left operands, 4 int32 right operands; the move route; int32
// command count and the event commands; int32 n + n extra bytes; byte 0x7A.
// The bytes 0x6F, 0x70, 0x79, 0x7A, 0x66 and the number 12345 are written
// and never tested.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/data/data_file.h"
#include "game/data/map_data.h"

namespace vorn {

inline constexpr int32_t kMapFormatNumber = 100;
inline constexpr uint8_t kMapMarker = 0x65;
inline constexpr uint8_t kMapEndMarker = 0x66;
inline constexpr uint8_t kMapEventStart = 0x6F;
inline constexpr int32_t kMapEventMagic = 12345;
inline constexpr uint8_t kMapEventEnd = 0x70;
inline constexpr uint8_t kEventPageStart = 0x79;
inline constexpr uint8_t kEventPageEnd = 0x7A;

enum class MapFileStatus {
    Ok,
    NotAMap,  // the byte after the format number is not 0x65
    // The file cannot hold what it states: a width or height below 1, more
    // cells, events, pages, commands or bytes than are left, a negative
    // argument, string or byte count, a route of more than 65,536 commands,
    // or a field cut off by the end of the file.
    Damaged,
};

// What the reader found besides the map, for inspection.
struct MapFileInfo {
    int32_t formatNumber = 0;
    std::optional<uint8_t> marker;
    std::optional<uint8_t> endMarker;
    size_t stoppedAt = 0;  // the position after the last field read
    // On Damaged, where reading stopped: just after the count or size that
    // was refused, or at the field the file's end cut short.
    size_t damagedAt = 0;
};

// Reads the records that follow the header into `map`, which is reset
// first and left reset unless the result is Ok; ordered by ascending event
// id (equal ids in file order). Reports nothing and makes no check.
MapFileStatus ReadMapRecords(DataFileCursor& cursor, MapData& map, MapFileInfo* info = nullptr);
// The same over the bytes of a whole file.
MapFileStatus ParseMapFile(std::vector<uint8_t> file, MapData& map, MapFileInfo* info = nullptr);

// Reads the map file `dataFolder` + `fileName` (CP932; through the media
// library's file functions, so it may come from an archive) into `map`.
// Failures leave `map` reset (header defaults, no layers, no events) and
// show a message box:
// - an empty name: "マップファイル名が設定されていないマップに移動しようとしました。"
//   (caption "読み込みエラー", OK and Cancel);
// - a file that cannot be opened, or a name that leaves the data folder:
//   "マップファイル %s がありません" with the path (the same caption and buttons);
// - a file that is not a map or is damaged: "エラー：マップデータ %s が破損しているか、
//   \r\nマップファイル形式ではありません。" with the name as given (caption
//   "マップ移動エラー", OK).
// A scrambled file whose check byte does not match ends the program.
bool LoadMapFile(MapData& map, const std::string& dataFolder, const std::string& fileName);

// The bytes of a map file holding `map`: the header's event count of its
// events (each with its page count of pages), the cells of the header's
// width and height, each page's command count taken from its list. nullopt
// when the map cannot be stored as it stands: a width or height below 1,
// layers of another size than the header's, fewer events or pages than the
// counts state, a record beyond its format's limits, or a file larger than
// any data file.
std::optional<std::vector<uint8_t>> BuildMapFile(const MapData& map, const std::string& displayName,
                                                 SeedSource& seeds = CurrentSeedSource());
// Writes BuildMapFile's bytes to the path (CP932), replacing an old file
// only once the new one is whole; false when the map cannot be stored or
// the file cannot be written.
bool WriteMapFile(const MapData& map, const std::string& path);

}  // namespace vorn
