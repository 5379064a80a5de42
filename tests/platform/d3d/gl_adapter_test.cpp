// The OpenGL backend on a private X server with Mesa.
#include "platform/d3d/gl_adapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <SDL.h>

#include "platform/d3d/adapter.h"
#include "platform/d3d/gl_core.h"
#include "tests/support/gl_display.h"
#include "tests/support/xvfb.h"

namespace vorn::d3d {
namespace {

// The four masks are red, green, blue and alpha. Formats without an alpha mask read back as
// opaque, as the checks for 0xFF000000 below rely on.
constexpr PixelFormat kX888{kPfRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
constexpr PixelFormat kA888{kPfRgb | kPfAlphaPixels, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
constexpr PixelFormat k565{kPfRgb, 0, 16, 0xF800, 0x07E0, 0x001F, 0};

// Gives each test a freshly opened adapter, a 16 by 16 render target and a device drawing into it.
// The X server is shared by the whole suite, while adapter, target and device are made again for
// each test, so no render state or surface carries over.
class GlAdapterTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<test::XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        VORN_REQUIRE_GL(server->ok(), server->error());
        // Opened without a window, the adapter can draw and read back but has nowhere to present.
        VORN_REQUIRE_GL(GlAdapter().Open(nullptr), "OpenGL 2.1 with framebuffer objects");
        test::KeepGlDriversLoaded();
        // The last flag is set on the surfaces that devices draw into and clear on those used as
        // textures.
        target = GlAdapter().CreateSurface({16, 16, kX888, true, true});
        ASSERT_NE(target, 0);
        device = GlAdapter().CreateDevice(kDeviceTnLHal, target);
        ASSERT_TRUE(device);
        Plain();
    }
    void TearDown() override {
        // The device goes first because it draws through the context that Close ends.
        device.reset();
        GlAdapter().Close();
    }

    // Untextured, unblended, no Z, no culling, diffuse colour out.
    void Plain() {
        // Selecting the second argument passes the diffuse value through unchanged. Only stage 0
        // is set here, so a test that turns on stage 1 must turn it off again itself.
        Device& d = *device;
        d.SetRenderState(kRsZEnable, 0);
        d.SetRenderState(kRsCullMode, kCullNone);
        d.SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
        d.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
        d.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
        d.SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    }

    // The corners come in strip order: top left, top right, bottom left, bottom right. Positions
    // are already in target pixels with a w of 1, and the texture coordinates span the whole
    // texture from 0 to 1.
    static std::vector<Vertex1> Quad(float l, float t, float r, float b, uint32_t colour) {
        return {{l, t, 0, 1, colour, 0, 0},
                {r, t, 0, 1, colour, 1, 0},
                {l, b, 0, 1, colour, 0, 1},
                {r, b, 0, 1, colour, 1, 1}};
    }

    // An id of 0 stands for the target, which works because no surface that was created has that
    // id. The pixels come row by row from the top as 0xAARRGGBB, whatever the surface's own
    // format.
    std::vector<uint32_t> Read(int id = 0) {
        id = id ? id : target;
        const SurfaceDesc* d = GlAdapter().Describe(id);
        std::vector<uint32_t> px(size_t(d->width * d->height));
        EXPECT_EQ(GlAdapter().ReadBack(id, {0, 0, d->width, d->height}, px.data()), 0);
        return px;
    }
    // Each call copies out the whole target, so tests that look at many pixels call Read once
    // instead. The 16 is the target's width; At doesn't suit other surfaces.
    uint32_t At(int x, int y) { return Read()[size_t(y * 16 + x)]; }

    static std::unique_ptr<test::XvfbServer> server;
    int target = 0;
    std::unique_ptr<Device> device;
};
std::unique_ptr<test::XvfbServer> GlAdapterTest::server;

// Pixel x has its centre at x: a span covers exactly the columns whose
// centre lies in [left, right). The cases tell this apart from OpenGL's own
// centres at x + 0.5.
TEST_F(GlAdapterTest, SpansCoverThePixelsWhoseCentresTheyHold) {
    // For 1.5 to 4.5 the centres 2, 3 and 4 lie inside. With centres at x + 0.5 the same span
    // would cover columns 1 to 3. The span from 2.6 to 2.9 holds no centre and must draw nothing.
    struct Case {
        float from, to;
        int first, last;  // covered columns, last < first: none
    } cases[] = {
        {1.5f, 4.5f, 2, 4}, {2.2f, 5.2f, 3, 5},  {1.9f, 2.1f, 2, 2},
        {2.6f, 2.9f, 1, 0}, {-0.5f, 0.5f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        ASSERT_EQ(GlAdapter().Fill(target, nullptr, 0), 0);
        // The same span across and down.
        auto across = Quad(c.from, 8.0f, c.to, 9.0f, 0xFFFFFFFF);
        // The first quad fills only row 8 and this one only column 10. The loop below checks
        // indices 0 to 7, which keeps the two spans from meeting in any checked pixel.
        auto down = Quad(10.0f, c.from, 11.0f, c.to, 0xFFFFFFFF);
        ASSERT_EQ(device->DrawPrimitive(kTriangleStrip, 1, across.data(), 4), 0);
        ASSERT_EQ(device->DrawPrimitive(kTriangleStrip, 1, down.data(), 4), 0);
        auto px = Read();
        for (int i = 0; i < 8; ++i) {
            bool in = i >= c.first && i <= c.last;
            EXPECT_EQ(px[size_t(8 * 16 + i)] & 0xFFFFFF, in ? 0xFFFFFFu : 0u) << "column " << i;
            EXPECT_EQ(px[size_t(i * 16 + 10)] & 0xFFFFFF, in ? 0xFFFFFFu : 0u) << "row " << i;
        }
    }
}

// Positions shifted by -0.5 with point sampling copy texels one for one,
// row 0 of the texture on row y of the target (no flip anywhere).
TEST_F(GlAdapterTest, TexturesDrawPixelForPixelTopDown) {
    int tex = GlAdapter().CreateSurface({4, 3, kX888, true, false});
    ASSERT_NE(tex, 0);
    uint8_t* p = nullptr;
    int pitch = 0;
    ASSERT_EQ(GlAdapter().Lock(tex, &p, &pitch), 0);
    // Red grows by 0x40 per row and blue by 0x20 per column without carrying into green, so every
    // texel is unique and a flip, swap or shift shows up.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            WritePixel(p + y * pitch + x * 4, 4, uint32_t(0x102030 + y * 0x400000 + x * 0x20));
    ASSERT_EQ(GlAdapter().Unlock(tex, nullptr), 0);
    device->SetTexture(0, tex);
    device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    device->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    ASSERT_EQ(GlAdapter().Fill(target, nullptr, 0), 0);
    // The quad runs from 4.5 to 8.5 and from 5.5 to 8.5, covering columns 5 to 8 and rows 6 to 8.
    // The centre of pixel 5 then falls at 0.5 / 4, the middle of the first texel.
    auto q = Quad(5 - 0.5f, 6 - 0.5f, 9 - 0.5f, 9 - 0.5f, 0xFFFFFFFF);
    ASSERT_EQ(device->DrawPrimitive(kTriangleStrip, 1, q.data(), 4), 0);
    auto px = Read();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(px[size_t((6 + y) * 16 + 5 + x)] & 0xFFFFFF,
                      uint32_t(0x102030 + y * 0x400000 + x * 0x20))
                << x << "," << y;
    // The row just above the quad must stay black.
    EXPECT_EQ(px[size_t(5 * 16 + 5)] & 0xFFFFFF, 0u);
}

TEST_F(GlAdapterTest, SixteenBitTexturesAndFillsKeepTheirPixels) {
    int tex = GlAdapter().CreateSurface({2, 2, k565, true, false});
    ASSERT_NE(tex, 0);
    // Right and bottom edges are exclusive, so this rectangle is the single texel at column 1, row
    // 0. The fill value is a pixel in the surface's own format, here full red in 5-6-5.
    Rect one{1, 0, 2, 1};
    ASSERT_EQ(GlAdapter().Fill(tex, &one, 0xF800), 0);
    auto px = Read(tex);
    EXPECT_EQ(px[0], 0xFF000000u);
    // A full 5-bit red widens to 0xFF, not 0xF8.
    EXPECT_EQ(px[1], 0xFFFF0000u);
    uint8_t* p = nullptr;
    int pitch = 0;
    ASSERT_EQ(GlAdapter().Lock(tex, &p, &pitch), 0);
    EXPECT_EQ(ReadPixel(p + 2, 2), 0xF800u);
    EXPECT_EQ(GlAdapter().Lock(tex, &p, &pitch), -1) << "locked twice";
    ASSERT_EQ(GlAdapter().Unlock(tex, nullptr), 0);
    // The rectangle reaches column 3 of a surface two wide. It is refused as a whole, not clipped.
    Rect outside{1, 1, 3, 2};
    EXPECT_EQ(GlAdapter().Fill(tex, &outside, 0), -1);
}

TEST_F(GlAdapterTest, DrawnTargetsReadBackThroughLock) {
    // Edges at -0.5 and 15.5 take in the centres 0 to 15, which is the whole target.
    auto q = Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFF336699);
    ASSERT_EQ(device->DrawPrimitive(kTriangleStrip, 1, q.data(), 4), 0);
    uint8_t* p = nullptr;
    int pitch = 0;
    // The picture exists only on the OpenGL side until now, so Lock has to fetch it before handing
    // out the pointer.
    ASSERT_EQ(GlAdapter().Lock(target, &p, &pitch), 0);
    EXPECT_EQ(ReadPixel(p + 7 * pitch + 7 * 4, 4) & 0xFFFFFF, 0x336699u);
    ASSERT_EQ(GlAdapter().Unlock(target, nullptr), 0);
}

// Source colour keys: the keyed texels are never drawn while the key is on.
TEST_F(GlAdapterTest, KeyedTexelsAreNotDrawnWhileTheKeyIsOn) {
    int tex = GlAdapter().CreateSurface({2, 1, kX888, true, false});
    uint8_t* p = nullptr;
    int pitch = 0;
    ASSERT_EQ(GlAdapter().Lock(tex, &p, &pitch), 0);
    WritePixel(p, 4, 0xFE00FE);
    WritePixel(p + 4, 4, 0x00FF00);
    ASSERT_EQ(GlAdapter().Unlock(tex, nullptr), 0);
    ASSERT_EQ(GlAdapter().SetColorKey(tex, true, 0xFE00FE), 0);
    device->SetTexture(0, tex);
    device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    device->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    for (int key : {1, 0}) {
        SCOPED_TRACE(key);
        device->SetRenderState(kRsColorKeyEnable, uint32_t(key));
        // The background differs from both texels and from black, so a skipped texel can't be
        // mistaken for one drawn black.
        ASSERT_EQ(GlAdapter().Fill(target, nullptr, 0x123456), 0);
        // Two columns by one row: each texel covers exactly one pixel.
        auto q = Quad(-0.5f, -0.5f, 1.5f, 0.5f, 0xFFFFFFFF);
        ASSERT_EQ(device->DrawPrimitive(kTriangleStrip, 1, q.data(), 4), 0);
        EXPECT_EQ(At(0, 0) & 0xFFFFFF, key ? 0x123456u : 0xFE00FEu);
        EXPECT_EQ(At(1, 0) & 0xFFFFFF, 0x00FF00u);
    }
}

// Stages without a texture read white; the texture factor reaches every
// stage; flat shading takes the first vertex's colour.
TEST_F(GlAdapterTest, EmulatedStageInputs) {
    auto q = Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFF406080);
    device->SetTextureStageState(0, kTssColorOp, kTopModulate);
    device->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    device->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    ASSERT_EQ(device->DrawPrimitive(kTriangleStrip, 1, q.data(), 4), 0);
    EXPECT_EQ(At(1, 1) & 0xFFFFFF, 0x406080u) << "white texture times diffuse";

    device->SetRenderState(kRsTextureFactor, 0xFF102030);
    device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    // Stage 0 yields the factor and stage 1 adds the factor to that result: 0x102030 twice is
    // 0x204060. If either stage missed the factor, the sum would differ.
    device->SetTextureStageState(1, kTssColorOp, kTopAdd);
    device->SetTextureStageState(1, kTssColorArg1, kTaCurrent);
    device->SetTextureStageState(1, kTssColorArg2, kTaTFactor);
    device->SetTextureStageState(0, kTssColorArg1, kTaTFactor);
    ASSERT_EQ(device->DrawPrimitive(kTriangleStrip, 1, q.data(), 4), 0);
    EXPECT_EQ(At(1, 1) & 0xFFFFFF, 0x204060u) << "factor plus factor";
    // Plain resets stage 0 only; left on, this stage would add the factor to the flat-shaded
    // triangle too.
    device->SetTextureStageState(1, kTssColorOp, kTopDisable);
    Plain();

    device->SetRenderState(kRsShadeMode, kShadeFlat);
    // Each corner has its own colour, so a wrong choice of vertex shows. OpenGL by default takes a
    // triangle's last vertex, which would give blue. The pixel at 0, 6 lies close to the blue
    // corner and must be red as well.
    std::vector<Vertex0> tri = {{-0.5f, -0.5f, 0, 1, 0xFFFF0000},
                                {7.5f, -0.5f, 0, 1, 0xFF00FF00},
                                {-0.5f, 7.5f, 0, 1, 0xFF0000FF}};
    ASSERT_EQ(device->DrawPrimitive(kTriangleList, 0, tri.data(), 3), 0);
    EXPECT_EQ(At(2, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(At(0, 6) & 0xFFFFFF, 0xFF0000u);
}

// The alpha comparison decides on whole levels as Direct3D does.
TEST_F(GlAdapterTest, AlphaTestComparesWholeLevels) {
    int tex = GlAdapter().CreateSurface({4, 1, kA888, true, false});
    uint8_t* p = nullptr;
    int pitch = 0;
    ASSERT_EQ(GlAdapter().Lock(tex, &p, &pitch), 0);
    // The levels sit directly around the reference of 128, so being off by a single level changes
    // the outcome of some case.
    const uint32_t alphas[4] = {126, 127, 128, 129};
    for (int i = 0; i < 4; ++i) WritePixel(p + 4 * i, 4, alphas[i] << 24 | 0xFFFFFF);
    ASSERT_EQ(GlAdapter().Unlock(tex, nullptr), 0);
    device->SetTexture(0, tex);
    device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    device->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    device->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    device->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    device->SetRenderState(kRsAlphaTestEnable, 1);
    device->SetRenderState(kRsAlphaRef, 128);
    struct Case {
        int func;
        bool drawn[4];
    } cases[] = {
        {kCmpGreaterEqual, {false, false, true, true}},
        {kCmpGreater, {false, false, false, true}},
        {kCmpLess, {true, true, false, false}},
        {kCmpLessEqual, {true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.func);
        device->SetRenderState(kRsAlphaFunc, uint32_t(c.func));
        ASSERT_EQ(GlAdapter().Fill(target, nullptr, 0), 0);
        // One row of four pixels, one per texel. The texels are white on a black background, so
        // any colour at all means the texel passed.
        auto q = Quad(-0.5f, -0.5f, 3.5f, 0.5f, 0xFFFFFFFF);
        ASSERT_EQ(device->DrawPrimitive(kTriangleStrip, 1, q.data(), 4), 0);
        auto px = Read();
        for (int i = 0; i < 4; ++i) EXPECT_EQ((px[size_t(i)] & 0xFFFFFF) != 0, c.drawn[i]) << i;
    }
}

TEST_F(GlAdapterTest, NonFiniteCoordinatesNeverReachTheTarget) {
    ASSERT_EQ(GlAdapter().Fill(target, nullptr, 0), 0);
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        auto q = Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF);
        // Only the strip's second triangle uses this vertex, yet the check below wants the whole
        // target black. One bad vertex therefore drops the whole draw, and the call still returns
        // 0.
        q[3].x = bad;
        EXPECT_EQ(device->DrawPrimitive(kTriangleStrip, 1, q.data(), 4), 0);
        q = Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF);
        q[2].u = bad;
        EXPECT_EQ(device->DrawPrimitive(kTriangleStrip, 1, q.data(), 4), 0);
    }
    for (uint32_t v : Read()) EXPECT_EQ(v & 0xFFFFFF, 0u);
    auto q = Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF);
    // These are wrong arguments, not bad coordinates, and so return -1: an unknown vertex type, an
    // unknown primitive, and an index of 4 where the four vertices end at 3.
    EXPECT_EQ(device->DrawPrimitive(kTriangleStrip, 3, q.data(), 4), -1);
    EXPECT_EQ(device->DrawPrimitive(99, 1, q.data(), 4), -1);
    const uint16_t beyond[3] = {0, 1, 4};
    EXPECT_EQ(device->DrawIndexedPrimitive(kTriangleList, 1, q.data(), 4, beyond, 3), -1);
}

// After a loss every surface reports lost and the old device is dead;
// restored textures have their pixels again, restored targets are cleared.
TEST_F(GlAdapterTest, LossAndRestoreBringTexturesBack) {
    int tex = GlAdapter().CreateSurface({2, 2, k565, true, false});
    ASSERT_EQ(GlAdapter().Fill(tex, nullptr, 0x07E0), 0);
    auto q = Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF);
    // Puts white into the target, so that the black found after Restore proves the drawn picture
    // was not kept.
    ASSERT_EQ(device->DrawPrimitive(kTriangleStrip, 1, q.data(), 4), 0);

    GlAdapter().LoseDevice();
    EXPECT_TRUE(device->IsLost());
    EXPECT_TRUE(GlAdapter().IsLost(tex));
    EXPECT_TRUE(GlAdapter().IsLost(target));
    EXPECT_EQ(device->DrawPrimitive(kTriangleStrip, 1, q.data(), 4), -1);
    // A target has to be restored before a new device can be made on it.
    EXPECT_FALSE(GlAdapter().CreateDevice(kDeviceTnLHal, target)) << "on a lost target";

    ASSERT_EQ(GlAdapter().Restore(target), 0);
    ASSERT_EQ(GlAdapter().Restore(tex), 0);
    EXPECT_EQ(At(3, 3), 0xFF000000u) << "drawn pixels went with the device";
    // The new device replaces the dead one and inherits none of its settings, so render states and
    // texture are set again.
    device = GlAdapter().CreateDevice(kDeviceTnLHal, target);
    ASSERT_TRUE(device);
    Plain();
    device->SetTexture(0, tex);
    device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    device->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    ASSERT_EQ(device->DrawPrimitive(kTriangleStrip, 1, q.data(), 4), 0);
    EXPECT_EQ(At(3, 3) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(GlAdapterTest, CopiesBetweenTargets) {
    int other = GlAdapter().CreateSurface({16, 16, kX888, true, true});
    ASSERT_NE(other, 0);
    // Covers columns 2 and 3 of row 3, exactly the source rectangle copied next.
    auto q = Quad(1.5f, 2.5f, 3.5f, 3.5f, 0xFFABCDEF);
    ASSERT_EQ(device->DrawPrimitive(kTriangleStrip, 1, q.data(), 4), 0);
    ASSERT_EQ(GlAdapter().Copy(target, {2, 3, 4, 4}, other, 10, 12), 0);
    auto px = Read(other);
    EXPECT_EQ(px[size_t(12 * 16 + 10)] & 0xFFFFFF, 0xABCDEFu);
    EXPECT_EQ(px[size_t(12 * 16 + 11)] & 0xFFFFFF, 0xABCDEFu);
    EXPECT_EQ(px[size_t(12 * 16 + 12)] & 0xFFFFFF, 0u);
    // Two pixels starting at column 15 would end at 17, past the width of 16, so the copy is
    // refused, not cut short.
    EXPECT_EQ(GlAdapter().Copy(target, {2, 3, 4, 4}, other, 15, 12), -1);
}

// Each picture a device drew is read back once, when its pixels are first
// used; presenting reads nothing.
TEST_F(GlAdapterTest, ReadBacksAreCountedOncePerDrawnPicture) {
    // The count is compared with this starting value, so reads made earlier don't matter.
    const int64_t before = GlAdapter().ReadBacks();
    auto q = Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFF336699);
    ASSERT_EQ(device->DrawPrimitive(kTriangleStrip, 1, q.data(), 4), 0);
    EXPECT_EQ(GlAdapter().ReadBacks(), before) << "drawing reads nothing";
    Read();
    EXPECT_EQ(GlAdapter().ReadBacks(), before + 1);
    // The pixels fetched by the first Read serve this Read and the Lock below, because nothing has
    // been drawn in between.
    Read();
    uint8_t* p = nullptr;
    int pitch = 0;
    ASSERT_EQ(GlAdapter().Lock(target, &p, &pitch), 0);
    ASSERT_EQ(GlAdapter().Unlock(target, nullptr), 0);
    EXPECT_EQ(GlAdapter().ReadBacks(), before + 1) << "nothing drawn since";
    // A target is filled where it is drawn, around what was drawn.
    ASSERT_EQ(device->DrawPrimitive(kTriangleStrip, 1, q.data(), 4), 0);
    // Rows 4 and 5 only. Rows 3 and 6 must keep the drawn colour, which shows that the fill
    // neither spread nor lost the picture around it.
    const Rect band{0, 4, 16, 6};
    ASSERT_EQ(GlAdapter().Fill(target, &band, 0x00FF00), 0);
    EXPECT_EQ(GlAdapter().ReadBacks(), before + 1) << "filling reads nothing";
    const std::vector<uint32_t> px = Read();
    EXPECT_EQ(GlAdapter().ReadBacks(), before + 2);
    EXPECT_EQ(px[size_t(3 * 16 + 7)], 0xFF336699u);
    EXPECT_EQ(px[size_t(4 * 16 + 7)], 0xFF00FF00u);
    EXPECT_EQ(px[size_t(5 * 16 + 0)], 0xFF00FF00u);
    EXPECT_EQ(px[size_t(6 * 16 + 15)], 0xFF336699u);
    // Without a window of the caller's there is nowhere to show a picture.
    EXPECT_EQ(GlAdapter().Present(target, nullptr), -1);
}

// What the rasteriser is shows in the enumeration: a software rasteriser is
// a software device unless the switch accepts it.
TEST_F(GlAdapterTest, EnumerationTellsASoftwareRasteriser) {
    // glGetString needs a current context, which the adapter opened in SetUp provides.
    const bool software = IsSoftwareRasteriser(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    for (bool accepted : {false, true}) {
        SCOPED_TRACE(accepted);
        // The switch lasts for one pass of the loop and is undone when this pointer goes out of
        // scope.
        std::unique_ptr<test::ScopedSoftwareGl> on;
        if (accepted) on = std::make_unique<test::ScopedSoftwareGl>();
        EXPECT_EQ(SoftwareRasteriserAccepted(), accepted);
        const std::vector<DeviceDesc> devices = GlAdapter().EnumDevices();
        ASSERT_EQ(devices.size(), 1u);
        // On real hardware both passes expect the same kind; a software rasteriser is a plain RGB
        // device until the switch is on.
        EXPECT_EQ(devices[0].kind, software && !accepted ? kDeviceRgb : kDeviceTnLHal);
    }
}

// Opened on a window of the caller's, the adapter shows a target in it,
// scaled into the rectangle asked for, the rest black, row 0 at the top.
TEST_F(GlAdapterTest, PresentShowsATargetInTheCallersWindow) {
    // SetUp opened the adapter without a window, so it is closed and opened again on this one. The
    // old target went with it and a new one is made.
    device.reset();
    GlAdapter().Close();
    SDL_Window* window =
        SDL_CreateWindow("present", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_TRUE(GlAdapter().Open(window));
    target = GlAdapter().CreateSurface({16, 16, kX888, true, true});
    device = GlAdapter().CreateDevice(kDeviceTnLHal, target);
    ASSERT_TRUE(device);
    Plain();
    // The edge at 7.5 falls between the centres of rows 7 and 8, giving eight red rows above eight
    // blue ones with no overlap.
    auto top = Quad(-0.5f, -0.5f, 15.5f, 7.5f, 0xFFFF0000);
    auto bottom = Quad(-0.5f, 7.5f, 15.5f, 15.5f, 0xFF0000FF);
    ASSERT_EQ(device->DrawPrimitive(kTriangleStrip, 1, top.data(), 4), 0);
    ASSERT_EQ(device->DrawPrimitive(kTriangleStrip, 1, bottom.data(), 4), 0);
    const int64_t readBacks = GlAdapter().ReadBacks();
    struct Case {
        const char* name;
        const Rect* dest;
        struct {
            int x, y;
            uint32_t rgb;
        } samples[4];
    };
    // 16 by 16 is doubled to 32 by 32, with the colours meeting at y = 4 + 16 = 20. The samples at
    // 10 and 30 lie clear of that edge, and the other two lie outside the rectangle. For the whole
    // window the edge is at 24.
    const Rect inset{8, 4, 40, 36};
    const Case cases[] = {
        {"inset", &inset, {{24, 10, 0xFF0000}, {24, 30, 0x0000FF}, {2, 2, 0}, {50, 40, 0}}},
        {"whole", nullptr, {{2, 2, 0xFF0000}, {60, 20, 0xFF0000}, {2, 30, 0x0000FF}, {60, 45, 0x0000FF}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(GlAdapter().Present(target, c.dest), 0);
        // The server may take a moment to show what was swapped in.
        std::vector<uint32_t> shot;
        int w = 0, h = 0;
        bool seen = false;
        // Tries up to 50 times with 20 ms between them, so about a second before the checks below
        // report what is wrong.
        for (int attempt = 0; attempt < 50 && !seen; ++attempt) {
            SDL_PumpEvents();
            shot = server->CaptureWindow(test::XWindowOfSdlWindow(window), &w, &h);
            // The size is checked first, since the samples index the picture by its width and must
            // not be read from one of another size.
            seen = w == 64 && h == 48;
            for (const auto& sample : c.samples)
                seen = seen && shot[size_t(sample.y * w + sample.x)] == sample.rgb;
            if (!seen) SDL_Delay(20);
        }
        ASSERT_EQ(w, 64);
        for (const auto& sample : c.samples)
            EXPECT_EQ(shot[size_t(sample.y * w + sample.x)], sample.rgb) << sample.x << "," << sample.y;
    }
    // Presenting must not bring the picture back into memory.
    EXPECT_EQ(GlAdapter().ReadBacks(), readBacks);
    // Device and adapter go before the window they draw in. TearDown then repeats both steps, so
    // each must accept being done twice.
    device.reset();
    GlAdapter().Close();
    SDL_DestroyWindow(window);
}

TEST(SoftwareRasteriser, TheRendererStringTellsIt) {
    // A known name counts wherever it stands in the string. LLVM alone must not count, since a
    // hardware driver can name it too, and an empty or null string is not software.
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"AMD Radeon RX 580 Series (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSoftwareRasteriser(c.renderer), c.software) << (c.renderer ? c.renderer : "NULL");
}

}  // namespace
}  // namespace vorn::d3d
