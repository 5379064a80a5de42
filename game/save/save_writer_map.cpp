// The map part's section: the current map's own SaveCurrentMap and
// LoadCurrentMap when it has them; until then this stand-in keeps what the
// current map exposes.
#include "game/save/save_section_io.h"
#include "game/save/save_writer.h"

namespace vorn {
namespace {

[[maybe_unused]] void StandInSave(const CurrentMap& map, RecordWriter& w) {
    w.WriteInt32(map.mapId);
    w.WriteInt32(map.cameraX);
    w.WriteInt32(map.cameraY);
    const TileLayers& layers = map.mapData.layers;
    w.WriteInt32(layers.width());
    w.WriteInt32(layers.height());
    for (int layer = 0; layer < kTileLayerCount; ++layer)
        for (int32_t x = 0; x < layers.width(); ++x)
            for (int32_t y = 0; y < layers.height(); ++y) w.WriteInt32(layers.Cell(layer, x, y));
    w.WriteString32(map.baseTileFile);
    for (const std::string& file : map.autotileFiles) w.WriteString32(file);
    w.WriteInt32(static_cast<int32_t>(map.tileAttributes.size()));
    for (int32_t v : map.tileAttributes) w.WriteInt32(v);
    w.WriteInt32(static_cast<int32_t>(map.liveEvents.size()));
    for (const MapEventCharacter& e : map.liveEvents) e.SaveCharacter(w);
    w.WriteInt32(static_cast<int32_t>(map.reservedValues.size()));
    for (int32_t v : map.reservedValues) w.WriteInt32(v);
}

[[maybe_unused]] bool StandInLoad(CurrentMap& map, SaveStreamCursor& c, bool setUp) {
    int32_t id = -1, cameraX = 0, cameraY = 0;
    if (!c.ReadInt32(id) || !c.ReadInt32(cameraX) || !c.ReadInt32(cameraY)) return false;
    if (setUp && id >= 0 && !map.SetUpMap(id)) return false;
    map.mapId = id;
    map.cameraX = cameraX;
    map.cameraY = cameraY;
    if (c.identityVersion >= 105) {
        int32_t width = 0, height = 0;
        if (!c.ReadInt32(width) || !c.ReadInt32(height)) return false;
        // Per position 4 bytes in each layer; the count alone stays well inside 64 bits.
        const int64_t positions = (width < 0 || height < 0) ? -1 : int64_t(width) * height;
        if (!c.FitsCount(positions, 4 * kTileLayerCount)) return false;
        // No cells: no walk along the other side, however long it claims to be.
        if (positions == 0) width = height = 0;
        // The running game takes the tiles as they were, changed ones too.
        TileLayers& layers = map.mapData.layers;
        if (setUp) layers.Resize(width, height, true, 0, 0);
        for (int layer = 0; layer < kTileLayerCount; ++layer)
            for (int32_t x = 0; x < width; ++x)
                for (int32_t y = 0; y < height; ++y) {
                    int32_t value = 0;
                    if (!c.ReadInt32(value)) return false;
                    if (setUp) layers.SetCell(layer, x, y, value);
                }
    }
    if (!c.ReadString32(map.baseTileFile)) return false;
    for (std::string& file : map.autotileFiles)
        if (!c.ReadString32(file)) return false;
    const bool wide = c.identityVersion >= 100;
    int32_t n = 0;
    if (!c.ReadInt32(n) || !c.FitsCount(n, wide ? 4 : 1)) return false;
    std::vector<int32_t> attributes(static_cast<size_t>(n));
    for (int32_t& v : attributes) {
        if (wide) {
            if (!c.ReadInt32(v)) return false;
        } else {
            uint8_t b = 0;
            if (!c.ReadUint8(b)) return false;
            v = b;
        }
    }
    if (!attributes.empty() || !setUp) map.tileAttributes = std::move(attributes);
    // A character section holds at least 48 bytes.
    if (!c.ReadInt32(n) || !c.FitsCount(n, 48)) return false;
    std::vector<Character> events(static_cast<size_t>(n));
    for (Character& e : events)
        if (!e.LoadCharacter(c)) return false;
    if (setUp) {
        for (size_t i = 0; i < events.size() && i < map.liveEvents.size(); ++i)
            static_cast<Character&>(map.liveEvents[i]) = events[i];
    } else {
        map.liveEvents.assign(events.size(), MapEventCharacter());
        for (size_t i = 0; i < events.size(); ++i) static_cast<Character&>(map.liveEvents[i]) = events[i];
    }
    if (!c.ReadInt32(n) || !c.FitsCount(n, 4)) return false;
    map.reservedValues.assign(static_cast<size_t>(n), 0);
    for (int32_t& v : map.reservedValues)
        if (!c.ReadInt32(v)) return false;
    return true;
}

// The current map's own section once it has one; the stand-in until then.
template <typename Map>
void SaveOwnSection(const Map& map, RecordWriter& writer) {
    if constexpr (requires { map.SaveCurrentMap(writer); })
        map.SaveCurrentMap(writer);
    else
        StandInSave(map, writer);
}

template <typename Map>
bool LoadOwnSection(Map& map, SaveStreamCursor& cursor, bool setUp) {
    if constexpr (requires { map.LoadCurrentMap(cursor, setUp); })
        return map.LoadCurrentMap(cursor, setUp);
    else
        return StandInLoad(map, cursor, setUp);
}

}  // namespace

MapSaveSection& MapSectionIo() {
    static MapSaveSection io;
    return io;
}

void SaveMapSection(const CurrentMap& map, RecordWriter& writer) {
    if (MapSectionIo().save)
        MapSectionIo().save(map, writer);
    else
        SaveOwnSection(map, writer);
}

bool LoadMapSection(CurrentMap& map, SaveStreamCursor& cursor, bool setUp) {
    return MapSectionIo().load ? MapSectionIo().load(map, cursor, setUp) : LoadOwnSection(map, cursor, setUp);
}

}  // namespace vorn
