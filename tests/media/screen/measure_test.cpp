// The arithmetic of the measurements and of the pacing, as tables.
#include <gtest/gtest.h>

#include "media/screen/screen.h"

namespace vorn {
namespace {

TEST(ScreenMeasure, RefreshRateFromTheAverageFrame) {
    struct Case {
        int64_t averageUs;
        // r is 10,000,000 / averageUs truncated, so tenths of a hertz: 16700 gives 598. The whole
        // rate is not r rounded half up, since 598 gives 60 but 595 gives 59.
        int r, rate;
    } cases[] = {
        {16667, 599, 60}, {16700, 598, 60}, {16800, 595, 59}, {13333, 750, 75},
        {20000, 500, 50}, {16650, 600, 60}, {33333, 300, 30}, {16638, 601, 60},
    };
    for (const Case& c : cases) {
        int r = 0;
        EXPECT_EQ(RefreshFromAverage(c.averageUs, &r), c.rate) << c.averageUs;
        EXPECT_EQ(r, c.r) << c.averageUs;
    }
    EXPECT_EQ(RefreshFromAverage(0), -1) << "no division by zero";
    EXPECT_EQ(RefreshFromAverage(-5), -1);
}

TEST(ScreenMeasure, MinimumVSyncInterval) {
    // The positive cases fit (time - 2) * 2 / 3, truncated: 33 gives 31 * 2 / 3 = 20. An unknown
    // time, -1, stays -1.
    const int cases[][2] = {{16, 9}, {17, 10}, {33, 20}, {2, 0}, {-1, -1}};
    for (const auto& c : cases) EXPECT_EQ(MinVSyncInterval(c[0]), c[1]) << c[0];
}

// The earliest entry with an equal one anywhere later wins, adjacent or not: 17, 16, 16, 17 gives
// 17, although the 16s pair up sooner. No repeat gives -1.
TEST(ScreenMeasure, FrameTimeIsTheFirstTimingThatRepeats) {
    struct Case {
        std::vector<int> timings;
        int expected;
    } cases[] = {
        {{16, 17, 16, 17}, 16}, {{17, 16, 16, 17}, 17}, {{15, 16, 17, 18}, -1},
        {{20, 17, 17, 20}, 20}, {{}, -1},                {{33}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstRepeatedTiming(c.timings.data(), int(c.timings.size())), c.expected);
}

// The first argument is GDI's cost, and a tie goes to GDI.
TEST(ScreenMeasure, BlitChoiceTakesGdiWhenNotSlower) {
    EXPECT_EQ(ChooseGdiBlit(100, 100), 1);
    EXPECT_EQ(ChooseGdiBlit(99, 100), 1);
    EXPECT_EQ(ChooseGdiBlit(101, 100), 0);
}

// A known change less than 2000 ago adds the time left to the base 60: at 500, 60 + 1500 = 1560. A
// negative elapsed time adds nothing.
TEST(ScreenMeasure, ModeChangePause) {
    struct Case {
        bool known;
        int64_t since;
        int pause;
    } cases[] = {
        {false, 0, 60}, {true, 0, 2060}, {true, 500, 1560}, {true, 1999, 61},
        {true, 2000, 60}, {true, 50000, 60}, {true, -3, 60},
    };
    for (const Case& c : cases) EXPECT_EQ(ModeChangePause(c.known, c.since), c.pause) << c.since;
}

}  // namespace
}  // namespace vorn
