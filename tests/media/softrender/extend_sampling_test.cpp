// Which source pixel each destination pixel of a scaled draw shows, pinned
// by hand for both steppings, on both axes and at every level.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "media/softrender/soft_render.h"
#include "tests/media/softrender/blit_images.h"
#include "tests/media/softrender/reference_extend.h"

namespace vorn {
namespace {

using test::DestImage;
using test::SourceImage;

// One axis: a source `source` pixels long drawn from `from` to `to` (to <
// from mirrors), seen through the draw area [areaLow, areaHigh) of a
// destination 16 pixels long; `shown` lists the source pixel of each visible
// destination pixel from areaLow on (-1: untouched).
struct Sampling {
    const char* name;
    int source, from, to, areaLow, areaHigh;
    bool stepB;
    std::vector<int> shown;
};

const Sampling kSamplings[] = {
    {"1:1 mirrored", 4, 4, 0, 0, 16, true, {3, 2, 1, 0, -1}},
    {"1:1 mirrored, A", 4, 4, 0, 0, 16, false, {3, 2, 1, 0, -1}},
    {"2:1", 3, 0, 6, 0, 16, true, {0, 0, 1, 1, 2, 2, -1}},
    {"2:1, A", 3, 0, 6, 0, 16, false, {0, 0, 1, 1, 2, 2, -1}},
    {"2:1 clipped on an odd column", 3, -1, 5, 0, 16, false, {0, 1, 1, 2, 2, -1}},
    {"1:2", 8, 0, 4, 0, 16, false, {0, 2, 4, 6, -1}},
    {"1:2, B", 8, 0, 4, 0, 16, true, {0, 1, 3, 5, -1}},
    {"1:2, B clipped on the left", 8, -1, 3, 0, 16, true, {2, 3, 5, -1}},
    {"1:2, A clipped on the left", 8, -1, 3, 0, 16, false, {2, 4, 6, -1}},
    {"3:1", 2, 0, 6, 0, 16, false, {0, 0, 0, 1, 1, 1, -1}},
    {"5:3", 3, 0, 5, 0, 16, true, {0, 0, 1, 1, 2, -1}},
    {"3:5", 5, 0, 3, 0, 16, true, {0, 1, 3, -1}},
    {"2:3", 3, 0, 2, 0, 16, false, {0, 1, -1}},
    {"mirrored 2:1 from a 2-pixel source", 2, 10, 6, 6, 16, true, {1, 1, 0, 0, -1}},
    {"3:1 with 5 pixels clipped on the left", 4, -5, 7, 0, 16, false, {1, 2, 2, 2, 3, 3, 3, -1}},
    {"2:1 clipped on the right", 4, 0, 8, 0, 5, true, {0, 0, 1, 1, 2}},
    {"2:1 clipped on both sides", 4, 0, 8, 3, 6, false, {1, 2, 2}},
    {"mirrored 2:1 clipped on the left", 4, 8, 0, 3, 16, true, {2, 1, 1, 0, 0, -1}},
    {"mirrored 1:2 clipped on the right", 8, 4, 0, 0, 3, true, {7, 6, 4}},
    {"wholly clipped away", 4, 0, 8, 8, 16, true, {-1, -1}},
    // Sources and rectangles of 32768 pixels and more.
    {"40000 at its own size, its far end", 40000, -39990, 10, 0, 16, true,
     {39990, 39991, 39992, 39993, 39994, 39995, 39996, 39997, 39998, 39999, -1}},
    {"40000 mirrored at its own size", 40000, 10, -39990, 0, 16, false,
     {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1}},
    {"40000 halved, its far end", 40000, -19995, 5, 0, 16, false,
     {39990, 39992, 39994, 39996, 39998, -1}},
    {"40000 halved, its far end, B", 40000, -19995, 5, 0, 16, true,
     {39990, 39991, 39993, 39995, 39997, -1}},
    {"4 stretched to 40000", 4, -19995, 20005, 0, 16, false,
     {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
    {"4 stretched to 40000, B", 4, -19995, 20005, 0, 16, true,
     {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
};

// Draws source pixels 0..n-1 (their own index as colour) along one axis and
// reads back the index each destination pixel shows. A plain copy steps B,
// an opaque source with alpha channel (32-bit, or 565 with its alpha byte)
// A.
std::vector<int> Draw(const Sampling& s, bool vertical, int level, int format) {
    const bool colour = s.stepB;
    const bool wide = format == kMemImgXrgb32;
    // A key no pixel holds: every sample is drawn.
    SourceImage source(vertical ? 1 : s.source, vertical ? s.source : 1, format, false, !colour,
                       0xFFFF);
    for (int i = 0; i < s.source; ++i)
        source.Set(vertical ? 0 : i, vertical ? i : 0,
                   (wide     ? 0xFF000000u
                    : colour ? 0u
                             : 0x00FF0000u) |
                       uint32_t(i));
    DestImage dest(vertical ? 1 : 16, vertical ? 16 : 1, format);
    const uint32_t untouched = wide ? 0x00ABCDEF : 0xCDEF;
    dest.Fill(untouched);
    SoftDrawState state;
    state.DrawArea = vertical ? Rect{0, s.areaLow, 1, s.areaHigh} : Rect{s.areaLow, 0, s.areaHigh, 1};
    const Rect rect = vertical ? Rect{0, s.from, 1, s.to} : Rect{s.from, 0, s.to, 1};
    SetBlitLevel(level);
    EXPECT_EQ(DrawMemImgExtend(state, dest.Image(), source.Image(), &rect, 1, nullptr), kDrawDone);
    SetBlitLevel(GetBlitMaxLevel());
    EXPECT_TRUE(dest.Pixels().GuardIntact());
    std::vector<int> shown;
    for (int i = s.areaLow; i < s.areaLow + int(s.shown.size()); ++i) {
        const uint32_t v = dest.Get(vertical ? 0 : i, vertical ? i : 0);
        shown.push_back(v == untouched ? -1 : int(v & (wide ? 0xFFFFFFu : 0xFFFFu)));
    }
    return shown;
}

TEST(ExtendSampling, SequencesOnBothAxesAtEveryLevel) {
    for (const Sampling& s : kSamplings)
        for (int format : {kMemImgXrgb32, kMemImg565})
            for (bool vertical : {false, true})
                for (int level = kBlitPlain; level <= GetBlitMaxLevel(); ++level)
                    EXPECT_EQ(Draw(s, vertical, level, format), s.shown)
                        << s.name << (vertical ? " (rows)" : " (columns)") << " level " << level
                        << (format == kMemImg565 ? " 565" : " 32-bit");
}

// The oracle's closed form agrees with the same table.
TEST(ExtendSampling, OracleAgreesWithTheTable) {
    for (const Sampling& s : kSamplings) {
        const int low = std::min(s.from, s.to), high = std::max(s.from, s.to);
        const int first = std::max(low, s.areaLow), last = std::min(high, s.areaHigh);
        if (last <= first) continue;
        std::vector<int> samples =
            test::ReferenceSamples(high - low, s.source, first - low, last - first, s.stepB);
        if (s.from > s.to)
            for (int& v : samples) v = s.source - 1 - v;
        std::vector<int> expected(s.shown.begin() + (first - s.areaLow),
                                  s.shown.begin() + (first - s.areaLow) + (last - first));
        EXPECT_EQ(samples, expected) << s.name;
    }
}

}  // namespace
}  // namespace vorn
