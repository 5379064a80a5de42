// Every case key of the transformed drawing against the oracle: random
// images, random triangles and random rotations, partly clipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "media/softrender/transform.h"
#include "media/softrender/transform_case.h"
#include "tests/media/softrender/blit_images.h"
#include "tests/media/softrender/reference_transform.h"

namespace vorn {
namespace {

using test::DestImage;
using test::SourceImage;

// Source kinds are the blit's (kSourceColor32 .. kSourcePalette565).
constexpr int kKindCount = kSourcePalette565 + 1;

struct Combo {
    int kind, mode, param, trans;
    bool graph, bright, rota;
};

// Values that hit the special cases often: the key, alpha 0 and 255.
uint32_t RandomPixel(std::mt19937& rng, uint32_t key) {
    switch (rng() % 6) {
        case 0:
            return key;
        case 1:
            return rng() & 0x00FFFFFF;
        case 2:
            return rng() | 0xFF000000;
        default:
            return rng();
    }
}

// A source with its blend graph, filled at random.
struct Sources {
    SourceImage source, graph;
    Sources(const Combo& c, int w, int h, std::mt19937& rng, uint32_t key)
        : source(w, h, Is16BitSource(c.kind) ? kMemImg565 : kMemImgXrgb32, IsPaletteSource(c.kind),
                 IsAlphaSource(c.kind), key),
          graph(w, h, kMemImgByte, false, false, 0) {
        for (int v = 0; v < h; ++v)
            for (int u = 0; u < w; ++u) {
                if (IsPaletteSource(c.kind))
                    source.Set(u, v, rng() % 4 == 0 ? key : rng() % 256);
                else if (c.kind == kSourceAlpha565) {  // the alpha byte in bits 16-23
                    const uint32_t p = RandomPixel(rng, key);
                    source.Set(u, v, (p & 0xFFFF) | (p >> 24) << 16 | (rng() % 4) << 24);
                } else {
                    source.Set(u, v, RandomPixel(rng, key));
                }
                graph.Set(u, v, rng() % 256);
            }
        if (c.kind == kSourcePalette32)
            for (int i = 0; i < 256; ++i)
                source.Palette()[i] = rng() % 3 ? rng() & 0xFFFFFF : rng();
        if (c.kind == kSourcePalette565)
            for (int i = 0; i < 256; ++i) source.Palette16()[i] = uint16_t(rng());
        source.Image()->PaletteColorCount = 256;
    }
};

SoftDrawState RandomState(const Combo& c, std::mt19937& rng, int destW, int destH) {
    SoftDrawState state;
    state.BlendMode = c.mode;
    state.BlendParam = c.param;
    state.MmxFlag = int(rng() % 2);  // never read here
    state.Bright = c.bright ? (rng() & 0xFFFFFF) | (rng() % 2 ? 0 : 0xFF000000) : 0xFFFFFF;
    if (c.bright && (state.Bright & 0xFFFFFF) == 0xFFFFFF) state.Bright = 0xFEFFFF;
    state.DrawArea = {int(rng() % 4) - 1, int(rng() % 4) - 1, destW - int(rng() % 4) + 1,
                      destH - int(rng() % 4) + 1};
    if (rng() % 2) BuildBlendGraphBorderTable(state.BlendGraphBorder, rng() % 256, rng() % 256);
    return state;
}

// One draw of the combination; false after a reported mismatch.
bool RunTrial(const Combo& c, std::mt19937& rng) {
    const uint32_t key = IsPaletteSource(c.kind) ? rng() % 256 : RandomPixel(rng, 0);
    const int w = 1 + int(rng() % 12), h = 1 + int(rng() % 12);
    Sources src(c, w, h, rng, key);
    const int destW = 24, destH = 20;
    const int format = Is16BitSource(c.kind) ? kMemImg565 : kMemImgXrgb32;
    const SoftDrawState state = RandomState(c, rng, destW, destH);
    std::vector<uint32_t> start(size_t(destW) * destH);
    for (auto& p : start) p = rng();
    DestImage expected(destW, destH, format), dest(destW, destH, format);
    for (int y = 0; y < destH; ++y)
        for (int x = 0; x < destW; ++x) {
            expected.Pixels().Set(x, y, start[y * destW + x]);
            dest.Pixels().Set(x, y, start[y * destW + x]);
        }
    const MemImg* g = c.graph ? src.graph.Image() : nullptr;
    int result;
    if (c.rota) {
        const int cx = int(rng() % 28) - 2, cy = int(rng() % 24) - 2;
        // Rough angles and scales: the oracle shares the set-up, so any value serves.
        const float angle = float(int(rng() % 629) - 314) / 100.0f;
        // Now and then so small a scale that a row's texel steps come round
        // the 32-bit range.
        const float scale = rng() % 8 ? float(25 + int(rng() % 300)) / 100.0f : 0.0002f;
        test::ReferenceDrawRota(state, expected.Image(), src.source.Image(), cx, cy, angle, scale,
                                c.trans, g);
        result = DrawMemImgRota(state, dest.Image(), src.source.Image(), cx, cy, angle, scale,
                                c.trans, 0, g);
    } else {
        TriangleVertex v[3];
        for (auto& p : v)
            p = {int(rng() % 30) - 3, int(rng() % 26) - 3, int(rng() % (w + 3)) - 1,
                 int(rng() % (h + 3)) - 1};
        test::ReferenceDrawTriangle(state, expected.Image(), src.source.Image(), v, c.trans, g);
        result = DrawMemImgTriangle(state, dest.Image(), src.source.Image(), v, c.trans, g, 0);
    }
    EXPECT_EQ(result, kDrawDone);
    EXPECT_TRUE(dest.Pixels().GuardIntact());
    for (int y = 0; y < destH; ++y)
        for (int x = 0; x < destW; ++x)
            if (dest.Get(x, y) != expected.Get(x, y)) {
                ADD_FAILURE() << (c.rota ? "rota" : "triangle") << " kind " << c.kind << " mode "
                              << c.mode << " param " << c.param << " trans " << c.trans << " graph "
                              << c.graph << " bright " << std::hex << state.Bright << " at "
                              << std::dec << x << "," << y << std::hex << ": got " << dest.Get(x, y)
                              << " want " << expected.Get(x, y) << " was " << start[y * destW + x];
                return false;
            }
    return true;
}

TEST(TransformDifferential, EveryCaseKeyMatchesTheOracle) {
    std::mt19937 rng(2026);
    std::set<int> reached;
    SourceImage probe[kKindCount] = {
        {1, 1, kMemImgXrgb32, false, false, 0}, {1, 1, kMemImgXrgb32, false, true, 0},
        {1, 1, kMemImgXrgb32, true, false, 0},  {1, 1, kMemImg565, false, false, 0},
        {1, 1, kMemImg565, false, true, 0},     {1, 1, kMemImg565, true, false, 0},
    };
    for (int kind = 0; kind < kKindCount; ++kind)
        for (int mode = 0; mode <= 4; ++mode)
            for (int param : {1, 77, 128, 254, 255})
                for (int bits = 0; bits < 16; ++bits) {
                    const Combo c{
                        kind,           mode, param, bits & 1, (bits & 2) != 0, (bits & 4) != 0,
                        (bits & 8) != 0};
                    SoftDrawState state;
                    state.BlendMode = mode;
                    state.BlendParam = param;
                    state.Bright = c.bright ? 0x808080 : 0xFFFFFF;
                    TransformCaseKey key;
                    ASSERT_TRUE(SelectTransformCase(state, probe[kind].Image(), c.trans, c.graph,
                                                    c.rota, &key));
                    reached.insert(TransformCaseIndex(key));
                    for (int i = 0; i < 4; ++i)
                        if (!RunTrial(c, rng)) return;
                }
    // Every key but those the exact-weight rule folds away (white bright
    // where the blit would copy or use its 6-bit table) is reached.
    for (int i = 0; i < kTransformCaseCount; ++i) {
        const TransformCaseKey k = TransformCaseFromIndex(i);
        const bool folded =
            !k.Graph && !k.Bright &&
            ((k.Rule == kRuleCopy && IsAlphaSource(k.Source) && !k.Trans) ||
             (k.Rule == kRuleBlend && Is16BitSource(k.Source) && !IsAlphaSource(k.Source)));
        EXPECT_EQ(reached.count(i) == 1, !folded) << i;
        EXPECT_NE(GetTransformSpanFunction(k), nullptr) << i;
    }
}

// Out-of-range arguments (blend modes, parameters) draw nothing.
TEST(TransformDifferential, StatesThatDrawNothing) {
    std::mt19937 rng(3);
    for (int mode : {5, 7, -1})
        for (int rota = 0; rota < 2; ++rota)
            if (!RunTrial({kSourceColor32, mode, 128, 1, false, false, rota != 0}, rng)) return;
    for (int mode : {1, 2, 3})
        for (int kind = 0; kind < kKindCount; ++kind)
            if (!RunTrial({kind, mode, 0, 0, true, true, kind % 2 == 0}, rng)) return;
}

}  // namespace
}  // namespace vorn
