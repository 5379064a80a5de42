/*
 * Checks how a frame's end paces the game against a simulated clock: whether the next frame is
 * drawn, and how long to wait. The pure constants and clock arithmetic are tested first. The
 * fixture then advances the host's clock, ends the frame on a new screen, and reads back the
 * draw-next flag, the requested waits and the screen's durations.
 */
#include <climits>
#include <numeric>

#include "app/game_screen.h"
#include "tests/app/app_fixture.h"

namespace vorn {
namespace {

using test::AppTest;

TEST(Pacing, ConstantsForEachFramesPerTick) {
    const struct {
        // The budget covers three frames but is not three times the rounded interval: 3 x 17 is
        // 51, the budget 50.
        int framesPerTick, interval, budget;
    } cases[] = {{1, 17, 50}, {2, 33, 100}, {3, 50, 149}, {4, 66, 199}, {5, 83, 249}, {6, 100, 299}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.framesPerTick);
        const app::PacingConstants p = app::PacingFor(c.framesPerTick);
        EXPECT_EQ(p.interval, c.interval);
        EXPECT_EQ(p.budget, c.budget);
    }
}

TEST(Pacing, ClockDifferencesCrossTheWrap) {
    EXPECT_EQ(app::ClockDiff(5, 2), 3);
    // Five steps to INT_MAX, one over the wrap to INT_MIN and four more make 10.
    EXPECT_EQ(app::ClockDiff(INT_MIN + 4, INT_MAX - 5), 10);
    EXPECT_EQ(app::ClockDiff(2, 5), -3);
}

class PacingLoop : public AppTest {
  protected:
    // One frame that took `ms`; the draw-next flag afterwards.
    int Frame(int ms) {
        host.Advance(ms);
        // Cleared before the frame ends, so that LastWait sees this frame's waits only.
        host.waits.clear();
        screen->EndFramePacing();
        return screen->drawNext;
    }
    // -1 means that no wait was requested, which differs from a requested wait of 0.
    int LastWait() const { return host.waits.empty() ? -1 : host.waits.back(); }

    void Start() {
        screen = std::make_unique<app::GameScreen>();
        screen->StartPacing();
    }
    std::unique_ptr<app::GameScreen> screen;
};

TEST_F(PacingLoop, FramesAlwaysLateDrawEverySecondFrame) {
    Start();
    std::vector<int> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(Frame(30));
    EXPECT_EQ(draws, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_TRUE(host.waits.empty()) << "a late frame waits for nothing";
}

TEST_F(PacingLoop, OneSlowFrameSkipsOneDrawingAndItsDurationEatsTheNextWait) {
    Start();
    EXPECT_EQ(Frame(100), 0);
    EXPECT_EQ(LastWait(), -1);
    EXPECT_EQ(Frame(10), 1) << "on time again: drawn";
    EXPECT_EQ(LastWait(), -1) << "the skipped frame does not wait";
    EXPECT_EQ(Frame(10), 1);
    // 50 - 10 - 10 - 100 is below zero, so the wait is 0; one frame later the 100 has dropped out
    // and 50 - 10 - 10 - 10 leaves 20.
    EXPECT_EQ(LastWait(), 0) << "the durations still hold the slow frame";
    EXPECT_EQ(Frame(10), 1);
    EXPECT_EQ(LastWait(), 20);
}

TEST_F(PacingLoop, ThreeFramesTakeTheBudget) {
    for (int fpt : {1, 2, 3}) {
        SCOPED_TRACE(fpt);
        FramesPerTick = fpt;
        Start();
        const app::PacingConstants c = app::PacingFor(fpt);
        EXPECT_EQ(screen->frameInterval, c.interval);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(Frame(2), 1);
            const auto& d = screen->durations;
            // The sum holds from the first frame on, because the durations start out filled with
            // intervals: 17 + 17 + 16 = 50.
            EXPECT_EQ(std::accumulate(d.begin(), d.end(), 0), c.budget) << "frame " << i;
        }
    }
}

TEST_F(PacingLoop, ReplayKeysShortenTheIntervalAndCancelStops) {
    Start();
    ReplayFlag = 1;
    InputState& in = CurrentInputState();
    in.physicalHeld[kInDecision] = 1;
    Frame(0);
    EXPECT_EQ(screen->frameInterval, 5);
    in.physicalHeld[kInSub] = 1;
    Frame(0);
    EXPECT_EQ(screen->frameInterval, 1);
    in.physicalHeld = {};
    Frame(0);
    EXPECT_EQ(screen->frameInterval, 17);
    EXPECT_EQ(ReplayStopRequest, 0);
    in.physicalHeld[kInCancel] = 1;
    Frame(0);
    EXPECT_EQ(ReplayStopRequest, 1);
    // Not replaying, the keys change nothing.
    ReplayFlag = 0;
    ReplayStopRequest = 0;
    in.physicalHeld = {1, 1, 1, 0};
    Frame(0);
    EXPECT_EQ(screen->frameInterval, 17);
    EXPECT_EQ(ReplayStopRequest, 0);
}

TEST_F(PacingLoop, LatenessAcrossTheClockWrap) {
    // The start plus the 17 ms interval lies past INT_MAX.
    host.now = INT_MAX - 5;
    Start();
    // 4 ms later the clock has wrapped: on time, and the wait fills the budget.
    EXPECT_EQ(Frame(4), 1);
    EXPECT_EQ(LastWait(), 50 - 4 - 17 - 17);
}

}  // namespace
}  // namespace vorn
