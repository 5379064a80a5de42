/*
 * Tests the store that turns a numeric ID into a place to read or write. The range of the ID picks
 * the target: map self variables, numbered banks, strings, common event slots, characters, random
 * numbers or a database. Storage grows on a write, while a misused ID either raises one box or is
 * ignored, depending on range and direction. The last tests save the store, load it back, and feed
 * the loader cut and forged sections, which it must refuse without large allocations.
 */
#include <gtest/gtest.h>

#include "game/core/game_random.h"
#include "game/core/main_interpreter.h"
#include "game/core/variable_store.h"
#include "game/data/common_event.h"
#include "game/data/data_file.h"
#include "game/data/database.h"
#include "game/data/record_io.h"
#include "platform/text/text.h"
#include "tests/support/interpreter_doubles.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

// store refers to the shared variables, not to a copy. The tests that compare it with a default
// VariableStore rely on it being in that state when they begin.
class VariableStoreTest : public ::testing::Test {
protected:
    test::InterpreterWorld world;
    test::ReportRecorder reports;
    VariableStore& store = Variables();

    // Gives the box count as text when it is not one, so a failed comparison shows what happened
    // and an empty list is never indexed.
    std::string OnlyBoxLine() const {
        if (reports.errorBoxes().size() != 1) return "<" + std::to_string(reports.errorBoxes().size()) + " boxes>";
        return reports.errorBoxes()[0].line1;
    }
};

TEST_F(VariableStoreTest, ReadsOfTheRangesGiveTheirNeutralValues) {
    // IDs below 1000000 stand for themselves, so -5 reads -5. Unwritten storage and IDs that name
    // nothing read 0, but 9000026 reads -1. None of these reads raises a box.
    struct Case {
        int32_t id;
        int32_t value;
    } cases[] = {
        {-5, -5},           {999999, 999999},     {1000000, 0},          {1700000, 0},
        {2000005, 0},       {2999999, 0},         {8000000, 0},          {9000026, -1},
        {9200000, 0},       {9899999, 0},         {10000000, 0},         {15000105, 0},
        {16000000, 0},      {1250000000, 0},      {1400000000, 0},       {INT32_MAX, 0},
        {1600001, 0},       {9190000, 0},         {4000000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(store.ReadVariable(c.id), c.value) << c.id;
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(VariableStoreTest, BankWritesGrowTheBankAndReadBack) {
    // The last five digits are the number within a bank and the digit above them is the bank.
    // Writing number 5 fills 0 to 4 with zeros, so the bank ends up six long.
    store.WriteVariable(2000005, 7);
    ASSERT_EQ(store.banks.size(), 1u);
    EXPECT_EQ(store.banks[0], (std::vector<int32_t>{0, 0, 0, 0, 0, 7}));
    EXPECT_EQ(store.ReadVariable(2000005), 7);
    EXPECT_EQ(store.ReadVariable(2000006), 0);
    store.WriteVariable(2999999, -3);  // bank 9, number 99999
    // Writing to bank 9 also creates the banks between it and bank 0.
    EXPECT_EQ(store.banks.size(), 10u);
    EXPECT_EQ(store.ReadVariable(2999999), -3);
}

TEST_F(VariableStoreTest, MisusedIdsAreReportedAndStoreNothing) {
    // The same range can answer differently by direction: reading 3000000 as an integer is
    // reported and gives -1, while writing to it is ignored silently in the next test. For writes
    // the expected result is 0 because result is never set.
    struct Case {
        bool write;
        int32_t id;
        int32_t result;
        const char* box;
    } cases[] = {
        {false, 3000000, -1, "「変数」呼び出し時の呼び出しIDが不適切です => ID 3000000"},
        {false, 1500000, 0, "読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"},
        {true, 999999, 0, "格納先IDが1000000未満です => 999999"},
        {true, -4, 0, "格納先IDが1000000未満です => -4"},
        {true, 1599999, 0, "格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です、格納できません"},
        {true, 15000105, 0, "整数をコモンセルフの文字列域に代入しようとしました"},
        {true, 1300000000, 0, "格納先 1300000000 代入値 5  変数処理:エラー、代入できません"},
    };
    for (const Case& c : cases) {
        // A recorder for each case makes the box count start at zero every time.
        test::ReportRecorder local;
        int32_t result = 0;
        if (c.write)
            store.WriteVariable(c.id, 5);
        else
            result = store.ReadVariable(c.id);
        ASSERT_EQ(local.errorBoxes().size(), 1u) << c.id;
        EXPECT_EQ(local.errorBoxes()[0].line1, text::Sjis(c.box));
        EXPECT_EQ(result, c.result);
    }
    // Comparing the whole store catches a refused write that still grew a table.
    EXPECT_EQ(store, VariableStore());
}

TEST_F(VariableStoreTest, SilentlyIgnoredWrites) {
    // 3000000 and 9900001 name strings and 8000005 names a random draw, so an integer has no place
    // there.
    for (int32_t id : {3000000, 8000005, 9900001, 1000000000, 1600000, 9190000, 4000000, 1700000})
        store.WriteVariable(id, 5);
    EXPECT_TRUE(reports.errorBoxes().empty());
    EXPECT_EQ(store, VariableStore());
}

TEST_F(VariableStoreTest, RandomRangeStaysWithinItsBound) {
    for (int i = 0; i < 200; ++i) {
        // The digits after 8000000 are the highest value, itself included: 8000009 draws 0 to 9
        // and 8000000 can give only 0. The loop repeats because a single draw could be in range by
        // luck.
        const int32_t v = store.ReadVariable(8000009);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 9);
        EXPECT_EQ(store.ReadVariable(8000000), 0);
    }
    const int32_t big = store.ReadVariable(8999999);
    EXPECT_GE(big, 0);
    EXPECT_LE(big, 999999);
}

TEST_F(VariableStoreTest, MapSelfVariablesFollowTheOverrideOnce) {
    world.map.mapNumber = 2;
    store.WriteVariable(1000013, 44);  // map 2, event 1, slot 3
    EXPECT_EQ(store.ReadVariable(1000013), 44);
    EXPECT_EQ(store.ReadVariable(1100013), 44);  // the hundred-thousands digit is not used
    // The override holds for one map self access, read or write, and is then set back to -1. The
    // next read therefore returns to map 2 and finds 44 again.
    store.mapOverride = 5;
    EXPECT_EQ(store.ReadVariable(1000013), 0);
    EXPECT_EQ(store.mapOverride, -1);
    EXPECT_EQ(store.ReadVariable(1000013), 44);
    store.mapOverride = 5;
    store.WriteVariable(1000013, 9);
    // Tables are indexed by map number, so storing for map 5 needs entries 0 to 5.
    EXPECT_EQ(store.mapSelf.size(), 6u);
    EXPECT_EQ(store.ReadVariable(1000013), 44);
}

TEST_F(VariableStoreTest, MapSelfAccessWithNoMapReadsZeroAndStoresNothing) {
    // A map number of -1 cannot index mapSelf, so the access has to stop before any table is
    // touched or grown.
    world.map.mapNumber = -1;
    store.WriteVariable(1000000, 3);
    EXPECT_EQ(store.ReadVariable(1000000), 0);
    EXPECT_TRUE(store.mapSelf.empty());
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(VariableStoreTest, CommonEventSelfSlotsSplitIntoIntegersAndStrings) {
    // The test uses common event 1, so the table must hold at least events 0 and 1.
    ASSERT_GE(store.commonInts.size(), 2u);
    // 15000105 is common event 1, slot 5. Slots 5 to 9 are strings kept in a list of their own, so
    // slot 5 is element 0 there.
    store.WriteStringVariable(15000105, "abc");
    EXPECT_EQ(store.ReadStringVariable(15000105), "abc");
    EXPECT_EQ(store.commonStrings[1][0], "abc");
    EXPECT_EQ(store.ReadVariable(15000105), 0);
    EXPECT_TRUE(reports.errorBoxes().empty());

    // Slot 10 is an integer again, so the text is refused with a box. Reading string slot 5 as an
    // integer just above gave 0 and no box.
    store.WriteStringVariable(15000110, "x");
    EXPECT_EQ(OnlyBoxLine(), text::Sjis("文字列をコモンセルフの整数域に代入しようとしました"));
    EXPECT_EQ(reports.errorBoxes()[0].line3, text::Sjis("格納先 15000110"));

    store.WriteVariable(15000110, 12);
    EXPECT_EQ(store.ReadVariable(15000110), 12);
    EXPECT_EQ(store.ReadStringVariable(15000110), "<<ERROR>>");
    // A common event beyond the table: integers are neither stored nor read.
    store.WriteVariable(15999900, 4);
    EXPECT_EQ(store.ReadVariable(15999900), 0);
}

TEST_F(VariableStoreTest, StringReadsOfTheRanges) {
    store.WriteStringVariable(3000004, text::Sjis("四"));
    struct Case {
        int32_t id;
        std::string value;
    } cases[] = {
        {3000004, text::Sjis("四")}, {3000005, ""}, {3999999, ""}, {0, "<<ERROR>>"}, {999999, "<<ERROR>>"},
        {-1, "<<ERROR>>"}, {2000000, "<<ERROR>>"}, {15000100, "<<ERROR>>"}, {9900007, ""},
    };
    // Reading a string from an ID that holds none gives the marker text without a box, and only
    // the write further down is reported. An unwritten string and system string 7 read as empty.
    for (const Case& c : cases) EXPECT_EQ(store.ReadStringVariable(c.id), c.value) << c.id;
    EXPECT_TRUE(reports.errorBoxes().empty());
    store.WriteStringVariable(2000000, "t");
    EXPECT_EQ(OnlyBoxLine(),
              text::Sjis("格納先 2000000 代入値「t」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました"));
}

TEST_F(VariableStoreTest, CharacterItemsOfTheHeroAndMapEvents) {
    // Positions are kept in half tiles. Item 0 works in whole tiles, so writing 3 stores 6, and
    // item 2 reads the half tiles as they are.
    store.WriteVariable(9180000, 3);
    EXPECT_EQ(world.map.characters[kHeroId].halfX, 6);
    EXPECT_EQ(store.ReadVariable(9180002), 6);
    EXPECT_EQ(store.ReadVariable(9180000), 3);
    // The 7 half tiles read as 3 whole ones. For -3 the division gives -1, where rounding down
    // would give -2. Items 3 and 4 give -3 and the height 12 unchanged.
    world.map.characters[4] = {7, -3, 12};
    EXPECT_EQ(store.ReadVariable(9100040), 3);
    EXPECT_EQ(store.ReadVariable(9100041), -1);  // cut toward zero
    EXPECT_EQ(store.ReadVariable(9100043), -3);
    EXPECT_EQ(store.ReadVariable(9100044), 12);
    EXPECT_EQ(store.ReadVariable(9100045), 0);
    store.WriteVariable(9100044, 30);
    store.WriteVariable(9100049, 30);
    EXPECT_EQ(world.map.characters[4].height, 30);
    EXPECT_EQ(store.ReadVariable(9100050), 0);  // no event 5
    // Writing to an event the map lacks must not create it, or later code would find a character
    // that was never placed.
    store.WriteVariable(9100050, 1);
    EXPECT_FALSE(world.map.CharacterExists(5));
}

TEST_F(VariableStoreTest, VariableDatabaseRowsAreCreatedOnAccess) {
    Database& db = VariableDatabase();
    // The database is global, so it is copied here and put back at the end. The checks in between
    // do not stop the test, so the restore is reached even when one fails.
    const Database saved = db;
    db.types.resize(1);
    db.types[0].columns = {DbColumnDescriptor(kDbKindInt, 0), DbColumnDescriptor(kDbKindString, 0)};
    db.types[0].rows.resize(1);
    db.types[0].rows[0].integers = {0};
    db.definitions.resize(1);
    db.definitions[0].contentNames = {"n", "s"};
    // Data 3 lies past the single row, so the read itself adds rows 1 to 3 and the count becomes
    // 4.
    const int32_t id = 1100000000 + 3 * 100;  // type 0, data 3, content 0
    EXPECT_EQ(store.ReadVariable(id), 0);
    EXPECT_EQ(db.GetDbDataCount(0), 4);
    store.WriteVariable(id, 17);
    EXPECT_EQ(store.ReadVariable(id), 17);
    EXPECT_TRUE(IsIntegerTarget(id));
    // Content 1 is the string column, so the answer depends on the column kind and not on the ID
    // range alone.
    EXPECT_FALSE(IsIntegerTarget(id + 1));
    store.WriteVariable(id + 1, 1);
    EXPECT_EQ(OnlyBoxLine(), text::Sjis("可変DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました"));
    db = saved;
}

TEST_F(VariableStoreTest, IntegerTargetsOverTheIdSpace) {
    // Slots 5 to 9 are strings both for the running common event, from 1600005, and for a numbered
    // one, from 15000005, so each edge is probed from both sides. IDs that name nothing, such as
    // 4000000 and 1250000000, count as integer targets.
    struct Case {
        int32_t id;
        bool integer;
    } cases[] = {
        {-1, true},        {0, true},        {1600004, true},    {1600005, false},  {1600009, false},
        {1600010, true},   {2999999, true},  {3000000, false},   {3999999, false},  {4000000, true},
        {9000000, true},   {9900000, false}, {9999999, false}, {15000004, true},  {15000005, false},
        {15000009, false}, {15000010, true}, {16000000, true},   {16000001, true},  {1250000000, true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsIntegerTarget(c.id), c.integer) << c.id;
}

// Save section.

std::vector<uint8_t> Saved(const VariableStore& s) {
    RecordWriter w;
    s.SaveVariables(w);
    return w.Take();
}

TEST_F(VariableStoreTest, SaveSectionRoundTripsWithShiftJisStrings) {
    world.map.mapNumber = 1;
    // 1000027 is event 2, slot 7 on map 1, so map 0 goes into the section as an empty table before
    // it. 2100003 is bank 1, number 3, which does the same for bank 0.
    store.WriteVariable(1000027, -8);
    store.WriteVariable(2100003, 99);
    store.WriteStringVariable(3000002, text::Sjis("始まりの村\\n"));
    store.WriteStringVariable(15000207, text::Sjis("表"));  // 0x95 0x5C
    store.WriteVariable(15000001, 31);
    // Two thousand bytes are more than a one-byte length could express.
    const std::string longText(2000, 'x');
    store.WriteStringVariable(3000000, longText);
    const std::vector<uint8_t> bytes = Saved(store);

    VariableStore loaded;
    SaveStreamCursor cursor(bytes);
    ASSERT_TRUE(loaded.LoadVariables(cursor, false));
    // The loader must use up exactly what was saved, or whatever follows the section in a stream
    // would be read from the wrong place.
    EXPECT_EQ(cursor.remaining(), 0u);
    // The section does not carry the override, so it is copied to keep it out of the comparison.
    loaded.mapOverride = store.mapOverride;
    EXPECT_EQ(loaded, store);
    EXPECT_EQ(loaded.strings[0], longText);
}

TEST_F(VariableStoreTest, SaveSectionWidensCommonEventTablesToTheLoadedEvents) {
    RecordWriter w;
    w.WriteInt32(0);  // random state
    // These are the counts of maps, banks and strings, in section order.
    for (int i = 0; i < 3; ++i) w.WriteInt32(0);
    w.WriteInt32(1);  // one integer table of 2 slots
    w.WriteUint8(2);
    w.WriteInt32(5);
    w.WriteInt32(6);
    // The last count is for the common event string tables, and 0 leaves all of them to be filled
    // in by the loader.
    w.WriteInt32(0);
    VariableStore loaded;
    SaveStreamCursor cursor(w.Take());
    ASSERT_TRUE(loaded.LoadVariables(cursor, false));
    ASSERT_EQ(loaded.commonInts.size(), size_t(CommonEvents().count()));
    // A saved table keeps its own length of 2 and is not stretched to 100. Events the section
    // lacks get 100 zero integers, and five empty strings stand in for missing string slots.
    EXPECT_EQ(loaded.commonInts[0], (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(loaded.commonInts[1], std::vector<int32_t>(100, 0));
    EXPECT_EQ(loaded.commonStrings[0], std::vector<std::string>(5));
}

TEST_F(VariableStoreTest, CutNegativeAndForgedSectionsFail) {
    world.map.mapNumber = 0;
    store.WriteVariable(1000001, 1);
    store.WriteVariable(2000001, 1);
    store.WriteStringVariable(3000001, "ab");
    const std::vector<uint8_t> whole = Saved(store);
    // Every shorter prefix must fail, the empty one included, and the cursor must say that the
    // data ran out. The three writes above put something into the maps, the banks and the strings,
    // so cuts fall inside each of them.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
        VariableStore loaded;
        SaveStreamCursor cursor(part);
        EXPECT_FALSE(loaded.LoadVariables(cursor, false)) << cut;
        EXPECT_TRUE(cursor.overrun()) << cut;
    }
    // The integers follow the section order: random state, map count, bank count, size of a bank,
    // and so on. A negative count is refused on sight, so the cursor has not overrun. A huge
    // positive one fails because the data ends first.
    struct Forged {
        const char* what;
        std::vector<int32_t> ints;
        bool overrun;
    } forged[] = {
        {"negative maps", {0, -1}, false},
        {"negative banks", {0, 0, -2}, false},
        {"negative bank size", {0, 0, 1, -1}, false},
        {"negative strings", {0, 0, 0, -1}, false},
        {"negative common tables", {0, 0, 0, 0, INT32_MIN}, false},
        {"huge maps", {0, 0x7FFFFFFF}, true},
        {"huge bank", {0, 0, 1, 0x40000000}, true},
        {"huge strings", {0, 0, 0, 0x7FFFFFF0}, true},
        {"huge common tables", {0, 0, 0, 0, 0x7FFFFFFF}, true},
    };
    for (const Forged& f : forged) {
        RecordWriter w;
        for (int32_t v : f.ints) w.WriteInt32(v);
        // The padding gives a negative count data to read on into, so that failure comes from the
        // sign and not from a short section.
        w.WriteZeros(16);
        VariableStore loaded;
        SaveStreamCursor cursor(w.Take());
        EXPECT_FALSE(loaded.LoadVariables(cursor, false)) << f.what;
        EXPECT_EQ(cursor.overrun(), f.overrun) << f.what;
        // A forged count must not be allocated up front; the tables may grow only as far as the
        // bytes at hand.
        EXPECT_LE(loaded.mapSelf.size() + loaded.banks.size() + loaded.strings.size(), 64u) << f.what;
    }
    // A negative string length fails.
    RecordWriter w;
    // This is a random state, no maps, no banks and one string. Its length is a signed 16-bit
    // number, so -3 has to be caught before it is used as a size.
    for (int32_t v : {0, 0, 0, 1}) w.WriteInt32(v);
    w.WriteInt16(-3);
    VariableStore loaded;
    SaveStreamCursor cursor(w.Take());
    EXPECT_FALSE(loaded.LoadVariables(cursor, false));
}

TEST_F(VariableStoreTest, RandomStateIsRestoredOnlyWhenAsked) {
    RecordWriter w;
    w.WriteInt32(12345);
    // Five zero counts leave every table of the section empty, so only the random state in front
    // matters.
    for (int i = 0; i < 5; ++i) w.WriteInt32(0);
    const std::vector<uint8_t> bytes = w.Take();
    // 777 differs from the saved 12345, so the reads below show which of the two states is in
    // force.
    GameRandom(kGameRandomSet, 777);
    VariableStore loaded;
    SaveStreamCursor keep(bytes);
    ASSERT_TRUE(loaded.LoadVariables(keep, false));
    EXPECT_EQ(GameRandom(kGameRandomRead, 0), 777u);
    // Loading moves the cursor to the end, so the second load needs a new one over the same bytes.
    SaveStreamCursor restore(bytes);
    ASSERT_TRUE(loaded.LoadVariables(restore, true));
    EXPECT_EQ(GameRandom(kGameRandomRead, 0), 12345u);
}

}  // namespace
}  // namespace vorn
