/*
 * Checks one map event character at a time on a small test grid, with no map loaded. A GridScope
 * is opened before the first character is built, and after the first test the characters come from
 * MakeEvent. The tests change public fields directly, then read what start requests, trigger reach
 * and the underfoot test make of them.
 */
#include "game/map/map_event_character.h"

#include <gtest/gtest.h>

#include "tests/game/map/character_grid.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

using test::GridScope;
using test::MakeEvent;

TEST(MapEventCharacter, BuiltOnItsCellWithNoPage) {
    GridScope scope;
    MapEvent event(4);
    event.x = 3;
    event.y = 2;
    MapEventCharacter e(7, event);
    EXPECT_EQ(e.id, 4);
    EXPECT_EQ(e.mapId, 7);
    // Positions count half cells: column 3 becomes 6 and row 2 becomes 4. The drawn position has
    // 64 units to a half cell, so 4 * 64 = 256.
    EXPECT_EQ(e.x, 6);
    EXPECT_EQ(e.drawnY, 4 * 64);
    EXPECT_EQ(e.activePage, -1);
    EXPECT_EQ(e.passThrough, 1);
    EXPECT_EQ(e.eraseTotal, -1);
    EXPECT_EQ(e.eventRecord, event);
    test::ReportRecorder reports;
    MapEventCharacter blank;  // not placed: no notice on a map without cells
    EXPECT_EQ(blank.id, -1);
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST(MapEventCharacter, StartRequests) {
    GridScope scope;
    MapEventCharacter e = MakeEvent(1, 2, 2, kTriggerConfirmKey);
    e.RequestEventStart();
    EXPECT_EQ(e.startRequested, 1);
    e.ClearEventStartRequest();
    EXPECT_EQ(e.startRequested, 0);
    e.eraseTotal = 30;  // an erase under way refuses
    e.RequestEventStart();
    EXPECT_EQ(e.startRequested, 0);
    e.eraseTotal = -1;
    e.commandList.clear();  // so does an empty list
    e.RequestEventStart();
    EXPECT_EQ(e.startRequested, 0);
}

TEST(MapEventCharacter, TriggerReach) {
    GridScope scope;
    MapEventCharacter e = MakeEvent(1, 2, 2, kTriggerConfirmKey);
    // Byte 1 is the reach for `false`, byte 2 the reach for `true`. With no active page, or with
    // fewer than three bytes, the answer is 0, even where byte 1 itself is present.
    e.optionBytes = {0, 4, 255};
    EXPECT_EQ(e.GetTriggerReach(false), 4);
    EXPECT_EQ(e.GetTriggerReach(true), 255);
    e.activePage = -1;
    EXPECT_EQ(e.GetTriggerReach(true), 0);
    e.activePage = 0;
    e.optionBytes = {0, 4};
    EXPECT_EQ(e.GetTriggerReach(false), 0);
}

TEST(MapEventCharacter, Underfoot) {
    struct Case {
        bool graphic;
        int32_t graphicId;
        bool passThrough;
        bool wall;
        bool underfoot;
    } cases[] = {
        {false, -1, false, false, true},
        {true, -1, false, false, false},
        {false, 3, false, false, false},  // a tile graphic counts as a graphic
        {true, -1, true, false, true},
        {false, -1, false, true, false},  // its own cell cannot be stood on
    };
    for (const Case& c : cases) {
        GridScope scope;
        // The wall goes on the event's own cell.
        if (c.wall) scope.grid().walls.insert({2, 2});
        MapEventCharacter e = MakeEvent(1, 2, 2, kTriggerHeroTouch, c.graphic);
        e.graphicId = c.graphicId;
        e.passThrough = c.passThrough;
        EXPECT_EQ(e.IsEventUnderfoot(), c.underfoot)
            << c.graphic << c.graphicId << c.passThrough << c.wall;
    }
}

}  // namespace
}  // namespace vorn
