// Every case key at every instruction-set level against the oracle, on
// random images at random, partly clipped places.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "media/softrender/blit_case.h"
#include "media/softrender/soft_render.h"
#include "tests/media/softrender/blit_images.h"
#include "tests/media/softrender/blit_trial.h"
#include "tests/media/softrender/reference_blit.h"

namespace vorn {
namespace {

using test::AllCombos;
using test::Combo;
using test::TrialPictures;

struct Trial {
    int sourceW, sourceH, destW, destH, x, y;
    Rect area;
};

// Runs one combination on random data at each level; returns false after a
// mismatch (reported through gtest).
bool RunTrial(const Combo& c, const Trial& t, std::mt19937& rng) {
    TrialPictures pictures(c, t.sourceW, t.sourceH, t.destW, t.destH, t.area, rng);
    return pictures.MatchAtEveryLevel(
        c,
        [&](const SoftDrawState& state, MemImg* dest, const MemImg* source, const MemImg* g) {
            test::ReferenceDrawMemImg(state, dest, source, t.x, t.y, c.trans, g);
            return kDrawDone;
        },
        [&](const SoftDrawState& state, MemImg* dest, const MemImg* source, const MemImg* g) {
            return DrawMemImg(state, dest, source, t.x, t.y, c.trans, g);
        });
}

TEST(BlitDifferential, EveryCaseKeyMatchesTheOracleAtEveryLevel) {
    std::mt19937 rng(2024);
    std::set<int> reached;
    test::ProbeImages probe;
    for (const Combo& c : AllCombos()) {
        const SoftDrawState state = c.State();
        BlitCaseKey key;
        ASSERT_TRUE(SelectBlitCase(state, probe[c.kind], c.trans, c.graph, &key));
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

// The weighted copies and blends of 32-bit sources (one, two or three
// factors of alpha, coverage and parameter) on every pair of source and
// destination channel values, under alphas and coverages that change from
// pixel to pixel: the vector loops' lerps against the oracle.
TEST(BlitDifferential, EveryChannelPairUnderEachWeighting) {
    constexpr int kSide = 256;
    struct Weighting {
        bool alpha;
        int mode, param;
    };
    const Weighting weightings[] = {{false, 0, 0}, {false, 1, 1}, {false, 1, 160}, {false, 1, 254},
                                    {true, 0, 0},  {true, 1, 1},  {true, 1, 160},  {true, 1, 254}};
    // Blue and green each take every (source, destination) pair, at other
    // alphas and coverages; alpha and coverage run through all their values.
    auto fillStart = [](test::DestImage* dest) {
        for (uint32_t v = 0; v < kSide; ++v)
            for (uint32_t u = 0; u < kSide; ++u)
                dest->Pixels().Set(int(u), int(v),
                                   0x5A000000u | (255 - (u ^ v)) << 16 | u << 8 | v);
    };
    test::SourceImage graph(kSide, kSide, kMemImgByte, false, false, 0);
    for (int v = 0; v < kSide; ++v)
        for (int u = 0; u < kSide; ++u) graph.Set(u, v, uint32_t(5 * u + 7 * v) & 0xFF);
    for (const Weighting& w : weightings) {
        test::SourceImage source(kSide, kSide, kMemImgXrgb32, false, w.alpha, 0x00010203);
        for (uint32_t v = 0; v < kSide; ++v)
            for (uint32_t u = 0; u < kSide; ++u)
                source.Set(int(u), int(v), ((u + 3 * v) & 0xFF) << 24 | (u ^ v) << 16 | v << 8 | u);
        SoftDrawState state;
        state.BlendMode = w.mode;
        state.BlendParam = w.param;
        for (bool withGraph : {false, true})
            for (int trans : {0, 1}) {
                const MemImg* g = withGraph ? graph.Image() : nullptr;
                test::DestImage expected(kSide, kSide);
                fillStart(&expected);
                test::ReferenceDrawMemImg(state, expected.Image(), source.Image(), 0, 0, trans, g);
                for (int level = kBlitPlain; level <= GetBlitMaxLevel(); ++level) {
                    SCOPED_TRACE(::testing::Message()
                                 << "level " << level << " alpha " << w.alpha << " mode " << w.mode
                                 << " param " << w.param << " graph " << withGraph << " trans "
                                 << trans);
                    test::DestImage dest(kSide, kSide);
                    fillStart(&dest);
                    SetBlitLevel(level);
                    EXPECT_EQ(DrawMemImg(state, dest.Image(), source.Image(), 0, 0, trans, g),
                              kDrawDone);
                    SetBlitLevel(GetBlitMaxLevel());
                    for (int v = 0; v < kSide; ++v)
                        for (int u = 0; u < kSide; ++u)
                            if (dest.Get(u, v) != expected.Get(u, v)) {
                                ADD_FAILURE() << "at " << u << "," << v << std::hex << ": got "
                                              << dest.Get(u, v) << " want " << expected.Get(u, v);
                                return;
                            }
                }
            }
    }
}

}  // namespace
}  // namespace vorn
