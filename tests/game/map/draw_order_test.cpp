/*
 * Checks the order in which tile rows and characters are drawn over each other. BuildDrawOrder
 * sorts events, hero and followers into slots 8 pixels high, within three buckets: pass-through
 * characters, ordinary ones, and those above all. NextDrawOrderEntry then hands out one entry per
 * call for a given vertical scroll, mixing in tile row markers, until it returns End. A list must
 * therefore be built before it is walked, and the tests compare positions in the collected walk.
 */
#include "game/map/draw_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

using Kind = DrawOrderEntry::Kind;

// Collects the entries before End, which itself is left out. The guard turns a walk that would run
// forever into a test failure after 10000 entries instead of a hang.
std::vector<DrawOrderEntry> Walk(DrawOrderList& list, int32_t sy) {
    std::vector<DrawOrderEntry> out;
    for (int guard = 0; guard < 10000; ++guard) {
        const DrawOrderEntry e = list.NextDrawOrderEntry(sy);
        if (e.kind == Kind::End) return out;
        out.push_back(e);
    }
    ADD_FAILURE() << "the walk does not end";
    return out;
}

// An entry that is not found gets walk.size(), a position after every real one. A less-than check
// can thus pass although its right-hand entry is missing, so the callers need one check against
// the size as well.
size_t Position(const std::vector<DrawOrderEntry>& walk, DrawOrderEntry e) {
    for (size_t i = 0; i < walk.size(); ++i)
        if (walk[i] == e) return i;
    return walk.size();
}

TEST(DrawOrder, RowTilesCoverCharactersOnTheirRowAndAboveAt32Pixels) {
    DrawOrderList list;
    // Events at base lines 32 (under row 0's row tiles) and 64 (over them).
    const std::vector<OrderedCharacter> events{{32, 64, false, false}, {64, 64, false, false}};
    list.BuildDrawOrder(events, 0, {}, 30, 32);
    const auto walk = Walk(list, 0);
    const size_t row0 = Position(walk, {Kind::TileRow, 0});
    const size_t row1 = Position(walk, {Kind::TileRow, 1});
    // With row1 known to be present, the chain event 0 < row 0 < event 1 < row 1 below proves that
    // the other three are present too.
    ASSERT_LT(row1, walk.size());
    EXPECT_LT(Position(walk, {Kind::Event, 0}), row0);
    EXPECT_LT(row0, Position(walk, {Kind::Event, 1}));
    EXPECT_LT(Position(walk, {Kind::Event, 1}), row1);
    // Markers for rows -1 to 16 at walk rows 2, 6, ... 70 (at most 68 + the cap).
    std::vector<int32_t> rows;
    for (const auto& e : walk)
        if (e.kind == Kind::TileRow) rows.push_back(e.index);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), -1);
    EXPECT_EQ(rows.back(), 15);
}

TEST(DrawOrder, NegativeScrollWith16PixelTiles) {
    DrawOrderList list;
    // sy -40: v = 8, u = 1, t = 8; markers at odd walk rows, map row w/2 + (-32)/16 - 2.
    list.BuildDrawOrder({{8, 16, false, false}}, 100, {}, 20, 16);
    const auto walk = Walk(list, -40);
    std::vector<int32_t> rows;
    for (const auto& e : walk)
        if (e.kind == Kind::TileRow) rows.push_back(e.index);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], 0 - 2 - 2);  // walk row 1
    EXPECT_EQ(rows[1], 1 - 2 - 2);  // walk row 3
    // The event (slot 1, walk row 2) lies between the markers of walk rows 1 and 3.
    const size_t event = Position(walk, {Kind::Event, 0});
    EXPECT_GT(event, Position(walk, {Kind::TileRow, -4}));
    EXPECT_LT(event, Position(walk, {Kind::TileRow, -3}));
}

TEST(DrawOrder, PhaseTable) {
    struct Case {
        // Inputs are the tile size t and the scroll sy; u and corr are the expected fields u and t
        // of RowPhase.
        int32_t t, sy, u, corr;
    };
    // Both signs need cases, since a negative scroll is not just a positive one moved by a tile.
    // With 32-pixel tiles a scroll of 24 gives 0 and 8, while -8, exactly one tile less, gives 3
    // and 40.
    const Case cases[] = {
        {32, 0, 2, 32},   {32, 1, 1, 31},   {32, 16, 1, 16},  {32, 17, 0, 15}, {32, 24, 0, 8},
        {32, 25, 2, 39},  {32, 31, 2, 33},  {32, 64, 2, 32},  {16, 0, 0, 0},   {16, 8, 1, 8},
        {16, 9, 0, 7},    {16, 15, 0, 1},   {32, -7, 2, 39},  {32, -8, 3, 40}, {32, -15, 3, 47},
        {32, -16, 1, 16}, {32, -31, 1, 31}, {32, -32, 2, 32}, {16, -7, 0, 7},  {16, -8, 1, 8},
        {16, -40, 1, 8},
    };
    for (const Case& c : cases) {
        const RowPhase p = RowMarkerPhase(c.sy, c.t);
        EXPECT_EQ(p.u, c.u) << c.t << " " << c.sy;
        EXPECT_EQ(p.t, c.corr) << c.t << " " << c.sy;
    }
}

TEST(DrawOrder, BucketsAndLimits) {
    DrawOrderList list;
    const std::vector<OrderedCharacter> events{
        {400, 32, true, false},   // 0: pass-through, bucket 0
        {40, 32, false, true},    // 1: above all, bucket 2
        {-16, 32, false, false},  // 2: slot -2, not entered
        {-8, 32, false, false},   // 3: slot -1, entered at row 0
        {200, 32, false, false},  // 4: bucket 1
    };
    const std::vector<OrderedCharacter> followers{{-50, 32}, {300, 32}};
    // Hero and followers are clamped where events are dropped: the hero at -100 and the follower
    // at -50 still land in slot 0, but the event at -16 is left out.
    list.BuildDrawOrder(events, -100, followers, 15, 32);
    // A 32-pixel tile spans four slots of 8 pixels, so 15 map rows need 60 walk rows, and 8 more
    // are added: 68.
    EXPECT_EQ(list.rowCount(), 15 * 4 + 8);
    const auto walk = Walk(list, 0);
    // The tile markers are filtered out so that the buckets can be compared as one plain sequence.
    std::vector<DrawOrderEntry> characters;
    for (const auto& e : walk)
        if (e.kind != Kind::TileRow) characters.push_back(e);
    const std::vector<DrawOrderEntry> expected{
        {Kind::Event, 0},
        // Bucket 1 by row: event 3 (row 0), hero and follower 0 (clamped to slot 0),
        // event 4 (slot 25), follower 1 (slot 37).
        {Kind::Event, 3},
        {Kind::Hero, 0},
        {Kind::Follower, 0},
        {Kind::Event, 4},
        {Kind::Follower, 1},
        {Kind::Event, 1},
    };
    EXPECT_EQ(characters, expected);
}

TEST(DrawOrder, HugeAndEmptyMapsStayInRange) {
    DrawOrderList list;
    // The extreme coordinates would overflow in careless arithmetic. The hero at INT32_MIN must
    // still turn up in the walk, because the hero is clamped and not dropped.
    list.BuildDrawOrder({{INT32_MAX, INT32_MAX, false, false}, {INT32_MIN, 0, true, false}},
                        INT32_MIN, {}, 0, 32);
    const auto walk = Walk(list, INT32_MIN);
    EXPECT_EQ(Position(walk, {Kind::Hero, 0}) < walk.size(), true);
    list.BuildDrawOrder({}, INT32_MAX, {}, INT32_MAX, 16);
    // Nothing is compared here; the guard in Walk is the check that even INT32_MAX map rows give a
    // walk that ends.
    Walk(list, INT32_MAX);
}

}  // namespace
}  // namespace vorn
