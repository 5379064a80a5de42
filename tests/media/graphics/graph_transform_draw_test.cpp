// Rotated, four-point and triangle drawing of graphs onto the graphics
// layer's target: the software image, or the surface-draw bracket.
#include "media/graphics/graph_transform_draw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "media/graphics/draw_state.h"
#include "media/graphics/entries.h"
#include "media/graphics/graph_create.h"
#include "media/image/base_image.h"
#include "media/softrender/box_line.h"
#include "tests/media/graphics/graphics_fixture.h"
#include "tests/media/graphics/recording_device.h"

namespace vorn::test {
namespace {

// No graph pixel can equal this mark: its red is 0xAB = 171, and 30x + 5 gives 171 for no whole x.
constexpr uint32_t kUntouched = 0x00ABCDEF;

// Gives each position its own colour, so a shifted, mirrored or wrongly clipped drawing shows up
// as a wrong pixel. Colour(1, 0) is red 35, green 7, blue 4. Columns up to 8 (red 245) and rows up
// to 6 (green 247) fit in a byte; larger ones would spill into the next channel.
uint32_t Colour(int x, int y) {
    return uint32_t(x * 30 + 5) << 16 | uint32_t(y * 40 + 7) << 8 | uint32_t(x * 3 + y + 1);
}

// Makes a graph whose pixel (x, y) is Colour(x, y). The image is released before the handle is
// returned, so the graph has to hold its own pixels. Whether they end up in a software image or on
// a device surface depends on the platform settings at this moment, so a test that calls
// UseMemoryScreen must do so first.
int GraphOf(int width, int height) {
    BaseImage image{};
    CreateXRGB32BaseImageBody(width, height, &image);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = Colour(x, y);
            SetBaseImagePixel(&image, x, y, int(c >> 16), int(c >> 8 & 0xFF), int(c & 0xFF), 255);
        }
    const int handle = CreateGraphFromBaseImage(&image);
    ReleaseBaseImageBody(&image);
    return handle;
}

// The graphics layer's side: a 32-bit screen drawn on directly (software
// mode) or through the bracket, which it records.
class FakeTarget final : public BoxDrawTarget {
  public:
    // These switches choose what the drawing meets: canDraw off stops it at the start, software
    // picks the direct image over the bracket, and refuse makes an opened bracket return null.
    bool canDraw = true, software = true, refuse = false;
    struct Bracket {
        int surface;
        Rect source, target;
    };
    std::vector<Bracket> brackets;
    // Counts closed brackets. Compared with the length of brackets it shows that each granted
    // bracket is ended once and a refused one not at all.
    int ends = 0;

    FakeTarget() {
        // The 24 by 20 size matters to the tests: clipped boxes end at column 24 because of it.
        CreateMemImg(&screen_, 24, 20, -1, 0, kMemImgXrgb32, 0, 0, 0);
        Clear();
    }
    ~FakeTarget() override { ReleaseMemImg(&screen_); }
    void Clear() {
        for (int y = 0; y < screen_.Height; ++y)
            for (int x = 0; x < screen_.Width; ++x) Pixel(x, y) = kUntouched;
    }
    // Compares all 32 bits, so a pixel whose top byte alone was written counts as touched too.
    int Touched() {
        int n = 0;
        for (int y = 0; y < screen_.Height; ++y)
            for (int x = 0; x < screen_.Width; ++x) n += Pixel(x, y) != kUntouched;
        return n;
    }
    uint32_t& Pixel(int x, int y) {
        // Pitch counts bytes, so the row is found on the byte pointer before the cast to 32-bit
        // pixels.
        return reinterpret_cast<uint32_t*>(screen_.Pixels + y * screen_.Pitch)[x];
    }
    // Whether the screen shows the graph's pixels from (x0, y0) of the screen.
    void ExpectGraphAt(int x0, int y0, int w, int h, int fromX = 0, int fromY = 0) {
        // The whole screen is checked, not just the graph's rectangle, so a stray pixel outside
        // fails as well. With w and h of 0 nothing is inside, and the call means that the screen
        // is untouched.
        for (int y = 0; y < screen_.Height; ++y)
            for (int x = 0; x < screen_.Width; ++x) {
                const bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
                EXPECT_EQ(Pixel(x, y) & 0xFFFFFF,
                          inside ? Colour(x - x0 + fromX, y - y0 + fromY) : kUntouched)
                    << x << "," << y;
            }
    }

    bool CanDraw() override { return canDraw; }
    MemImg* SoftwareImage() override { return software ? &screen_ : nullptr; }
    // Without a source: recorded with surface -1.
    MemImg* BeginSurfaceDraw(const Rect& target, bool, uint32_t*) override {
        // Recorded before the refusal is decided, so a refused bracket is listed too.
        brackets.push_back({-1, Rect{}, target});
        return refuse ? nullptr : &screen_;
    }
    void EndSurfaceDraw() override { ++ends; }
    MemImg* BeginGraphSurfaceDraw(int surface, const Rect& source, const Rect& target,
                                  const MemImg** surfaceImage) override {
        brackets.push_back({surface, source, target});
        *surfaceImage = surfaceImageToGive;
        return refuse ? nullptr : &screen_;
    }
    // Null means that the bracket lends no pixels. The drawing then reads the graph's own software
    // image if it has one, and fails if it has none.
    const MemImg* surfaceImageToGive = nullptr;
    const MemImg* BlendGraphImage() override { return blendGraph; }
    const MemImg* blendGraph = nullptr;

  private:
    MemImg screen_{};
};

class GraphTransformDraw : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // The draw state is global. Setting it back here keeps a draw area or a blend border set
        // by one test out of the next.
        SoftRenderDrawState() = SoftDrawState();
        SetBoxDrawTarget(&target);
    }
    void TearDown() override {
        // The global pointer is dropped before the fixture, and with it the target member, is
        // destroyed.
        SetBoxDrawTarget(nullptr);
        GraphicsTest::TearDown();
    }
    FakeTarget target;
};

TEST_F(GraphTransformDraw, NothingDrawsWithoutATarget) {
    const GraphData* g = GetGraphData(GraphOf(4, 4));
    ASSERT_TRUE(g);
    // Each vertex is a screen position followed by the source position shown there.
    const TriangleVertex v[3] = {{0, 0, 0, 0}, {4, 0, 4, 0}, {0, 4, 0, 4}};
    // The first round has no target at all; the second has one that says it cannot draw. Both must
    // give the same answers.
    for (bool present : {false, true}) {
        SetBoxDrawTarget(present ? &target : nullptr);
        target.canDraw = false;
        EXPECT_EQ(DrawRotaGraphSoftware(8, 8, 1.0, 0.0, g, 1, 0), -1);
        EXPECT_EQ(DrawTriangleGraphSoftware(v, g, 1, 0), -1);
        // The four-point drawing answers 0 even when nothing could be drawn, so callers can't
        // learn of a failure from it.
        EXPECT_EQ(DrawQuadGraphSoftware(0, 0, 4, 0, 0, 4, 4, 4, g, 1), 0);
    }
    target.ExpectGraphAt(0, 0, 0, 0);
}

TEST_F(GraphTransformDraw, RotatedGraphOnTheSoftwareImage) {
    const GraphData* g = GetGraphData(GraphOf(6, 4));
    ASSERT_TRUE(g);
    // (10.9, 8.2) truncates to (10, 8); the top-left lands at (7, 6).
    EXPECT_EQ(DrawRotaGraphSoftware(10.9f, 8.2f, 1.0, 0.0, g, 1, 0), 0);
    // The given point is the centre, so half the size is taken off: 10 - 6 / 2 = 7 and 8 - 4 / 2 =
    // 6.
    target.ExpectGraphAt(7, 6, 6, 4);
    EXPECT_TRUE(target.brackets.empty());
}

TEST_F(GraphTransformDraw, DerivedGraphDrawsItsOwnRectangle) {
    const int source = GraphOf(8, 6);
    // The derived graph is the 4 by 4 rectangle at (2, 1) of the source. Centred on (12, 12) it
    // starts at (10, 10), where Colour(2, 1) must appear; a drawing that ignored the part's offset
    // would show Colour(0, 0).
    const GraphData* g = GetGraphData(DerivationGraph(2, 1, 4, 4, source));
    ASSERT_TRUE(g);
    EXPECT_EQ(DrawRotaGraphSoftware(12, 12, 1.0, 0.0, g, 1, 0), 0);
    target.ExpectGraphAt(10, 10, 4, 4, 2, 1);
    target.Clear();
    // Four points on its own rectangle, as floats truncated toward zero.
    EXPECT_EQ(DrawModiGraphSoftware(3.9f, 2.5f, 7.2f, 2.0f, 3.0f, 6.99f, 7.0f, 6.0f, g, 1), 0);
    // The corners become (3, 2), (7, 2), (3, 6) and (7, 6), given row by row and not around the
    // edge. Rounding to nearest would have moved the first corner's x to 4.
    target.ExpectGraphAt(3, 2, 4, 4, 2, 1);
}

TEST_F(GraphTransformDraw, StaleOrMissingGraphs) {
    const TriangleVertex v[3] = {{0, 0, 0, 0}, {4, 0, 4, 0}, {0, 4, 0, 4}};
    EXPECT_EQ(DrawTriangleGraphSoftware(v, nullptr, 1, 0), -1);
    EXPECT_EQ(DrawRotaGraphSoftware(8, 8, 1.0, 0.0, nullptr, 1, 0), -1);
    EXPECT_EQ(DrawQuadGraphSoftware(0, 0, 4, 0, 0, 4, 4, 4, nullptr, 1), 0);
    // A record can have a size and still own no parts, so there is no surface to read from. It
    // must be refused like a null graph.
    GraphData noParts;
    noParts.Width = noParts.Height = 4;
    EXPECT_EQ(DrawTriangleGraphSoftware(v, &noParts, 1, 0), -1);
    const GraphData* g = GetGraphData(GraphOf(4, 4));
    ASSERT_TRUE(g);
    EXPECT_EQ(DrawTriangleGraphSoftware(nullptr, g, 1, 0), -1);
    target.ExpectGraphAt(0, 0, 0, 0);
}

TEST_F(GraphTransformDraw, TrianglesThroughTheBracket) {
    target.software = false;
    const int handle = GraphOf(8, 6);
    const GraphData* g = GetGraphData(handle);
    ASSERT_TRUE(g);
    // Four points are drawn as two triangles, each with a bracket of its own. The pixel check that
    // follows covers the seam between them, where a gap would leave the mark visible.
    EXPECT_EQ(DrawQuadGraphSoftware(1, 1, 9, 1, 1, 7, 9, 7, g, 1), 0);
    target.ExpectGraphAt(1, 1, 8, 6);
    ASSERT_EQ(target.brackets.size(), 2u);
    EXPECT_EQ(target.ends, 2);
    const int surface = g->Parts[0].handle;
    // The box reaches one past the largest corner: rows end on their right vertex.
    EXPECT_EQ(target.brackets[0].surface, surface);
    // Corners run from (1, 1) to (9, 7), so one past the largest gives 10 and 8. Both triangles
    // reach all four extremes and therefore share the same box.
    EXPECT_EQ(target.brackets[0].target, (Rect{1, 1, 10, 8}));
    EXPECT_EQ(target.brackets[0].source, (Rect{0, 0, 8, 6}));
    EXPECT_EQ(target.brackets[1].target, (Rect{1, 1, 10, 8}));

    // A refused bracket: -1 and no end; the quad still answers 0.
    target.refuse = true;
    target.Clear();
    const TriangleVertex v[3] = {{0, 0, 0, 0}, {4, 0, 4, 0}, {0, 4, 0, 4}};
    EXPECT_EQ(DrawTriangleGraphSoftware(v, g, 1, 0), -1);
    EXPECT_EQ(DrawQuadGraphSoftware(1, 1, 9, 1, 1, 7, 9, 7, g, 1), 0);
    // Still the two ends from before: a bracket that returned null was never opened, so it must
    // not be closed.
    EXPECT_EQ(target.ends, 2);
    target.ExpectGraphAt(0, 0, 0, 0);
}

TEST_F(GraphTransformDraw, RotatedGraphThroughTheBracket) {
    target.software = false;
    const GraphData* g = GetGraphData(GraphOf(6, 4));
    ASSERT_TRUE(g);
    EXPECT_EQ(DrawRotaGraphSoftware(10, 8, 1.0, 0.0, g, 1, 0), 0);
    target.ExpectGraphAt(7, 6, 6, 4);
    ASSERT_EQ(target.brackets.size(), 1u);
    EXPECT_EQ(target.ends, 1);
    // The prepared box holds every pixel the drawing may touch.
    EXPECT_EQ(target.brackets[0].target, (Rect{5, 4, 17, 14}));
    EXPECT_EQ(target.brackets[0].source, (Rect{0, 0, 6, 4}));
    // A scale the drawing refuses prepares nothing.
    EXPECT_EQ(DrawRotaGraphSoftware(10, 8, 0.0, 0.0, g, 1, 0), -1);
    EXPECT_EQ(target.brackets.size(), 1u);
}

// A graph on a memory surface has no software image: the bracket lends one.
TEST_F(GraphTransformDraw, MemorySurfacesAreReadThroughTheBracket) {
    // Must come before GraphOf: it switches software rendering off, and so the new graph lands on
    // a device surface. The check of SoftImageFlag below confirms this, as the refusals would
    // otherwise prove nothing.
    UseMemoryScreen(std::make_shared<RecordingDevice>());
    const GraphData* g = GetGraphData(GraphOf(6, 4));
    ASSERT_TRUE(g);
    ASSERT_EQ(GetSurfaceData(g->Parts[0].handle)->SoftImageFlag, 0);
    EXPECT_EQ(DrawRotaGraphSoftware(10, 8, 1.0, 0.0, g, 1, 0), -1);  // software image wanted

    target.software = false;
    EXPECT_EQ(DrawRotaGraphSoftware(10, 8, 1.0, 0.0, g, 1, 0), -1);
    EXPECT_EQ(target.ends, 1);  // opened, found nothing to read, closed
    target.ExpectGraphAt(0, 0, 0, 0);

    // Stands in for the surface's pixels with the same colours that GraphOf wrote, so the usual
    // screen check still applies.
    MemImg lent{};
    ASSERT_EQ(CreateMemImg(&lent, 6, 4, -1, 0, kMemImgXrgb32, 0, 0, 0), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            reinterpret_cast<uint32_t*>(lent.Pixels + y * lent.Pitch)[x] = Colour(x, y);
    target.surfaceImageToGive = &lent;
    EXPECT_EQ(DrawRotaGraphSoftware(10, 8, 1.0, 0.0, g, 1, 0), 0);
    EXPECT_EQ(target.ends, 2);
    target.ExpectGraphAt(7, 6, 6, 4);
    ReleaseMemImg(&lent);
}

TEST_F(GraphTransformDraw, ExtendedGraphOnTheSoftwareImage) {
    const GraphData* g = GetGraphData(GraphOf(4, 4));
    ASSERT_TRUE(g);
    // Reversed left and right: scaled by 2 and mirrored into (4, 2)-(12, 10).
    EXPECT_EQ(DrawExtendGraphSoftware(12, 2, 4, 10, g, 1), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(target.Pixel(4 + x, 2 + y) & 0xFFFFFF, Colour(3 - x / 2, y / 2))
                << x << "," << y;
    // Columns 3 and 12 lie just outside on either side. The right edge itself is not drawn.
    EXPECT_EQ(target.Pixel(3, 2), kUntouched);
    EXPECT_EQ(target.Pixel(12, 2), kUntouched);
    target.Clear();
    // Floats truncate toward zero: -0.5 and 8.9 give 0 and 8.
    EXPECT_EQ(DrawExtendGraphSoftware(-0.5f, -0.5f, 8.9f, 8.9f, g, 1), 0);
    EXPECT_EQ(target.Pixel(0, 0) & 0xFFFFFF, Colour(0, 0));
    EXPECT_EQ(target.Pixel(7, 7) & 0xFFFFFF, Colour(3, 3));
    EXPECT_EQ(target.Pixel(8, 8), kUntouched);
    target.Clear();
    // An empty rectangle is no failure in software mode.
    EXPECT_EQ(DrawExtendGraphSoftware(5, 5, 5, 9, g, 1), 0);
    target.ExpectGraphAt(0, 0, 0, 0);
}

TEST_F(GraphTransformDraw, ExtendedGraphThroughTheBracket) {
    target.software = false;
    // The clipped boxes in the table below are cut to this area, here the whole screen.
    SoftRenderDrawState().DrawArea = {0, 0, 24, 20};
    const int handle = GraphOf(8, 4);
    const GraphData* g = GetGraphData(handle);
    ASSERT_TRUE(g);
    // Each case gives the corners passed in, the screen box expected after clipping, and the
    // source rectangle that box needs. From -10 to 6 is 16 pixels for 8 columns, scale 2; the 10
    // hidden pixels skip 5 columns, leaving 5 to 8. Mirrored, the visible part shows the other
    // end, columns 0 to 3. At 40000 wide, 24 pixels cover 24 * 8 / 40000 of a column, which rounds
    // up to 1.
    struct Case {
        const char* what;
        int x1, y1, x2, y2;
        Rect box, read;
    } cases[] = {
        {"same size mirrored", 11, 2, 3, 6, {3, 2, 11, 6}, {0, 0, 8, 4}},
        {"10 pixels left of the area at scale 2", -10, 0, 6, 8, {0, 0, 6, 8}, {5, 0, 8, 4}},
        {"mirrored", 6, 0, -10, 8, {0, 0, 6, 8}, {0, 0, 3, 4}},
        {"upside down", 0, 8, 8, 0, {0, 0, 8, 8}, {0, 0, 8, 4}},
        {"7 over 8 rounds up to the edge", 0, 0, 7, 4, {0, 0, 7, 4}, {0, 0, 8, 4}},
        {"40000 wide: the first column fills the area", 0, 0, 40000, 8, {0, 0, 24, 8},
         {0, 0, 1, 4}},
    };
    for (const Case& c : cases) {
        target.brackets.clear();
        EXPECT_EQ(DrawExtendGraphSoftware(c.x1, c.y1, c.x2, c.y2, g, 1), 0) << c.what;
        // An assertion that stops the test, because the lines below index the first bracket.
        ASSERT_EQ(target.brackets.size(), 1u) << c.what;
        EXPECT_EQ(target.brackets[0].target, c.box) << c.what;
        EXPECT_EQ(target.brackets[0].source, c.read) << c.what;
    }
    EXPECT_EQ(target.ends, int(std::size(cases)));
    // A rounding up past the source's edge is kept inside it: 3 pixels wide
    // drawn 7 wide reads columns 0..2, not 0..3.
    const GraphData* narrow = GetGraphData(GraphOf(3, 2));
    target.brackets.clear();
    EXPECT_EQ(DrawExtendGraphSoftware(0, 0, 7, 2, narrow, 1), 0);
    ASSERT_EQ(target.brackets.size(), 1u);
    EXPECT_EQ(target.brackets[0].source, (Rect{0, 0, 3, 2}));
    // Empty, wholly clipped and refused rectangles.
    const int ends = target.ends;
    // Unlike in software mode, where the same empty rectangle answers 0, the bracket path reports
    // -1.
    EXPECT_EQ(DrawExtendGraphSoftware(5, 5, 5, 9, g, 1), -1);
    EXPECT_EQ(DrawExtendGraphSoftware(100, 0, 116, 8, g, 1), -1);
    target.refuse = true;
    EXPECT_EQ(DrawExtendGraphSoftware(0, 0, 16, 8, g, 1), -1);
    // None of the three calls may close a bracket: two never get as far as opening one, and the
    // last is refused.
    EXPECT_EQ(target.ends, ends);
}

// The graph's own size, not mirrored, is the plain drawing of the 2D path,
// with its result; no bracket is opened.
TEST_F(GraphTransformDraw, SameSizeStretchIsThePlainDrawing) {
    struct PlainPath final : DrawPath {
        std::vector<std::vector<int>> calls;
        int DrawGraph(int x, int y, int graph, int trans) override {
            calls.push_back({x, y, graph, trans});
            // Not a result the stretch gives by itself, so seeing 7 below proves that the plain
            // drawing's answer is passed on.
            return 7;
        }
    };
    auto plain = std::make_shared<PlainPath>();
    SetDrawPath(kPath2D, plain);
    target.software = false;
    const int handle = GraphOf(8, 4);
    const GraphData* g = GetGraphData(handle);
    ASSERT_TRUE(g);
    // From 3 to 11 is 8 wide and from 2 to 6 is 4 high, exactly the graph's size. The call must
    // reach the path with the top-left corner and the graph's handle, which the drawing finds from
    // the record.
    EXPECT_EQ(DrawExtendGraphSoftware(3, 2, 11, 6, g, 1), 7);
    EXPECT_EQ(plain->calls, (std::vector<std::vector<int>>{{3, 2, handle, 1}}));
    EXPECT_TRUE(target.brackets.empty());
    // In software mode the scaled blit draws it.
    target.software = true;
    EXPECT_EQ(DrawExtendGraphSoftware(3, 2, 11, 6, g, 1), 0);
    EXPECT_EQ(plain->calls.size(), 1u);
    target.ExpectGraphAt(3, 2, 8, 4);
    // Paths are registered globally, so this one is taken out before later tests draw.
    SetDrawPath(kPath2D, nullptr);
}

// Every transformed drawing blends through the blend graph the target names,
// on the software image and through the bracket: a blend graph of no
// coverage leaves the screen as it was.
TEST_F(GraphTransformDraw, BlendGraphReachesEveryTransformedDrawing) {
    const int handle = GraphOf(6, 4);
    const GraphData* g = GetGraphData(handle);
    ASSERT_TRUE(g);
    MemImg blend{};
    ASSERT_EQ(CreateMemImg(&blend, 6, 4, -1, 0, kMemImgByte, 0, 0, 0), 0);
    FillMemImg(&blend, nullptr, 0);
    // Together with the blend image filled with 0, zeroed border entries let nothing of the graph
    // through.
    for (auto& coverage : SoftRenderDrawState().BlendGraphBorder) coverage = 0;
    const TriangleVertex v[3] = {{2, 2, 0, 0}, {8, 2, 6, 0}, {2, 6, 0, 4}};
    // Kept as callables so that each drawing can be repeated unchanged with and without the blend
    // graph, in both modes.
    const std::function<int()> draws[] = {
        [&] { return DrawRotaGraphSoftware(10, 8, 1.0, 0.0, g, 0, 0); },
        [&] { return DrawRotaGraphSoftware(10, 8, 1.0, 0.0, g, 0, 1); },
        [&] { return DrawExtendGraphSoftware(1, 1, 13, 9, g, 0); },
        [&] { return DrawTriangleGraphSoftware(v, g, 0, 0); },
        [&] { return DrawModiGraphSoftware(1, 1, 7, 1, 1, 5, 7, 5, g, 0); },
    };
    for (bool software : {true, false}) {
        target.software = software;
        for (size_t i = 0; i < std::size(draws); ++i) {
            SCOPED_TRACE(testing::Message() << (software ? "software " : "bracket ") << i);
            target.blendGraph = nullptr;
            target.Clear();
            EXPECT_EQ(draws[i](), 0);
            // Guards the check that follows: a call that drew nothing at all would also leave the
            // screen untouched. The triangle is the smallest shape, with sides of 6 and 4 and so
            // an area of 12, well above 6.
            EXPECT_GT(target.Touched(), 6) << "drawn without the blend graph";
            target.blendGraph = &blend;
            target.Clear();
            EXPECT_EQ(draws[i](), 0);
            target.ExpectGraphAt(0, 0, 0, 0);
        }
    }
    ReleaseMemImg(&blend);
}

// A part at its own size, not mirrored, is drawn unscaled through the
// bracket over its own rectangle; one wholly outside the draw area is no
// failure. Parts of an image their owner keeps need only the target.
TEST_F(GraphTransformDraw, SameSizePartIsTheUnscaledDrawing) {
    target.software = false;
    SoftRenderDrawState().DrawArea = {0, 0, 24, 20};
    const GraphData* g = GetGraphData(GraphOf(8, 6));
    ASSERT_TRUE(g);
    const int surface = g->Parts[0].handle;
    // A 3 by 4 part at (2, 1) of the surface. The graph argument may be null when a part is given,
    // as the part alone says what to read.
    const SurfacePartView part{surface, 2, 1, 3, 4};
    EXPECT_EQ(DrawExtendGraphSoftware(30, 10, 33, 14, nullptr, 1, &part), 0);
    EXPECT_TRUE(target.brackets.empty());
    target.ExpectGraphAt(0, 0, 0, 0);
    // Columns 22 to 25 cross the area's edge at 24. The target box is clipped to two columns,
    // while the source rectangle still names the whole part, (2, 1) to (5, 5).
    EXPECT_EQ(DrawExtendGraphSoftware(22, 10, 25, 14, nullptr, 1, &part), 0);
    ASSERT_EQ(target.brackets.size(), 1u);
    EXPECT_EQ(target.brackets[0].surface, surface);
    EXPECT_EQ(target.brackets[0].target, (Rect{22, 10, 24, 14}));
    EXPECT_EQ(target.brackets[0].source, (Rect{2, 1, 5, 5}));
    EXPECT_EQ(target.ends, 1);
    target.ExpectGraphAt(22, 10, 2, 4, 2, 1);

    MemImg owned{};
    ASSERT_EQ(CreateMemImg(&owned, 5, 5, -1, 0, kMemImgXrgb32, 0, 0, 0), 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            reinterpret_cast<uint32_t*>(owned.Pixels + y * owned.Pitch)[x] = Colour(x, y);
    // Surface -1 with an image attached: the pixels come straight from that image, here 4 by 3
    // from (1, 2), and no graph surface takes part.
    const SurfacePartView image{-1, 1, 2, 4, 3, &owned};
    for (bool software : {false, true}) {
        SCOPED_TRACE(software ? "software" : "bracket");
        target.software = software;
        target.brackets.clear();
        target.Clear();
        EXPECT_EQ(DrawExtendGraphSoftware(4, 4, 8, 7, nullptr, 1, &image), 0);
        target.ExpectGraphAt(4, 4, 4, 3, 1, 2);
        target.Clear();
        EXPECT_EQ(DrawExtendGraphSoftware(4, 4, 12, 10, nullptr, 1, &image), 0);  // scale 2
        // The last drawn pixel, 7 across and 5 down in the target, halves to 3 and 2. Added to the
        // part's origin (1, 2) this is source pixel (4, 4).
        EXPECT_EQ(target.Pixel(11, 9) & 0xFFFFFF, Colour(4, 4));
        if (!software) {
            ASSERT_EQ(target.brackets.size(), 2u);
            // Such a part opens the bracket that has no source surface, which the fake records as
            // -1.
            EXPECT_EQ(target.brackets[0].surface, -1);
            EXPECT_EQ(target.brackets[0].target, (Rect{4, 4, 8, 7}));
            EXPECT_EQ(target.brackets[1].target, (Rect{4, 4, 12, 10}));
        }
    }
    ReleaseMemImg(&owned);
}

TEST_F(GraphTransformDraw, ExtendedPartOfASurface) {
    const GraphData* g = GetGraphData(GraphOf(8, 6));
    ASSERT_TRUE(g);
    const SurfacePartView part{g->Parts[0].handle, 2, 1, 3, 4};
    EXPECT_EQ(DrawExtendGraphSoftware(10, 10, 13, 14, nullptr, 1, &part), 0);
    target.ExpectGraphAt(10, 10, 3, 4, 2, 1);
    // A surface handle that names nothing and has no image to take its place is refused, as is a
    // call with neither graph nor part.
    const SurfacePartView stale{-5, 0, 0, 3, 4};
    EXPECT_EQ(DrawExtendGraphSoftware(10, 10, 13, 14, nullptr, 1, &stale), -1);
    EXPECT_EQ(DrawExtendGraphSoftware(10, 10, 13, 14, nullptr, 1), -1);
}

}  // namespace
}  // namespace vorn::test
