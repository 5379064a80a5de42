/*
 * Builds the byte image of a tileset file and stores it. BuildTilesetFile writes the records
 * behind a zeroed header, then passes the image with its layout and seeds to FinishScrambledImage;
 * WriteTilesetFile saves the result. The field order mirrors ReadTilesetFrom in tileset.cpp, so
 * the two must change together.
 */
#include "game/data/tileset_writer.h"

#include <algorithm>

#include "game/data/map_record_span.h"
#include "platform/fs/fs.h"

namespace vorn {

std::optional<std::vector<uint8_t>> BuildTilesetFile(const TilesetList& list, uint8_t version, SeedSource& seeds) {
    if (version != kTilesetVersionByteAttributes && version != kTilesetVersionWordAttributes) return std::nullopt;
    bool byteAttributes = version == kTilesetVersionByteAttributes;
    // Checked before anything is written because the cast to uint8_t further down would wrap
    // silently, turning 256 into 0.
    if (byteAttributes)
        for (const Tileset& t : list.tilesets)
            if (std::any_of(t.attributes.begin(), t.attributes.end(), [](int32_t v) { return v < 0 || v > 255; }))
                return std::nullopt;

    RecordWriter writer(kMaxDataFileSize);
    // Reserves the header so that the records start at their final offset.
    writer.WriteZeros(kTileSetLayout.headerLength);
    writer.WriteUint8(version);
    writer.WriteInt32(static_cast<int32_t>(list.tilesets.size()));
    for (const Tileset& t : list.tilesets) {
        writer.WriteString32(t.name);
        for (const std::string& file : t.graphicFiles) writer.WriteString32(file);
        writer.WriteUint8(kTilesetRecordCheck);
        writer.WriteInt32(static_cast<int32_t>(t.tags.size()));
        writer.WriteBytes(t.tags.data(), t.tags.size());
        writer.WriteUint8(0);
        writer.WriteInt32(static_cast<int32_t>(t.attributes.size()));
        if (byteAttributes)
            for (int32_t v : t.attributes) writer.WriteUint8(static_cast<uint8_t>(v));
        else
            map_io::WriteInt32s(writer, t.attributes.data(), t.attributes.size());
    }
    writer.WriteUint8(kTilesetEndByte);
    // The writer's failure marks stick, so one test here covers a refused string and an image
    // beyond kMaxDataFileSize.
    if (writer.failed()) return std::nullopt;
    std::vector<uint8_t> image = writer.Take();
    FinishScrambledImage(image, kTileSetLayout, "TileSetData.dat", seeds);
    return image;
}

bool WriteTilesetFile(const TilesetList& list, const std::string& path, uint8_t version) {
    std::optional<std::vector<uint8_t>> file = BuildTilesetFile(list, version);
    // When the build fails, the path is not touched.
    return file && fs::WriteFileAtomic(path, file->data(), file->size());
}

}  // namespace vorn
