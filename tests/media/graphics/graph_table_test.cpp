/*
 * Checks the table that turns graph handles into graph records, and the bookkeeping around it:
 * slots, check numbers, the live count and the high-water mark. A handle packs a type, a check
 * number and a slot, and a new graph gets a new check, so a handle kept after deletion no longer
 * matches once its slot is taken again. Tests of the table alone use AddRecord, while those of
 * creation, size and deletion go through MakeGraph and in places also watch the surface count.
 * They rely on the fixture emptying the tables first, since several expect the first graph in slot
 * 0.
 */
#include <gtest/gtest.h>

#include "media/base/handle.h"
#include "media/base/hooks.h"
#include "media/graphics/entries.h"
#include "tests/media/graphics/graphics_fixture.h"

namespace vorn::test {
namespace {

using GraphTable = GraphicsTest;

// A record-only graph: no surfaces, so thousands stay cheap.
int AddRecord() {
    return AddGraphHandle(4, 4, 0, nullptr, 0, 0);
}

TEST_F(GraphTable, HandleCarriesTypeSlotAndCheck) {
    const int h = MakeGraph(8, 8, 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(HandleTypeOf(h), kHandleGraph);
    // The slot fills the low 16 bits, the check the 11 bits above them, and the type starts at bit
    // 27. The first graph of an empty table has slot 0 and check 0, so only the type remains:
    // 0x800 << 16 = 0x08000000.
    EXPECT_EQ(h & 0xFFFF, 0);
    EXPECT_EQ(h >> 16, 0 | 0x800);
    EXPECT_EQ(GetGraphDataHandle(GetGraphData(h)), h);
}

// The check has 11 bits, so 2047 is its largest value. Counting on to 2048 would carry into the
// type, as 2048 << 16 is 0x08000000, the bit that marks a graph.
TEST_F(GraphTable, CheckCounterWrapsAfter2047) {
    SetGraphNextCheck(2046);
    const int a = AddRecord(), b = AddRecord(), c = AddRecord();
    EXPECT_EQ(HandleCheckOf(a), 2046);
    EXPECT_EQ(HandleCheckOf(b), 2047);
    EXPECT_EQ(HandleCheckOf(c), 0);
    for (int h : {a, b, c}) EXPECT_NE(GetGraphData(h), nullptr);
}

TEST_F(GraphTable, StaleHandleOfAReusedSlotIsRefused) {
    const int old = MakeGraph(8, 8, 0);
    ASSERT_EQ(DeleteGraph(old, 0), 0);
    const int fresh = MakeGraph(8, 8, 0);
    // Both handles must name the same slot, or the refusals below would only show an empty slot
    // and not a differing check.
    ASSERT_EQ(HandleSlotOf(fresh), HandleSlotOf(old));
    EXPECT_EQ(GetGraphData(old), nullptr);
    EXPECT_EQ(DeleteGraph(old, 0), -1);
    EXPECT_EQ(GetGraphSize(old, nullptr, nullptr), -1);
    EXPECT_EQ(FillGraph(old, 1, 2, 3, 4), -1);
    EXPECT_NE(GetGraphData(fresh), nullptr);
    // The refused deletion of the old handle must not lower the count or take the new graph with
    // it.
    EXPECT_EQ(GetGraphNum(), 1);
}

TEST_F(GraphTable, MalformedHandlesAreRefused) {
    const int h = MakeGraph(8, 8, 0);
    const int wrongType = MakeHandle(kHandleFont, HandleCheckOf(h), HandleSlotOf(h));
    // Each value breaks one part of a handle: h + 1 names the unused slot 1, h ^ (1 << 16) turns
    // check 0 into 1, and slot 40000 fits in 16 bits but lies past the table's 32768 entries.
    for (int bad : {-1, -2, 0, wrongType, h + 1, h ^ (1 << 16), MakeHandle(kHandleGraph, 0, 40000)})
        EXPECT_EQ(GetGraphData(bad), nullptr) << std::hex << bad;
}

TEST_F(GraphTable, HighWaterMarkDropsPastFreeSlots) {
    const int a = AddRecord(), b = AddRecord(), c = AddRecord(), d = AddRecord();
    struct Step {
        int handle;
        int highWater;
        int live;
    } steps[] = {
        {b, 4, 3},  // a slot below the mark leaves it
        {d, 3, 2},  // the top slot: down to one past c
        {c, 1, 1},  // past the free slot of b
        {a, 0, 0},  // the last graph
    };
    EXPECT_EQ(GetGraphHighWater(), 4);
    for (const Step& s : steps) {
        ASSERT_EQ(DeleteGraphBody(s.handle, 0), 0);
        EXPECT_EQ(GetGraphHighWater(), s.highWater);
        EXPECT_EQ(GetGraphNumBody(), s.live);
    }
    EXPECT_EQ(HandleSlotOf(AddRecord()), 0);
}

TEST_F(GraphTable, FullMarkReusesTheLowestFreeSlot) {
    std::vector<int> handles;
    for (int i = 0; i < kGraphTableSize; ++i) handles.push_back(AddRecord());
    EXPECT_EQ(GetGraphHighWater(), kGraphTableSize);
    // Neither deleted slot is the top one, so the mark stays at the table's size and new graphs
    // must search for a gap. Slot 900 is freed first, yet 7 is handed out first.
    ASSERT_EQ(DeleteGraphBody(handles[900], 0), 0);
    ASSERT_EQ(DeleteGraphBody(handles[7], 0), 0);
    EXPECT_EQ(GetGraphNumBody(), kGraphTableSize - 2);
    EXPECT_EQ(HandleSlotOf(AddRecord()), 7);
    EXPECT_EQ(HandleSlotOf(AddRecord()), 900);
    EXPECT_EQ(GetGraphNumBody(), kGraphTableSize);
}

// A full table ends the game as a game's other fatal data errors do: with
// status 1, and standard error says why.
TEST_F(GraphTable, FullTableEndsTheProcessAndSaysWhy) {
    // The loop adds one graph more than fits. It runs in a child process, so this process keeps
    // its own table, and the anchored pattern allows no other output on standard error.
    EXPECT_EXIT(
        {
            for (int i = 0; i <= kGraphTableSize; ++i) AddRecord();
        },
        ::testing::ExitedWithCode(1),
        "^vorn: the game ended: the graph table is full \\(32768 graphs: pictures and their cells, tiles, "
        "characters, windows\\)\n$");
}

TEST_F(GraphTable, SizesOfZeroOrLessMakeNoGraph) {
    for (auto [w, h] : {std::pair{0, 8}, {8, 0}, {-1, 8}, {8, -5}, {0, 0}}) {
        EXPECT_EQ(MakeGraph(w, h, 0), -1) << w << "x" << h;
        EXPECT_EQ(GetGraphNum(), 0);
    }
    EXPECT_EQ(GetSurfaceDataNum(), 0);
}

TEST_F(GraphTable, FailedSurfacesLeaveNoGraph) {
    // Without a memory-surface device only software images can be made.
    UseMemoryScreen(nullptr);
    EXPECT_EQ(MakeGraph(8, 8, 1), -1);
    EXPECT_EQ(GetGraphNum(), 0);
    EXPECT_TRUE(Logged("グラフィックの作成に失敗しました"));
}

TEST_F(GraphTable, LostFlagIsClearedAndSetOnDeletion) {
    const int h = MakeGraph(8, 8, 0);
    // Starting at 7 makes both writes visible: 0 on registration, 1 on deletion. The graph keeps
    // the address, so the variable must outlive it.
    int lost = 7;
    ASSERT_EQ(SetGraphLostFlag(h, &lost), 0);
    EXPECT_EQ(lost, 0);
    DeleteGraph(h, 0);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(SetGraphLostFlag(h, &lost), -1);
}

TEST_F(GraphTable, DeletionLogsTheFileNameOnlyWithTheLogFlag) {
    const int a = MakeGraph(8, 8, 0), b = MakeGraph(8, 8, 0);
    SetGraphFileName(a, "first.png");
    SetGraphFileName(b, "second.png");
    DeleteGraph(a, 0);
    DeleteGraph(b, 1);
    EXPECT_FALSE(Logged("グラフィック first.png の削除"));
    EXPECT_TRUE(Logged("グラフィック second.png の削除"));
}

TEST_F(GraphTable, InitGraphDeletesEverythingOnlyWhenStarted) {
    for (int i = 0; i < 5; ++i) MakeGraph(4, 4, 0);
    GetGraphicsPlatform().started = false;
    EXPECT_EQ(InitGraph(0), 0);
    EXPECT_EQ(GetGraphNum(), 5);
    GetGraphicsPlatform().started = true;
    EXPECT_EQ(InitGraph(0), 0);
    EXPECT_EQ(GetGraphNum(), 0);
    EXPECT_EQ(GetGraphHighWater(), 0);
    EXPECT_EQ(GetSurfaceDataNum(), 0);
}

TEST_F(GraphTable, GraphSizeAndScreenSize) {
    const int h = MakeGraph(33, 17, 0);
    int w = 0, ht = 0;
    EXPECT_EQ(GetGraphSize(h, &w, &ht), 0);
    EXPECT_EQ(w, 33);
    EXPECT_EQ(ht, 17);
    EXPECT_EQ(GetGraphSize(h, nullptr, nullptr), 0);
    for (int screen : {-2, -4}) {
        EXPECT_EQ(GetGraphSize(screen, &w, &ht), 0);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(ht, 480);
    }
    GetGraphicsPlatform().screenWidth = 800;
    // The width is read from the platform at the time of the call, and either output pointer may
    // be null on its own.
    GetGraphSize(-2, &w, nullptr);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(GetGraphSize(-3, &w, &ht), -1);
}

TEST_F(GraphTable, LibraryStartAndEndEmptyTheTables) {
    InstallGraphTableHooks();
    MakeGraph(4, 4, 0);
    GetGraphCreateSettings().use3D = 0;
    ASSERT_NE(Hooks().resetGraphTables, nullptr);
    Hooks().resetGraphTables();
    EXPECT_EQ(GetGraphNum(), 0);
    EXPECT_EQ(GetSurfaceDataNum(), 0);
    EXPECT_EQ(GetGraphCreateSettings().use3D, 0) << "settings made before the start stay";
    // The hooks outlive the test, so the slot is emptied again and the next set-up can fill it.
    Hooks().resetGraphTables = nullptr;
}

}  // namespace
}  // namespace vorn::test
