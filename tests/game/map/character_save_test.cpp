/*
 * Tests saving and loading of characters and of the hero with its followers. A section is written
 * with a RecordWriter, its bytes go into a SaveStreamCursor, and a new object loads from that.
 * Damage, whether a cut or an impossible length or count, must make the load return false and set
 * the cursor's overrun flag. Every test holds a GridScope, since loading also works out drawn
 * positions and the hero depends on run-wide state.
 */
#include <gtest/gtest.h>

#include "game/data/data_file.h"
#include "game/map/character.h"
#include "game/map/hero.h"
#include "tests/game/map/character_grid.h"
#include "tests/support/save_cuts.h"

namespace vorn {
namespace {

using test::GridScope;

Character Sample() {
    Character c;
    c.id = 12;
    c.x = 7;
    c.y = -3;
    c.heightOffset = 9;
    c.erased = 1;
    c.graphicId = 40;
    c.graphicFile = "chara\\villager.png";
    c.opacity = 128;
    c.blendMode = 2;
    c.facing = 9;
    c.pattern = 0;
    c.forcedRoute = 1;
    c.passThrough = 1;
    c.route.moveType = kMoveCustomRoute;
    c.route.commands.push_back(MoveCommand{3, {1, 2}, "x"});
    c.savedRoute.flags = 1;
    c.moveType = 2;
    c.moveSpeed = 5;
    c.moveFrequency = 1;
    c.animationSpeed = 6;
    c.routeIndex = 3;
    c.savedRouteIndex = 1;
    c.facingLock = 1;
    c.aboveAll = 1;
    c.turnedForEvent = 1;
    c.reservedValues = {4, -5};
    return c;
}

// Compares the saved bytes, so fields that are not part of a save make no difference.
bool SameSaved(const Character& a, const Character& b) {
    RecordWriter wa, wb;
    a.SaveCharacter(wa);
    b.SaveCharacter(wb);
    return wa.bytes() == wb.bytes();
}

TEST(CharacterSave, RoundTripAndStandsOnItsCell) {
    GridScope scope;
    const Character saved = Sample();
    RecordWriter writer;
    saved.SaveCharacter(writer);
    SaveStreamCursor cursor(writer.Take());
    Character loaded;
    // A stale value that the load must replace. Drawn positions are not saved but worked out from
    // the loaded position: 7 * 64 = 448 and -3 * 64 = -192.
    loaded.drawnX = 5;
    ASSERT_TRUE(loaded.LoadCharacter(cursor));
    EXPECT_EQ(cursor.remaining(), 0u);
    EXPECT_TRUE(SameSaved(saved, loaded));
    EXPECT_EQ(loaded.graphicFile, saved.graphicFile);
    EXPECT_EQ(loaded.route, saved.route);
    EXPECT_EQ(loaded.drawnX, 7 * 64);
    EXPECT_EQ(loaded.drawnY, -3 * 64);
}

TEST(CharacterSave, FailsCleanlyCutAtAnyByte) {
    GridScope scope;
    RecordWriter writer;
    Sample().SaveCharacter(writer);
    const std::vector<uint8_t> bytes = writer.Take();
    // The function builds a new Character on each call, so nothing carries over from one cut to
    // the next.
    test::ExpectEveryCutFails(bytes, [](SaveStreamCursor& cursor) { return Character().LoadCharacter(cursor); });
}

TEST(CharacterSave, RefusesDamagedLengthsAndCounts) {
    GridScope scope;
    struct Case {
        const char* what;
        // The stored length counts the NUL, so 1 is the shortest valid name and 0 is damage.
        int16_t nameLength;
        int32_t reservedCount;
    } cases[] = {
        {"name length 0", 0, 0},
        {"name length 261", 261, 0},
        {"negative name length", -5, 0},
        {"reserved count above the bytes left", 1, 1000000},
        {"negative reserved count", 1, -1},
    };
    for (const Case& c : cases) {
        // Writes a character by hand in the order SaveCharacter uses. A change to that layout must
        // be repeated here, or these loads would fail for some other reason than the one named.
        RecordWriter w;
        w.WriteInt32(1);
        w.WriteInt32(2);
        w.WriteInt32(3);
        w.WriteInt32(0);
        w.WriteUint8(0);
        w.WriteInt32(-1);
        w.WriteInt16(c.nameLength);
        // The name's bytes are really there, so 261 is refused for its size and not because the
        // data ran out.
        if (c.nameLength > 0) w.WriteZeros(size_t(std::min<int16_t>(c.nameLength, 300)));
        for (int i = 0; i < 4; ++i) w.WriteInt16(0);
        w.WriteUint8(0);
        w.WriteUint8(0);
        WriteMoveRoute(w, MoveRoute());
        WriteMoveRoute(w, MoveRoute());
        for (int i = 0; i < 6; ++i) w.WriteInt16(0);
        for (int i = 0; i < 3; ++i) w.WriteUint8(0);
        w.WriteInt32(c.reservedCount);
        // Spare bytes after the count: a reserved count of -1 cannot fail by reaching the end,
        // while 1000000 is far more than they hold.
        w.WriteZeros(400);
        SaveStreamCursor cursor(w.Take());
        Character ch;
        EXPECT_FALSE(ch.LoadCharacter(cursor)) << c.what;
        EXPECT_TRUE(cursor.overrun()) << c.what;
        EXPECT_TRUE(ch.reservedValues.empty()) << c.what;
    }
}

TEST(CharacterSave, ADamagedRouteCountSetsTheOverrunFlag) {
    GridScope scope;
    Character c = Sample();
    RecordWriter w;
    c.SaveCharacter(w);
    std::vector<uint8_t> bytes = w.Take();
    // The first route's command count follows its six setting bytes.
    const size_t routeAt = 4 * 4 + 1 + 4 + 2 + c.graphicFile.size() + 1 + 4 * 2 + 2;
    const size_t countAt = routeAt + 6;
    // The count is little-endian, so its fourth byte holds the sign bit.
    bytes[countAt + 3] = 0x80;  // negative
    SaveStreamCursor cursor(bytes);
    Character loaded;
    EXPECT_FALSE(loaded.LoadCharacter(cursor));
    EXPECT_TRUE(cursor.overrun());
}

std::vector<uint8_t> HeroSection(const Hero& hero) {
    RecordWriter writer;
    hero.SaveHero(writer);
    return writer.Take();
}

// Loads the whole section into the hero.
bool LoadsWhole(const std::vector<uint8_t>& bytes, Hero& hero) {
    SaveStreamCursor cursor(bytes);
    // Bytes left over count as a failure too, as they would mean that the load and the save
    // disagree on the layout.
    return hero.LoadHero(cursor) && cursor.remaining() == 0;
}

TEST(HeroSave, RoundTripAndCuts) {
    GridScope scope;
    Hero hero;
    hero.x = 8;
    hero.graphicFile = "hero.png";
    hero.followers[2].graphicFile = "friend.png";
    hero.followers[2].x = 6;
    hero.formationMode = 1;
    hero.stepped = 1;
    hero.trail = {6, 6, 2, 0};
    const std::vector<uint8_t> bytes = HeroSection(hero);
    Hero loaded;
    ASSERT_TRUE(LoadsWhole(bytes, loaded));
    EXPECT_EQ(loaded.trail, hero.trail);
    EXPECT_EQ(loaded.formationMode, 1);
    EXPECT_EQ(loaded.stepped, 1);
    EXPECT_EQ(loaded.followers[2].graphicFile, "friend.png");
    EXPECT_EQ(loaded.followers[2].followerFlag, 1);  // kept from construction
    // Saving again must give the same bytes, which also covers the saved fields not compared one
    // by one above.
    EXPECT_EQ(HeroSection(loaded), bytes);
    test::ExpectEveryCutFails(bytes, [](SaveStreamCursor& cursor) { return Hero().LoadHero(cursor); });
}

// The follower list takes the stored count: new followers are followers
// as the construction makes them, and only the first five walk.
TEST(HeroSave, TheFollowerListTakesTheStoredCount) {
    GridScope scope;
    // A new hero has five followers, so 3 makes the list shrink on loading and 6 makes it grow.
    for (int32_t count : {3, 6}) {
        SCOPED_TRACE(count);
        Hero hero;
        hero.followers.resize(size_t(count));  // the sixth is no follower until loaded
        hero.followers.back().graphicFile = "last.png";
        const std::vector<uint8_t> bytes = HeroSection(hero);
        Hero loaded;
        ASSERT_TRUE(LoadsWhole(bytes, loaded));
        ASSERT_EQ(loaded.followers.size(), size_t(count));
        EXPECT_EQ(loaded.followers.back().graphicFile, "last.png");
        EXPECT_EQ(loaded.followers.back().followerFlag, 1);
        // A step and a full trail give the followers a move to make. With 3 the last one walks;
        // with 6 the last one is the sixth and must stay where it is.
        loaded.stepped = 1;
        loaded.trail.assign(kTrailLength, 6);
        const int32_t lastX = loaded.followers.back().x;
        loaded.UpdateFollowers();  // never past the list, and no sixth walks
        EXPECT_EQ(loaded.followers.back().x != lastX, count < 5);
        test::ExpectEveryCutFails(bytes, [](SaveStreamCursor& c) { return Hero().LoadHero(c); });
    }
}

// A count the bytes left cannot hold, or a negative one, is damage: nothing
// is sized from it.
TEST(HeroSave, RefusesAFollowerCountTheSaveCannotHold) {
    GridScope scope;
    for (int32_t count : {-1, 1000000}) {
        Hero hero;
        RecordWriter w;
        hero.SaveCharacter(w);
        w.WriteInt32(count);
        // Five complete followers come after the count, so the count is the only thing wrong with
        // the section.
        for (int i = 0; i < 5; ++i) hero.followers[0].SaveCharacter(w);
        w.WriteZeros(10);
        SaveStreamCursor cursor(w.Take());
        Hero loaded;
        EXPECT_FALSE(loaded.LoadHero(cursor)) << count;
        EXPECT_TRUE(cursor.overrun());
        // The list keeps the five followers it was built with.
        EXPECT_EQ(loaded.followers.size(), 5u);
    }
}

}  // namespace
}  // namespace vorn
