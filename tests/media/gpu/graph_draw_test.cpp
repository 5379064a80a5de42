// The geometry of texture graphs, boxes and the draw target on the
// recording double.
#include <gtest/gtest.h>

#include <cmath>

#include "media/system/window.h"
#include "tests/media/gpu/texture_graph_fixture.h"

namespace vorn::test {
namespace {

class GraphDraw : public TextureGraphs {
  protected:
    void SetUp() override {
        TextureGraphs::SetUp();
        ASSERT_EQ(StartWide(), 0);
        GpuDrawInputs& in = GetGpuDrawInputs();
        in.areaRight = 640;
        in.areaBottom = 480;
    }
    // The vertices of everything drawn since the mark, flushed.
    std::vector<d3d::Vertex1> Flushed(size_t mark) {
        FlushVertexBuffer();
        return DrawnVertices(mark);
    }
    static void ExpectCorner(const d3d::Vertex1& v, float x, float y, float u, float vv) {
        EXPECT_FLOAT_EQ(v.x, x);
        EXPECT_FLOAT_EQ(v.y, y);
        EXPECT_FLOAT_EQ(v.u, u);
        EXPECT_FLOAT_EQ(v.v, vv);
    }
};

TEST_F(GraphDraw, PlainDrawIsHalfAPixelUpAndLeft) {
    const int g = Graph(32, 32);
    const size_t mark = Calls().size();
    ASSERT_EQ(DrawGraphDirect3D(10, 20, g, 1, 1), 0);
    auto v = Flushed(mark);
    ASSERT_EQ(v.size(), 6u);
    ExpectCorner(v[0], 9.5f, 19.5f, 0, 0);
    ExpectCorner(v[3], 41.5f, 51.5f, 1, 1);
    ExpectCorner(v[4], 9.5f, 51.5f, 0, 1);
    ExpectCorner(v[5], 41.5f, 19.5f, 1, 0);
    EXPECT_FLOAT_EQ(v[0].z, 0.2f);
}

TEST_F(GraphDraw, ClippingMovesTheTextureWithTheEdge) {
    const int g = Graph(32, 32);
    GetGpuDrawInputs().areaLeft = 8;
    const size_t mark = Calls().size();
    ASSERT_EQ(DrawGraphDirect3D(-8, 0, g, 0, 1), 0);
    auto v = Flushed(mark);
    ASSERT_EQ(v.size(), 6u);
    ExpectCorner(v[0], 7.5f, -0.5f, 16.0f / 32, 0);
    ExpectCorner(v[1], 23.5f, -0.5f, 1, 0);
}

TEST_F(GraphDraw, ExtendMirrorsAndRefusesEmpty) {
    const int g = Graph(32, 32);
    EXPECT_EQ(DrawExtendGraphDirect3D(10, 10, 10, 50, g, 1, 1), -1);
    const size_t mark = Calls().size();
    ASSERT_EQ(DrawExtendGraphDirect3D(74, 10, 10, 42, g, 1, 1), 0);
    auto v = Flushed(mark);
    ASSERT_EQ(v.size(), 6u);
    ExpectCorner(v[0], 73.5f, 9.5f, 0, 0);
    ExpectCorner(v[3], 9.5f, 41.5f, 1, 1);
}

TEST_F(GraphDraw, RotaAtAngleZeroMatchesPlain) {
    const int g = Graph(32, 16);
    size_t mark = Calls().size();
    ASSERT_EQ(DrawRotaGraphDirect3D(100, 50, 1.0, 0.0, g, 1, 0), 0);
    auto rota = Flushed(mark);
    mark = Calls().size();
    ASSERT_EQ(DrawGraphDirect3D(84, 42, g, 1, 1), 0);
    auto plain = Flushed(mark);
    ASSERT_EQ(rota.size(), 6u);
    ASSERT_EQ(plain.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(rota[i].x, plain[i].x);
        EXPECT_FLOAT_EQ(rota[i].y, plain[i].y);
    }
}

// Its edges stay between pixels, so each pixel centre samples a texel centre.
TEST_F(GraphDraw, OddGraphTurnedAQuarterKeepsItsEdgesBetweenPixels) {
    const int g = Graph(31, 31);
    const size_t mark = Calls().size();
    ASSERT_EQ(DrawRotaGraphDirect3D(100, 100, 1.0, 3.14159265358979 / 2, g, 1, 0), 0);
    auto v = Flushed(mark);
    ASSERT_EQ(v.size(), 6u);
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& p : v) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        EXPECT_NEAR(std::fabs(p.x - std::trunc(p.x)), 0.5f, 1e-3);
        EXPECT_NEAR(std::fabs(p.y - std::trunc(p.y)), 0.5f, 1e-3);
    }
    EXPECT_NEAR(minX, 84.5f, 1e-3);
    EXPECT_NEAR(maxX - minX, 31.0f, 1e-3);
    // At a half-pixel position its edges would fall on pixel centres: they
    // are moved onto pixel edges.
    const size_t mark2 = Calls().size();
    ASSERT_EQ(DrawRotaGraphDirect3D(100.5f, 100.5f, 1.0, 3.14159265358979 / 2, g, 1, 0), 0);
    for (const auto& p : Flushed(mark2)) {
        EXPECT_NEAR(std::fabs(p.x - std::trunc(p.x)), 0.5f, 1e-3);
        EXPECT_NEAR(std::fabs(p.y - std::trunc(p.y)), 0.5f, 1e-3);
    }
}

TEST_F(GraphDraw, ModiDrawsAQuadOrAGrid) {
    const int g = Graph(32, 32);
    const int quadsBefore = adapter.Count(d3d::RecordedCall::kDrawIndexed);
    size_t mark = Calls().size();
    ASSERT_EQ(DrawModiGraphDirect3D(10, 10, 50, 10, 20, 40, 60, 40, g, 1), 0);
    EXPECT_EQ(Flushed(mark).size(), 6u);
    ASSERT_EQ(DrawModiGraphDirect3D(10, 10, 50, 10, 0, 40, 70, 40, g, 1), 0);
    FlushVertexBuffer();
    EXPECT_EQ(adapter.Count(d3d::RecordedCall::kDrawIndexed), quadsBefore + 1);
}

TEST_F(GraphDraw, IntegerModiOnAnUprightRectangleIsAnExtend) {
    const int g = Graph(32, 32);
    size_t mark = Calls().size();
    ASSERT_EQ(DrawModiGraphIntDirect3D(10, 20, 74, 20, 10, 52, 74, 52, g, 1), 0);
    auto modi = Flushed(mark);
    mark = Calls().size();
    ASSERT_EQ(DrawExtendGraphDirect3D(10, 20, 74, 52, g, 1, 1), 0);
    auto extend = Flushed(mark);
    ASSERT_EQ(modi.size(), 6u);
    ASSERT_EQ(extend.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(modi[i].x, extend[i].x);
        EXPECT_FLOAT_EQ(modi[i].y, extend[i].y);
    }
}

// Under a blend graph each part goes out at once as a strip that carries
// the blend coordinates, and the float path takes the same road.
TEST_F(GraphDraw, FreeQuadsUnderABlendGraphAreStrips) {
    const int g = Graph(32, 32);
    const int blend = Texture({d3d::kPfRgb | d3d::kPfAlphaPixels, 0, 32, 0xFF0000, 0xFF00, 0xFF,
                               0xFF000000},
                              64, 64);
    ASSERT_EQ(SetBlendGraphTexture(blend, 128, 255), 0);
    for (int integer = 0; integer < 2; ++integer) {
        const size_t mark = Calls().size();
        ASSERT_EQ(integer ? DrawModiGraphIntDirect3D(10, 10, 50, 12, 8, 40, 52, 44, g, 1)
                          : DrawModiGraphDirect3D(10, 10, 50, 12, 8, 40, 52, 44, g, 1),
                  0);
        FlushVertexBuffer();
        const d3d::RecordedCall* strip = nullptr;
        for (size_t i = mark; i < Calls().size(); ++i)
            if (Calls()[i].kind == d3d::RecordedCall::kDraw) strip = &Calls()[i];
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->a, d3d::kTriangleStrip);
        ASSERT_EQ(strip->b, 2);
        ASSERT_EQ(strip->count, 4);
        d3d::Vertex2 v[4];
        std::memcpy(v, strip->vertices.data(), sizeof v);
        EXPECT_FLOAT_EQ(v[0].x, 9.5f);
        EXPECT_FLOAT_EQ(v[3].x, 51.5f);
        EXPECT_FLOAT_EQ(v[3].y, 43.5f);
        // The blend texture spans the graph's pixels from its top-left.
        EXPECT_FLOAT_EQ(v[3].u1, 32.0f / 64);
        EXPECT_FLOAT_EQ(v[3].u2, 1.0f);
    }
    ASSERT_EQ(SetBlendGraphTexture(0, -1, -1), 0);
}

TEST_F(GraphDraw, LargeGraphPartsMeetWithoutGaps) {
    const int g = Graph(3000, 40);
    ASSERT_GE(g, 0);
    ASSERT_EQ(Parts(g).size(), 3u);
    const size_t mark = Calls().size();
    GetGpuDrawInputs().areaRight = 4000;
    ASSERT_EQ(DrawGraphDirect3D(0, 0, g, 1, 1), 0);
    auto v = Flushed(mark);
    ASSERT_EQ(v.size(), 18u);
    // Each part's right edge is the next part's left edge.
    EXPECT_FLOAT_EQ(v[1].x, v[6].x);
    EXPECT_FLOAT_EQ(v[7].x, v[12].x);
    EXPECT_FLOAT_EQ(v[13].x, 2999.5f);
}

// Past x 32767 too: the parts of a graph 40000 pixels wide follow each
// other to its right edge.
TEST_F(GraphDraw, PartsOfAGraph40000WideMeetPastX32767) {
    const int g = Graph(40000, 4);
    ASSERT_GE(g, 0);
    const size_t parts = Parts(g).size();
    ASSERT_EQ(parts, 40u);
    const size_t mark = Calls().size();
    GetGpuDrawInputs().areaRight = 40000;
    ASSERT_EQ(DrawGraphDirect3D(0, 0, g, 1, 1), 0);
    auto v = Flushed(mark);
    ASSERT_EQ(v.size(), 6 * parts);
    EXPECT_FLOAT_EQ(v[0].x, -0.5f);
    for (size_t p = 0; p + 1 < parts; ++p) EXPECT_FLOAT_EQ(v[6 * p + 1].x, v[6 * p + 6].x) << p;
    EXPECT_FLOAT_EQ(v[6 * parts - 5].x, 39999.5f);
}

TEST_F(GraphDraw, BadGraphsAndNoDevice) {
    EXPECT_EQ(DrawGraphDirect3D(0, 0, -1, 1, 1), -1);
    EXPECT_EQ(DrawGraphDirect3D(0, 0, 12345, 1, 1), -1);
    EXPECT_EQ(DrawRotaGraphDirect3D(0, 0, 0.0, 0.0, Graph(8, 8), 1, 0), -1);
    EndDirect3D();
    EXPECT_EQ(DrawFillBoxDirect3D(0, 0, 10, 10, 0xFFFFFF), -1);
}

TEST_F(GraphDraw, FillBoxCoversItsIntegerCorners) {
    const size_t mark = Calls().size();
    ASSERT_EQ(DrawFillBoxDirect3D(20, 20, 10, 10, 0x102030), 0);
    FlushVertexBuffer();
    const d3d::RecordedCall* draw = nullptr;
    for (size_t i = mark; i < Calls().size(); ++i)
        if (Calls()[i].kind == d3d::RecordedCall::kDraw) draw = &Calls()[i];
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->b, 0);
    ASSERT_EQ(draw->count, 6);
    d3d::Vertex0 v[6];
    std::memcpy(v, draw->vertices.data(), sizeof v);
    EXPECT_FLOAT_EQ(v[0].x, 10.0f);
    EXPECT_FLOAT_EQ(v[3].x, 20.0f);
    EXPECT_FLOAT_EQ(v[3].y, 20.0f);
    EXPECT_EQ(v[0].diffuse, 0xFF102030u);
    // Clipped away entirely: nothing drawn, no failure.
    EXPECT_EQ(DrawFillBoxDirect3D(-20, -20, -10, -10, 0), 0);
}

TEST_F(GraphDraw, DrawTargetSelection) {
    GetGraphCreateSettings().drawValid = 1;
    const int target = Graph(64, 64);
    GetGraphCreateSettings().drawValid = 0;
    const int plain = Graph(64, 64);
    EXPECT_EQ(SelectDirect3DDrawTarget(plain), -1);
    EXPECT_EQ(SelectDirect3DDrawTarget(-99), -1);
    ASSERT_EQ(SelectDirect3DDrawTarget(target), 0);
    EXPECT_EQ(Record().currentTarget, DataOf(Parts(target)[0])->SurfaceId);
    EXPECT_EQ(D3D().endSceneAfterDraw, 0);
    ASSERT_EQ(SelectDirect3DDrawTarget(-4), 0);
    EXPECT_EQ(Record().currentTarget, Record().defaultTarget);
    EXPECT_EQ(D3D().endSceneAfterDraw, 1);
    // A graph of 2D surfaces cannot be drawn into: drawing is suspended, and
    // the front end told (it draws boxes and strings on the 2D path), until
    // the next target.
    GetGraphCreateSettings().systemMem = 1;
    const int flat = MakeGraphCore(16, 16, 0, 0, 0);
    GetGraphCreateSettings().systemMem = 0;
    ASSERT_GE(flat, 0);
    ASSERT_EQ(GetGraphData(flat)->Flags.TextureFlag, 0);
    EXPECT_EQ(SelectDirect3DDrawTarget(flat), -1);
    EXPECT_EQ(D3D().drawingSuspended, 1);
    EXPECT_TRUE(GetGraphicsPlatform().direct3DSuspended);
    ASSERT_EQ(SelectDirect3DDrawTarget(-2), 0);
    EXPECT_EQ(D3D().drawingSuspended, 0);
    EXPECT_FALSE(GetGraphicsPlatform().direct3DSuspended);
}

TEST_F(GraphDraw, CaptureRefusesRectanglesLargerThanTheGraph) {
    const int g = Graph(16, 16);
    for (int flag : {0, 1}) {
        EXPECT_EQ(CaptureDrawScreenToGraph(0, 0, 17, 8, g, flag), -1);
        EXPECT_EQ(CaptureDrawScreenToGraph(5, 5, 5, 8, g, flag), -1);
        EXPECT_EQ(CaptureDrawScreenToGraph(-1, 0, 8, 8, g, flag), -1);
        EXPECT_EQ(CaptureDrawScreenToGraph(0, 0, 16, 16, -1, flag), -1);
    }
    EXPECT_EQ(D3D().captureMethod[0], -1) << "every method failed";
    EXPECT_EQ(D3D().captureMethod[1], -1);
}

// The methods are tried in the order 5, 1, 3, 2, 4 (table indexes 0 to 4);
// the one that worked is tried first next time for the same kind of graph,
// and when it fails the search starts again from the table's beginning.
// Here the lock-and-convert method (5) and the plain copy (1) work; the GDI
// methods cannot.
TEST_F(GraphDraw, CaptureRemembersTheMethodThatWorkedForEachKindOfGraph) {
    GetGraphCreateSettings().transColor = 0xFF00FF;
    GetGraphCreateSettings().alphaTest = 0;
    const int plain = Graph(16, 16);
    const int alpha = MakeGraphCore(16, 16, 1, 1, 0);
    ResetGraphCreateSettings();
    const int screen = Record().defaultTarget;
    ASSERT_EQ(adapter.Fill(screen, nullptr, 0x000000FF), 0);
    const d3d::Rect spot{4, 2, 6, 3};
    ASSERT_EQ(adapter.Fill(screen, &spot, 0x00FF00FF), 0);
    // The pixel at (x, y) of the graph's texture.
    auto texel = [&](int graph, int x, int y) {
        uint32_t argb = 0;
        adapter.ReadBack(DataOf(Parts(graph)[0])->SurfaceId, d3d::Rect{x, y, x + 1, y + 1}, &argb);
        return argb;
    };
    int& plainMethod = D3D().captureMethod[0];
    int& alphaMethod = D3D().captureMethod[1];

    // The back screen: the first method in the table works.
    ASSERT_EQ(SelectDirect3DDrawTarget(-2), 0);
    ASSERT_EQ(CaptureDrawScreenToGraph(2, 1, 18, 17, plain, 0), 0);
    EXPECT_EQ(plainMethod, 0);
    EXPECT_EQ(alphaMethod, -1) << "the other kind has tried nothing yet";
    EXPECT_EQ(texel(plain, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(texel(plain, 2, 1), 0xFFFF00FFu);

    // The front screen of a window with flag 0 is refused by method 5; the
    // plain copy takes it, from the screen's origin.
    SetWindowModeFlag(1);
    ASSERT_EQ(SelectDirect3DDrawTarget(-4), 0);
    ASSERT_EQ(CaptureDrawScreenToGraph(3, 2, 19, 18, plain, 0), 0);
    EXPECT_EQ(plainMethod, 1) << "the remembered method failed: searched again";
    EXPECT_EQ(texel(plain, 1, 0), 0xFFFF00FFu);
    // With flag 1 method 5 could take it too, but the remembered one goes first.
    ASSERT_EQ(CaptureDrawScreenToGraph(0, 0, 16, 16, plain, 1), 0);
    EXPECT_EQ(plainMethod, 1);

    // Keyed pixels: the lock-and-convert method makes them transparent in a
    // texture with alpha, the plain copy does not.
    ASSERT_EQ(SelectDirect3DDrawTarget(-2), 0);
    ASSERT_EQ(CaptureDrawScreenToGraph(4, 2, 20, 18, alpha, 1), 0);
    EXPECT_EQ(alphaMethod, 0);
    EXPECT_EQ(texel(alpha, 0, 0) >> 24, 0u) << "keyed by method 5";
    EXPECT_EQ(texel(alpha, 2, 0) >> 24, 255u);
    alphaMethod = 1;
    ASSERT_EQ(CaptureDrawScreenToGraph(4, 2, 20, 18, alpha, 1), 0);
    EXPECT_EQ(texel(alpha, 0, 0), 0xFFFF00FFu) << "copied as it is by method 1";
    SetWindowModeFlag(0);
}

}  // namespace
}  // namespace vorn::test
