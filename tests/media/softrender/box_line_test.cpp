// Filled boxes, lines and box outlines: the colour rules against a
// per-channel oracle, the worked values, the line stepping and clipping, and
// the box entries through a stand-in of the graphics layer.
#include "media/softrender/box_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "media/softrender/word_ops.h"
#include "tests/media/image/pixel_canvas.h"
#include "tests/media/softrender/blit_images.h"
#include "tests/media/softrender/reference_blit.h"

namespace vorn {
namespace {

using test::DestImage;
using test::SourceImage;

// The colour rules channel by channel: widths 8 (32-bit) or 5, 6, 5.
uint32_t ReferenceColourRule(bool wide, int mode, int p, uint32_t bright, uint32_t colour,
                             uint32_t d, bool* drawn) {
    *drawn = false;
    // Mode 4 ignores the parameter, so a parameter of 0 only stops modes 1 to 3. The early return
    // matters for mode 3: subtracting a zero colour still changes pixels there, while a zero
    // parameter must leave them as they are.
    if (mode < 0 || mode > 4 || (mode >= 1 && mode <= 3 && p == 0)) return d;
    *drawn = true;
    // Full weight has to become a plain copy here, because the 32-bit blend below divides by 256:
    // colour 255 over 0 at 255 would give 65025 >> 8 = 254.
    if (mode == 1 && p == 255) mode = 0;
    // Index 0 is the lowest channel (blue), then green, then red, in both formats.
    const int shift[3] = {0, wide ? 8 : 5, wide ? 16 : 11};
    const int width[3] = {wide ? 8 : 5, wide ? 8 : 6, wide ? 8 : 5};
    auto ch = [&](uint32_t v, int c) { return (v >> shift[c]) & ((1u << width[c]) - 1); };
    uint32_t c = wide ? colour : colour & 0xFFFF;
    // White is skipped rather than multiplied, since 255 * 255 >> 8 is 254 and would darken the
    // colour. The top byte of the brightness takes no part in the choice.
    if ((bright & 0xFFFFFF) != 0xFFFFFF) {
        uint32_t out = wide ? c & 0xFF000000u : 0;
        // Brightness stays 8 bits a channel even when the colour has 5 or 6, so the shift is 8 for
        // both formats. With 0xFFFFFE, white's blue becomes 255 * 254 >> 8 = 253.
        for (int i = 0; i < 3; ++i)
            out |= ((ch(c, i) * ((bright >> (8 * i)) & 0xFF)) >> 8) << shift[i];
        c = out;
    }
    if (mode == 0) return c;
    // In 32-bit images the blend and the multiply keep the destination's top byte, unlike the
    // plain copy, which stores the colour's own.
    uint32_t out = wide ? d & 0xFF000000u : 0, k = 0;
    for (int i = 0; i < 3; ++i) {
        const int ci = int(ch(c, i)), di = int(ch(d, i));
        int r = 0;
        // The two formats round differently when the colour is darker than the destination. The
        // 32-bit shift rounds down: 255 towards 0 at 128 gives 32640 >> 8 = 127. The 565 division
        // truncates towards zero: 31 towards 0 gives 31 - 15 = 16, while 0 towards 31 gives 15.
        if (mode == 1) r = wide ? (di * 256 + (ci - di) * p) >> 8 : di + p * (ci - di) / 255;
        if (mode == 4) r = (di * ci) >> width[i];
        out |= uint32_t(r) << shift[i];
        // The colour scaled by the parameter, which modes 2 and 3 then add or subtract as a whole
        // word.
        k |= uint32_t(p * ci / 255) << shift[i];
    }
    // Whole-word arithmetic is used because a channel's overflow can reach its neighbour: 0x01
    // plus 0xFF gives 0x01FF, with blue saturated and green's low bit set. Independent channel
    // sums would miss that.
    if (mode == 2) return wide ? PackedAddLowBits32(d, k) : test::RefAdd565(d, k, true);
    if (mode == 3) return wide ? PackedSub32(d, k) : test::RefSub565(d, k);
    return out;
}

// DrawArea keeps its default, which the callers here rely on not to clip: the plain fill test
// expects pixels drawn up to column 2099.
SoftDrawState State(int mode, int param, uint32_t bright = 0xFFFFFF) {
    SoftDrawState s;
    s.BlendMode = mode;
    s.BlendParam = param;
    s.Bright = bright;
    return s;
}

TEST(FillBoxMemImg, EveryRuleMatchesTheOracle) {
    std::mt19937 rng(109);
    // Mode 5 is included on purpose: the oracle returns the old pixel for it, yet the fill must
    // still report kDrawDone.
    for (int format : {kMemImgXrgb32, kMemImg565})
        for (int mode = 0; mode <= 5; ++mode)
            for (int param : {0, 1, 100, 128, 254, 255})
                for (uint32_t bright : {0xFFFFFFu, 0x808080u, 0xFFFFFEu, 0x13579Bu}) {
                    const bool wide = format == kMemImgXrgb32;
                    const uint32_t colour = wide ? rng() : rng() & 0xFFFF;
                    DestImage dest(13, 3, format);
                    std::vector<uint32_t> start;
                    for (int y = 0; y < 3; ++y)
                        for (int x = 0; x < 13; ++x) {
                            start.push_back(wide ? rng() : rng() & 0xFFFF);
                            dest.Pixels().Set(x, y, start.back());
                        }
                    SoftDrawState state = State(mode, param, bright);
                    state.DrawArea = {1, 0, 12, 3};
                    // In order, the corners mean columns 2 to 10 and rows 0 to 1. The draw area
                    // contains that box, so this test is about corner order and colour, not
                    // clipping.
                    const Rect box{11, 2, 2, 0};  // reversed corners
                    ASSERT_EQ(FillBoxMemImg(state, dest.Image(), &box, colour), kDrawDone);
                    ASSERT_TRUE(dest.Pixels().GuardIntact());
                    for (int y = 0; y < 3; ++y)
                        for (int x = 0; x < 13; ++x) {
                            const uint32_t d = start[size_t(y * 13 + x)];
                            bool drawn;
                            uint32_t want =
                                ReferenceColourRule(wide, mode, param, bright, colour, d, &drawn);
                            // The smaller corner is inside the box and the larger one is outside,
                            // so column 11 and row 2 must keep their first content.
                            if (x < 2 || x >= 11 || y >= 2) want = d;
                            ASSERT_EQ(dest.Get(x, y), want)
                                << "format " << format << " mode " << mode << " param " << param
                                << std::hex << " bright " << bright << " colour " << colour
                                << " at " << std::dec << x << "," << y;
                        }
                }
}

// The plain fill at every level, over runs on both sides of each loop's
// bounds (a vector's width, a string store's start, odd tails) and of any
// alignment: rows with gaps one run each, rows without gaps one run in all.
TEST(FillBoxMemImg, PlainFillIsTheSameAtEveryLevel) {
    struct Box {
        int width, height, left, right;
    };
    // The runs are 37, 33, 1097, 1026 and 2097 pixels long, each shorter than its row, so the fill
    // can't join the rows.
    const Box gapped[] = {{40, 3, 1, 38}, {40, 2, 3, 36}, {1100, 3, 2, 1099}, {1100, 2, 5, 1031},
                         {2100, 2, 3, 2100}};
    // With no gaps the rows join into runs of 51, 1023, 1024, 1025, 2049 and 2700 pixels.
    const std::pair<int, int> whole[] = {{17, 3}, {33, 31}, {64, 16}, {1025, 1}, {2049, 1}, {300, 9}};
    for (int level = kBlitPlain; level <= GetBlitMaxLevel(); ++level) {
        // The level is shared state outside the draw call, so it stays in force until it is set
        // again, as is done after the loop.
        SetBlitLevel(level);
        for (int format : {kMemImgXrgb32, kMemImg565}) {
            // The bytes of each colour all differ, so a store that starts at the wrong byte of a
            // pixel shows up.
            const uint32_t colour = format == kMemImgXrgb32 ? 0xAB123456u : 0x9A5Cu;
            const int bytes = format == kMemImgXrgb32 ? 4 : 2;
            SCOPED_TRACE("level " + std::to_string(level) + " format " + std::to_string(format));
            for (const Box& b : gapped) {
                DestImage dest(b.width, b.height, format);
                dest.Fill(7);
                const Rect box{b.left, 0, b.right, b.height};
                ASSERT_EQ(FillBoxMemImg(State(0, 0), dest.Image(), &box, colour), kDrawDone);
                for (int y = 0; y < b.height; ++y)
                    for (int x = 0; x < b.width; ++x)
                        ASSERT_EQ(dest.Get(x, y), x >= b.left && x < b.right ? colour : 7u)
                            << b.width << " wide, at " << x << "," << y;
                EXPECT_TRUE(dest.Pixels().GuardIntact());
            }
            for (auto [w, h] : whole) {
                // Rows exactly as long as the image, inside a guard of a few bytes.
                const size_t size = size_t(w) * size_t(h) * size_t(bytes);
                // Eight guard bytes stand on each side of the pixels. The pitch is exactly w *
                // bytes, so there is no room between rows to hide a stray write.
                std::vector<uint8_t> buffer(size + 16, test::kGuard);
                MemImg image;
                test::InitMemImg(&image, buffer.data() + 8, w, h, w * bytes, format, false, false, 0);
                // A null box means the whole image.
                ASSERT_EQ(FillBoxMemImg(State(0, 0), &image, nullptr, colour), kDrawDone);
                for (size_t i = 0; i < buffer.size(); ++i) {
                    const bool inside = i >= 8 && i < 8 + size;
                    // Pixels are checked byte by byte, lowest byte first: 0x9A5C must appear as
                    // 0x5C, 0x9A.
                    const uint8_t want =
                        inside ? uint8_t(colour >> (8 * ((i - 8) % size_t(bytes)))) : test::kGuard;
                    ASSERT_EQ(buffer[i], want) << w << " x " << h << ", byte " << i;
                }
            }
        }
    }
    SetBlitLevel(GetBlitMaxLevel());
}

TEST(FillBoxMemImg, WorkedValues) {
    struct Case {
        const char* name;
        int format, mode, param;
        // The image holds d before the fill and expected after it. Adding 0x80 to 0x80 saturates
        // each channel and carries one upwards, and red's carry shows as 0x01 in the top byte.
        // Subtracting zero adds one to green and red but not to blue, so 0x102030 becomes
        // 0x112130.
        uint32_t bright, colour, d, expected;
    } cases[] = {
        {"alpha 128 up", kMemImgXrgb32, 1, 128, 0xFFFFFF, 0xFF, 0x00, 127},
        {"alpha 128 down", kMemImgXrgb32, 1, 128, 0xFFFFFF, 0x00, 0xFF, 127},
        {"565 alpha 128 up", kMemImg565, 1, 128, 0xFFFFFF, 31, 0, 15},
        {"565 alpha 128 down", kMemImg565, 1, 128, 0xFFFFFF, 0, 31, 16},
        {"bright divides by 256", kMemImgXrgb32, 0, 0, 0xFFFFFE, 0x00FFFFFF, 0, 0x00FEFEFD},
        {"plain fill stores the top byte", kMemImgXrgb32, 0, 0, 0xFFFFFF, 0xAB123456, 0,
         0xAB123456},
        {"blue carry sets green's low bit", kMemImgXrgb32, 2, 255, 0xFFFFFF, 0xFF, 0x01, 0x01FF},
        {"all channels overflow", kMemImgXrgb32, 2, 255, 0xFFFFFF, 0x808080, 0x808080, 0x01FFFFFF},
        {"subtract of nothing", kMemImgXrgb32, 3, 255, 0xFFFFFF, 0, 0x00102030, 0x00112130},
        {"565 subtract of nothing", kMemImg565, 3, 255, 0xFFFFFF, 0, 0, 0x0800},
        {"565 green saturated", kMemImg565, 2, 255, 0xFFFFFF, 1 << 5, 63 << 5, 63 << 5},
        {"multiply at parameter 0", kMemImgXrgb32, 4, 0, 0xFFFFFF, 0x80, 0xAA000080, 0xAA000040},
        {"mode 5 draws nothing", kMemImgXrgb32, 5, 100, 0xFFFFFF, 0xFFFFFF, 0x1234, 0x1234},
        {"alpha 0 draws nothing", kMemImg565, 1, 0, 0xFFFFFF, 0xFFFF, 0x1234, 0x1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int w : {1, 2, 7}) {  // single 16-bit stores and pairs
            DestImage dest(w, 1, c.format);
            dest.Fill(c.d);
            ASSERT_EQ(
                FillBoxMemImg(State(c.mode, c.param, c.bright), dest.Image(), nullptr, c.colour),
                kDrawDone);
            EXPECT_TRUE(dest.Pixels().GuardIntact());
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(dest.Get(x, 0), c.expected) << std::hex << dest.Get(x, 0);
        }
    }
}

TEST(FillBoxMemImg, RefusedAndEmpty) {
    SourceImage palette(4, 4, kMemImg565, true, false, 0);
    SourceImage alpha(4, 4, kMemImgXrgb32, false, true, 0);
    SourceImage byte(4, 4, kMemImgByte, false, false, 0);
    // The fill passes over palette and alpha images with 1; the line refuses them.
    const struct {
        MemImg* image;
        int fill;
    } cases[] = {{palette.Image(), kFillSkipped},
                 {alpha.Image(), kFillSkipped},
                 {byte.Image(), kDrawRefused},
                 {nullptr, kDrawRefused}};
    for (const auto& c : cases) {
        EXPECT_EQ(FillBoxMemImg(State(0, 0), c.image, nullptr, 0xFFFFFFFF), c.fill);
        // The line runs along the diagonal, which is where the loop below looks for stray pixels.
        EXPECT_EQ(DrawLineMemImg(State(0, 0), c.image, 0, 0, 3, 3, 0xFFFFFFFF), kDrawRefused);
    }
    for (int y = 0; y < 4; ++y) {
        // Palette pixels take one byte and alpha pixels four, hence the different offsets for
        // column y.
        EXPECT_EQ(palette.Row(y)[y], 0);
        EXPECT_EQ(alpha.Row(y)[4 * y], 0);
    }
    DestImage dest(4, 4);
    SoftDrawState state = State(0, 0);
    // Left equals right. An empty area counts as success with nothing drawn, not as a refusal,
    // even for a vertical line placed exactly on that edge.
    state.DrawArea = {2, 0, 2, 4};  // empty
    EXPECT_EQ(FillBoxMemImg(state, dest.Image(), nullptr, 0xFFFFFFFF), kDrawDone);
    EXPECT_EQ(DrawLineMemImg(state, dest.Image(), 0, 1, 4, 1, 0xFFFFFFFF), kDrawDone);
    EXPECT_EQ(DrawLineMemImg(state, dest.Image(), 2, 0, 2, 4, 0xFFFFFFFF), kDrawDone);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.Get(x, y), 0u) << x << "," << y;
    EXPECT_TRUE(dest.Pixels().GuardIntact());
}

using Points = std::vector<std::pair<int, int>>;

// The pixels a line writes, in no order, found by drawing white on black.
Points LinePixels(const Rect& area, int x1, int y1, int x2, int y2, int w = 120, int h = 60) {
    // The scan below takes any nonzero pixel as drawn, so the image must start out as zeros.
    DestImage dest(w, h);
    SoftDrawState state = State(0, 0);
    state.DrawArea = area;
    EXPECT_EQ(DrawLineMemImg(state, dest.Image(), x1, y1, x2, y2, 1), kDrawDone);
    EXPECT_TRUE(dest.Pixels().GuardIntact());
    Points out;
    // Scanning row by row returns the points sorted by y, then x, whichever way the line was
    // drawn. That lets callers compare them directly with Row().
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dest.Get(x, y)) {
                EXPECT_TRUE(x >= area.left && x < area.right && y >= area.top && y < area.bottom)
                    << x << "," << y;
                out.push_back({x, y});
            }
    return out;
}

Points Row(int y, int from, int to) {
    Points p;
    for (int x = from; x < to; ++x) p.push_back({x, y});
    return p;
}

TEST(DrawLineMemImg, SteppingAndClipping) {
    const Rect all{0, 0, 120, 60}, area{0, 0, 100, 50};
    // The first point is drawn and the last is not: 10 to 20 covers 10 to 19, the reverse covers
    // 11 to 20, and a line of no length draws nothing.
    EXPECT_EQ(LinePixels(all, 10, 5, 20, 5), Row(5, 10, 20));
    EXPECT_EQ(LinePixels(all, 20, 5, 10, 5), Row(5, 11, 21));
    EXPECT_EQ(LinePixels(all, 7, 7, 7, 7), Points{});
    // At column 0 the exact height is 3 + 18.5 = 21.5, and it rises by less than 0.02 across the
    // area, so the whole clipped line falls in row 21. Clipping must not lose the slope of the far
    // end points.
    EXPECT_EQ(LinePixels(area, -100000, 3, 100000, 40), Row(21, 0, 100));
    // Points on this line have x + y = 15, so it passes outside an area that starts at (10, 10).
    // The expected result is still one pixel, the area's corner.
    EXPECT_EQ(LinePixels({10, 10, 100, 50}, 0, 15, 15, 0), (Points{{10, 10}}));
    const Points diagonal = LinePixels(area, 0, 0, 99, 49);
    const std::set<std::pair<int, int>> set(diagonal.begin(), diagonal.end());
    // One pixel for each column from 0 to 98. Heights are cut down to whole rows: column 2 is at
    // 0.99 and stays in row 0, column 3 is at 1.48 and falls in row 1.
    EXPECT_EQ(set.size(), 99u);
    for (auto p : {std::pair{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {98, 48}})
        EXPECT_TRUE(set.count(p)) << p.first << "," << p.second;
    EXPECT_FALSE(set.count({99, 49}));
}

// Random lines far outside and across the area never write outside it.
TEST(DrawLineMemImg, StaysInsideTheDrawArea) {
    std::mt19937 rng(5);
    for (int i = 0; i < 1000; ++i) {
        // Left and top stay below 30 and 20, right and bottom start there, so the area is never
        // empty and fits the 120 x 60 image.
        const Rect area{int(rng() % 30), int(rng() % 20), 30 + int(rng() % 90),
                        20 + int(rng() % 40)};
        auto coord = [&](int span) {
            // One coordinate in eight may be any int, to strain the clipping arithmetic. The
            // others run from -span to 2 * span - 1, so many lines cross the area.
            return rng() % 8 == 0 ? int(rng()) : int(rng() % uint32_t(3 * span)) - span;
        };
        // The returned points aren't needed, because LinePixels itself checks the area and the
        // guard band.
        LinePixels(area, coord(120), coord(60), coord(120), coord(60));
        if (HasFailure()) return;
    }
}

TEST(DrawLinesMemImg, EachRecordInOrder) {
    DestImage dest(8, 2, kMemImg565);
    const LineRecord lines[] = {
        {0, 0, 8, 0, 0x0001, 0}, {0, 0, 4, 0, 0x0002, 0}, {0, 1, 2, 1, 5, 0}};
    // At parameter 255 the colours add in full, so overlapping lines leave a sum: pixel (0, 0)
    // gets 1 + 2 = 3, while (5, 0) lies beyond the second line and keeps 1.
    SoftDrawState add = State(2, 255);
    EXPECT_EQ(DrawLinesMemImg(add, dest.Image(), lines, 3), kDrawDone);
    EXPECT_EQ(dest.Get(0, 0), 3u);
    EXPECT_EQ(dest.Get(5, 0), 1u);
    EXPECT_EQ(dest.Get(1, 1), 5u);
    // A count of zero or less is a success that draws nothing; another pass of the adding lines
    // would have raised pixel (0, 0) above 3.
    EXPECT_EQ(DrawLinesMemImg(add, dest.Image(), lines, 0), kDrawDone);
    EXPECT_EQ(DrawLinesMemImg(add, dest.Image(), lines, -1), kDrawDone);
    EXPECT_EQ(dest.Get(0, 0), 3u);
}

}  // namespace
}  // namespace vorn
