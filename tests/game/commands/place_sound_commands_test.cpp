/*
 * Exercises the commands that move a character or the hero, erase an event, and play, load or
 * unload sounds, by comparing the calls logged by fake map and sound services. With builds an
 * interpreter holding one command's arguments, so most tests call the handler directly; the
 * waiting test runs a whole list through RunInterpreter instead. A hero move does not show in the
 * map's log but as a request in System(). Logs and System() carry over between loop passes, so
 * each pass first clears what it checks.
 */
#include "game/commands/flow_commands.h"
#include "game/core/main_interpreter.h"
#include "game/core/system_state.h"
#include "game/data/database.h"
#include "tests/game/commands/command_world.h"

namespace vorn::test {
namespace {

class PlaceTest : public CommandTest {
protected:
    // Map 4 is what a map operand of -1 must resolve to. Events 3 and 5 are on the map; ID 9 is
    // left out as the missing event.
    PlaceTest() {
        map.mapNumber = 4;
        map.characters[3] = {};
        map.characters[5] = {};
    }
    // SystemDatabase() outlives the test, so the type filled in for the registered place is
    // dropped here.
    ~PlaceTest() override { SystemDatabase() = Database(); }
};

// The raw operand matters, not just its value: -1 and -2 swap meanings when they come out of a
// variable.
TEST_F(PlaceTest, TheWhoOperandPicksTheCharacterOrTheTransfer) {
    WriteV(1, 3);
    WriteV(2, -1000);
    WriteV(3, -2);
    WriteV(4, -1);
    WriteV(5, -4);
    WriteV(7, 11);
    struct Case {
        int32_t who;
        std::vector<std::string> calls;
        bool transfer;
        int32_t wait;
    } cases[] = {
        {-2, {"Place 5,11,12"}, false, 1},    // this event
        {-1, {}, true, 1},                    // the hero
        {V(1), {"Place 3,11,12"}, false, 1},  // a map event by variable
        {V(2), {}, false, 0},                 // -1000 or less: nothing
        {V(3), {}, true, 1},                  // -2 read from a variable is the hero
        {V(4), {"Place 5,11,12"}, false, 1},  // -1 read from a variable is this event
        {V(5), {"Place -4,11,12"}, false, 1}, // a follower
        {9, {}, false, 0},                    // no such event
    };
    for (const Case& c : cases) {
        map.calls.clear();
        // A request left by an earlier transfer would fail the next case and could also hold its
        // transfer back.
        System() = SystemState();
        EventInterpreter it = With({130, c.who, V(7), 12, -1});
        it.eventNumber = 5;
        EXPECT_TRUE(DoMoveLocation(it)) << c.who;
        EXPECT_EQ(map.calls, c.calls) << c.who;
        EXPECT_EQ(System().mapChangeRequest, c.transfer ? 1 : 0) << c.who;
        EXPECT_EQ(it.waitFrames, c.wait) << c.who;
        if (c.transfer) {
            EXPECT_EQ(System().pendingMap, 4) << "-1: the current map";
            EXPECT_EQ(System().pendingX, 11);
            EXPECT_EQ(System().pendingY, 12);
            EXPECT_EQ(System().heroFacingAtRequest, 8);
        }
    }
}

TEST_F(PlaceTest, TheHeroGoesToAnotherMapByOperand) {
    WriteV(8, 6);
    EventInterpreter it = With({130, -1, 2, 3, V(8)});
    EXPECT_TRUE(DoMoveLocation(it));
    EXPECT_EQ(System().pendingMap, 6);
}

// With -10001 as the first operand, the next one picks a row of type 7 instead of giving X. The
// row's cells are map, X and Y, so row 2, {9, V(6), 14}, becomes map 9, X 21, Y 14.
TEST_F(PlaceTest, ARegisteredPlaceComesFromSystemDatabaseTypeSeven) {
    SystemDatabase().types.resize(8);
    DbTypeData& t = SystemDatabase().types[7];
    t.columns = {DbColumnDescriptor(kDbKindInt, 0), DbColumnDescriptor(kDbKindInt, 1),
                 DbColumnDescriptor(kDbKindInt, 2)};
    t.rows.assign(3, DbDataRow{{0, 0, 0}, {}});
    t.rows[2].integers = {9, V(6), 14};
    SystemDatabase().definitions.resize(8);
    SystemDatabase().definitions[7].contentNames.assign(3, "c");
    SystemDatabase().definitions[7].dataNames.assign(3, "d");
    SystemDatabase().definitions[7].contentDefaults.assign(3, 0);
    WriteV(6, 21);
    EventInterpreter it = With({130, -10001, 2, 0, 0});
    EXPECT_TRUE(DoMoveLocation(it));
    EXPECT_EQ(System().mapChangeRequest, 1);
    EXPECT_EQ(System().pendingMap, 9);
    EXPECT_EQ(System().pendingX, 21) << "cells are operands";
    EXPECT_EQ(System().pendingY, 14);
}

TEST_F(PlaceTest, ATransferWaitsForAPendingChangeWindowOrTransition) {
    for (int which = 0; which < 3; ++which) {
        System() = SystemState();
        System().SceneNumber = 1;
        (which == 0 ? System().mapChangeRequest : which == 1 ? System().windowOpen : System().transitionRunning) = 1;
        EventInterpreter it;
        it.StartInterpreterCopy(CommandListBuilder().Add({130, -1, 1, 1, 2}).Add({121, V(0), 1}).Build(), -1, -1);
        WriteV(0, 0);
        it.RunInterpreter();
        // The second frame shows that a blocked command is tried again rather than passed over.
        it.RunInterpreter();
        EXPECT_EQ(ReadV(0), 0) << which << ": retried, nothing after it";
        EXPECT_EQ(it.programCounter, 0);
        System().mapChangeRequest = System().windowOpen = System().transitionRunning = 0;
        it.RunInterpreter();
        EXPECT_EQ(System().mapChangeRequest, 1);
        EXPECT_EQ(System().pendingMap, 2);
        EXPECT_EQ(ReadV(0), 0) << "a frame's pause after the move";
        it.RunInterpreter();
        EXPECT_EQ(ReadV(0), 1);
    }
}

TEST_F(PlaceTest, EraseEventEndsTheListOrGoesOnNextFrame) {
    EventInterpreter self = With({173, -1, 20});
    self.eventNumber = 5;
    self.mapNumber = 4;
    EXPECT_FALSE(DoEraseEvent(self));
    EXPECT_FALSE(self.IsInterpreterRunning());
    // This interpreter carries map 2 while map 4 is current, so its event 5 is not the one on the
    // map: the list ends, but nothing is erased.
    EventInterpreter elsewhere = With({173, -1, 20});
    elsewhere.eventNumber = 5;
    elsewhere.mapNumber = 2;
    EXPECT_FALSE(DoEraseEvent(elsewhere));
    EXPECT_FALSE(elsewhere.IsInterpreterRunning());
    EventInterpreter other = With({173, 3, 10});
    other.programCounter = 0;
    EXPECT_FALSE(DoEraseEvent(other));
    EXPECT_EQ(other.programCounter, 1);
    EXPECT_TRUE(other.IsInterpreterRunning());
    EventInterpreter none = With({173, 77, 10});
    DoEraseEvent(none);
    // One log serves all four interpreters; the list from map 2 and the absent event 77 add no
    // entry.
    EXPECT_EQ(map.calls, (CallLog{"Erase 5,20", "Erase 3,10"}));
}

using SoundCommandTest = CommandTest;

// In 0x00000721 the lowest digit 1 selects Load, the next digit 2 is the channel, and the bits
// from 8 up give number 7. With 0x01 in the top byte, the number comes from the operand after the
// second one instead, and a negative number there makes no call.
TEST_F(SoundCommandTest, PackedAndOperandNumbersReachTheChannels) {
    WriteV(1, 12);
    WriteV(2, -1);
    WriteV(3, 30);
    struct Case {
        std::vector<int32_t> args;
        CallLog calls;
    } cases[] = {
        {{140, 0x00000500, 30}, {"Play 0,5,30,0"}},
        {{140, 0x0000FF10, 0}, {"Play 1,255,0,0"}},
        {{140, 0x00FFFF20, V(3)}, {"Play 2,65535,30,0"}},
        {{140, 0x01000000, V(3), V(1)}, {"Play 0,12,30,0"}},
        {{140, 0x01000010, 0, V(1), V(3)}, {"Play 1,12,0,30"}},
        {{140, 0x01000000, 0, -2}, {}},
        {{140, 0x00000721}, {"Load 2,7"}},
        {{140, 0x01000001, 0, -2}, {}},
        {{140, 0x00000312}, {"Unload 1,3"}},
        {{140, 0x01000002, 0, V(2)}, {}},
        {{140, 0x0000FFFF}, {}},
    };
    for (const Case& c : cases) {
        sound.calls.clear();
        EventInterpreter it = With(c.args);
        DoSound(it);
        EXPECT_EQ(sound.calls, c.calls) << std::hex << c.args[1];
    }
}

}  // namespace
}  // namespace vorn::test
