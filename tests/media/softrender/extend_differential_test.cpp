// Every scaled case key at every instruction-set level against the oracle,
// on random images stretched, shrunk and mirrored into random, partly
// clipped rectangles.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>

#include "media/softrender/extend_case.h"
#include "media/softrender/soft_render.h"
#include "tests/media/softrender/blit_trial.h"
#include "tests/media/softrender/reference_extend.h"

namespace vorn {
namespace {

using test::AllCombos;
using test::Combo;
using test::TrialPictures;

struct ExtendTrial {
    int sourceW, sourceH, destW, destH;
    Rect rect, area;
};

bool RunExtendTrial(const Combo& c, const ExtendTrial& t, std::mt19937& rng) {
    TrialPictures pictures(c, t.sourceW, t.sourceH, t.destW, t.destH, t.area, rng);
    return pictures.MatchAtEveryLevel(
        c,
        [&](const SoftDrawState& state, MemImg* dest, const MemImg* source, const MemImg* g) {
            test::ReferenceDrawMemImgExtend(state, dest, source, t.rect, c.trans, g);
            return kDrawDone;
        },
        [&](const SoftDrawState& state, MemImg* dest, const MemImg* source, const MemImg* g) {
            return DrawMemImgExtend(state, dest, source, &t.rect, c.trans, g);
        });
}

// A rectangle of a random size around the source's (exact multiples, odd
// ratios, reductions), mirrored on either axis now and then, placed partly
// outside the destination and the draw area.
ExtendTrial RandomExtendTrial(std::mt19937& rng) {
    ExtendTrial t;
    t.sourceW = 1 + int(rng() % 13);
    t.sourceH = 1 + int(rng() % 5);
    t.destW = 6 + int(rng() % 40);
    t.destH = 3 + int(rng() % 8);
    auto size = [&](int source) {
        switch (rng() % 4) {
            case 0:
                return source * int(1 + rng() % 3);
            case 1:
                return std::max(1, source / int(1 + rng() % 3));
            default:
                return 1 + int(rng() % 40);
        }
    };
    const int w = size(t.sourceW), h = size(t.sourceH);
    const int x = int(rng() % (t.destW + 10)) - 8, y = int(rng() % (t.destH + 4)) - 3;
    t.rect = {x, y, x + w, y + h};
    if (rng() % 3 == 0) std::swap(t.rect.left, t.rect.right);
    if (rng() % 3 == 0) std::swap(t.rect.top, t.rect.bottom);
    t.area = {int(rng() % 4), int(rng() % 2), t.destW - int(rng() % 4), t.destH + int(rng() % 2)};
    return t;
}

TEST(ExtendDifferential, EveryScaledCaseKeyMatchesTheOracleAtEveryLevel) {
    std::mt19937 rng(1906);
    std::set<int> reached;
    test::ProbeImages probe;
    for (const Combo& c : AllCombos()) {
        BlitCaseKey key;
        ASSERT_TRUE(SelectExtendCase(c.State(), probe[c.kind], c.trans, c.graph, &key));
        reached.insert(BlitCaseIndex(key));
        for (int i = 0; i < 4; ++i)
            if (!RunExtendTrial(c, RandomExtendTrial(rng), rng)) return;
    }
    // Every scaled key is reached, and has a loop at every level.
    for (int i = 0; i < kBlitCaseCount; ++i) {
        const BlitCaseKey key = BlitCaseFromIndex(i);
        EXPECT_EQ(reached.count(i) == 1, IsExtendCaseValid(key)) << i;
        for (int level = kBlitPlain; level <= GetBlitMaxLevel(); ++level)
            EXPECT_EQ(GetExtendFunction(level, key) != nullptr, IsExtendCaseValid(key)) << i;
    }
}

// The draws a game makes every frame at display scale 2, wide enough for
// the vector loops and the doubling of whole rows, clipped on an odd column
// and row so that the first samples are cut in half.
TEST(ExtendDifferential, DoubleSizeAtEveryLevel) {
    std::mt19937 rng(2);
    for (const Combo& c : AllCombos()) {
        if (c.param != 77 && c.param != 255) continue;
        const int x = rng() % 2 ? -3 : 0, y = rng() % 2 ? -1 : 0;
        ExtendTrial t{41, 5, 90, 12, {x, y, x + 82, y + 10}, {0, 0, 90, 12}};
        if (rng() % 4 == 0) std::swap(t.rect.left, t.rect.right);
        if (!RunExtendTrial(c, t, rng)) return;
    }
}

// Reductions to a half and a third, where a column's error term reaches 0
// exactly and the two steppings part: each loop must show the columns (and
// rows) of its own stepping, mirrored or not.
TEST(ExtendDifferential, ExactReductionsAtEveryLevel) {
    std::mt19937 rng(4);
    for (const Combo& c : AllCombos()) {
        for (int divisor : {2, 3}) {
            ExtendTrial t{12, 6, 16, 4, {1, 0, 1 + 12 / divisor, 6 / divisor}, {0, 0, 16, 4}};
            if (rng() % 2) std::swap(t.rect.left, t.rect.right);
            if (!RunExtendTrial(c, t, rng)) return;
        }
    }
}

// Rows wider than the loops keep on their stack.
TEST(ExtendDifferential, WideRows) {
    std::mt19937 rng(3);
    for (const Combo& c : AllCombos()) {
        if (c.param != 77 || c.mmx || c.bright) continue;
        ExtendTrial t{700, 2, 1500, 3, {-20, 0, 1480, 3}, {0, 0, 1500, 3}};
        if (!RunExtendTrial(c, t, rng)) return;
    }
}

}  // namespace
}  // namespace vorn
