// A map's contents and event model: its header, three tile layers and its
// events, each with pages of graphic, start conditions, move settings and
// commands. Plain values: copied, assigned and destroyed member by member.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/data/event_command.h"

namespace vorn {

inline constexpr int32_t kBlankCell = 100000;
inline constexpr int kTileLayerCount = 3;

struct MapHeader {
    std::string name;
    int32_t tilesetNumber = 0;
    int32_t width = 20;  // in cells
    int32_t height = 15;
    int32_t eventCount = 0;

    bool operator==(const MapHeader&) const = default;
};

// The three tile layers, cells addressed [layer][x][y]. They keep their own
// size, which a map's header may disagree with until they are resized to it;
// every access is checked against the layers' own size. The cells lie in one
// block in the order of the file: layer, then x, then y.
class TileLayers {
public:
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool empty() const { return cells_.empty(); }
    bool Contains(int layer, int32_t x, int32_t y) const {
        return layer >= 0 && layer < kTileLayerCount && x >= 0 && x < width_ && y >= 0 && y < height_;
    }
    // The blank cell outside the layers.
    int32_t Cell(int layer, int32_t x, int32_t y) const {
        return Contains(layer, x, y) ? cells_[Index(layer, x, y)] : kBlankCell;
    }
    // Ignored outside the layers.
    void SetCell(int layer, int32_t x, int32_t y, int32_t value) {
        if (Contains(layer, x, y)) cells_[Index(layer, x, y)] = value;
    }

    // Makes the layers width x height (a negative size counts as 0). Cells
    // that existed keep their values, except that every cell becomes blank
    // with `fillAll`, and so does every cell at x >= keptWidth or
    // y >= keptHeight.
    void Resize(int32_t width, int32_t height, bool fillAll, int32_t keptWidth, int32_t keptHeight);
    // No layers at all (0 x 0).
    void Clear();

    // The whole block, for the file's readers and writers.
    std::vector<int32_t>& cells() { return cells_; }
    const std::vector<int32_t>& cells() const { return cells_; }

    bool operator==(const TileLayers&) const = default;

private:
    size_t Index(int layer, int32_t x, int32_t y) const {
        return (static_cast<size_t>(layer) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
                   static_cast<size_t>(height_) +
               static_cast<size_t>(y);
    }

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<int32_t> cells_;
};

struct PageGraphic {
    int32_t graphicId = -1;  // -1: none, the file name is used
    std::string fileName;
    uint8_t facing = 2;      // numeric-keypad direction
    uint8_t pattern = 1;
    uint8_t opacity = 255;
    uint8_t blendMode = 0;

    bool operator==(const PageGraphic&) const = default;
};

// Start triggers of a page.
enum PageTrigger : uint8_t {
    kTriggerConfirmKey = 0,
    kTriggerAutoRun = 1,
    kTriggerParallel = 2,
    kTriggerHeroTouch = 3,
    kTriggerEventTouch = 4,
};

struct PageConditions {
    uint8_t trigger = kTriggerConfirmKey;
    // Bit 0: the condition is in use (the first one not in use ends the
    // list); the upper four bits choose the comparison.
    std::array<uint8_t, 4> operators{0x20, 0x20, 0x20, 0x20};
    std::array<int32_t, 4> leftOperands{};   // variable IDs
    std::array<int32_t, 4> rightOperands{};

    bool operator==(const PageConditions&) const = default;
};

// A new page holds one blank command while its command count is 0.
struct EventPage {
    PageGraphic graphic;
    PageConditions conditions;
    MoveRoute route;               // the move settings
    int32_t commandCount = 0;      // as the file stored it
    std::vector<EventCommand> commands{EventCommand()};
    // Option bytes the live event copies: 0 the shadow (extra picture)
    // number, 1 and 2 the horizontal and vertical trigger reach.
    std::vector<uint8_t> extraBytes{0, 0, 0};

    // Inserts a blank command at `position`, clamped to the command count
    // and to the list; the count is not changed.
    void InsertBlankCommand(int32_t position);

    bool operator==(const EventPage&) const = default;
};

// The part of an event the map file stores before its pages.
struct MapEventHeader {
    int32_t id = 0;
    std::string name;
    int32_t x = 0;  // in cells
    int32_t y = 0;
    int32_t pageCount = 1;
    std::vector<uint8_t> extraBytes;  // kept and copied with the event

    bool operator==(const MapEventHeader&) const = default;
};

// A new event holds one default page.
struct MapEvent : MapEventHeader {
    std::vector<EventPage> pages{EventPage()};

    MapEvent() = default;
    explicit MapEvent(int32_t eventId) { id = eventId; }

    bool operator==(const MapEvent&) const = default;
};

// A new map is 20 x 15 blank cells in each layer, with no events.
struct MapData {
    MapHeader header;
    TileLayers layers;
    std::vector<MapEvent> events;  // ascending ids after a file is read

    MapData() { ClearTileLayers(); }

    // The layers at the header's size, every cell blank.
    void ClearTileLayers() { ResizeTileLayers(true, 0, 0); }
    // The layers at the header's size, as TileLayers::Resize.
    void ResizeTileLayers(bool fillAll, int32_t keptWidth, int32_t keptHeight) {
        layers.Resize(header.width, header.height, fillAll, keptWidth, keptHeight);
    }
    // Header defaults, no layers, no events: the state a failed load leaves.
    void Reset();

    // The position of the first event with the id, -1 when there is none.
    int FindEventIndex(int32_t id) const;

    // Editing (the map editor's operations; the game never calls them). A new
    // event takes the lowest free id: the first id that breaks the run 0, 1,
    // 2, ... of the list, at that place, else the last id + 1 at the end. Each
    // insertion counts in the header's event count.
    //
    // 2 when an event stands on the cell, 0 when the cell is off the map,
    // else 1 after adding a new event there.
    int AddEventAt(int32_t x, int32_t y);
    // False when no event has the id; else removes the first that has it.
    bool DeleteEventById(int32_t id);
    // 0 when no event has the id; else adds a copy of it at x, y and returns its new id.
    int32_t CopyEventTo(int32_t id, int32_t x, int32_t y);
    // Adds the event at its own cell under the lowest free id; returns that id.
    int32_t PasteEvent(const MapEvent& event);

    bool operator==(const MapData&) const = default;

private:
    int32_t InsertWithLowestFreeId(MapEvent event);
};

}  // namespace vorn
