// Feeds arbitrary bytes to the current map's save section; the first byte
// chooses the identity version (99, 104 or 105). What reads must write back
// to bytes that read again to the same bytes; what does not must have marked
// the cursor.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/data/data_file.h"
#include "game/map/current_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    if (size < 1) return 0;
    static constexpr int16_t kVersions[] = {99, 104, 105};
    SaveStreamCursor cursor(std::vector<uint8_t>(data + 1, data + size));
    cursor.identityVersion = kVersions[data[0] % 3];
    CurrentMap map;
    if (!map.LoadCurrentMap(cursor, false)) {
        if (!cursor.overrun()) std::abort();
        return 0;
    }
    RecordWriter first;
    map.SaveCurrentMap(first);
    SaveStreamCursor again(first.bytes());
    again.identityVersion = 105;
    CurrentMap reloaded;
    if (!reloaded.LoadCurrentMap(again, false) || again.remaining() != 0) std::abort();
    RecordWriter second;
    reloaded.SaveCurrentMap(second);
    if (second.bytes() != first.bytes()) std::abort();
    return 0;
}
