// The OpenGL path on a private X server with Mesa, against the software
// renderer: every blend mode drawn over a gradient.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw_inputs.h"
#include "media/graphics/graphics_platform.h"
#include "media/image/mem_img.h"
#include "media/softrender/soft_render.h"
#include "tests/media/gpu/pixel_formats.h"
#include "tests/support/gl_display.h"

namespace vorn::test {
namespace {

// Draws full-screen quads on a real OpenGL device, reads the target back and holds each pixel
// against an expected picture. Modes 0 to 4 and the blend graph are checked against DrawMemImg on
// memory images of the same patterns, the device-only modes against formulas per channel. A test
// fills the target, sets the blend, applies the draw state and draws, in that order, because the
// quad takes its colour and vertex type from the state at that moment. The size keeps x * 4 and y
// * 8 within a byte.
constexpr int W = 64, H = 32;

// Red rises with x, green with y, and blue falls with x, so a pixel read from the wrong place
// differs. Pixel (10, 5) is 0x2828D7.
uint32_t Dest(int x, int y) {
    return uint32_t(x * 4) << 16 | uint32_t(y * 8) << 8 | uint32_t(255 - x * 4);
}
// Light enough that subtracting never goes below zero in the cases here.
uint32_t LightDest(int x, int y) {
    return Dest(x, y) | 0x808080;
}
// Blue wraps: at x + y = 86 the product 258 becomes 2, which puts a sharp step into the picture
// beside the smooth ramps.
uint32_t Source(int x, int y) {
    return uint32_t(255 - y * 8) << 16 | uint32_t(x * 4) << 8 | uint32_t((x + y) * 3 & 0xFF);
}

// A 32-bit memory image filled from a pattern and released with the object. Rows are found through
// Pitch, which counts bytes and need not equal W * 4.
struct Image {
    MemImg img{};
    explicit Image(uint32_t (*pixel)(int, int)) {
        EXPECT_EQ(CreateMemImg(&img, W, H, -1, 0, 1, 0, 0, 1), 0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                reinterpret_cast<uint32_t*>(img.Pixels + y * img.Pitch)[x] = pixel(x, y);
    }
    ~Image() { ReleaseMemImg(&img); }
    uint32_t At(int x, int y) const {
        return reinterpret_cast<const uint32_t*>(img.Pixels + y * img.Pitch)[x];
    }
};

// The top byte is left out, so alpha or filler bits don't count. 0x102030 against 0x102533 gives
// 5, from green.
int MaxChannelDiff(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 24; s += 8)
        d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return d;
}

// The X server lives as long as the suite, while the device is started and ended around each test,
// so no surface id carries over from one test to the next.
class GlBlend : public testing::Test {
  protected:
    // Mesa's rasteriser taken as the device this path needs.
    ::vorn::test::ScopedSoftwareGl softwareGl;
    static void SetUpTestSuite() { server = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        VORN_REQUIRE_GL(server->ok(), server->error());
        ResetGraphicsPlatform();
        GetGpuDrawInputs() = GpuDrawInputs{};
        // InitDirect3D takes no arguments, so the depth and size have to stand in the platform
        // record before it runs, and after the reset that would wipe them.
        GetGraphicsPlatform().requestedScreenBits = 32;
        GetGraphicsPlatform().screenWidth = W;
        GetGraphicsPlatform().screenHeight = H;
        d3d::Install(nullptr);
        VORN_REQUIRE_GL(InitDirect3D() == 0, "the device did not start");
        KeepGlDriversLoaded();
        GpuDrawInputs& in = GetGpuDrawInputs();
        in.areaRight = W;
        in.areaBottom = H;
        ASSERT_EQ(SetDirect3DViewport(0, 0, W, H), 0);
        // Comes last because a surface needs the running device.
        source = Upload(kX888, Source);
    }
    void TearDown() override {
        EndDirect3D();
        ResetGraphicsPlatform();
        GetGpuDrawInputs() = GpuDrawInputs{};
    }

    // Uses EXPECT because gtest's ASSERT macros return without a value and so don't compile in a
    // function that returns one.
    static int Upload(const d3d::PixelFormat& f, uint32_t (*pixel)(int, int)) {
        int id = CreateGpuSurface({W, H, f, true, false});
        EXPECT_NE(id, 0);
        Fill(id, pixel);
        return id;
    }
    // Writes four bytes a pixel, so the surface must be a 32-bit one. The tests also call it on
    // the draw target to lay down a background.
    static void Fill(int id, uint32_t (*pixel)(int, int)) {
        uint8_t* p = nullptr;
        int pitch = 0;
        ASSERT_EQ(D3D().object->Lock(id, &p, &pitch), 0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) reinterpret_cast<uint32_t*>(p + y * pitch)[x] = pixel(x, y);
        ASSERT_EQ(D3D().object->Unlock(id, nullptr), 0);
    }
    static void SetBlend(int mode, int param, uint32_t bright = 0xFFFFFF) {
        GpuDrawInputs& in = GetGpuDrawInputs();
        in.blendMode = mode;
        in.blendParam = param;
        in.bright = bright;
        // The vertex colour is derived from these three inputs; without this call DrawScreenQuad
        // would pick up the colour of the previous setting.
        UpdateDrawDiffuseColor();
    }
    // The whole screen as two triangles of the current vertex type.
    static void DrawScreenQuad() {
        // Pixel centres lie on whole coordinates here, so the quad from -0.5 to 63.5 covers pixels
        // 0 to 63. Pixel 0 then samples at u = 0.5 / 64, the centre of texel 0, and the texture
        // lands one texel to a pixel.
        const float l = -0.5f, t = -0.5f, r = W - 0.5f, b = H - 0.5f;
        const float corner[6][4] = {{l, t, 0, 0}, {r, t, 1, 0}, {l, b, 0, 1},
                                    {r, t, 1, 0}, {r, b, 1, 1}, {l, b, 0, 1}};
        uint32_t diffuse = GetDrawDiffuseColor();
        d3d::Vertex2 v2[6];
        d3d::Vertex1 v1[6];
        d3d::Vertex0 v0[6];
        for (int i = 0; i < 6; ++i) {
            const float* c = corner[i];
            v0[i] = {c[0], c[1], 0, 1, diffuse};
            v1[i] = {c[0], c[1], 0, 1, diffuse, c[2], c[3]};
            // The second pair of coordinates repeats the first, so a blend graph of the same size
            // lines up with the source texel for texel.
            v2[i] = {c[0], c[1], 0, 1, diffuse, 0xFFFFFFFF, c[2], c[3], c[2], c[3]};
        }
        // The vertex layout belongs to the current draw state, so ApplyDirect3DDrawState has to
        // run before this. A layout that doesn't match would be read with the wrong stride.
        int type = D3D().devices[size_t(D3D().currentDevice)].vertexType;
        const void* data = type == 0   ? static_cast<const void*>(v0)
                           : type == 1 ? static_cast<const void*>(v1)
                                       : static_cast<const void*>(v2);
        ASSERT_EQ(AppendDeviceVertices(d3d::kTriangleList, data, 6), 0);
        // Sends the quad out now, before a caller changes the state or reads the target.
        ASSERT_EQ(FlushVertexBuffer(), 0);
    }
    static void DrawGraph(int texture, int flags = 0) {
        GpuDrawPart part{texture, 0, 0};
        ASSERT_EQ(ApplyDirect3DDrawState(&part, flags), 0);
        DrawScreenQuad();
    }
    // Subtract as the front end draws it: invert, add, invert.
    void DrawSubtract(int param) {
        // Inverting, adding and inverting again gives 255 - ((255 - d) + s) = d - s. With d = 200
        // and s = 50 the channel goes 55, 105, 150. When the sum passes 255 it saturates, and the
        // last step turns that into 0.
        SetBlend(3, 255);
        ASSERT_EQ(ApplyDirect3DDrawState(nullptr, 0), 0);
        DrawScreenQuad();
        // Mode 5 scales the source by the parameter before adding, so a parameter below 255
        // subtracts less.
        SetBlend(5, param);
        DrawGraph(source);
        SetBlend(3, 255);
        ASSERT_EQ(ApplyDirect3DDrawState(nullptr, 0), 0);
        DrawScreenQuad();
    }
    static std::vector<uint32_t> Screen() {
        std::vector<uint32_t> px(size_t(W * H));
        EXPECT_EQ(D3D().object->ReadBack(D3D().drawTarget, {0, 0, W, H}, px.data()), 0);
        return px;
    }
    // The largest channel difference against the model, and where.
    static int Compare(const std::vector<uint32_t>& got,
                       uint32_t (*model)(int, int, uint32_t, uint32_t), std::string* where) {
        int worst = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // The model is given Dest and Source whatever was really drawn, so the caller must
                // have filled the target with Dest and drawn the Source texture.
                uint32_t want = model(x, y, Dest(x, y), Source(x, y));
                int d = MaxChannelDiff(got[size_t(y * W + x)], want);
                // Ties keep the first pixel in row order, and a perfect match leaves the position
                // empty.
                if (d > worst) {
                    worst = d;
                    *where = testing::PrintToString(x) + "," + testing::PrintToString(y);
                }
            }
        return worst;
    }

    static std::unique_ptr<XvfbServer> server;
    int source = 0;
};
std::unique_ptr<XvfbServer> GlBlend::server;

// Modes 0 to 4 against the software renderer, for several parameters and
// brightness.
TEST_F(GlBlend, SoftwareModesMatchTheSoftwareRenderer) {
    struct Case {
        int mode, param;
        uint32_t bright;
    } cases[] = {
        {0, 255, 0xFFFFFF}, {0, 255, 0x80C040}, {1, 255, 0xFFFFFF}, {1, 128, 0xFFFFFF},
        {1, 37, 0x8080FF},  {2, 255, 0xFFFFFF}, {2, 100, 0xFFFFFF}, {2, 200, 0x40FF80},
        {3, 255, 0xFFFFFF}, {3, 90, 0xFFFFFF},  {3, 170, 0xC0C0C0}, {4, 255, 0xFFFFFF},
        {4, 128, 0xFFFFFF}, {4, 60, 0xFF8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " param " << c.param << " bright "
                                        << std::hex << c.bright);
        uint32_t (*background)(int, int) = c.mode == 3 ? LightDest : Dest;
        Fill(D3D().drawTarget, background);
        if (c.mode == 3) {
            DrawSubtract(c.param);
            // The bright colour darkens the added graph.
            if (c.bright != 0xFFFFFF) {
                // DrawSubtract takes no brightness, so a case with one starts over on a fresh
                // background and runs the same three steps with the colour in the middle one.
                Fill(D3D().drawTarget, background);
                SetBlend(3, 255);
                ASSERT_EQ(ApplyDirect3DDrawState(nullptr, 0), 0);
                DrawScreenQuad();
                SetBlend(5, c.param, c.bright);
                DrawGraph(source);
                SetBlend(3, 255);
                ASSERT_EQ(ApplyDirect3DDrawState(nullptr, 0), 0);
                DrawScreenQuad();
            }
        } else {
            SetBlend(c.mode, c.param, c.bright);
            DrawGraph(source);
        }
        auto got = Screen();
        // DrawMemImg draws into dest, so the background image becomes the expected picture.
        Image dest(background), src(Source);
        SoftDrawState state;
        state.BlendMode = c.mode;
        state.BlendParam = c.param;
        state.Bright = c.bright;
        ASSERT_EQ(DrawMemImg(state, &dest.img, &src.img, 0, 0, 0, nullptr), kDrawDone);
        int worst = 0;
        std::string where;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                int d = MaxChannelDiff(got[size_t(y * W + x)], dest.At(x, y));
                if (d > worst) worst = d, where = std::to_string(x) + "," + std::to_string(y);
            }
        // The software subtract below 255 works on whole pixels and drops
        // the lowest bit of the red and green amounts: one level more.
        EXPECT_LE(worst, c.mode == 3 && c.param < 255 ? 3 : 2) << "at " << where;
    }
}

uint8_t Ch(uint32_t v, int s) {
    return uint8_t(v >> s);
}
// Works in int and clamps before packing, so a sum over 255 can't carry into the next channel. The
// top byte stays zero.
uint32_t PerChannel(uint32_t d, uint32_t s, int (*f)(int, int)) {
    uint32_t out = 0;
    for (int sh = 0; sh < 24; sh += 8)
        out |= uint32_t(std::clamp(f(Ch(d, sh), Ch(s, sh)), 0, 255)) << sh;
    return out;
}

// Modes the software renderer does not draw, against their factors: 5 adds
// like 2, 6 draws like 0, 8 keeps the destination, 9 inverts it by the
// source colour, 10 blends the inverted source, 11 multiplies by the source
// mixed toward the texture factor (white) by the source alpha.
TEST_F(GlBlend, DeviceOnlyModesFollowTheirFactors) {
    // Being constexpr, it can be used in the lambdas without a capture, and they still convert to
    // the plain function pointers that the cases and PerChannel take.
    constexpr int p = 150;
    struct Case {
        int mode;
        uint32_t (*model)(int, int, uint32_t, uint32_t);
    } cases[] = {
        {5,
         [](int, int, uint32_t d, uint32_t s) {
             // Adding 127 rounds to the nearest level: a source of 200 gives 30127 / 255 = 118,
             // where plain division gives 117. On a destination of 100 the result is 218.
             return PerChannel(d, s, [](int dc, int sc) { return dc + (sc * p + 127) / 255; });
         }},
        {6, [](int, int, uint32_t, uint32_t s) { return s; }},
        {8, [](int, int, uint32_t d, uint32_t) { return d; }},
        {9,
         [](int, int, uint32_t d, uint32_t s) {
             return PerChannel(d, s, [](int dc, int sc) { return (255 - dc) * sc / 255; });
         }},
        {10,
         [](int, int, uint32_t d, uint32_t s) {
             // Source 55 on destination 100 gives (200 * 150 + 100 * 105) / 255 = 158.
             return PerChannel(
                 d, s, [](int dc, int sc) { return ((255 - sc) * p + dc * (255 - p)) / 255; });
         }},
        {11,
         [](int, int, uint32_t d, uint32_t s) {
             return PerChannel(d, s, [](int dc, int sc) {
                 // A white source leaves the destination as it is. A black one gives 255 * 105 /
                 // 255 = 105, so a destination of 200 still comes out at 82 and not at black.
                 int mixed = (sc * p + 255 * (255 - p)) / 255;
                 return dc * mixed / 255;
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Fill(D3D().drawTarget, Dest);
        SetBlend(c.mode, p);
        DrawGraph(source);
        std::string where;
        EXPECT_LE(Compare(Screen(), c.model, &where), 2) << "at " << where;
    }
}

// A blend graph's ramp lays the graph over the screen by its alpha, as the
// software renderer does through its coverage table.
TEST_F(GlBlend, BlendGraphRampMatchesTheSoftwareRenderer) {
    // The level sits in the alpha byte over white. It wraps past 255, so the far corner (63, 31)
    // holds 283 - 256 = 27.
    auto ramp = [](int x, int y) { return uint32_t((x * 4 + y) & 0xFF) << 24 | 0xFFFFFF; };
    int blend = Upload(k8888, ramp);
    for (int param : {128, 64, 200}) {
        SCOPED_TRACE(param);
        Fill(D3D().drawTarget, Dest);
        SetBlend(0, 255);
        // Has to be set before DrawGraph, which applies the draw state. The software side builds
        // its table below from the same parameter and border width of 255.
        ASSERT_EQ(SetBlendGraphTexture(blend, param, 255), 0);
        DrawGraph(source);
        auto got = Screen();
        // Takes the blend graph off again, so that it doesn't stay set for later draws.
        ASSERT_EQ(SetBlendGraphTexture(0, -1, -1), 0);

        Image dest(Dest), src(Source);
        MemImg graph{};
        // The software renderer takes the levels as a one-byte image, so only the ramp's alpha is
        // copied over.
        ASSERT_EQ(CreateMemImg(&graph, W, H, -1, 0, kMemImgByte, 0, 0, 0), 0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                graph.Pixels[y * graph.Pitch + x] = uint8_t(ramp(x, y) >> 24);
        SoftDrawState state;
        BuildBlendGraphBorderTable(state.BlendGraphBorder, param, 255);
        ASSERT_EQ(DrawMemImg(state, &dest.img, &src.img, 0, 0, 0, &graph), kDrawDone);
        ReleaseMemImg(&graph);
        int worst = 0;
        std::string where;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                int d = MaxChannelDiff(got[size_t(y * W + x)], dest.At(x, y));
                if (d > worst) worst = d, where = std::to_string(x) + "," + std::to_string(y);
            }
        EXPECT_LE(worst, 3) << "at " << where;
    }
}

// Every texture of the path comes back after a loss.
TEST_F(GlBlend, ForcedLossAndRestoreBringTexturesBack) {
    // This one is never drawn; it shows that a texture other than the one in use is restored as
    // well.
    int second = Upload(kX888, Dest);
    D3D().object->LoseDevice();
    // The objects are released and created again before any surface is asked about or filled.
    ASSERT_EQ(ReleaseDirect3DObject(), 0);
    ASSERT_EQ(CreateDirect3DObject(), 0);
    for (int id : {source, second}) EXPECT_FALSE(D3D().object->IsLost(id)) << id;
    // The target gets a known picture again, so a source that failed to draw would show as Dest.
    Fill(D3D().drawTarget, Dest);
    SetBlend(0, 255);
    DrawGraph(source);
    auto got = Screen();
    // Samples 5 rows of 8 columns. Mode 0 at full brightness copies the texture, so the restored
    // pixels have to be equal, with no tolerance.
    for (int y = 0; y < H; y += 7)
        for (int x = 0; x < W; x += 9)
            EXPECT_EQ(got[size_t(y * W + x)] & 0xFFFFFF, Source(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace vorn::test
