// What the save-section fuzz targets share: the round trip of a section
// (what reads must write back to bytes that read again to the same value, or
// be refused by the writer for a value its field cannot hold) and the
// comparisons of the values a section keeps.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/core/main_interpreter.h"
#include "game/data/data_file.h"
#include "game/data/event_command.h"
#include "game/data/record_io.h"
#include "game/map/current_map.h"
#include "game/map/hero.h"

namespace vorn::fuzz {

// A string16 field holds at most this many bytes before its NUL.
inline constexpr size_t kLongestString16 = 32766;

inline bool RoutesFit(const Character& c) { return FitsRecordLimits(c.route) && FitsRecordLimits(c.savedRoute); }

inline bool HeroRoutesFit(const Hero& hero) {
    if (!RoutesFit(hero)) return false;
    for (const Character& f : hero.followers)
        if (!RoutesFit(f)) return false;
    return true;
}

inline bool MapRoutesFit(const CurrentMap& map) {
    for (const MapEventCharacter& e : map.liveEvents)
        if (!RoutesFit(e)) return false;
    return true;
}

// The hero's values a save keeps (its own saved fields and its characters').
inline bool SameHero(const Hero& a, const Hero& b) {
    return static_cast<const Character&>(a) == static_cast<const Character&>(b) && a.followers == b.followers &&
           a.formationMode == b.formationMode;
}

// The current map's values a save keeps.
inline bool SameMapSection(const CurrentMap& a, const CurrentMap& b) {
    if (a.mapId != b.mapId || a.cameraX != b.cameraX || a.cameraY != b.cameraY ||
        !(a.mapData.layers == b.mapData.layers) || a.baseTileFile != b.baseTileFile ||
        a.autotileFiles != b.autotileFiles || a.tileAttributes != b.tileAttributes ||
        a.reservedValues != b.reservedValues || a.liveEvents.size() != b.liveEvents.size())
        return false;
    for (size_t i = 0; i < a.liveEvents.size(); ++i)
        if (!(static_cast<const Character&>(a.liveEvents[i]) == static_cast<const Character&>(b.liveEvents[i])))
            return false;
    return true;
}

// Equal values, the game speed compared by its bits (a saved NaN stays one).
inline bool SameInterpreterValues(const MainInterpreterValues& a, const MainInterpreterValues& b) {
    uint32_t bitsA = 0, bitsB = 0;
    std::memcpy(&bitsA, &a.gameSpeed, sizeof bitsA);
    std::memcpy(&bitsB, &b.gameSpeed, sizeof bitsB);
    MainInterpreterValues x = a, y = b;
    x.gameSpeed = y.gameSpeed = 0.0f;
    return bitsA == bitsB && x == y;
}

inline bool Fits16(const std::string& s) { return s.size() <= kLongestString16; }

// Reads `bytes` with `read`, writes back with `write` and reads that again
// with `read`: the reader either fails with the cursor marked, or the writer
// refuses (allowed only when `refusable` holds for the value read), or the
// bytes written read back whole to a value `same` as the first. The first
// byte of the input picks the identity version from `versions` when given.
template <typename T, typename Read, typename Write, typename Refusable, typename Same>
void RoundTrip(const uint8_t* data, size_t size, const std::vector<int16_t>& versions, Read read, Write write,
               Refusable refusable, Same same) {
    int16_t version = 107;
    if (!versions.empty()) {
        if (size < 1) return;
        version = versions[data[0] % versions.size()];
        ++data;
        --size;
    }
    SaveStreamCursor cursor(std::vector<uint8_t>(data, data + size));
    cursor.identityVersion = version;
    T first;
    if (!read(first, cursor)) {
        if (!cursor.overrun()) std::abort();
        return;
    }
    RecordWriter writer;
    write(first, writer);
    if (writer.failed()) {
        if (!refusable(first)) std::abort();
        return;
    }
    SaveStreamCursor again(writer.Take());
    again.identityVersion = 107;
    T second;
    if (!read(second, again) || again.remaining() != 0 || !same(first, second)) std::abort();
}

}  // namespace vorn::fuzz
