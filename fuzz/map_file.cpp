// Feeds arbitrary bytes to the map file reader. A map that reads must write
// back and read again to the same map; one that does not must be left reset.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/data/map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    MapData map;
    MapFileInfo info;
    MapFileStatus status = ParseMapFile(std::vector<uint8_t>(data, data + size), map, &info);
    if (info.stoppedAt > size) std::abort();
    if (status != MapFileStatus::Ok) {
        if (!map.events.empty() || !map.layers.empty() || !(map.header == MapHeader())) std::abort();
        return 0;
    }
    if (map.header.width < 1 || map.header.height < 1 || map.layers.width() != map.header.width ||
        map.layers.height() != map.header.height)
        std::abort();
    for (size_t i = 1; i < map.events.size(); ++i)
        if (map.events[i - 1].id > map.events[i].id) std::abort();

    // The writer stores each page's count from its list; an event of no
    // pages keeps the default page it was made with, which is not stored.
    for (MapEvent& e : map.events)
        for (int32_t i = 0; i < e.pageCount; ++i) {
            EventPage& p = e.pages[static_cast<size_t>(i)];
            p.commandCount = static_cast<int32_t>(p.commands.size());
        }
    FixedSeedSource seeds({{9, 8, 7}});
    std::optional<std::vector<uint8_t>> file = BuildMapFile(map, "fuzz.map", seeds);
    if (!file) {
        // Only a move command's string8 of 255 bytes without its NUL reads as
        // more than the writer stores.
        for (const MapEvent& e : map.events)
            for (const EventPage& p : e.pages) {
                if (!FitsRecordLimits(p.route)) return 0;
                for (const EventCommand& c : p.commands)
                    if (!FitsRecordLimits(c)) return 0;
            }
        std::abort();
    }
    MapData again;
    if (ParseMapFile(*file, again) != MapFileStatus::Ok || !(again == map)) std::abort();
    return 0;
}
