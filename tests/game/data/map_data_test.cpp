// The map data model: defaults, tile layers, event lookup and the editing
// operations' lowest free id.
#include <gtest/gtest.h>

#include <vector>

#include "game/data/map_data.h"

namespace vorn {
namespace {

// Checks the map in memory, with no file involved: its defaults, the three tile layers and the
// operations that add, copy, paste and delete events. The header holds the map's size and event
// count apart from the layers and the event list, so the tests check both sides: the editing
// operations keep the count in step, while the layers follow the header only when they are resized
// or cleared. The editing tests start from events with chosen ids and then look at which id and
// which place in the list a new event gets.
std::vector<int32_t> Ids(const MapData& map) {
    std::vector<int32_t> ids;
    for (const MapEvent& e : map.events) ids.push_back(e.id);
    return ids;
}

// Keeps the order given, repeats included. Each event has its own row in the last column of a
// default map: the first stands at (19, 1), the second at (19, 2), and the check of an occupied
// cell relies on that.
MapData WithIds(std::vector<int32_t> ids) {
    MapData map;
    for (int32_t id : ids) {
        MapEvent& e = map.events.emplace_back(id);
        e.x = 19;  // away from the cells the tests add to
        e.y = static_cast<int32_t>(map.events.size());
    }
    // The operations step this count by one, so it has to start at the size of the list.
    map.header.eventCount = static_cast<int32_t>(ids.size());
    return map;
}

TEST(MapData, NewRecordsHoldTheirDefaults) {
    MapData map;
    EXPECT_EQ(map.header.width, 20);
    EXPECT_EQ(map.header.height, 15);
    EXPECT_EQ(map.header.tilesetNumber, 0);
    EXPECT_TRUE(map.events.empty());
    EXPECT_EQ(map.layers.width(), 20);
    EXPECT_EQ(map.layers.height(), 15);
    EXPECT_EQ(map.layers.cells(), std::vector<int32_t>(3 * 20 * 15, kBlankCell));

    // A new page holds one blank command while its count is 0.
    EventPage page;
    EXPECT_EQ(page.commandCount, 0);
    ASSERT_EQ(page.commands.size(), 1u);
    EXPECT_EQ(page.commands[0].arguments, std::vector<int32_t>{0});
    EXPECT_EQ(page.commands[0].code(), 0);
    EXPECT_EQ(page.extraBytes, (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(page.graphic.graphicId, -1);
    EXPECT_EQ(page.graphic.facing, 2);
    EXPECT_EQ(page.graphic.opacity, 255);
    EXPECT_EQ(page.conditions.operators[3], 0x20);

    MoveRoute route;
    EXPECT_EQ((std::vector<int>{route.moveType, route.animationSpeed, route.moveSpeed, route.moveFrequency,
                                route.options, route.flags}),
              (std::vector<int>{0, 3, 3, 3, 3, 2}));

    MapEvent event(7);
    EXPECT_EQ(event.id, 7);
    EXPECT_EQ(event.pageCount, 1);
    ASSERT_EQ(event.pages.size(), 1u);
    EXPECT_EQ(event.pages[0], EventPage());
    EXPECT_TRUE(event.extraBytes.empty());
}

TEST(MapData, ResizingKeepsTheKeptCellsAndBlanksTheRest) {
    MapData map;
    // Every cell gets a value of its own, as y stays below 100 and x * 100 + y below 10000: layer
    // 1, column 2, row 1 holds 10201. A cell that moved would show.
    for (int layer = 0; layer < 3; ++layer)
        for (int32_t x = 0; x < 20; ++x)
            for (int32_t y = 0; y < 15; ++y) map.layers.SetCell(layer, x, y, layer * 10000 + x * 100 + y);
    map.header.width = 25;
    map.header.height = 10;
    // The new size comes from the header, so that is set first; the arguments are the old size,
    // whose cells are kept. Going from 20 by 15 to 25 by 10 blanks columns 20 to 24 and drops rows
    // 10 to 14.
    map.ResizeTileLayers(false, 20, 15);
    EXPECT_EQ(map.layers.width(), 25);
    EXPECT_EQ(map.layers.height(), 10);
    for (int layer = 0; layer < 3; ++layer)
        for (int32_t x = 0; x < 25; ++x)
            for (int32_t y = 0; y < 10; ++y)
                ASSERT_EQ(map.layers.Cell(layer, x, y), x < 20 ? layer * 10000 + x * 100 + y : kBlankCell)
                    << layer << "," << x << "," << y;

    // Kept sizes narrower than the map blank the columns and rows beyond them.
    map.ResizeTileLayers(false, 3, 2);
    EXPECT_EQ(map.layers.Cell(1, 2, 1), 10201);
    EXPECT_EQ(map.layers.Cell(1, 3, 1), kBlankCell);
    EXPECT_EQ(map.layers.Cell(1, 2, 2), kBlankCell);

    // With true nothing is kept, although the sizes given cover the whole map.
    map.ResizeTileLayers(true, 25, 10);
    EXPECT_EQ(map.layers.Cell(0, 0, 0), kBlankCell);
}

TEST(MapData, CellsOutsideTheLayersAreBlankAndUntouched) {
    MapData map;
    map.header.width = 2;
    map.header.height = 2;
    map.ClearTileLayers();
    // Each position is out of range on one axis. In a flat list an x of 2 or a y of -1 could fall
    // on another cell's place, so each axis needs its own check, and all 3 * 2 * 2 = 12 cells are
    // compared afterwards.
    for (auto [layer, x, y] : {std::tuple{-1, 0, 0}, {3, 0, 0}, {0, -1, 0}, {0, 2, 0}, {0, 0, 2}, {2, 1, -1}}) {
        EXPECT_FALSE(map.layers.Contains(layer, x, y));
        map.layers.SetCell(layer, x, y, 5);
        EXPECT_EQ(map.layers.Cell(layer, x, y), kBlankCell);
    }
    EXPECT_EQ(map.layers.cells(), std::vector<int32_t>(12, kBlankCell));
    // A header the layers have not been resized to does not widen them.
    map.header.width = 30;
    EXPECT_EQ(map.layers.Cell(0, 5, 0), kBlankCell);
    // Reset brings back the default header of 20 by 15 but leaves no layers, unlike a new MapData,
    // which has blank ones of that size.
    map.Reset();
    EXPECT_TRUE(map.layers.empty());
    EXPECT_EQ(map.header, MapHeader());
}

TEST(MapData, FindsTheFirstEventWithAnId) {
    MapData map = WithIds({0, 1, 5, 5});
    // The result is an index into the list, not an id, and -1 when no event has the id.
    EXPECT_EQ(map.FindEventIndex(5), 2);
    EXPECT_EQ(map.FindEventIndex(0), 0);
    EXPECT_EQ(map.FindEventIndex(2), -1);
}

TEST(MapData, NewEventsTakeTheLowestFreeId) {
    struct Case {
        std::vector<int32_t> ids;
        int32_t id;
        size_t position;
    };
    // The new id is the first index whose event holds another id, and the event goes in there: in
    // {0, 1, 3} index 2 holds 3, so the new one gets id 2. Without such an index it goes to the
    // end, as id 3 after {0, 1, 2}.
    for (const Case& c : std::vector<Case>{
             {{}, 0, 0}, {{0, 1, 3}, 2, 2}, {{1, 2}, 0, 0}, {{0, 1, 2}, 3, 3}, {{0, 0, 1}, 1, 1}, {{5}, 0, 0}}) {
        MapData map = WithIds(c.ids);
        // 1 means added; the cell is free because the other events stand in column 19.
        ASSERT_EQ(map.AddEventAt(4, 6), 1);
        ASSERT_EQ(map.events.size(), c.ids.size() + 1);
        EXPECT_EQ(map.events[c.position].id, c.id) << testing::PrintToString(c.ids);
        EXPECT_EQ(map.events[c.position].x, 4);
        EXPECT_EQ(map.events[c.position].y, 6);
        EXPECT_EQ(map.events[c.position].pages.size(), 1u);
        EXPECT_EQ(map.header.eventCount, static_cast<int32_t>(c.ids.size()) + 1);
    }
}

TEST(MapData, EditingOperations) {
    MapData map = WithIds({0, 1, 3});
    // An occupied cell, then cells off the map.
    EXPECT_EQ(map.AddEventAt(19, 1), 2);
    EXPECT_EQ(map.AddEventAt(20, 0), 0);
    EXPECT_EQ(map.AddEventAt(0, -1), 0);
    EXPECT_EQ(map.events.size(), 3u);

    map.events[1].name = "door";
    EXPECT_EQ(map.CopyEventTo(9, 1, 1), 0);
    EXPECT_EQ(map.CopyEventTo(1, 2, 3), 2);
    EXPECT_EQ(Ids(map), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(map.events[2].name, "door");
    EXPECT_EQ(map.events[2].x, 2);
    EXPECT_EQ(map.header.eventCount, 4);

    EXPECT_FALSE(map.DeleteEventById(7));
    // Deleting leaves the other ids as they are, so 0 is now free for the paste below.
    EXPECT_TRUE(map.DeleteEventById(0));
    EXPECT_EQ(Ids(map), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(map.header.eventCount, 3);

    // The copied event has id 3, which the map still holds; pasting gives it the free id 0 and
    // puts it first.
    MapEvent pasted = map.events[2];
    pasted.x = 8;
    EXPECT_EQ(map.PasteEvent(pasted), 0);
    EXPECT_EQ(Ids(map), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(map.events[0].x, 8);
    EXPECT_EQ(map.header.eventCount, 4);
}

TEST(EventPage, BlankCommandsAreInsertedWithinTheCount) {
    EventPage page;
    page.commands = {EventCommand({101}), EventCommand({102}), EventCommand({103})};
    page.commandCount = 2;
    page.InsertBlankCommand(9);  // clamped to the count
    page.InsertBlankCommand(-4);
    std::vector<int32_t> codes;
    for (const EventCommand& c : page.commands) codes.push_back(c.code());
    // Position 9 became 2, giving 101, 102, 0, 103, and then -4 became 0. The count stays 2
    // throughout, so raising it is left to the caller.
    EXPECT_EQ(codes, (std::vector<int32_t>{0, 101, 102, 0, 103}));
    EXPECT_EQ(page.commandCount, 2);

    // A count larger than the list stops at its end.
    EventPage stale;
    stale.commandCount = 50;
    // 40 is within the count of 50 but past the one command held, so the blank goes in at index 1.
    stale.InsertBlankCommand(40);
    EXPECT_EQ(stale.commands.size(), 2u);
}

}  // namespace
}  // namespace vorn
