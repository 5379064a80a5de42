/*
 * Resizes a map's tile block and edits its event list in memory. Adding, copying and pasting all
 * end in InsertWithLowestFreeId, which picks the id and the list position together and relies on
 * ascending ids. Insertion and deletion each move the header's event count by one, so a count that
 * matched the list still matches afterwards.
 */
#include "game/data/map_data.h"

#include <algorithm>

namespace vorn {

void TileLayers::Resize(int32_t width, int32_t height, bool fillAll, int32_t keptWidth, int32_t keptHeight) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::vector<int32_t> cells(static_cast<size_t>(kTileLayerCount) * static_cast<size_t>(width) *
                                   static_cast<size_t>(height),
                               kBlankCell);
    // Only the overlap of old, new and kept size survives: 20 x 15 resized to 25 x 10 with 20 x 15
    // kept copies x 0..19 and y 0..9. Index still works with the old width_ and height_, so those
    // may change only after the copy.
    if (!fillAll) {
        int32_t keepX = std::min({width, width_, keptWidth});
        int32_t keepY = std::min({height, height_, keptHeight});
        for (int layer = 0; layer < kTileLayerCount; ++layer)
            for (int32_t x = 0; x < keepX; ++x)
                for (int32_t y = 0; y < keepY; ++y)
                    cells[(static_cast<size_t>(layer) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                              static_cast<size_t>(height) +
                          static_cast<size_t>(y)] = cells_[Index(layer, x, y)];
    }
    cells_ = std::move(cells);
    width_ = width;
    height_ = height;
}

void TileLayers::Clear() { *this = TileLayers(); }

void EventPage::InsertBlankCommand(int32_t position) {
    // With a count of 3, a list of 5 and position 9 the command goes in at 3, right behind the
    // counted ones.
    int64_t last = std::max<int64_t>(0, std::min<int64_t>(commandCount, static_cast<int64_t>(commands.size())));
    int64_t at = std::clamp<int64_t>(position, 0, last);
    commands.insert(commands.begin() + at, EventCommand());
}

void MapData::Reset() {
    header = MapHeader();
    layers.Clear();
    events.clear();
}

int MapData::FindEventIndex(int32_t id) const {
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].id == id) return static_cast<int>(i);
    return -1;
}

int32_t MapData::InsertWithLowestFreeId(MapEvent event) {
    // Ids wrap like the editor's 32-bit counter did.
    auto next = [](int32_t id) { return static_cast<int32_t>(static_cast<uint32_t>(id) + 1u); };
    // Ids 0, 1, 3 break the run at index 2, so the event gets id 2 and goes in before 3; ids 0, 1,
    // 2 give id 3 at the end.
    size_t at = events.size();
    int32_t id = events.empty() ? 0 : next(events.back().id);
    int32_t expected = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].id != expected) {
            at = i;
            id = expected;
            break;
        }
        expected = next(events[i].id);
    }
    event.id = id;
    events.insert(events.begin() + static_cast<std::ptrdiff_t>(at), std::move(event));
    header.eventCount = static_cast<int32_t>(static_cast<uint32_t>(header.eventCount) + 1u);
    return id;
}

int MapData::AddEventAt(int32_t x, int32_t y) {
    // Tested before the bounds, so an event standing off the map still gives 2.
    for (const MapEvent& e : events)
        if (e.x == x && e.y == y) return 2;
    if (x < 0 || y < 0 || x >= header.width || y >= header.height) return 0;
    MapEvent event;
    event.x = x;
    event.y = y;
    InsertWithLowestFreeId(std::move(event));
    return 1;
}

bool MapData::DeleteEventById(int32_t id) {
    int index = FindEventIndex(id);
    if (index < 0) return false;
    events.erase(events.begin() + index);
    header.eventCount = static_cast<int32_t>(static_cast<uint32_t>(header.eventCount) - 1u);
    return true;
}

int32_t MapData::CopyEventTo(int32_t id, int32_t x, int32_t y) {
    int index = FindEventIndex(id);
    if (index < 0) return 0;
    // Copied out first, because the insertion may move the list's storage.
    MapEvent copy = events[static_cast<size_t>(index)];
    copy.x = x;
    copy.y = y;
    return InsertWithLowestFreeId(std::move(copy));
}

int32_t MapData::PasteEvent(const MapEvent& event) { return InsertWithLowestFreeId(event); }

}  // namespace vorn
