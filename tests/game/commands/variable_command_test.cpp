#include <limits>
#include <memory>
#include <utility>

#include "game/core/game_random.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/data/database.h"
#include "platform/text/text.h"
#include "tests/game/commands/commands_fixture.h"
#include "tests/support/quiet_services.h"

namespace vorn {
namespace {

using test::kS0;
using test::kV0;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Flag bits of command 121. A plain operand is used as the number it is; without that bit, a
// variable code is replaced by what the variable holds. An indirect operand then takes the result
// as the name of a variable and reads that one.
enum : int32_t {
    kClamp = 1,
    kReal = 2,
    kPlainA = 4,
    kPlainB = 8,
    kIndirectTarget = 0x10,
    kIndirectA = 0x20,
    kIndirectB = 0x40,
    kRange = 0x10000,
};
// The assignment sits in bits 8 to 11 and the calculation in bits 12 to 15: Ops(5, 3) is 0x3500.
// The calculation combines A and B first, and the assignment then applies the result to the
// target.
constexpr int32_t Ops(int assignment, int calculation) { return assignment << 8 | calculation << 12; }

// The last three arguments depend on the target: a5 is the count of a range or the type of a cell,
// and a6 and a7 are the cell's data and content.
std::vector<int32_t> Op121(int32_t target, int32_t a, int32_t b, int32_t flags, int32_t a5 = 0, int32_t a6 = 0,
                           int32_t a7 = 0) {
    return {121, target, a, b, flags, a5, a6, a7};
}

class VariableCommandTest : public test::CommandsTest {};

// Sums and products stop at 2000000000, but INT_MIN / -1 gives 2147483647, the largest value that
// fits. Real mode keeps the fraction between calculation and assignment: in the remainder by 0.5,
// 1 / 2 stays 0.5, where integers would make it 0. Dividing by 0 leaves A as it is, a remainder by
// 0 is 0, and an unknown calculation yields 0 without an error box.
TEST_F(VariableCommandTest, OneTable) {
    struct Case {
        const char* name;
        int32_t start;  // V[1] before
        int32_t a, b, flags;
        int32_t expected;
    } cases[] = {
        {"saturated sum", 2000000000, 1, 0, kPlainA | kPlainB | Ops(1, 0), 2000000000},
        {"saturated product", 0, 100000, 100000, kPlainA | kPlainB | Ops(0, 2), 2000000000},
        {"real product", 0, 100000, 100000, kReal | kPlainA | kPlainB | Ops(0, 2), 2000000000},
        {"million clamp", 0, 5000000, 0, kClamp | kPlainA | kPlainB | Ops(0, 0), 999999},
        {"million clamp low", 0, -5000000, 0, kClamp | kPlainA | kPlainB | Ops(0, 0), -999999},
        {"real 7 / 2", 0, 7, 2, kReal | kPlainA | kPlainB | Ops(0, 3), 3},
        {"real -7 / 2", 0, -7, 2, kReal | kPlainA | kPlainB | Ops(0, 3), -3},
        {"divide by 0", 0, 7, 0, kPlainA | kPlainB | Ops(0, 3), 7},
        {"remainder by 0", 9, 0, 0, kPlainA | kPlainB | Ops(5, 0), 0},
        {"INT_MIN / -1", 0, kMin, -1, kPlainA | kPlainB | Ops(0, 3), 2147483647},
        {"INT_MIN mod -1", 0, kMin, -1, kPlainA | kPlainB | Ops(0, 4), 0},
        {"assign INT_MIN / -1", kMin, -1, 0, kPlainA | kPlainB | Ops(4, 0), 2147483647},
        {"assign INT_MIN mod -1", kMin, -1, 0, kPlainA | kPlainB | Ops(5, 0), 0},
        {"real INT_MIN / -1", kMin, -1, 0, kReal | kPlainA | kPlainB | Ops(4, 0), -2147483648LL},
        {"real remainder by 0.5", 7, 1, 2, kReal | kPlainA | kPlainB | Ops(5, 3), 0},
        {"absolute", 5, -9, 0, kPlainA | kPlainB | Ops(8, 0), 9},
        {"maximum", 5, 3, 0, kPlainA | kPlainB | Ops(6, 0), 5},
        {"minimum", 5, 3, 0, kPlainA | kPlainB | Ops(7, 0), 3},
        {"operator 9 stores nothing", 5, 3, 0, kPlainA | kPlainB | Ops(9, 0), 5},
        {"integer operator 7", 5, 3, 4, kPlainA | kPlainB | Ops(0, 7), 0},
        {"real operator 6", 5, 3, 4, kReal | kPlainA | kPlainB | Ops(0, 6), 0},
        {"operands read", 0, kV0 + 10, kV0 + 11, Ops(0, 1), 70 - 8},
        {"indirect A and B", 0, 10, 11, kPlainA | kPlainB | kIndirectA | kIndirectB | Ops(0, 2), 560},
        {"indirect string operand", 0, kS0 + 2, 1, kPlainA | kPlainB | kIndirectA | Ops(0, 0), 13},
        {"indirect named by a variable", 0, kV0 + 12, 0, kIndirectA | Ops(0, 0), 70},
    };
    for (const Case& c : cases) {
        // Everything the cases read is set again for each one, so no case depends on the result of
        // the one before.
        SetV(1, c.start);
        SetV(10, 70);
        SetV(11, 8);
        SetV(12, 10);  // names V[10]
        SetS(2, "12abc");
        Run(test::CommandListBuilder().Add(Op121(kV0 + 1, c.a, c.b, c.flags)));
        EXPECT_EQ(V(1), c.expected) << c.name;
    }
    EXPECT_TRUE(reports.errorBoxes().empty());
    // Storing a variable also asks the map for a refresh.
    EXPECT_GT(world.map.refreshRaised, 0);
}

// The expected value comes from stepping the same generator from the same seed. A is 5 and B is 3,
// so the bounds are put in order first: the result is 3 plus r modulo the 3 values from 3 to 5.
// Reading the generator afterwards gives r, so just one step was taken.
TEST_F(VariableCommandTest, RandomTakesTheGameGenerator) {
    GameRandom(kGameRandomSet, 12345);
    const uint32_t r = GameRandomGenerator::Step(12345);
    Run(test::CommandListBuilder().Add(Op121(kV0 + 1, 5, 3, kPlainA | kPlainB | Ops(0, 6))));
    EXPECT_EQ(V(1), int32_t(3 + r % 3));
    EXPECT_EQ(GameRandom(kGameRandomRead, 0), r);
    // A and B taken apart by more than 2^31 neither wraps nor traps.
    GameRandom(kGameRandomSet, 99);
    const uint32_t r2 = GameRandomGenerator::Step(99);
    // From the smallest to the largest 32-bit number there are 2^32 values, a count that 32 bits
    // cannot hold. The remainder then leaves r2 unchanged, and the sum has to be made in 64 bits.
    Run(test::CommandListBuilder().Add(Op121(kV0 + 1, kMin, 2147483647, kPlainA | kPlainB | Ops(0, 6))));
    EXPECT_EQ(V(1), int32_t(int64_t(kMin) + r2));
}

// The count says how many targets follow the first: 2 stores into V[1], V[2] and V[3].
TEST_F(VariableCommandTest, RangesAndIndirectTargets) {
    Run(test::CommandListBuilder().Add(Op121(kV0 + 1, 4, 0, kPlainA | kPlainB | kRange | Ops(1, 0), 2)));
    EXPECT_EQ(V(0), 0);
    EXPECT_EQ(V(1), 4);
    EXPECT_EQ(V(2), 4);
    EXPECT_EQ(V(3), 4);
    EXPECT_EQ(V(4), 0);
    // A negative count still leaves the first target, so only V[1] grows, from 4 to 8.
    Run(test::CommandListBuilder().Add(Op121(kV0 + 1, 4, 0, kPlainA | kPlainB | kRange | Ops(1, 0), -5)));
    EXPECT_EQ(V(1), 8);
    EXPECT_EQ(V(2), 4);
    // V[5] holds 7: the store goes to V[7]; a value above 999999 is a code.
    SetV(5, 7);
    SetV(7, 1);
    Run(test::CommandListBuilder().Add(Op121(kV0 + 5, 10, 0, kPlainA | kPlainB | kIndirectTarget | Ops(1, 0))));
    EXPECT_EQ(V(7), 11);
    EXPECT_EQ(V(5), 7);
    SetV(5, kV0 + 8);
    Run(test::CommandListBuilder().Add(Op121(kV0 + 5, 10, 0, kPlainA | kPlainB | kIndirectTarget | Ops(0, 0))));
    EXPECT_EQ(V(8), 10);
    // A range holds at most a million targets: all ten banks, not the
    // string variables after them.
    Run(test::CommandListBuilder().Add(Op121(kV0, 1, 0, kPlainA | kPlainB | kRange | Ops(0, 0), 2147483647)));
    EXPECT_EQ(Variables().ReadVariable(kV0 + 999999), 1);
    EXPECT_EQ(Variables().ReadStringVariable(kS0), "");
    EXPECT_TRUE(reports.errorBoxes().empty()) << "no string target was reached";
    // The range above filled a million variables with 1; start again from an empty store.
    Variables() = VariableStore();
    // A range that would run past the largest code wraps instead of overflowing.
    Run(test::CommandListBuilder().Add(Op121(2147483647, 1, 0, kPlainA | kPlainB | kRange | Ops(0, 0), 1)));
}

TEST_F(VariableCommandTest, CellTargets) {
    Database& db = VariableDatabase();
    // The variable database is a global and db refers to it directly, so this copy is what the
    // last line puts back.
    const Database saved = db;
    db.types.resize(1);
    db.types[0].columns = {DbColumnDescriptor(kDbKindInt, 0), DbColumnDescriptor(kDbKindInt, 0)};
    db.types[0].rows.resize(1);
    db.types[0].rows[0].integers = {0, 0};
    db.definitions.resize(1);
    db.definitions[0].contentNames = {"a", "b"};
    SetV(3, 2);  // row
    // Type 0, data 2 (read from V[3]) and content 1 form the ID 1100000000 + 0 * 1000000 + 2 * 100
    // + 1. Only data 0 was set up above, so the store also has to make room for data 2.
    Run(test::CommandListBuilder().Add(Op121(1100000000, 41, 0, kPlainA | kPlainB | Ops(0, 0), 0, kV0 + 3, 1)));
    EXPECT_EQ(db.GetDbIntValue(0, 2, 1), 41);
    // The cell's ID is formed in 32 bits and taken like any other ID:
    // content 101 of data 2 is content 1 of data 3.
    Run(test::CommandListBuilder().Add(Op121(1100000000, 7, 0, kPlainA | kPlainB | Ops(0, 0), 0, kV0 + 3, 101)));
    // 2 * 100 + 101 is 301, the same as 3 * 100 + 1. The next line checks that the earlier cell
    // kept its value.
    EXPECT_EQ(db.GetDbIntValue(0, 3, 1), 7);
    EXPECT_EQ(db.GetDbIntValue(0, 2, 1), 41);
    EXPECT_TRUE(reports.errorBoxes().empty());
    // Type -1 reaches type 99 of the user database, which it lacks: a cell
    // of no integer column is a string target, and a number for it is refused.
    const Database user = UserDatabase();
    Run(test::CommandListBuilder().Add(Op121(1100000000, 5, 0, kPlainA | kPlainB | Ops(0, 0), -1, 0, 0)));
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, text::Sjis("エラー：[変数操作] 格納先の内容が文字列なのに"));
    EXPECT_EQ(UserDatabase(), user);
    // Type 100 reaches the gap after the variable database: the store is
    // reported, as any store to that ID would be.
    Run(test::CommandListBuilder().Add(Op121(1100000000, 5, 0, kPlainA | kPlainB | Ops(0, 0), 100, 0, 0)));
    ASSERT_EQ(reports.errorBoxes().size(), 2u);
    EXPECT_EQ(reports.errorBoxes()[1].line1,
              text::Sjis("格納先 1200000000 代入値 5  変数処理:エラー、代入できません"));
    // A type far past the end wraps in 32 bits; that ID's rules apply (here
    // an ID below 1,000,000, reported as a store that cannot be made).
    Run(test::CommandListBuilder().Add(Op121(1100000000, 5, 0, kPlainA | kPlainB | Ops(0, 0), 2000, 0, 0)));
    // 1100000000 + 2000 * 1000000 is 3100000000, which wraps to -1194967296.
    ASSERT_EQ(reports.errorBoxes().size(), 3u);
    EXPECT_NE(reports.errorBoxes()[2].line1.find(text::Sjis("格納先IDが1000000未満です")), std::string::npos);
    db = saved;
}

// With a string target, B names the source and A stays 0. Escape codes in the source are expanded
// before the store: V[0] is 6, so "-\v[0]-" arrives as "-6-". Assignment 1 appends, and
// calculation 1 leaves an empty string.
TEST_F(VariableCommandTest, StringTargets) {
    SetS(1, "abc");
    SetS(2, "-\\v[0]-");
    SetV(0, 6);
    Run(test::CommandListBuilder().Add(Op121(kS0 + 1, 0, kS0 + 2, Ops(1, 0))));
    EXPECT_EQ(S(1), "abc-6-");
    Run(test::CommandListBuilder().Add(Op121(kS0 + 1, 0, kS0 + 2, Ops(0, 0))));
    EXPECT_EQ(S(1), "-6-");
    Run(test::CommandListBuilder().Add(Op121(kS0 + 1, 0, kS0 + 2, Ops(0, 1))));
    EXPECT_EQ(S(1), "");
    // A source that names no string reads as nothing; an "@" first line is taken off.
    SetS(2, "@12\nrest");
    // The number on the "@" line goes to variable 9000000. S[2] lies inside the range that starts
    // at S[1], so its unchanged text shows that the range is ignored for strings.
    Run(test::CommandListBuilder().Add(Op121(kS0 + 1, 0, kS0 + 2, kRange | Ops(0, 0), 3)));
    EXPECT_EQ(S(1), "rest");
    EXPECT_EQ(S(2), "@12\nrest");  // one pass only
    EXPECT_EQ(Variables().ReadVariable(9000000), 12);
    Run(test::CommandListBuilder().Add(Op121(kS0 + 1, 0, 2500000, Ops(0, 0))));
    EXPECT_EQ(S(1), "");
    EXPECT_TRUE(reports.errorBoxes().empty());
    // Indirect string target: V[4] holds the code.
    SetV(4, kS0 + 5);
    Run(test::CommandListBuilder().Add(Op121(kV0 + 4, 0, kS0 + 1, kIndirectTarget | Ops(0, 0))));
    SetS(1, "x");
    Run(test::CommandListBuilder().Add(Op121(kV0 + 4, 0, kS0 + 1, kIndirectTarget | Ops(0, 0))));
    EXPECT_EQ(S(5), "x");
    // A number into a string: the error box, nothing stored.
    for (int32_t flags : {Ops(0, 0), kPlainA | Ops(0, 0)}) {
        // In the stores above A was 0. Here it is a variable code in the first pass and a plain 3
        // in the second, and both are refused although B names a string.
        Run(test::CommandListBuilder().Add(Op121(kS0 + 5, flags & kPlainA ? 3 : kV0 + 1, kS0 + 1, flags)));
        EXPECT_EQ(S(5), "x");
    }
    ASSERT_EQ(reports.errorBoxes().size(), 2u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, text::Sjis("エラー：[変数操作] 格納先の内容が文字列なのに"));
    EXPECT_EQ(reports.errorBoxes()[0].line2, text::Sjis("　　数値を格納しようとしました"));
}

// Character values are chosen by an item number. The position is kept in half cells, so 7 and 9
// give the cells 3 and 4 for items 0 and 1 and come back unchanged for items 2 and 3.
TEST_F(VariableCommandTest, CharacterValues) {
    test::FakeMap& map = world.map;
    map.characters[6] = {7, 9, 40};
    map.facings[6] = 4;
    map.screens[6] = {-10, 260, 300};
    map.wrappedScreens[6] = {640, 100, 140};
    map.tagsUnder[6] = 3;
    map.firstBytes[6] = 17;
    const int32_t expected[] = {3, 4, 7, 9, 40, 4, -10, 300, 17, 3, 6, 1, 0, 0};
    for (int32_t item = 0; item < 14; ++item) {
        // Some items are expected to give 0, so the target starts at another value to show that
        // the 0 was stored.
        SetV(1, 123);
        Run(test::CommandListBuilder().Add({124, kV0 + 1, 0x1000, 6, item}));
        EXPECT_EQ(V(1), expected[item]) << item;
    }
    // On screen only strictly inside the margins: -tile < x < 21 tiles, -tile < y < 17 tiles.
    struct Screen {
        int32_t x, y, on;
    } screens[] = {{-31, -31, 1}, {-32, 0, 0}, {0, -32, 0}, {671, 543, 1}, {672, 0, 0}, {0, 544, 0}};
    // With tiles of 32 pixels the limits are -32 and 672 across, and -32 and 544 down. The pairs
    // test both sides of each: 671 is on screen, 672 is not.
    for (const Screen& c : screens) {
        map.wrappedScreens[6] = {c.x, c.y, 0};
        Run(test::CommandListBuilder().Add({124, kV0 + 1, 0x1000, 6, 11}));
        EXPECT_EQ(V(1), c.on) << c.x << "," << c.y;
    }
    // Half cells odd and negative: cells truncate toward zero.
    map.characters[6] = {-3, 5, 0};
    // -3 / 2 is -1 here; a shift or a rounding down would give -2.
    Run(test::CommandListBuilder().Add({124, kV0 + 1, 0x1000, 6, 0}));
    EXPECT_EQ(V(1), -1);
    // -1 names the running event (3 here), which does not exist; 8 is no character.
    for (int32_t who : {-1, 8, -8}) {
        Run(test::CommandListBuilder().Add({124, kV0 + 1, 0x1000, who, 0}));
        EXPECT_EQ(V(1), -1) << who;
    }
    // Assignment operators and the clamp apply to the value.
    SetV(1, 5);
    // Item 10 is the event's own number, so the add gives 5 + 6 = 11.
    Run(test::CommandListBuilder().Add({124, kV0 + 1, 0x1000 | 0x100, 6, 10}));
    EXPECT_EQ(V(1), 11);
    SetV(2, 2000000);
    Run(test::CommandListBuilder().Add({124, kV0 + 2, 0x1000 | 0x300 | 1, 6, 10}));
    EXPECT_EQ(V(2), 999999);
}

// The two arguments are variable codes whose values give the position. Without the half flag they
// are whole cells and get doubled, so (3, 4) asks about the half cell (6, 8). Kinds 2 and 3 answer
// 0 where the way is open and 1 where it is blocked. Kind 4 prefers a tile on an upper layer
// unless that is 0: layers 11, 12, 0 give 12, while 11, 0, 0 give 11.
TEST_F(VariableCommandTest, PositionQueries) {
    world.map.characters[4] = {6, 8, 0};
    world.map.characters[2] = {7, 8, 0};
    world.map.liveEvents = {{4}, {2}};
    world.map.tags[{6, 8}] = 200;
    world.map.passable.insert({6, 8});
    world.map.heroCanMove.insert({6, 8});
    world.map.tiles[{6, 8}] = {11, 0, 0};
    world.map.tiles[{7, 8}] = {11, 12, 0};
    SetV(8, 3);
    SetV(9, 4);
    struct Case {
        int kind;
        bool half;
        int32_t x, y, expected;
    } cases[] = {
        {0, false, 3, 4, 200}, {0, true, 6, 8, 200},  {0, true, 7, 8, 0},
        {1, false, 3, 4, 4},   {1, true, 7, 8, 2},    {1, true, 6, 9, -1},
        {2, false, 3, 4, 0},   {2, true, 7, 8, 1},    {3, true, 6, 8, 0},
        {3, true, 0, 0, 1},    {4, false, 3, 4, 11},  {4, true, 7, 8, 12},
        {4, true, 50, 50, -1}, {5, true, 6, 8, 0},
    };
    for (const Case& c : cases) {
        SetV(8, c.x);
        SetV(9, c.y);
        // The kind sits from bit 16 up, and 0x20 says that the position is already in half cells.
        Run(test::CommandListBuilder().Add({124, kV0 + 1, 0x2000 | c.kind << 16 | (c.half ? 0x20 : 0), kV0 + 8, kV0 + 9}));
        EXPECT_EQ(V(1), c.expected) << c.kind << " " << c.x << "," << c.y;
    }
}

TEST_F(VariableCommandTest, GameValues) {
    MainInterpreterState& main = MainInterpreter();
    main.currentBgm = 4;
    main.currentBgs = -1;
    world.sound.soundTime[0] = 1500;
    world.sound.soundTime[1] = 900;
    world.sound.totalTime[0] = 60000;
    world.sound.oggFlag[0] = -1000;
    world.map.mapNumber = 2;
    world.map.width = 30;
    world.map.height = 25;
    InputState& input = CurrentInputState();
    input.mousePressed[kMouseLeft] = 1;
    input.mouseHeld[kMouseLeft] = 1;
    input.mouseHeld[kMouseMiddle] = 1;
    input.mouseWheel = -2;
    input.mouseMoveX = 5;
    input.mouseMoveY = -6;
    // Item 4 is 0 although a time of 900 is set, because no background sound is current (-1). Item
    // 5 is 60000 less the 1000 in oggFlag. The left button is pressed and held and gives 2; the
    // middle one is only held and gives 1.
    const int32_t expected[] = {2, 4, -1, 1500, 0, 59000, 0, 2, 0, 1, -2, 5, -6, -1, 3, 30, 25, 0};
    for (int32_t which = 0; which < 18; ++which) {
        Run(test::CommandListBuilder().Add({124, kV0 + 1, 0x3000, which}));
        EXPECT_EQ(V(1), expected[which]) << which;
    }
    // While a map change is pending, item 0 gives the map to come, 7, instead of the current 2.
    // With MIDI playing, the time and the length of the music both read 0.
    System().mapChangeRequest = 1;
    System().pendingMap = 7;
    world.sound.midi = true;
    for (auto [which, value] : {std::pair{0, 7}, {3, 0}, {5, 0}}) {
        Run(test::CommandListBuilder().Add({124, kV0 + 1, 0x3000, which}));
        EXPECT_EQ(V(1), value) << which;
    }
}

// Drawn positions and the camera are in quarter pixels, hence the factors of 4. The map loops
// sideways, so the mouse position has to be wrapped before it is compared with the events.
TEST_F(VariableCommandTest, EventUnderTheMouse) {
    world.map.width = 10;
    world.map.height = 10;
    world.map.loopX = true;
    world.map.cameraX = 4 * 300;  // the view's left edge at pixel 300 of a 320-pixel map
    CharacterDrawn a, c;
    a.quarterX = 4 * 0;  // the mouse at screen x 30 is map x (300 + 30) mod 320 = 10
    a.quarterY = 4 * 64;
    c = a;
    c.quarterY = 4 * 80;  // 16 lower: counts only with the two-row flag
    c.twoRow = true;
    world.map.drawn[9] = a;
    world.map.drawn[5] = a;
    world.map.drawn[7] = c;
    world.map.liveEvents = {{9}, {5}, {7}};
    InputState& input = CurrentInputState();
    input.mouseX = 30;
    input.mouseY = 64 + 20;  // dy 20: within 16..32 for 9 and 5, 4 for 7 (0..32 with its flag)
    // All three events are hit. Number 5 wins although it is neither first nor last in the list,
    // so the lowest number decides and not the order.
    Run(test::CommandListBuilder().Add({124, kV0 + 1, 0x3000, 13}));
    EXPECT_EQ(V(1), 5);
    world.map.liveEvents = {{9}, {7}};
    // Event 9 is now at x 10, exactly where the mouse is, and the left bound does not count. That
    // leaves event 7, which is hit only through its two-row flag.
    world.map.drawn[9].quarterX = 4 * 10;  // dx 0: not inside
    Run(test::CommandListBuilder().Add({124, kV0 + 1, 0x3000, 13}));
    EXPECT_EQ(V(1), 7);
    world.map.width = 0;  // no map: nothing under the mouse, no division by zero
    Run(test::CommandListBuilder().Add({124, kV0 + 1, 0x3000, 13}));
    EXPECT_EQ(V(1), -1);
}

// Knows a single answer, 77 for property 3 of picture 12; -1 for any other shows which number and
// kind reached it.
class TablePictures : public vorn::test::QuietPictures {
public:
    int32_t GetPictureProperty(int32_t number, int32_t kind) override { return number == 12 && kind == 3 ? 77 : -1; }
};

TEST_F(VariableCommandTest, PicturePropertiesAndIndirectTarget) {
    // The services are shared by the whole program. The exchange hands the old object to saved,
    // which owns it until the last line moves it back.
    std::unique_ptr<PictureServices> saved = std::exchange(Services().pictures, std::make_unique<TablePictures>());
    SetV(2, 12);
    Run(test::CommandListBuilder().Add({124, kV0 + 1, 0x4000, kV0 + 2, 3}));
    EXPECT_EQ(V(1), 77);
    Run(test::CommandListBuilder().Add({124, kV0 + 1, 0x4000, 5, 3}));
    EXPECT_EQ(V(1), -1);
    SetV(3, 9);
    SetV(9, 1);
    // The picture is read through V[2], while 0x10 makes V[3] name the target: V[9] becomes 1 + 77
    // = 78 and V[3] keeps its 9.
    Run(test::CommandListBuilder().Add({124, kV0 + 3, 0x4000 | 0x10 | 0x100, kV0 + 2, 3}));
    EXPECT_EQ(V(9), 78);
    EXPECT_EQ(V(3), 9);
    Services().pictures = std::move(saved);
}

}  // namespace
}  // namespace vorn
