// The game's tilesets, "BasicData\TileSetData.dat" under the data folder: a
// tileset names the graphic files of a map's tiles and gives every tile a
// tag byte and an attribute value (passability and drawing bits, read by
// the map). A map's header selects one by its number.
//
// After a 10-byte header (kTileSetLayout): a version byte, 0xCF (attribute
// values of one byte) or 0xD0 (of four); int32 count; the tilesets; the end
// byte 0xCF for both versions. A tileset: string32 name, eight string32
// graphic file names, the byte 0xFF, int32 n + n tag bytes, one byte that is
// skipped, int32 m + m attribute values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/data/data_file.h"

namespace vorn {

inline constexpr uint8_t kTilesetVersionByteAttributes = 0xCF;
inline constexpr uint8_t kTilesetVersionWordAttributes = 0xD0;
inline constexpr uint8_t kTilesetEndByte = 0xCF;
inline constexpr uint8_t kTilesetRecordCheck = 0xFF;
inline constexpr size_t kTilesetGraphicCount = 8;

struct Tileset {
    std::string name;
    // 0 the base graphic, 1 to 7 the autotiles.
    std::array<std::string, kTilesetGraphicCount> graphicFiles;
    std::vector<uint8_t> tags{0, 1, 2, 3, 4, 5, 6, 7};  // one per tile
    std::vector<int32_t> attributes = std::vector<int32_t>(8, 0);

    bool operator==(const Tileset&) const = default;
};

// Indexed by tileset number; a new list holds one default tileset.
struct TilesetList {
    std::vector<Tileset> tilesets{Tileset()};

    int count() const { return static_cast<int>(tilesets.size()); }
    // Null for a number outside the list.
    const Tileset* Find(int32_t number) const {
        return number >= 0 && static_cast<size_t>(number) < tilesets.size() ? &tilesets[static_cast<size_t>(number)]
                                                                            : nullptr;
    }

    bool operator==(const TilesetList&) const = default;
};

enum class TilesetFileStatus {
    Ok,
    UnknownVersion,  // neither 0xCF nor 0xD0; nothing read
    WrongEndByte,    // every tileset read; the end byte is not 0xCF
    Damaged,         // a count or length the file cannot hold, or a field cut off
};

// What the reader found besides the tilesets, for inspection.
struct TilesetFileInfo {
    std::optional<uint8_t> version;
    int32_t count = 0;
    std::vector<int32_t> wrongCheckRecords;  // tilesets whose check byte is not 0xFF
    std::optional<uint8_t> endByte;
    size_t stoppedAt = 0;
    // On Damaged, where reading stopped: just after the count or length
    // that was refused, or at the field the file's end cut short.
    size_t damagedAt = 0;
};

// Reads the records after the header. Ok and WrongEndByte leave `list`
// exactly as long as the file's count with every tileset read; otherwise
// `list` is unchanged. Reports nothing and makes no check.
TilesetFileStatus ReadTilesetRecords(DataFileCursor& cursor, TilesetList& list, TilesetFileInfo* info = nullptr);
// The same over the bytes of a whole file.
TilesetFileStatus ParseTilesetFile(std::vector<uint8_t> file, TilesetList& list, TilesetFileInfo* info = nullptr);

// Reads `dataFolder` + `fileName` (CP932; the game passes
// "BasicData\TileSetData.dat"), through the media library's file functions,
// into `list`. A file that cannot be opened or has an unknown version gives
// false and no report, the list unchanged. A tileset whose check byte is not
// 0xFF shows "タイルセットのロードに失敗しました、ファイル破損の可能性があります"
// (no caption, OK) once per tileset, and the reading goes on. A wrong end
// byte after all tilesets, or a damaged file (list unchanged), shows
// "タイルセットデータの読み込みに失敗しました" (caption "ファイル読み込みエラー",
// OK and Cancel) and gives false. A scrambled file whose check byte does
// not match ends the program.
bool LoadTilesetData(TilesetList& list, const std::string& dataFolder, const std::string& fileName);

}  // namespace vorn
