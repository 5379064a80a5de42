// Every case key at every instruction-set level against the oracle, on
// random images at random, partly clipped places.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "media/softrender/blit_case.h"
#include "media/softrender/soft_render.h"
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

}  // namespace
}  // namespace vorn
