// Scaled draws refused, and draws that leave nothing to draw: in both the
// destination is untouched.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>

#include "media/softrender/soft_render.h"
#include "tests/media/softrender/blit_images.h"

namespace vorn {
namespace {

using test::DestImage;
using test::SourceImage;

// A consistent draw (a 4x3 32-bit source doubled into a 16x8 destination)
// that each case changes in one respect.
struct Draw {
    // The last argument is the key, 0 here. Run draws with trans set, so a source pixel of 0 would
    // be skipped.
    SourceImage source{4, 3, kMemImgXrgb32, false, false, 0};
    SourceImage graph{4, 3, kMemImgByte, false, false, 0};
    // Its 16.16 step into one pixel would be 0.
    SourceImage longSource{65537, 1, kMemImgXrgb32, false, false, 0};
    // 16x8 pixels; Untouched loops over exactly this size, so the two must change together.
    DestImage dest{16, 8};
    SoftDrawState state;
    Rect rect{1, 1, 9, 7};
    // These pointers refer to members of the same object, so a Draw is built in place and handed
    // on by reference; a copy would still point into the first one. They come after the members
    // they point at because members are initialised in order of declaration.
    const Rect* rectArg = &rect;
    const MemImg* graphArg = nullptr;
    MemImg* sourceArg = source.Image();
    MemImg* destArg = dest.Image();

    Draw() {
        // No pixel holds the key, so a draw that goes ahead is sure to change the destination.
        for (int v = 0; v < 3; ++v)
            for (int u = 0; u < 4; ++u) source.Set(u, v, 0x00112233);
        // Column 0 is enough: an unclipped draw into one column shows source pixel 0.
        longSource.Set(0, 0, 0x00112233);
        dest.Fill(0x00ABCDEF);
    }
    int Run() { return DrawMemImgExtend(state, destArg, sourceArg, rectArg, 1, graphArg); }
    bool Untouched() {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                if (dest.Get(x, y) != 0x00ABCDEF) return false;
        // The guard is checked too, so a write outside the pixels also counts as touching.
        return dest.Pixels().GuardIntact();
    }
};

// The change is applied to a fresh Draw before it runs; an empty one leaves the draw as it is.
struct Case {
    const char* name;
    int result;
    std::function<void(Draw&)> change;
};

// The first row is the control: it shows that the unchanged draw succeeds, so a refusal further
// down comes from the row's own change. Rows with kDrawDone must also alter the destination.
const Case kCases[] = {
    {"the consistent draw is drawn", kDrawDone, nullptr},
    {"palette destination", kDrawRefused, [](Draw& d) { d.dest.Image()->UsePalette = 1; }},
    {"palette destination at the source's size", kDrawRefused,
     [](Draw& d) {
         d.dest.Image()->UsePalette = 1;
         // 4x3, the source's own size and not mirrored, which takes the unscaled path; the refusal
         // has to hold there as well.
         d.rect = {1, 1, 5, 4};
     }},
    {"destination with alpha", kDrawRefused, [](Draw& d) { d.dest.Image()->UseAlpha = 1; }},
    {"destination of another format", kDrawRefused,
     [](Draw& d) { d.dest.Image()->FormatIndex = kMemImg565; }},
    {"destination of one-byte format", kDrawRefused,
     [](Draw& d) { d.dest.Image()->FormatIndex = kMemImgByte; }},
    {"no destination", kDrawRefused, [](Draw& d) { d.destArg = nullptr; }},
    {"no source", kDrawRefused, [](Draw& d) { d.sourceArg = nullptr; }},
    {"no rectangle", kDrawRefused, [](Draw& d) { d.rectArg = nullptr; }},
    {"width 32768 is drawn", kDrawDone, [](Draw& d) { d.rect = {0, 0, 32768, 6}; }},
    {"height 32768, mirrored, is drawn", kDrawDone, [](Draw& d) { d.rect = {0, 32767, 8, -1}; }},
    {"width 32767 is drawn", kDrawDone, [](Draw& d) { d.rect = {-32000, 0, 767, 6}; }},
    {"the whole coordinate range is drawn", kDrawDone,
     [](Draw& d) { d.rect = {INT_MIN, INT_MIN, INT_MAX, INT_MAX}; }},
    {"a source 65537 wide into one column", kDrawRefused,
     [](Draw& d) {
         d.sourceArg = d.longSource.Image();
         // One column in 16.16 is 65536, and 65536 / 65537 truncates to 0.
         d.rect = {1, 1, 2, 7};
     }},
    {"a source 65536 wide into one column is drawn", kDrawDone,
     [](Draw& d) {
         d.sourceArg = d.longSource.Image();
         // One pixel less gives 65536 / 65536 = 1, the smallest step that still advances.
         d.longSource.Image()->Width = 65536;
         d.rect = {1, 1, 2, 7};
     }},
    {"blend graph narrower than the source", kDrawRefused,
     [](Draw& d) {
         d.graphArg = d.graph.Image();
         // Source column 3 would have no graph byte. A graph larger than the source is accepted.
         d.graph.Image()->Width = 3;
     }},
    {"blend graph of another format", kDrawRefused,
     [](Draw& d) {
         d.graphArg = d.graph.Image();
         d.graph.Image()->FormatIndex = kMemImgXrgb32;
     }},
};

// Accepted draws that change no pixel. NothingToDraw calls the change without testing it, so each
// row needs one.
const Case kNothingDrawn[] = {
    {"zero width, any height", kDrawDone, [](Draw& d) { d.rect = {3, -100000, 3, 100000}; }},
    {"zero height", kDrawDone, [](Draw& d) { d.rect = {0, 2, 8, 2}; }},
    {"beyond the right edge near the end of int", kDrawDone,
     [](Draw& d) { d.rect = {INT_MAX - 10, 0, INT_MAX, 6}; }},
    {"before the left edge near the start of int", kDrawDone,
     [](Draw& d) { d.rect = {INT_MIN, 0, INT_MIN + 20, 6}; }},
    {"empty draw area", kDrawDone, [](Draw& d) { d.state.DrawArea = {5, 0, 5, 8}; }},
    {"blend mode 5", kDrawDone, [](Draw& d) { d.state.BlendMode = 5; }},
    {"blend mode -1", kDrawDone, [](Draw& d) { d.state.BlendMode = -1; }},
    {"alpha blend at 0", kDrawDone,
     [](Draw& d) {
         d.state.BlendMode = kBlendAlpha;
         // A weight of 0 leaves the destination as it was, so success is reported without a
         // visible change.
         d.state.BlendParam = 0;
     }},
    {"subtract at 0", kDrawDone,
     [](Draw& d) {
         d.state.BlendMode = kBlendSub;
         d.state.BlendParam = 0;
     }},
    {"the key everywhere", kDrawDone,
     [](Draw& d) {
         // Overwrites all twelve pixels with the key, which trans then skips.
         for (int v = 0; v < 3; ++v)
             for (int u = 0; u < 4; ++u) d.source.Set(u, v, 0);
     }},
};

TEST(DrawMemImgExtend, RefusedDrawsLeaveTheDestinationUntouched) {
    for (const Case& c : kCases) {
        Draw d;
        if (c.change) c.change(d);
        EXPECT_EQ(d.Run(), c.result) << c.name;
        // Checks both directions: a refused draw must change nothing, and an accepted one must
        // change something.
        EXPECT_EQ(d.Untouched(), c.result == kDrawRefused) << c.name;
    }
}

TEST(DrawMemImgExtend, NothingToDraw) {
    for (const Case& c : kNothingDrawn) {
        Draw d;
        c.change(d);
        EXPECT_EQ(d.Run(), c.result) << c.name;
        EXPECT_TRUE(d.Untouched()) << c.name;
    }
}

// Multiply does not use the parameter: drawn at 0.
TEST(DrawMemImgExtend, MultiplyAtParameterZeroDraws) {
    Draw d;
    d.state.BlendMode = kBlendMul;
    // Alpha blend and subtract draw nothing at 0, so a shortcut on the parameter must leave
    // multiply out.
    d.state.BlendParam = 0;
    EXPECT_EQ(d.Run(), kDrawDone);
    EXPECT_FALSE(d.Untouched());
}

}  // namespace
}  // namespace vorn
