/*
 * Checks how the parallax and the fog behind and over a map load, scroll, wrap and blend. A test
 * puts a row number into the interpreter's settings; the layer's first Draw then loads that row's
 * image and speeds from database type 13 and steps once. Further Step calls move the offsets,
 * which count eighths of a pixel and wrap at the image size, so a 640 x 480 image wraps at 5120
 * and 3840. Drawing is judged by the text entries in the fixture's call list, which tests clear
 * just before the Draw they look at.
 */
#include "game/map/parallax_fog.h"

#include <gtest/gtest.h>

#include "tests/game/map/map_view_recorder.h"

namespace vorn {
namespace {

using test::CallsOf;

class ParallaxFogTest : public test::MapViewFixture {
  protected:
    ParallaxFogTest() {
        MakeMap(20, 15);
        Database& db = SystemDatabase();
        // The backdrops are type 13, so both lists need at least 14 entries.
        db.types.resize(14);
        db.definitions.resize(14);
        DbTypeData& backdrops = db.types[13];
        // The second argument is the place within the row's strings or integers, which is why it
        // starts at 0 again for the first integer column.
        backdrops.columns = {DbColumnDescriptor(kDbKindString, 0),
                             DbColumnDescriptor(kDbKindInt, 0), DbColumnDescriptor(kDbKindInt, 1),
                             DbColumnDescriptor(kDbKindInt, 2)};
        backdrops.rows.assign(3, DbDataRow{{0, 0, 0}, {""}});
        Row(0, "sky.png", 2, 0, 0);
        Row(1, "", 5, 6, 0);
        Row(2, "lost.png", 0, 0, 0);
        // Only this image has a file. Row 1 has an empty name and row 2 names a file that does not
        // exist, for the tests of images that cannot be drawn.
        fake->AddFile("Data\\sky.png", 640, 480);
    }
    // Replaces a whole row. Tests that need other speeds or a divisor call it before the layer's
    // first Draw, which reads them.
    void Row(size_t row, const std::string& file, int32_t sx, int32_t sy, int32_t divisor) {
        DbDataRow& r = SystemDatabase().types[13].rows[row];
        r.strings = {file};
        r.integers = {sx, sy, divisor};
    }
    // The handle as the recorder writes it, for building expected entries.
    std::string Sky() { return std::to_string(GraphicHandle(FindGraphic("sky.png"), 0)); }
};

TEST_F(ParallaxFogTest, SpeedTwoMovesAPixelEveryFourFramesAndWrapsAt2560) {
    MainInterpreter().parallaxSettings[0] = 0;
    ParallaxLayer layer;
    calls.clear();
    layer.Draw();  // loads and steps once
    EXPECT_EQ(MainInterpreter().parallaxSettings[1], 2);
    EXPECT_EQ(layer.offsetX, 2);
    // The first Draw counted as step one, so three more make four: 4 * 2 = 8 eighths, one pixel.
    // After 2560 steps the sum is 5120, the image's width, and the offset is 0 again.
    for (int i = 1; i < 4; ++i) layer.Step();
    EXPECT_EQ(layer.offsetX, 8);
    for (int i = 4; i < 2560; ++i) layer.Step();
    EXPECT_EQ(layer.offsetX, 0);
    EXPECT_EQ(layer.offsetY, 0);
    // The fog at 30 frames per second moves 1/8 pixel a frame, the parallax 4/8.
    FramesPerTick = 2;
    layer.Step();
    EXPECT_EQ(layer.offsetX, 4);
    MainInterpreter().fogSettings[0] = 0;
    FogLayer fog;
    fog.Draw();
    EXPECT_EQ(fog.offsetX, 1);
}

TEST_F(ParallaxFogTest, FourWrappedPiecesAroundTheOffset) {
    MainInterpreter().parallaxSettings[0] = 0;
    ParallaxLayer layer;
    layer.Draw();
    // 803 eighths are drawn at pixel 100; the 3 left over do not show.
    layer.offsetX = 100 * 8 + 3;
    layer.offsetY = 30 * 8;
    calls.clear();
    layer.Draw();
    const std::string sky = Sky();
    // An entry gives the target, the source corner and the size. The main piece is 640 - 100 by
    // 480 - 30, and the other three fill the left strip, the top strip and the corner from the
    // opposite edges of the image.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "blend 0 255",
                         "rect 100 30 0 0 540 450 " + sky + " 0",
                         "rect 0 0 540 450 100 30 " + sky + " 0",
                         "rect 0 30 540 0 100 450 " + sky + " 0",
                         "rect 100 0 0 450 540 30 " + sky + " 0",
                     }));
}

// The reduced accumulators give the offsets that unbounded ones would.
TEST_F(ParallaxFogTest, OffsetsOverAMillionFramesMatchUnboundedSums) {
    MainInterpreter().parallaxSettings[0] = 0;
    MainInterpreter().parallaxSettings[1] = 0;
    Row(0, "sky.png", -7, 13, 3);
    ParallaxLayer layer;
    layer.Draw();
    CurrentMap& map = TheCurrentMap();
    // Starts with the step that the first Draw made. Adding the full size of 5120 or 3840 does not
    // change the remainder.
    int64_t sumX = -7 + 640 * 8, sumY = 13 + 480 * 8;
    for (int frame = 1; frame <= 1000000; ++frame) {
        // The camera runs through both signs and large values, so the remainders are also taken of
        // negative numbers.
        map.cameraX = (frame * 37) % 100000 - 50000;
        map.cameraY = -(frame % 777) * 5;
        map.shakeOffsetX = frame % 11 - 5;
        layer.Step();
        // Over a million frames this grows past 5 billion, more than 32 bits hold, hence the
        // 64-bit sums.
        sumX += 640 * 8 - 7;
        sumY += 480 * 8 + 13;
        if (frame % 99991 == 0 || frame == 1000000) {
            const int64_t wantX =
                ((sumX + int64_t{map.cameraX} * -2 / 3 + map.shakeOffsetX) % 5120 + 5120) % 5120;
            const int64_t wantY = ((sumY + int64_t{map.cameraY} * -2 / 3) % 3840 + 3840) % 3840;
            ASSERT_EQ(layer.offsetX, wantX) << frame;
            ASSERT_EQ(layer.offsetY, wantY) << frame;
            // The layer's own sum must stay within one image width, or it would grow with playing
            // time.
            ASSERT_GE(layer.scrolledX, 0);
            ASSERT_LT(layer.scrolledX, 5120);
        }
    }
}

TEST_F(ParallaxFogTest, CameraDivisorFour) {
    // With both speeds 0, only the camera can move the offset.
    Row(0, "sky.png", 0, 0, 4);
    MainInterpreter().parallaxSettings[0] = 0;
    ParallaxLayer layer;
    layer.Draw();
    EXPECT_EQ(MainInterpreter().parallaxScroll, 4);
    const int32_t before = layer.offsetX;
    TheCurrentMap().cameraX += 128;
    layer.Step();
    // 128 * 2 / 4 = 64 eighths against the camera. Adding 5120 first keeps the difference right
    // when the offset wrapped below 0.
    EXPECT_EQ((before - layer.offsetX + 5120) % 5120, 64);
}

TEST_F(ParallaxFogTest, FogBlendAndClampedOpacity) {
    struct Case {
        int32_t blend, opacity;
        std::string expected;
    };
    for (const Case& c :
         {Case{0, 128, "blend 1 128"}, Case{-3, 300, "blend 1 255"}, Case{1, -5, "blend 2 0"},
          Case{2, 255, "blend 3 255"}, Case{3, 10, "blend 4 10"}, Case{7, 10, "blend 4 10"}}) {
        // The blend is held to 0 to 3 and drawn as one more, so -3 gives 1 and 7 gives 4; the
        // opacity is held to 0 to 255.
        MainInterpreter().fogSettings = {0, 0, 0, c.blend, c.opacity};
        FogLayer fog;
        calls.clear();
        fog.Draw();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0], c.expected);
        // The fog keeps its key colour transparent.
        EXPECT_EQ(calls[1].back(), '1');
    }
}

TEST_F(ParallaxFogTest, MissingEmptyAndNegativeImagesDrawNothing) {
    ParallaxLayer layer;
    // -1: no lookup at all.
    calls.clear();
    layer.Draw();
    EXPECT_TRUE(calls.empty());
    // An empty name loads nothing but reads the speeds.
    MainInterpreter().parallaxSettings[0] = 1;
    layer.Draw();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(MainInterpreter().parallaxSettings[1], 5);
    EXPECT_EQ(MainInterpreter().parallaxSettings[2], 6);
    // A missing file: the cache's box, then the error box; nothing drawn.
    MainInterpreter().parallaxSettings[0] = 2;
    // Drawing twice shows that the failure is remembered: each box appears once, not once a frame.
    layer.Draw();
    layer.Draw();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(reports.messageBoxes().size(), 1u);
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line2, "lost.png");
    // Other negative numbers draw nothing.
    MainInterpreter().parallaxSettings[0] = -5;
    layer.Draw();
    EXPECT_TRUE(calls.empty());
    // An image of no width never divides by zero.
    layer.graphic = FindGraphic("sky.png");
    layer.width = 0;
    MainInterpreter().parallaxSettings[0] = 0;
    // Matches the setting, so Draw takes row 0 as already loaded and keeps the zero width set by
    // hand.
    layer.shownNumber = 0;
    layer.Step();
    layer.Draw();
    EXPECT_TRUE(calls.empty());
}

TEST_F(ParallaxFogTest, ScaledPiecesAreCutStretchedAndDeleted) {
    DisplayScale = 2;
    MainInterpreter().parallaxSettings[0] = 0;
    ParallaxLayer layer;
    layer.Draw();
    layer.offsetX = 5;  // half a pixel and more: one pixel
    layer.offsetY = 0;
    calls.clear();
    fake->derivations.clear();
    fake->deleted.clear();
    layer.Draw();
    const auto drawn = CallsOf(calls, "extend");
    ASSERT_EQ(drawn.size(), 2u);
    // With no vertical offset there are two pieces, not four: 639 columns drawn from x 2, and the
    // last column wrapped round to x 0, both doubled in size.
    ASSERT_EQ(fake->derivations.size(), 2u);
    EXPECT_EQ(fake->derivations[0].x, 0);
    EXPECT_EQ(fake->derivations[0].width, 639);
    EXPECT_EQ(fake->derivations[1].x, 639);
    EXPECT_EQ(fake->derivations[1].width, 1);
    EXPECT_EQ(drawn[0].rfind("extend 2 0 1280 960 ", 0), 0u) << drawn[0];
    EXPECT_EQ(drawn[1].rfind("extend 0 0 2 960 ", 0), 0u) << drawn[1];
    // Each cut piece is a graph of its own and has to be released after drawing, or handles would
    // pile up frame by frame.
    EXPECT_EQ(fake->deleted.size(), 2u);
}

}  // namespace
}  // namespace vorn
