// Every case key of the transformed drawing against the oracle: random
// images, random triangles and random rotations, partly clipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>

#include "media/softrender/transform.h"
#include "media/softrender/transform_case.h"
#include "tests/media/softrender/blit_trial.h"
#include "tests/media/softrender/reference_transform.h"

namespace vorn {
namespace {

using test::Combo;

// One draw of the combination as a triangle or a rotation; false after a
// reported mismatch. A large source is 8192 texels and more on one side, so
// that a rotation is drawn in tiles.
bool RunTrial(const Combo& c, bool rota, std::mt19937& rng, bool large = false) {
    int w = 1 + int(rng() % 12), h = 1 + int(rng() % 12);
    if (large) {
        const int side = kTransformLimit + int(rng() % 8), thin = 1 + int(rng() % 3);
        const bool tall = rng() % 2;
        w = tall ? thin : side;
        h = tall ? side : thin;
    }
    const int destW = 24, destH = 20;
    const Rect area{int(rng() % 4) - 1, int(rng() % 4) - 1, destW - int(rng() % 4) + 1,
                    destH - int(rng() % 4) + 1};
    test::TrialPictures pictures(c, w, h, destW, destH, area, rng);
    if (rota) {
        const int cx = int(rng() % 28) - 2, cy = int(rng() % 24) - 2;
        // Rough angles and scales (the oracle shares the set-up), and now and
        // then so small a scale that a row's texel steps come round the
        // 32-bit range.
        const float angle = float(int(rng() % 629) - 314) / 100.0f;
        const float scale = rng() % 8 ? float(25 + int(rng() % 300)) / 100.0f : 0.0002f;
        return pictures.MatchAtEveryLevel(
            c,
            [&](const SoftDrawState& s, MemImg* dest, const MemImg* source, const MemImg* g) {
                test::ReferenceDrawRota(s, dest, source, cx, cy, angle, scale, c.trans, g);
                return int(kDrawDone);
            },
            [&](const SoftDrawState& s, MemImg* dest, const MemImg* source, const MemImg* g) {
                return DrawMemImgRota(s, dest, source, cx, cy, angle, scale, c.trans, 0, g);
            });
    }
    TriangleVertex v[3];
    for (auto& p : v)
        p = {int(rng() % 30) - 3, int(rng() % 26) - 3, int(rng() % (w + 3)) - 1,
             int(rng() % (h + 3)) - 1};
    return pictures.MatchAtEveryLevel(
        c,
        [&](const SoftDrawState& s, MemImg* dest, const MemImg* source, const MemImg* g) {
            test::ReferenceDrawTriangle(s, dest, source, v, c.trans, g);
            return int(kDrawDone);
        },
        [&](const SoftDrawState& s, MemImg* dest, const MemImg* source, const MemImg* g) {
            return DrawMemImgTriangle(s, dest, source, v, c.trans, g, 0);
        });
}

TEST(TransformDifferential, EveryCaseKeyMatchesTheOracle) {
    std::mt19937 rng(2026);
    std::set<int> reached;
    test::ProbeImages probe;
    for (const Combo& c : test::AllCombos()) {
        if (c.mmx) continue;  // never read here
        for (int rota = 0; rota < 2; ++rota) {
            TransformCaseKey key;
            ASSERT_TRUE(
                SelectTransformCase(c.State(), probe[c.kind], c.trans, c.graph, rota != 0, &key));
            reached.insert(TransformCaseIndex(key));
            for (int i = 0; i < 4; ++i)
                if (!RunTrial(c, rota != 0, rng)) return;
        }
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

// Rotations of sources too large for 32-bit positions, drawn tile by tile
// around their centre (a tile edge): every source kind, rule, blend graph,
// bright colour and transparency against the oracle.
TEST(TransformDifferential, LargeRotationsMatchTheOracle) {
    std::mt19937 rng(4099);
    const int params[] = {1, 77, 128, 254, 255};
    int n = 0;
    for (int kind = 0; kind < test::kKindCount; ++kind)
        for (int mode = 0; mode <= 4; ++mode)
            for (int flags = 0; flags < 8; ++flags) {
                const Combo c{test::Kind(kind), mode, params[n++ % 5], 0, flags & 1,
                              (flags & 2) != 0, (flags & 4) != 0};
                if (!RunTrial(c, true, rng, true)) return;
            }
}

// States that draw nothing: blend modes outside 0..4, modes 1 to 3 at 0.
TEST(TransformDifferential, StatesThatDrawNothing) {
    std::mt19937 rng(3);
    for (int mode : {5, 7, -1})
        for (int rota = 0; rota < 2; ++rota)
            if (!RunTrial({test::kColour, mode, 128, 0, 1, false, false}, rota != 0, rng)) return;
    for (int mode : {1, 2, 3})
        for (int kind = 0; kind < test::kKindCount; ++kind)
            if (!RunTrial({test::Kind(kind), mode, 0, 0, 0, true, true}, kind % 2 == 0, rng))
                return;
}

}  // namespace
}  // namespace vorn
