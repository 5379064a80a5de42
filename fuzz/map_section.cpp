// Feeds arbitrary bytes to the current map's save section; the first byte
// chooses the identity version (99, 104 or 105). What reads must write back
// and read again to the same section, unless the writer refuses a route its
// format cannot hold; what does not read must have marked the cursor.
#include <cstdint>

#include "fuzz/support/save_sections.h"
#include "game/map/current_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    fuzz::RoundTrip<CurrentMap>(
        data, size, {99, 104, 105},
        [](CurrentMap& map, SaveStreamCursor& cursor) { return map.LoadCurrentMap(cursor, false); },
        [](const CurrentMap& map, RecordWriter& writer) { map.SaveCurrentMap(writer); },
        [](const CurrentMap& map) { return !fuzz::MapRoutesFit(map); }, fuzz::SameMapSection);
    return 0;
}
