/*
 * Records input frames into a log, replays them and compares both the packed entries and the
 * frames that come back. An entry is a kind and a value: small kinds are run lengths whose value
 * holds the key bits, 250 carries a random seed and 251 a seed to be checked during replay. A run
 * being recorded stays outside the lists until something closes it, so the tests push it before
 * they replay. Replay reports through error boxes and the global stop request, which the fixture
 * clears after each test.
 */
#include "game/core/input_log.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/core/game_random.h"
#include "platform/text/text.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

using Entries = std::vector<std::pair<int, int>>;

// The loop runs over kinds and reads values at the same index, so it suits only logs whose two
// lists are equally long.
Entries EntriesOf(const InputLog& log) {
    Entries out;
    for (size_t i = 0; i < log.kinds.size(); ++i) out.emplace_back(log.kinds[i], log.values[i]);
    return out;
}

class InputLogTest : public ::testing::Test {
  protected:
    // Fixes the generator's state at 1234, which a log built without a seed takes as its first
    // entry and which seed checks are compared with.
    void SetUp() override { GameRandom(kGameRandomSet, 1234); }
    void TearDown() override {
        ReplayFlag = 0;
        ReplayStopRequest = 0;
    }
    test::ReportRecorder reports;
};

TEST_F(InputLogTest, NewLogHoldsOnlyTheSeedEntry) {
    const InputLog log;
    EXPECT_EQ(EntriesOf(log), (Entries{{250, 1234}}));
    EXPECT_EQ(log.pendingRun, 0);
    EXPECT_EQ(log.replayPosition, 0u);
}

TEST_F(InputLogTest, IdleFramesRecordAsLongestRunsAndAPendingRest) {
    InputLog log;
    // A run is cut at 240 frames, so 500 idle frames make two full entries and leave 500 - 480 =
    // 20 pending.
    for (int i = 0; i < 500; ++i) log.RecordInputFrame({});
    EXPECT_EQ(EntriesOf(log), (Entries{{250, 1234}, {240, 0}, {240, 0}}));
    EXPECT_EQ(log.pendingRun, 20);
    // Appending a seed entry first closes the pending run, so the 20 idle frames keep their place
    // ahead of the new seed.
    log.AppendSeedEntry(77);
    EXPECT_EQ(EntriesOf(log), (Entries{{250, 1234}, {240, 0}, {240, 0}, {20, 0}, {250, 77}}));
    EXPECT_EQ(log.pendingRun, 0);
}

TEST_F(InputLogTest, KeyChangesCloseRuns) {
    InputLog log;
    const InputFrame up{1, 0, 0, 0, 0, 0, 0, 0};
    const InputFrame all{1, 1, 1, 1, 1, 1, 1, 1};
    log.RecordInputFrame(up);
    log.RecordInputFrame(up);
    log.RecordInputFrame(all);
    log.RecordInputFrame({});
    log.AppendSeedCheckEntry(5);
    // Two equal frames share one entry with run length 2. Up alone is bit value 1 and all eight
    // keys together are 255; the last idle frame is written out by the seed check.
    EXPECT_EQ(EntriesOf(log), (Entries{{250, 1234}, {2, 1}, {1, 255}, {1, 0}, {251, 5}}));
}

TEST_F(InputLogTest, ReplayYieldsEachRunFrameByFrameAndConsumesIt) {
    InputLog log(9);
    const InputFrame decision{0, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 3; ++i) log.RecordInputFrame(decision);
    log.PushInputLogEntry();
    log.RecordInputFrame({});
    log.PushInputLogEntry();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log.ReplayInputFrame(), decision) << i;
        // The position stays on entry 1 for all three frames of the run, because replay counts the
        // entry's own kind down from 3 to 0. It moves on only with the next read, and a log that
        // was replayed cannot be replayed again.
        EXPECT_EQ(log.replayPosition, 1u);
    }
    EXPECT_EQ(log.kinds[1], 0);
    EXPECT_EQ(log.ReplayInputFrame(), InputFrame{});
    EXPECT_EQ(log.replayPosition, 2u);
    EXPECT_EQ(log.replayedFrames, 4u);
    EXPECT_TRUE(reports.errorBoxes().empty());
    EXPECT_EQ(ReplayStopRequest, 0);
}

TEST_F(InputLogTest, TheEndIsReportedOnceAndStopsTheReplay) {
    InputLog log(9);
    log.RecordInputFrame({1, 0, 0, 0, 0, 0, 0, 0});
    log.PushInputLogEntry();
    EXPECT_EQ(log.ReplayInputFrame().up, 1);
    EXPECT_EQ(log.ReplayInputFrame(), InputFrame{});
    EXPECT_EQ(ReplayStopRequest, 1);
    // Reading on past the end keeps giving idle frames but adds no second box.
    EXPECT_EQ(log.ReplayInputFrame(), InputFrame{});
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(text::Cp932ToUtf8(reports.errorBoxes()[0].line1), "リプレイデータが終了しました");
    EXPECT_EQ(reports.errorBoxes()[0].line2, "");
}

TEST_F(InputLogTest, SeedChecksAreComparedFromTheTenthEntryOn) {
    struct Case {
        int fillers;  // entries between the seed entry and the check
        uint32_t stored;
        size_t boxes;
    };
    // The seed entry has index 0, so eight fillers put the check at index 9, where a wrong seed
    // goes unreported. With nine fillers it sits at index 10 and is compared with 1234.
    const Case cases[] = {{8, 1, 0}, {9, 1, 1}, {9, 1234, 0}, {20, 99, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fillers);
        test::ReportRecorder local;
        InputLog log(0);
        // The fillers are seed entries with other values, yet the stored 1234 still matches after
        // them: replay passes over seed entries without setting the generator.
        for (int i = 0; i < c.fillers; ++i) log.AppendSeedEntry(i);
        log.AppendSeedCheckEntry(c.stored);
        log.RecordInputFrame({0, 1, 0, 0, 0, 0, 0, 0});
        log.PushInputLogEntry();
        EXPECT_EQ(log.ReplayInputFrame().down, 1);
        ASSERT_EQ(local.errorBoxes().size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(text::Cp932ToUtf8(local.errorBoxes()[0].line1),
                      "乱数シードが違います 保存=" + std::to_string(c.stored) + " 現在=1234");
        }
    }
}

TEST_F(InputLogTest, DamagedKindsArePassedOver) {
    InputLog log(0);
    // Of these kinds only 2 is a run; its value 8 is the bit for right, held for two frames. The
    // three kinds before it are skipped, which leaves the position at 3, and 252 is skipped on the
    // way to the end.
    log.kinds = {241, 249, 245, 2, 252};
    log.values = {0, 0, 0, 8, 0};
    EXPECT_EQ(log.ReplayInputFrame().right, 1);
    EXPECT_EQ(log.ReplayInputFrame().right, 1);
    EXPECT_EQ(log.replayPosition, 3u);
    EXPECT_EQ(log.ReplayInputFrame(), InputFrame{});
    EXPECT_EQ(ReplayStopRequest, 1);
}

TEST_F(InputLogTest, ListsOfDifferentLengthsAreReadOnlyWhereBothHoldEntries) {
    InputLog log(0);
    log.kinds = {1, 1, 1};
    // Only index 0 exists in both lists, so the second read counts as the end although kinds has
    // two more entries.
    log.values = {1};
    EXPECT_EQ(log.ReplayInputFrame().up, 1);
    EXPECT_EQ(log.ReplayInputFrame(), InputFrame{});
    EXPECT_EQ(ReplayStopRequest, 1);
}

TEST_F(InputLogTest, BoxesDuringAReplayConsumeTheFramesAfterTheCheck) {
    InputLog log(0);
    for (int i = 0; i < 10; ++i) log.AppendSeedEntry(i);
    log.AppendSeedCheckEntry(1);  // differs from the state
    log.RecordInputFrame({0, 0, 0, 0, 1, 0, 0, 0});
    log.RecordInputFrame({0, 0, 1, 0, 0, 0, 0, 0});
    log.PushInputLogEntry();
    // The box polls once, as the recorded box did, and takes the first frame.
    std::vector<InputFrame> polled;
    ErrorBoxSink previous =
        SetErrorBoxSink([&](const std::string&, const std::string&, const std::string&) {
            // This read happens inside the outer one, so the log must already have moved past the
            // check when it reports; otherwise the nested read would meet the same check again. It
            // takes the decision frame, and the outer read returns the left frame that follows.
            polled.push_back(log.ReplayInputFrame());
        });
    EXPECT_EQ(log.ReplayInputFrame().left, 1);
    // The sink holds references to this test's locals, so it is taken out before they go out of
    // scope.
    SetErrorBoxSink(std::move(previous));
    ASSERT_EQ(polled.size(), 1u);
    EXPECT_EQ(polled[0].decision, 1);
}

}  // namespace
}  // namespace vorn
