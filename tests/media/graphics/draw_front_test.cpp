/*
 * Calls the public draw entries and checks which of the three recording paths each call reaches,
 * with which arguments and under which draw state. The DrawFront tests cover routing by graph kind
 * and settings, refused input, and the steps wrapped around a draw. The RectDraw tests select a 16
 * x 16 software graph as target and compare its pixels as well, since the 2D and software
 * recorders pass most calls on to real paths. Calls pile up in the recorders until ClearCalls(),
 * so a test clears them after its preparation and between cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "media/graphics/entries.h"
#include "media/softrender/box_line.h"
#include "media/softrender/soft_render.h"
#include "tests/media/graphics/draw_fixture.h"

namespace vorn::test {
namespace {

using Ops = std::vector<std::string>;

// Both graphs hold the same 4 x 4 picture and differ only in the flag that decides the path, so a
// difference in routing comes from the flag alone.
class DrawFront : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        source = PictureGraph(4, 4);
        ASSERT_GE(source, 0);
        textured = PictureGraph(4, 4);
        // Setting the flag by hand is enough, because the texture recorder draws nothing and so
        // needs no real texture behind the graph.
        GetGraphData(textured)->Flags.TextureFlag = 1;
        ClearCalls();
    }
    int source = -1, textured = -1;
};

TEST_F(DrawFront, EachEntryGoesToThePathOfItsGraphKind) {
    // `op` is the name the path records, not the entry's own: turned draws arrive as "extend",
    // because mirroring is expressed by swapped x corners.
    struct Case {
        const char* name;
        std::function<int(int graph)> draw;
        const char* op;
    } cases[] = {
        {"graph", [](int g) { return DrawGraphBody(1, 2, g, 1); }, "graph"},
        {"extend", [](int g) { return DrawExtendGraphBody(1, 2, 9, 9, g, 1); }, "extend"},
        {"rota", [](int g) { return DrawRotaGraphBody(20, 20, 1.5, 0.3, g, 1, 0); }, "rota"},
        {"modi", [](int g) { return DrawModiGraphBody(0, 0, 8, 0, 8, 8, 0, 8, g, 1); }, "modi"},
        {"turn", [](int g) { return DrawTurnGraphBody(3, 3, g, 1); }, "extend"},
        {"rect", [](int g) { return DrawRectGraphBody(3, 3, 1, 1, 2, 2, g, 1, 0); }, "graph"},
        {"rect turned", [](int g) { return DrawRectGraphBody(3, 3, 1, 1, 2, 2, g, 1, 1); },
         "extend"},
        {"rect extend", [](int g) { return DrawRectExtendGraphBody(0, 0, 8, 8, 1, 1, 2, 2, g, 1); },
         "extend"},
    };
    for (const Case& c : cases) {
        ClearCalls();
        c.draw(textured);
        EXPECT_EQ(texture->Ops(), Ops{c.op}) << c.name;
        EXPECT_TRUE(twoD->Ops().empty()) << c.name;
        EXPECT_TRUE(soft->Ops().empty()) << c.name;
        ClearCalls();
        c.draw(source);
        EXPECT_TRUE(texture->Ops().empty()) << c.name;
        // Plain graphs go to the 2D path, every other shape to the renderer.
        const bool plain = std::string(c.op) == "graph";
        EXPECT_EQ(twoD->Ops(), plain ? Ops{c.op} : Ops{}) << c.name;
        EXPECT_EQ(soft->Ops(), plain ? Ops{} : Ops{c.op}) << c.name;
    }
}

// OpenGL draws boxes while it runs, is asked to and can draw on the target
// (a graph of 2D surfaces suspends it); subtract boxes get its passes only
// there.
TEST_F(DrawFront, BoxesGoToOpenGlOnlyWhenItDrawsThem) {
    // The first row meets all the conditions for the texture path; each later row breaks exactly
    // one of them, so every condition is shown to matter by itself.
    struct Case {
        bool use3D, direct3D, softwareRender, suspended, toTexture;
    } cases[] = {
        {true, true, false, false, true},   {false, true, false, false, false},
        {true, false, false, false, false}, {true, true, true, false, false},
        {true, true, false, true, false},
    };
    for (const Case& c : cases) {
        GetGraphCreateSettings().use3D = c.use3D;
        GetGraphicsPlatform().direct3D = c.direct3D;
        GetGraphicsPlatform().softwareRender = c.softwareRender;
        GetGraphicsPlatform().direct3DSuspended = c.suspended;
        for (int mode : {0, 3}) {
            SetDrawBlendModeBody(mode, 200);
            ClearCalls();
            DrawBoxBody(1, 1, 5, 5, 0x123456, 1);
            // On the texture path a subtract box is wrapped in two fills, which are boxes
            // themselves, hence three entries. In mode 0 there is one.
            const Ops drawn = c.toTexture && mode == 3 ? Ops{"box", "box", "box"} : Ops{"box"};
            EXPECT_EQ(texture->Ops(), c.toTexture ? drawn : Ops{});
            // An ASSERT, because calls[0] is read next and must exist.
            ASSERT_EQ(soft->Ops(), c.toTexture ? Ops{} : Ops{"box"});
            if (!c.toTexture) {
                EXPECT_EQ(soft->calls[0].blendMode, mode) << "no subtract passes";
            }
        }
    }
}

TEST_F(DrawFront, FourPointCornersReachThePathsTopLeftTopRightBottomLeftBottomRight) {
    DrawModiGraphBody(1, 2, 3, 4, 5, 6, 7, 8, source, 0);
    ASSERT_EQ(soft->calls.size(), 1u);
    // The entry takes its corners going around the shape, while the path wants them row by row, so
    // the last two pairs change places: 5, 6, 7, 8 arrives as 7, 8, 5, 6.
    const std::vector<double> want = {1, 2, 3, 4, 7, 8, 5, 6, double(source), 0};
    EXPECT_EQ(soft->calls[0].args, want);
}

TEST_F(DrawFront, RotatedAndFourPointDrawsRefuseCoordinatesNoIntHolds) {
    // The finite values matter as well: 1e12 and -3e9 are ordinary doubles but lie outside the
    // 32-bit range of about -2.1e9 to 2.1e9. Converting such a value to int is undefined in C++,
    // so the entries must refuse before they convert.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double bad : {inf, -inf, nan, 1e12, -3e9}) {
        EXPECT_EQ(DrawRotaGraphBody(bad, 0, 1, 0, source, 0, 0), -1) << bad;
        EXPECT_EQ(DrawRotaGraphBody(0, bad, 1, 0, source, 0, 0), -1) << bad;
        EXPECT_EQ(DrawRotaGraphBody(0, 0, bad, 0, source, 0, 0), -1) << bad;
        const float f = float(bad);
        // The bad value sits in a different corner and on a different graph kind in each of the
        // two calls, so the check has to cover more than the first point and come before the
        // choice of path.
        EXPECT_EQ(DrawModiGraphBody(0, 0, f, 0, 5, 5, 0, 5, source, 0), -1) << bad;
        EXPECT_EQ(DrawModiGraphBody(0, 0, 5, 0, 5, 5, 0, f, textured, 0), -1) << bad;
    }
    // Sine and cosine of an infinite angle are NaN, so finite coordinates alone do not make a draw
    // valid.
    EXPECT_EQ(DrawRotaGraphBody(0, 0, 1, inf, source, 0, 0), -1);
    // A scale that sends the corners past any int.
    EXPECT_EQ(DrawRotaGraphBody(0, 0, 1e9, 0.5, source, 0, 0), -1);
    EXPECT_TRUE(soft->Ops().empty());
    EXPECT_TRUE(texture->Ops().empty());
}

TEST_F(DrawFront, BadGraphAndSmallBlendGraphAreRefused) {
    const int gone = PictureGraph(4, 4);
    DeleteGraphBody(gone, 0);
    EXPECT_EQ(DrawGraphBody(0, 0, gone, 0), -1);
    EXPECT_EQ(DrawExtendGraphBody(0, 0, 5, 5, -1, 0), -1);
    EXPECT_EQ(DrawTurnGraphBody(0, 0, gone, 0), -1);
    EXPECT_EQ(DrawRectGraphBody(0, 0, 0, 0, 2, 2, gone, 0, 0), -1);
    // One pixel narrower than the 4 x 4 source, with equal height: a blend graph too small in one
    // direction is enough for a refusal.
    const int small = PictureGraph(3, 4);
    SetBlendGraphBody(small, 0, 0);
    EXPECT_EQ(DrawGraphBody(0, 0, source, 0), -1);
    EXPECT_EQ(DrawRotaGraphBody(9, 9, 1, 0, source, 0, 0), -1);
    // Equal width and one extra row pass, so the blend graph has to cover the source but need not
    // match its size.
    const int big = PictureGraph(4, 5);
    SetBlendGraphBody(big, 0, 0);
    DrawGraphBody(0, 0, source, 0);
    // A single entry proves that the earlier refused draws never reached the path, as the calls
    // were not cleared in between.
    EXPECT_EQ(twoD->Ops(), Ops{"graph"});
    EXPECT_TRUE(soft->Ops().empty());
}

TEST_F(DrawFront, BlendGraphDrawPutsThePreviousBlendGraphBackAlsoForABadGraph) {
    const int blend = PictureGraph(8, 8), kept = PictureGraph(8, 8);
    SetBlendGraphBody(kept, 10, 20);
    // The entry returns 0 even for a bad source handle, so callers cannot detect a failed draw by
    // its result.
    EXPECT_EQ(DrawBlendGraphBody(0, 0, -5, 0, blend, 64, 128), 0);
    EXPECT_EQ(DrawBlendGraphBody(0, 0, source, 0, blend, 64, 128), 0);
    EXPECT_EQ(twoD->Ops(), Ops{"graph"});
    EXPECT_EQ(twoD->calls.back().args[2], double(source));
    // A bad blend graph draws nothing, and still returns 0.
    EXPECT_EQ(DrawBlendGraphBody(0, 0, source, 0, blend + 1, 64, 128), 0);
    // Graph, parameter and range are set back together: after three calls using 64 and 128 the
    // state still holds `kept` with 10 and 20.
    EXPECT_EQ(GetDrawState().blendGraph, kept);
    EXPECT_EQ(GetDrawState().borderParam, 10);
    EXPECT_EQ(GetDrawState().borderRange, 20);
    EXPECT_EQ(twoD->Ops(), Ops{"graph"});
}

TEST_F(DrawFront, SubtractOnTheTexturePathInvertsAroundTheDrawAndRestores) {
    SetDrawBlendModeBody(3, 100);
    // A bright other than white, so that the check can tell the fills, which run at full white,
    // from the draw, which keeps the caller's colour.
    SetDrawBrightBody(10, 20, 30);
    DrawGraphBody(5, 6, textured, 1);
    ASSERT_EQ(texture->Ops(), (Ops{"box", "graph", "box"}));
    // The white fills cover the work rectangle in full subtract.
    ExpectSubtractAroundTheDraw({5, 6, 9, 10, double(0xFFFFFF), 1}, 255);
    // A 2D graph is not wrapped.
    ClearCalls();
    DrawGraphBody(5, 6, source, 1);
    EXPECT_TRUE(texture->Ops().empty());
    // Mode 3 reaches the 2D path unchanged, so that path does the subtract itself.
    EXPECT_EQ(twoD->calls.back().blendMode, 3);
}

TEST_F(DrawFront, SoftwareFrontScreenIsReadAndCopiedOverTheWorkRectangle) {
    SetDrawScreenBody(kDrawFrontScreen);
    twoD->readFlag = 1;
    ClearCalls();
    // The corners are given in reverse, and the copied rectangle still comes out sorted as 10, 20,
    // 30, 40. The draw itself is logged by the software recorder, so the 2D list holds only the
    // read and the copy.
    DrawExtendGraphBody(30, 40, 10, 20, source, 0);
    EXPECT_EQ(twoD->Ops(), (Ops{"read-front", "update-front"}));
    EXPECT_EQ(twoD->calls.back().args, (std::vector<double>{10, 20, 30, 40}));
    ClearCalls();
    DrawBoxBody(7, 8, 2, 3, 0, 0);
    EXPECT_EQ(twoD->Ops(), (Ops{"read-front", "update-front"}));
    // Not for the back screen, nor at eight bits.
    SetDrawScreenBody(kDrawBackScreen);
    ClearCalls();
    DrawGraphBody(0, 0, source, 0);
    EXPECT_EQ(twoD->Ops(), Ops{"graph"});
    SetDrawScreenBody(kDrawFrontScreen);
    // readFlag is still 1 and the front screen is selected again, so the eight-bit setting alone
    // turns the copying off.
    GetGraphicsPlatform().requestedScreenBits = 8;
    ClearCalls();
    DrawGraphBody(0, 0, source, 0);
    EXPECT_EQ(twoD->Ops(), Ops{"graph"});
}

// --- rectangle draws on a software target ---

class RectDraw : public DrawFront {
  protected:
    // The area is set after the target is selected, and it stops short of all four edges: column
    // 0, column 15, row 0 and rows 14 and 15 stay outside. Clipping can thus be seen on each side.
    void SetUp() override {
        DrawFront::SetUp();
        target = TargetGraph(16, 16);
        ASSERT_EQ(SetDrawScreenBody(target), 0);
        SetDrawAreaBody(1, 1, 15, 14);
        ClearCalls();
    }
    // The target's pixels, without alpha.
    std::vector<uint32_t> Target() {
        std::vector<uint32_t> p;
        // Row by row, so pixel (x, y) is at index y * 16 + x.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) p.push_back(GraphPixel(target, x, y) & 0xFFFFFF);
        return p;
    }
    int target = -1;
};

TEST_F(RectDraw, SourceRectanglesLandClippedToTheAreaWhichComesBackUnchanged) {
    // In the fourth row only columns 2 and 3 and row 3 of the picture remain from (2, 3), so a
    // request of 9 x 9 shrinks to 2 x 1. Empty and outside rectangles draw nothing but still
    // return 0.
    struct Case {
        int x, y, srcX, srcY, w, h;
        Rect drawn;  // on the target
    } cases[] = {
        {3, 4, 1, 1, 2, 2, {3, 4, 5, 6}},
        {0, 0, 0, 0, 4, 4, {1, 1, 4, 4}},        // cut by the area's top-left
        {13, 12, 0, 0, 4, 4, {13, 12, 15, 14}},  // and bottom-right
        {5, 5, 2, 3, 9, 9, {5, 5, 7, 6}},        // larger than what is left of the graph
        {5, 5, 10, 10, 2, 2, {0, 0, 0, 0}},      // the rectangle lies outside the graph
        {5, 5, -3, -2, 2, 2, {0, 0, 0, 0}},
        {5, 5, 0, 0, 0, 3, {0, 0, 0, 0}},
        {20, 5, 0, 0, 2, 2, {0, 0, 0, 0}},  // outside the area
    };
    for (const Case& c : cases) {
        FillGraphBody(target, 0, 0, 0, 255);
        const DrawState before = GetDrawState();
        EXPECT_EQ(DrawRectGraphBody(c.x, c.y, c.srcX, c.srcY, c.w, c.h, source, 0, 0), 0)
            << c.x << "," << c.srcX;
        // The entry narrows the area for the draw. The integer area, its float copy and the
        // renderer's own area must all come back, or the next draw would be clipped by this one.
        EXPECT_EQ(GetDrawState().area, before.area);
        EXPECT_EQ(GetDrawState().areaF[3], before.areaF[3]);
        EXPECT_EQ(GetDrawState().emptyArea, 0);
        EXPECT_EQ(SoftRenderDrawState().DrawArea, before.area);
        const std::vector<uint32_t> got = Target();
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool in = x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top &&
                                y < c.drawn.bottom;
                // Clipping must not shift the picture. Drawn at (0, 0) and cut to start at (1, 1),
                // the first visible pixel is Pixel(1, 1), not Pixel(0, 0).
                const uint32_t want = in ? Pixel(x - c.x + c.srcX, y - c.y + c.srcY) : 0;
                EXPECT_EQ(got[size_t(y * 16 + x)], want)
                    << c.x << "," << c.srcX << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(RectDraw, TurnedRectangleDrawsTheMirroredGraphSoTheSourceLandsInPlace) {
    EXPECT_EQ(DrawRectGraphBody(3, 4, 1, 0, 2, 3, source, 0, 1), 0);
    ASSERT_EQ(soft->Ops(), Ops{"extend"});
    const PathCall& c = soft->calls.back();
    // Mirrored graph from x + srcX + width - graph width = 2, four wide.
    EXPECT_EQ(c.args, (std::vector<double>{6, 4, 2, 8, double(source), 0}));
    // The area is the wanted 2 x 3 rectangle at (3, 4). It hides the rest of the mirrored graph:
    // column x of the target shows source column 5 - x, so columns 2 and 5 would otherwise show
    // source columns 3 and 0.
    EXPECT_EQ(c.area, (Rect{3, 4, 5, 7}));
    EXPECT_EQ(GetDrawState().area, (Rect{1, 1, 15, 14}));
    // On the target: columns 2 and 1 of the source, mirrored, in (3, 4)-(5, 7).
    struct Expect {
        int x, y;
        uint32_t pixel;
    } expects[] = {
        {3, 4, Pixel(2, 0)}, {4, 4, Pixel(1, 0)}, {4, 6, Pixel(1, 2)}, {3, 5, Pixel(2, 1)},
        {2, 4, 0},           {5, 4, 0},           {3, 7, 0},           {3, 3, 0},
    };
    for (const Expect& e : expects)
        EXPECT_EQ(GraphPixel(target, e.x, e.y) & 0xFFFFFF, e.pixel) << e.x << "," << e.y;
}

TEST_F(RectDraw, RectangleExtendScalesTheWholeGraphAroundTheSourceRectangle) {
    // The first row scales by 4 / 2 = 2, so the graph starts at 4 - 1 * 2 = 2 and ends at 2 + 4 *
    // 2 = 10. A reversed destination makes the scale negative: 8 + 1 * 2 = 10 down to 10 - 4 * 2 =
    // 2. The area is the sorted destination, cut to the draw area in force.
    struct Case {
        int x1, y1, x2, y2, srcX, srcY, sw, sh;
        std::vector<double> extend;  // x1, y1, x2, y2
        Rect area;
    } cases[] = {
        {4, 4, 8, 8, 1, 1, 2, 2, {2, 2, 10, 10}, {4, 4, 8, 8}},
        {8, 4, 4, 8, 1, 1, 2, 2, {10, 2, 2, 10}, {4, 4, 8, 8}},  // mirrored across
        {4, 8, 8, 4, 0, 2, 4, 2, {4, 12, 8, 4}, {4, 4, 8, 8}},   // mirrored down
        {0, 0, 20, 4, 0, 0, 4, 4, {0, 0, 20, 4}, {1, 1, 15, 4}},
    };
    for (const Case& c : cases) {
        ClearCalls();
        DrawRectExtendGraphBody(c.x1, c.y1, c.x2, c.y2, c.srcX, c.srcY, c.sw, c.sh, source, 0);
        ASSERT_EQ(soft->Ops(), Ops{"extend"}) << c.x1;
        std::vector<double> want = c.extend;
        want.push_back(source);
        want.push_back(0);
        EXPECT_EQ(soft->calls[0].args, want) << c.x1 << "," << c.y1;
        EXPECT_EQ(soft->calls[0].area, c.area) << c.x1;
        EXPECT_EQ(GetDrawState().area, (Rect{1, 1, 15, 14}));
    }
}

TEST_F(RectDraw, RectangleExtendWithAnEmptySourceDrawsNothing) {
    // The source size divides the destination size, so zero has no scale to give. Unlike the
    // unscaled rectangle draw, which returns 0 for a zero width, this entry returns -1.
    for (const auto& [w, h] : {std::pair{0, 2}, {2, 0}, {-1, 2}, {2, -5}}) {
        EXPECT_EQ(DrawRectExtendGraphBody(2, 2, 8, 8, 0, 0, w, h, source, 0), -1) << w << "," << h;
        EXPECT_EQ(DrawRectExtendGraphBody(2, 2, 8, 8, 0, 0, w, h, textured, 0), -1);
    }
    EXPECT_TRUE(soft->Ops().empty());
    EXPECT_TRUE(texture->Ops().empty());
    EXPECT_EQ(GetDrawState().area, (Rect{1, 1, 15, 14}));
}

TEST_F(RectDraw, PlainGraphIsDrawnOntoTheTargetGraph) {
    // Only column 14 and the rows from 1 on lie in the area, so target pixel (14, 1) shows
    // Pixel(0, 1).
    EXPECT_EQ(DrawGraphBody(14, 0, source, 0), 0);
    // Stretched to twice its size, the draw area cutting the bottom rows.
    EXPECT_EQ(DrawExtendGraphBody(2, 8, 10, 16, source, 0), 0);
    EXPECT_EQ(GraphPixel(target, 2, 8) & 0xFFFFFF, Pixel(0, 0));
    // At double size (9, 13) maps back to ((9 - 2) / 2, (13 - 8) / 2), which is (3, 2) after
    // rounding down.
    EXPECT_EQ(GraphPixel(target, 9, 13) & 0xFFFFFF, Pixel(3, 2));
    EXPECT_EQ(GraphPixel(target, 9, 14) & 0xFFFFFF, 0u);
    const std::vector<uint32_t> got = Target();
    EXPECT_EQ(got[1 * 16 + 14], Pixel(0, 1));
    EXPECT_EQ(got[0 * 16 + 14], 0u);  // above the area
    EXPECT_EQ(got[1 * 16 + 15], 0u);  // right of it
    EXPECT_EQ(ClearDrawScreenBody(), 0);
    EXPECT_EQ(Target()[1 * 16 + 14], 0u);
}

TEST_F(RectDraw, BoxesAreClippedToTheAreaOnTheTargetGraph) {
    SetBoxDrawTarget(DrawTargetBoxes());
    // Right and bottom are exclusive for outlines too: the box (2, 2)-(7, 6) has its last edges at
    // column 6 and row 5. In the last row the left edge falls outside the area.
    struct Case {
        Rect box;
        int fill;
        std::vector<std::pair<int, int>> lit, dark;
    } cases[] = {
        {{3, 3, 6, 5}, 1, {{3, 3}, {5, 4}}, {{6, 3}, {3, 5}, {2, 3}}},
        {{0, 0, 20, 20}, 1, {{1, 1}, {14, 13}}, {{0, 0}, {15, 5}, {5, 14}}},
        {{2, 2, 7, 6}, 0, {{2, 2}, {4, 2}, {6, 2}, {6, 5}, {2, 5}}, {{4, 4}, {3, 3}, {7, 2}}},
        {{0, 2, 7, 6}, 0, {{1, 2}, {6, 3}}, {{0, 2}, {0, 3}, {1, 1}}},  // left side cut off
    };
    for (const Case& c : cases) {
        FillGraphBody(target, 0, 0, 0, 255);
        EXPECT_EQ(DrawBoxBody(c.box.left, c.box.top, c.box.right, c.box.bottom, 0xFF8040, c.fill),
                  0);
        for (const auto& [x, y] : c.lit)
            EXPECT_EQ(GraphPixel(target, x, y) & 0xFFFFFF, 0xFF8040u) << x << "," << y;
        for (const auto& [x, y] : c.dark)
            EXPECT_EQ(GraphPixel(target, x, y) & 0xFFFFFF, 0u) << x << "," << y;
    }
    SetBoxDrawTarget(nullptr);
}

TEST_F(DrawFront, ScreenTargetsDrawOnTheScreenImage) {
    // Static, so the lambda below can use it without a capture.
    static MemImg screen{};
    ClearMemImg(&screen);
    ASSERT_EQ(CreateMemImg(&screen, 640, 480, -1, 0, kMemImgXrgb32, 0, 0, 0), 0);
    FillMemImg(&screen, nullptr, 0);
    SetScreenDrawImage([](int target) { return target == kDrawBackScreen ? &screen : nullptr; });
    EXPECT_EQ(DrawGraphBody(100, 50, source, 0), 0);
    // Pitch counts bytes, so the row is found before the cast to 32-bit pixels. Row 51 and column
    // 102 are (2, 1) within the graph drawn at (100, 50).
    const uint32_t* row = reinterpret_cast<const uint32_t*>(screen.Pixels + 51 * screen.Pitch);
    EXPECT_EQ(row[102] & 0xFFFFFF, Pixel(2, 1));
    SetDrawScreenBody(kDrawFrontScreen);
    EXPECT_EQ(DrawGraphBody(100, 50, source, 0), -1);  // no front image
    // The hook is removed before the image is released, so no later draw can reach freed pixels.
    SetScreenDrawImage(nullptr);
    ReleaseMemImg(&screen);
}

TEST_F(RectDraw, TargetRectangleIsCopiedIntoAGraph) {
    // The picture covers (5, 6)-(9, 10) of the target, so target pixel (x, y) shows Pixel(x - 5, y
    // - 6). In the third case copy pixel (3, 2) comes from target (5, 7), which is Pixel(0, 1).
    DrawGraphBody(5, 6, source, 0);
    const int copy = TargetGraph(4, 4);
    SetDrawBlendModeBody(2, 128);  // not applied to the copy
    struct Case {
        Rect rect;
        int result;
        int copyX, copyY, srcX, srcY;  // the copy's pixel showing the picture's
    } cases[] = {
        {{6, 7, 9, 10}, 0, 0, 0, 1, 1},
        {{9, 10, 6, 7}, 0, 2, 1, 3, 2},  // corners in any order
        {{2, 5, 7, 20}, 0, 3, 2, 0, 1},  // cut to the target
        {{20, 20, 20, 30}, -1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        FillGraphBody(copy, 0, 0, 0, 255);
        EXPECT_EQ(
            GetDrawScreenGraphBody(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, copy, 0),
            c.result);
        if (c.result == 0) {
            EXPECT_EQ(GraphPixel(copy, c.copyX, c.copyY) & 0xFFFFFF, Pixel(c.srcX, c.srcY))
                << c.rect.left;
        }
    }
    EXPECT_EQ(GetDrawScreenGraphBody(0, 0, 4, 4, -1, 0), -1);
    // Each copy reaches the path with its rectangle sorted and cut to the target.
    EXPECT_EQ(twoD->Ops(), (Ops{"graph", "capture", "capture", "capture"}));
    // The bottom is cut to 16, the target's height, and not to 14, where the draw area ends:
    // captures ignore the draw area. The refused calls left no entry.
    EXPECT_EQ(twoD->calls.back().args, (std::vector<double>{2, 5, 7, 16, double(copy)}));
    // The same graph now goes to the texture recorder, so the kind of the receiving graph picks
    // the path for a capture.
    GetGraphData(copy)->Flags.TextureFlag = 1;
    GetDrawScreenGraphBody(0, 0, 4, 4, copy, 0);
    EXPECT_EQ(texture->Ops(), (Ops{"capture"}));
}

}  // namespace
}  // namespace vorn::test
