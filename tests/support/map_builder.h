// Builds maps for tests: size, tileset, the cells of the three layers, and
// events with pages of graphic, conditions, move settings and commands. The
// file comes from the game's own map writer (BuildMapFile, or WriteMapFile
// for a file on disk), so round trips through the reader test both.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/data/map_data.h"

namespace vorn::test {

MoveCommand Move(uint8_t code, std::vector<int32_t> arguments = {}, std::string text = {});
MoveRoute Route(std::vector<MoveCommand> commands, uint8_t flags = kRouteSkipBlocked,
                uint8_t moveType = kMoveCustomRoute);

// One page; the stored command count follows the commands added.
class PageBuilder {
public:
    // The default page without its blank command.
    PageBuilder();

    PageBuilder& Graphic(std::string fileName, uint8_t facing = 2, int32_t graphicId = -1);
    PageBuilder& Look(uint8_t pattern, uint8_t opacity, uint8_t blendMode);
    PageBuilder& Trigger(uint8_t trigger);
    PageBuilder& Condition(int index, uint8_t op, int32_t left, int32_t right);
    PageBuilder& Moves(MoveRoute route);
    PageBuilder& Command(std::vector<int32_t> arguments, uint8_t indent = 0, std::vector<std::string> strings = {});
    // A move-route command carrying its route.
    PageBuilder& RouteCommand(std::vector<int32_t> arguments, MoveRoute route, uint8_t indent = 0);
    PageBuilder& ExtraBytes(std::vector<uint8_t> bytes);

    EventPage Build() const { return page_; }

private:
    EventPage page_;
};

class MapBuilder {
public:
    MapBuilder(int32_t width, int32_t height);

    MapBuilder& Name(std::string name);
    MapBuilder& Tileset(int32_t number);
    MapBuilder& Cell(int layer, int32_t x, int32_t y, int32_t value);
    // Every cell of a layer from a function of x and y.
    MapBuilder& Layer(int layer, const std::function<int32_t(int32_t x, int32_t y)>& value);
    // Appends an event (the stored counts follow the lists).
    MapBuilder& Event(int32_t id, int32_t x, int32_t y, std::vector<EventPage> pages, std::string name = {},
                      std::vector<uint8_t> extraBytes = {});

    const MapData& map() const { return map_; }
    // The file as the game's writer makes it, with fixed seeds.
    std::vector<uint8_t> File(std::array<uint8_t, 3> seeds = {0x3A, 0x81, 0x5C}) const;
    // Writes it with WriteMapFile to a CP932 path (relative to the current folder).
    bool WriteTo(const std::string& path, std::array<uint8_t, 3> seeds = {0x3A, 0x81, 0x5C}) const;

private:
    MapData map_;
};

}  // namespace vorn::test
