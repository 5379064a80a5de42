// The current map's section of a save.
#include <algorithm>
#include <string>

#include "game/data/data_file.h"
#include "game/map/current_map.h"
#include "game/map/saved_name.h"

namespace vorn {
namespace {

// Versions from which the section carries the tiles, and 4-byte attributes.
constexpr int16_t kTilesVersion = 105;
constexpr int16_t kWideAttributesVersion = 100;

void WriteName(RecordWriter& writer, const std::string& text) { WriteSavedName<int32_t>(writer, text); }

bool ReadName(SaveStreamCursor& cursor, std::string& out) { return ReadSavedName<int32_t>(cursor, out, 0); }

// With `keep` false the values are still read, though not stored, so that the cursor ends up at
// the base tile name that follows.
bool ReadTiles(SaveStreamCursor& cursor, TileLayers& layers, bool keep) {
    int32_t width = 0, height = 0;
    if (!cursor.ReadInt32(width) || !cursor.ReadInt32(height)) return false;
    // Counted per position (4 bytes in each layer): the product cannot overflow.
    if (width < 1 || height < 1 || !cursor.FitsCount(int64_t(width) * height, 4 * kTileLayerCount)) {
        // A width or height of 0 is read without error, so the failure has to be marked by hand.
        cursor.MarkFailed();
        return false;
    }
    if (keep) layers.Resize(width, height, true, 0, 0);
    // Layer, then column, then row: the same nesting as in SaveCurrentMap. Swapping the inner
    // loops on one side would transpose the map.
    for (int layer = 0; layer < kTileLayerCount; ++layer)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t y = 0; y < height; ++y) {
                int32_t value = 0;
                if (!cursor.ReadInt32(value)) return false;
                if (keep) layers.SetCell(layer, x, y, value);
            }
    return true;
}

}  // namespace

// Writes tiles and 4-byte attributes unconditionally, a layout that LoadCurrentMap reads in full
// only from identityVersion 105 on. The fields have no tags, so any change of order or width here
// needs the same change there.
void CurrentMap::SaveCurrentMap(RecordWriter& writer) const {
    writer.WriteInt32(mapId);
    writer.WriteInt32(cameraX);
    writer.WriteInt32(cameraY);
    const TileLayers& layers = mapData.layers;
    writer.WriteInt32(layers.width());
    writer.WriteInt32(layers.height());
    for (int layer = 0; layer < kTileLayerCount; ++layer)
        for (int32_t x = 0; x < layers.width(); ++x)
            for (int32_t y = 0; y < layers.height(); ++y) writer.WriteInt32(layers.Cell(layer, x, y));
    WriteName(writer, baseTileFile);
    // No count precedes these names; the reader takes as many as its own autotileFiles holds.
    for (const std::string& name : autotileFiles) WriteName(writer, name);
    writer.WriteCount<int32_t>(tileAttributes.size());
    for (int32_t word : tileAttributes) writer.WriteInt32(word);
    writer.WriteCount<int32_t>(liveEvents.size());
    for (const MapEventCharacter& event : liveEvents) event.SaveCharacter(writer);
    writer.WriteCount<int32_t>(reservedValues.size());
    for (int32_t value : reservedValues) writer.WriteInt32(value);
}

// Stops at the first failed read and returns false, with the fields read before it already stored.
// Callers must not take the map as loaded in that case.
bool CurrentMap::LoadCurrentMap(SaveStreamCursor& cursor, bool fullLoad) {
    int32_t storedMap = 0;
    if (!cursor.ReadInt32(storedMap)) return false;
    // The set-up comes before the remaining reads, so the saved camera, tiles, names and
    // attributes land on top of it. Without fullLoad only the map number is taken and the tiles
    // already in memory stay.
    if (fullLoad)
        SetUpMap(storedMap);
    else
        mapId = storedMap;
    if (!cursor.ReadInt32(cameraX) || !cursor.ReadInt32(cameraY)) return false;
    if (cursor.identityVersion >= kTilesVersion && !ReadTiles(cursor, mapData.layers, fullLoad)) return false;
    if (!ReadName(cursor, baseTileFile)) return false;
    for (std::string& name : autotileFiles)
        if (!ReadName(cursor, name)) return false;

    const bool wide = cursor.identityVersion >= kWideAttributesVersion;
    int32_t count = 0;
    // The count is checked against the stream before the resize, so a damaged count cannot ask for
    // a huge allocation.
    if (!cursor.ReadInt32(count) || !cursor.FitsCount(count, wide ? 4 : 1)) return false;
    tileAttributes.resize(size_t(count));
    for (int32_t& word : tileAttributes) {
        if (wide) {
            if (!cursor.ReadInt32(word)) return false;
        } else {
            uint8_t byte = 0;
            if (!cursor.ReadUint8(byte)) return false;
            // The byte is unsigned, so a stored 200 becomes 200 and not -56.
            word = byte;
        }
    }

    // A character section takes well over 16 bytes.
    if (!cursor.ReadInt32(count) || !cursor.FitsCount(count, 16)) return false;
    // Grows the list but does not shrink it: with 5 live events and 3 stored, the last two keep
    // their state; with 2 live and 3 stored, a blank entry is added and then filled.
    if (liveEvents.size() < size_t(count)) liveEvents.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        if (!liveEvents[size_t(i)].LoadCharacter(cursor)) return false;

    if (!cursor.ReadInt32(count) || !cursor.FitsCount(count, 4)) return false;
    reservedValues.resize(size_t(count));
    for (int32_t& value : reservedValues)
        if (!cursor.ReadInt32(value)) return false;
    return true;
}

}  // namespace vorn
