// How a new graph is held: the request, the creation settings and the
// platform decide each flag.
#include <gtest/gtest.h>

#include "tests/media/graphics/graphics_fixture.h"

namespace vorn::test {
namespace {

// One row of the decision table: the platform and settings put in force, the three requests handed
// to AddGraphHandle, and the flags the new graph must then hold. The name only labels failures.
struct FlagCase {
    const char* name;
    GraphicsPlatform platform;
    GraphCreateSettings settings;
    int textureRequest, alphaRequest, paletteRequest;
    GraphCreateFlags expected;
};

// Starts from a default GraphicsPlatform, so fields other than these four keep their default
// values in the rows.
GraphicsPlatform Platform(bool d3d, bool software, bool ddraw, int bits) {
    GraphicsPlatform p;
    p.direct3D = d3d;
    p.softwareRender = software;
    p.directDraw = ddraw;
    p.requestedScreenBits = bits;
    return p;
}

// The defaults stand for the plain case: 3D use and alpha test on, the rest 0. Arguments are
// positional, so a row spells out those before the one it changes; Settings(0, 1, 0, 1) differs
// only in the blend image.
GraphCreateSettings Settings(int bitDepth = 0, int use3D = 1, int drawValid = 0, int blend = 0,
                             int systemMem = 0, int unmanaged = 0, int alphaTest = 1) {
    GraphCreateSettings s;
    s.bitDepth = bitDepth;
    s.use3D = use3D;
    s.drawValid = drawValid;
    s.blendImage = blend;
    s.systemMem = systemMem;
    s.unmanagedTexture = unmanaged;
    s.alphaTest = alphaTest;
    return s;
}

// Texture, alpha, draw valid, system memory, unmanaged, alpha test, depth,
// blend image, palette image.
GraphCreateFlags Flags(int t, int a, int dv, int sm, int um, int at, int depth, int bi, int pi) {
    // The casts are needed because braces refuse to narrow a run-time int to uint8_t. Values are
    // placed by position, so this order has to match the member order of GraphCreateFlags.
    return GraphCreateFlags{uint8_t(t),  uint8_t(a),     uint8_t(dv), uint8_t(sm), uint8_t(um),
                            uint8_t(at), uint8_t(depth), uint8_t(bi), uint8_t(pi)};
}

// Some rows are best read in pairs. A texture with alpha on a 16-bit screen gets depth 32, yet a
// bit-depth setting of 16 takes a 32-bit screen's texture down to 16. With blend image and draw
// valid both set, the graph has alpha but neither DrawValid nor BlendImageFlag.
const FlagCase kCases[] = {
    {"texture with alpha is 32-bit", Platform(true, false, false, 16), Settings(), 1, 1, 0,
     Flags(1, 1, 0, 0, 0, 1, 32, 0, 0)},
    {"texture without alpha takes the screen depth", Platform(true, false, false, 32), Settings(),
     1, 0, 0, Flags(1, 0, 0, 0, 0, 1, 32, 0, 0)},
    {"texture depth 16 while the screen depth is unset", Platform(true, false, false, 0),
     Settings(), 1, 0, 0, Flags(1, 0, 0, 0, 0, 1, 16, 0, 0)},
    {"bit-depth setting wins for textures", Platform(true, false, false, 32), Settings(16), 1, 1,
     0, Flags(1, 1, 0, 0, 0, 1, 16, 0, 0)},
    {"no texture without the request", Platform(true, false, false, 32), Settings(), 0, 0, 0,
     Flags(0, 0, 0, 0, 0, 1, 32, 0, 0)},
    {"no texture with use-3D off", Platform(true, false, false, 32), Settings(0, 0), 1, 0, 0,
     Flags(0, 0, 0, 0, 0, 1, 32, 0, 0)},
    {"no texture without the device", Platform(false, false, false, 32), Settings(), 1, 0, 0,
     Flags(0, 0, 0, 0, 0, 1, 32, 0, 0)},
    {"no texture in software rendering", Platform(true, true, false, 32), Settings(), 1, 0, 0,
     Flags(0, 0, 0, 0, 0, 1, 32, 0, 0)},
    {"draw-valid graphs have no alpha", Platform(true, false, false, 32), Settings(0, 1, 1), 1, 1,
     0, Flags(1, 0, 1, 0, 0, 0, 32, 0, 0)},
    {"blend image texture", Platform(true, false, false, 16), Settings(0, 1, 0, 1), 1, 0, 0,
     Flags(1, 1, 0, 0, 0, 0, 32, 1, 0)},
    {"blend image request overrides draw valid", Platform(true, false, false, 16),
     Settings(0, 1, 1, 1), 1, 0, 0, Flags(1, 1, 0, 0, 0, 0, 32, 0, 0)},
    {"unmanaged texture", Platform(true, false, false, 32), Settings(0, 1, 0, 0, 0, 1), 1, 0, 0,
     Flags(1, 0, 0, 0, 1, 1, 32, 0, 0)},
    {"2D graphs are never unmanaged", Platform(false, false, true, 32),
     Settings(0, 1, 0, 0, 0, 1), 0, 0, 0, Flags(0, 0, 0, 0, 0, 1, 32, 0, 0)},
    {"2D graph: bit depth only with the memory screen", Platform(false, false, true, 16),
     Settings(32), 0, 0, 0, Flags(0, 0, 0, 0, 0, 1, 32, 0, 0)},
    {"2D graph: bit depth ignored without it", Platform(false, true, false, 16), Settings(32), 0,
     0, 0, Flags(0, 0, 0, 0, 0, 1, 16, 0, 0)},
    {"2D graph: palette and system memory", Platform(false, false, true, 32),
     Settings(0, 1, 0, 0, 1), 0, 0, 1, Flags(0, 0, 0, 1, 0, 1, 32, 0, 1)},
    {"2D graph: alpha-test setting", Platform(false, false, true, 32),
     Settings(0, 1, 0, 0, 0, 0, 0), 0, 1, 0, Flags(0, 1, 0, 0, 0, 0, 32, 0, 0)},
};

using GraphFlags = GraphicsTest;

TEST_F(GraphFlags, DecisionTable) {
    for (const FlagCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Platform and settings are replaced whole, so nothing set by an earlier row reaches this
        // one.
        GetGraphicsPlatform() = c.platform;
        GetGraphCreateSettings() = c.settings;
        GraphData* g = nullptr;
        const int h = AddGraphHandle(8, 8, c.textureRequest, &g, c.alphaRequest, c.paletteRequest);
        // A fatal check, since the reference below would otherwise be bound through a null
        // pointer.
        ASSERT_NE(g, nullptr);
        const GraphCreateFlags& f = g->Flags;
        EXPECT_EQ(f.TextureFlag, c.expected.TextureFlag);
        EXPECT_EQ(f.AlphaChFlag, c.expected.AlphaChFlag);
        EXPECT_EQ(f.DrawValid, c.expected.DrawValid);
        EXPECT_EQ(f.SystemMemFlag, c.expected.SystemMemFlag);
        EXPECT_EQ(f.UnmanagedTextureFlag, c.expected.UnmanagedTextureFlag);
        EXPECT_EQ(f.AlphaTestFlag, c.expected.AlphaTestFlag);
        EXPECT_EQ(f.ColorBitDepth, c.expected.ColorBitDepth);
        EXPECT_EQ(f.BlendImageFlag, c.expected.BlendImageFlag);
        EXPECT_EQ(f.PaletteImageFlag, c.expected.PaletteImageFlag);
        // The request is kept as set even where the flag is refused: the row with blend image and
        // draw valid both on expects BlendImageFlag 0 but BlendImageRequest 1.
        EXPECT_EQ(g->BlendImageRequest, c.settings.blendImage);
        EXPECT_EQ(g->MovieHandle, -1);
        DeleteGraphBody(h, 0);
    }
}

TEST_F(GraphFlags, MakeGraphAsksForAlphaByItsSetting) {
    // The call below asks for no alpha itself; the flag comes from this setting.
    GetGraphCreateSettings().makeGraphAlpha = 1;
    const int h = MakeGraphBody(4, 4, 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(GetGraphData(h)->Flags.AlphaChFlag, 1);
}

// The rows share one running systemMem value. With directDraw on, a video flag of 1 gives 0 while
// 0 and 2 both give 1, and the system flag is stored as it is, 5 included. With directDraw off
// both setters end at 1: the last row turns the 5 left before it into 1, and a system flag of 0
// does not clear it.
TEST_F(GraphFlags, MemorySettingFollowsTheScreen) {
    struct Case {
        bool directDraw;
        int videoFlag, systemFlag;
        int afterVideo, afterSystem;
    } cases[] = {
        {true, 1, 0, 0, 0},
        {true, 0, 1, 1, 1},
        {true, 2, 5, 1, 5},
        {false, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        GetGraphicsPlatform().directDraw = c.directDraw;
        EXPECT_EQ(SetUseVideoMemGraphCreateFlag(c.videoFlag), 0);
        EXPECT_EQ(GetGraphCreateSettings().systemMem, c.afterVideo);
        EXPECT_EQ(SetSystemMemGraphCreateFlag(c.systemFlag), 0);
        EXPECT_EQ(GetGraphCreateSettings().systemMem, c.afterSystem);
    }
}

}  // namespace
}  // namespace vorn::test
