// Every case key at every instruction-set level against the oracle, on
// random images at random, partly clipped places.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "media/softrender/blit_case.h"
#include "media/softrender/soft_render.h"
#include "tests/media/softrender/blit_images.h"
#include "tests/media/softrender/reference_blit.h"

namespace vorn {
namespace {

using test::DestImage;
using test::SourceImage;

enum Kind { kColour, kAlpha, kPalette, k565, kAlpha565, kPalette565, kKindCount };

bool IsPalette(Kind k) {
    return k == kPalette || k == kPalette565;
}
bool IsAlpha(Kind k) {
    return k == kAlpha || k == kAlpha565;
}
bool Is16(Kind k) {
    return k >= k565;
}

// A draw state and source kind; the differential test covers every key
// through such combinations.
struct Combo {
    Kind kind;
    int mode, param, mmx, trans;
    bool graph, bright;
};

std::vector<Combo> AllCombos() {
    std::vector<Combo> combos;
    for (int kind = 0; kind < kKindCount; ++kind)
        for (int mode = 0; mode <= 4; ++mode)
            for (int param : {1, 77, 128, 254, 255})
                for (int graph = 0; graph < 2; ++graph)
                    for (int bright = 0; bright < 2; ++bright)
                        for (int trans = 0; trans < 2; ++trans)
                            for (int mmx = 0; mmx < 2; ++mmx)
                                combos.push_back({Kind(kind), mode, param, mmx, trans, graph != 0,
                                                  bright != 0});
    return combos;
}

// Values that hit the special cases often: the key, alpha 0 and 255.
uint32_t RandomPixel(std::mt19937& rng, uint32_t key) {
    switch (rng() % 8) {
        case 0:
            return key;
        case 1:
            return rng() & 0x00FFFFFF;
        case 2:
            return rng() | 0xFF000000;
        case 3:
            return (rng() & 0x00FFFFFF) | (rng() % 2 ? 0x01000000 : 0xFE000000);
        default:
            return rng();
    }
}

struct Trial {
    int sourceW, sourceH, destW, destH, x, y;
    Rect area;
};

// Runs one combination on random data at each level; returns false after a
// mismatch (reported through gtest).
bool RunTrial(const Combo& c, const Trial& t, std::mt19937& rng) {
    const uint32_t key = IsPalette(c.kind) ? rng() % 256 : RandomPixel(rng, 0);
    const int format = Is16(c.kind) ? kMemImg565 : kMemImgXrgb32;
    SourceImage source(t.sourceW, t.sourceH, format, IsPalette(c.kind), IsAlpha(c.kind), key);
    SourceImage graph(t.sourceW, t.sourceH, kMemImgByte, false, false, 0);
    for (int v = 0; v < t.sourceH; ++v)
        for (int u = 0; u < t.sourceW; ++u) {
            if (IsPalette(c.kind))
                source.Set(u, v, rng() % 4 == 0 ? key : rng() % 256);
            else if (c.kind == kAlpha565) {  // the alpha byte moved to bits 16-23
                const uint32_t p = RandomPixel(rng, key);
                source.Set(u, v, (p & 0xFFFF) | (p >> 24) << 16 | (rng() % 4) << 24);
            }
            else
                source.Set(u, v, RandomPixel(rng, key));
            graph.Set(u, v, rng() % 256);
        }
    if (c.kind == kPalette)
        for (int i = 0; i < 256; ++i) source.Palette()[i] = rng() % 3 ? rng() & 0xFFFFFF : rng();
    if (c.kind == kPalette565)
        for (int i = 0; i < 256; ++i) source.Palette16()[i] = uint16_t(rng());
    source.Image()->PaletteColorCount = 256;

    SoftDrawState state;
    state.BlendMode = c.mode;
    state.BlendParam = c.param;
    state.MmxFlag = c.mmx;
    state.Bright = c.bright ? (rng() & 0xFFFFFF) | (rng() % 2 ? 0 : 0xFF000000) : 0xFFFFFF;
    if (c.bright && (state.Bright & 0xFFFFFF) == 0xFFFFFF) state.Bright = 0xFEFFFF;
    state.DrawArea = t.area;
    if (rng() % 2) BuildBlendGraphBorderTable(state.BlendGraphBorder, rng() % 256, rng() % 256);

    std::vector<uint32_t> start(size_t(t.destW) * t.destH);
    for (auto& p : start) p = rng();
    DestImage expected(t.destW, t.destH, format);
    for (int y = 0; y < t.destH; ++y)
        for (int x = 0; x < t.destW; ++x) expected.Pixels().Set(x, y, start[y * t.destW + x]);
    const MemImg* g = c.graph ? graph.Image() : nullptr;
    test::ReferenceDrawMemImg(state, expected.Image(), source.Image(), t.x, t.y, c.trans, g);

    for (int level = kBlitPlain; level <= GetBlitMaxLevel(); ++level) {
        DestImage dest(t.destW, t.destH, format);
        for (int y = 0; y < t.destH; ++y)
            for (int x = 0; x < t.destW; ++x) dest.Pixels().Set(x, y, start[y * t.destW + x]);
        SetBlitLevel(level);
        const int result = DrawMemImg(state, dest.Image(), source.Image(), t.x, t.y, c.trans, g);
        SetBlitLevel(GetBlitMaxLevel());
        EXPECT_EQ(result, kDrawDone);
        EXPECT_TRUE(dest.Pixels().GuardIntact()) << "level " << level;
        for (int y = 0; y < t.destH; ++y)
            for (int x = 0; x < t.destW; ++x)
                if (dest.Get(x, y) != expected.Get(x, y)) {
                    ADD_FAILURE() << "level " << level << " kind " << c.kind << " mode " << c.mode
                                  << " param " << c.param << " mmx " << c.mmx << " trans "
                                  << c.trans << " graph " << c.graph << " bright " << std::hex
                                  << state.Bright << " at " << std::dec << x << "," << y
                                  << std::hex << ": got " << dest.Get(x, y) << " want "
                                  << expected.Get(x, y) << " was " << start[y * t.destW + x];
                    return false;
                }
    }
    return true;
}

TEST(BlitDifferential, EveryCaseKeyMatchesTheOracleAtEveryLevel) {
    std::mt19937 rng(2024);
    std::set<int> reached;
    SourceImage probe[kKindCount] = {
        {1, 1, kMemImgXrgb32, false, false, 0},
        {1, 1, kMemImgXrgb32, false, true, 0},
        {1, 1, kMemImgXrgb32, true, false, 0},
        {1, 1, kMemImg565, false, false, 0},
        {1, 1, kMemImg565, false, true, 0},
        {1, 1, kMemImg565, true, false, 0},
    };
    for (const Combo& c : AllCombos()) {
        SoftDrawState state;
        state.BlendMode = c.mode;
        state.BlendParam = c.param;
        state.MmxFlag = c.mmx;
        state.Bright = c.bright ? 0x808080 : 0xFFFFFF;
        BlitCaseKey key;
        ASSERT_TRUE(SelectBlitCase(state, probe[c.kind].Image(), c.trans, c.graph, &key));
        reached.insert(BlitCaseIndex(key));

        // Small images with rows of every length around the vector widths,
        // placed partly outside the draw area.
        for (int i = 0; i < 3; ++i) {
            Trial t;
            t.sourceW = 1 + int(rng() % 37);
            t.sourceH = 1 + int(rng() % 4);
            t.destW = 8 + int(rng() % 30);
            t.destH = 2 + int(rng() % 5);
            t.x = int(rng() % (t.destW + 8)) - 6;
            t.y = int(rng() % (t.destH + 2)) - 1;
            t.area = {int(rng() % 3), int(rng() % 2), t.destW - int(rng() % 3),
                      t.destH + int(rng() % 2)};
            if (!RunTrial(c, t, rng)) return;
        }
    }
    // Every key with a loop is reached, and has a loop at every level.
    for (int i = 0; i < kBlitCaseCount; ++i) {
        const BlitCaseKey key = BlitCaseFromIndex(i);
        EXPECT_EQ(reached.count(i) == 1, IsBlitCaseValid(key)) << i;
        for (int level = kBlitPlain; level <= GetBlitMaxLevel(); ++level)
            EXPECT_EQ(GetBlitFunction(level, key) != nullptr, IsBlitCaseValid(key)) << i;
    }
}

// One wide image per combination: many pixels for the channel arithmetic of
// the vector loops (every weight, both directions, zero remainders).
TEST(BlitDifferential, WideImagesAtEveryLevel) {
    std::mt19937 rng(7);
    for (const Combo& c : AllCombos()) {
        if (c.param != 77 && c.param != 254) continue;
        Trial t{256, 12, 256, 12, 0, 0, {0, 0, 256, 12}};
        if (!RunTrial(c, t, rng)) return;
    }
}

}  // namespace
}  // namespace vorn
