/*
 * Checks how startable events get from the library's lists into the run queue, and how free action
 * events are offered by place. Collecting appends groups to the queue, and RunScenarioEventQueue
 * then advances it by one step of one event per call. Offers go to the variable database instead,
 * where they pile up in the row whose number the position map gives for the place; the fixture
 * sets up small tables for this.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/run_values.h"
#include "game/data/database.h"
#include "game/scenario/name_maps.h"
#include "game/scenario/run_queue.h"
#include "tests/game/scenario/scenario_fixture.h"

namespace vorn {
namespace {

using test::S;

constexpr int32_t kOffers = 1120000000;

class RunQueue : public test::ScenarioTest {
protected:
    // The base constructor has already saved the database and rebuilt the name maps, so both may
    // be changed here. Its destructor restores the database, and the next fixture rebuilds the
    // maps.
    RunQueue() {
        useVariableDb = true;
        Database db;
        db.types.resize(21);
        db.definitions.resize(21);
        db.types[17] = test::TypedRows(1, {kDbKindString, kDbKindInt, kDbKindInt});
        std::vector<int32_t> kinds{kDbKindInt};
        // Column 0 counts the offers and column 1 collects their names. Offer n, counted from 1,
        // has its name in column 2n and its path in 2n + 1, so offer 49 ends at column 99.
        for (int c = 1; c < 100; ++c) kinds.push_back(kDbKindString);
        db.types[20] = test::TypedRows(3, kinds);
        VariableDatabase() = db;
        PositionIndexMap()[S("広場")] = 1;
    }
    static ScenarioEvent Free(const std::string& path, const std::string& name, const std::string& place,
                              bool startable = true) {
        ScenarioEvent e(path, 1);
        e.eventName = path;
        e.appearanceName = S(name);
        e.appearancePlace = S(place);
        if (!startable) {
            AddScenarioCondition(e);
            e.conditionKinds[0] = 2000001;  // variable 1 (0) = 6 fails
            e.conditionValues[0] = 6;
        }
        return e;
    }
    static std::string Offer(int32_t row, int32_t column) {
        return VariableDatabase().GetDbStringValue(20, row, column);
    }
    ScenarioLibrary library;
};

TEST_F(RunQueue, StartableEventsQueueBehindEarlierGroups) {
    library.officialAutoEvents = {ScenarioEvent("a", 0), Free("b", "", "", false)};
    library.otherAutoEvents = {ScenarioEvent("c", 0)};
    CollectStartableEvents(library);
    // A second call queues the same events again behind the first groups; "b" fails its condition
    // both times.
    CollectStartableEvents(library);
    std::vector<std::string> paths;
    for (const auto& group : library.runQueue) {
        ASSERT_EQ(group.size(), 1u);
        paths.push_back(group[0].path);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"a", "c", "a", "c"}));
}

TEST_F(RunQueue, EmptyLibraryLeavesTheQueue) {
    library.runQueue.push_back({ScenarioEvent("x", 0)});
    CollectStartableEvents(library);
    EXPECT_EQ(library.runQueue.size(), 1u);
    ScenarioLibrary empty;
    RunScenarioEventQueue(empty);
    EXPECT_TRUE(empty.runQueue.empty());
}

TEST_F(RunQueue, OneStepPerCallAndFinishedEventsLeave) {
    library.runQueue.push_back({ScenarioEvent("first", 0)});
    library.runQueue.push_back({ScenarioEvent("second", 0)});
    RunScenarioEventQueue(library);  // history of "first"
    EXPECT_EQ(library.runQueue.size(), 2u);
    EXPECT_EQ(library.runQueue[0][0].programCounter, -1);
    EXPECT_EQ(library.runQueue[1][0].programCounter, -2) << "one call runs one event";
    // The event was not parsed and has no commands, so the step after its history finds nothing to
    // run and its group is removed.
    RunScenarioEventQueue(library);  // "first" has finished
    ASSERT_EQ(library.runQueue.size(), 1u);
    EXPECT_EQ(library.runQueue[0][0].path, "second");
}

TEST_F(RunQueue, OffersAccumulateByPlace) {
    // "p2" fails its condition, so "p3" becomes offer 2 in columns 4 and 5. The second collection
    // adds the same two as offers 3 and 4, the last path in column 2 * 4 + 1 = 9.
    library.officialFreeEvents = {Free("p1", "一", "広場"), Free("p2", "二", "広場", false)};
    library.otherFreeEvents = {Free("p3", "三", "広場")};
    CollectFreeActionEvents(library);
    EXPECT_EQ(VariableDatabase().GetDbIntValue(20, 1, 0), 2);
    EXPECT_EQ(Offer(1, 1), "\n" + S("一") + "\n" + S("三"));
    EXPECT_EQ(Offer(1, 2), S("一"));
    EXPECT_EQ(Offer(1, 3), "p1");
    EXPECT_EQ(Offer(1, 4), S("三"));
    EXPECT_EQ(Offer(1, 5), "p3");
    CollectFreeActionEvents(library);
    EXPECT_EQ(VariableDatabase().GetDbIntValue(20, 1, 0), 4);
    EXPECT_EQ(Offer(1, 9), "p3");
    EXPECT_EQ(VariableDatabase().GetDbIntValue(20, 0, 0), 0);
}

TEST_F(RunQueue, UnknownPlaceIsReportedAndTheOthersStillOffered) {
    library.officialFreeEvents = {Free("p0", "零", "<<NOTHING>>"), Free("p1", "一", "広場")};
    test::ReportRecorder reports;
    CollectFreeActionEvents(library);
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, S("以下の自由行動イベントの箇所が存在しません。"));
    EXPECT_EQ(reports.errorBoxes()[0].line3, "p0");
    EXPECT_EQ(VariableDatabase().GetDbIntValue(20, 1, 0), 1);
}

TEST_F(RunQueue, APlaceHoldsFortyNineOffers) {
    for (int test : {0, 1}) {
        TestPlayFlag = test;
        // Without emptied rows the second round would start at 49 offers and report every attempt.
        VariableDatabase().InitDbData(20, 1);
        VariableDatabase().InitDbData(20, 2);
        test::ReportRecorder reports;
        // "p48" is the 49th offer and fills the last column; "p49" would need columns 100 and 101,
        // which the row does not have.
        for (int n = 0; n < 50; ++n) OfferFreeActionEvent("n", S("広場"), "p" + std::to_string(n));
        EXPECT_EQ(VariableDatabase().GetDbIntValue(20, 1, 0), 49);
        EXPECT_EQ(Offer(1, 99), "p48");
        EXPECT_EQ(Offer(2, 0 + 1), "") << "the next place's row is untouched";
        EXPECT_EQ(reports.errorBoxes().size(), size_t(test)) << "reported in test play only";
    }
    // The flag is global and would otherwise carry over into later tests.
    TestPlayFlag = 0;
}

}  // namespace
}  // namespace vorn
