// The rows, spans and texel positions of the triangle walk, pinned on worked
// triangles, and the pixels a drawn triangle reaches.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "media/softrender/transform.h"
#include "tests/media/softrender/blit_images.h"

namespace vorn {
namespace {

using test::DestImage;
using test::SourceImage;

constexpr Rect kWide{-10000, -10000, 10000, 10000};

struct Row {
    int y, first, last;  // inclusive
    bool operator==(const Row&) const = default;
};

std::vector<TexelSpan> Spans(const TriangleVertex (&v)[3], const Rect& area = kWide) {
    std::vector<TexelSpan> spans;
    EXPECT_EQ(WalkTriangle(
                  area, v,
                  [](void* c, const TexelSpan& s) {
                      static_cast<std::vector<TexelSpan>*>(c)->push_back(s);
                  },
                  &spans),
              kDrawDone);
    return spans;
}

std::vector<Row> Rows(const TriangleVertex (&v)[3]) {
    std::vector<Row> rows;
    for (const TexelSpan& s : Spans(v)) rows.push_back({s.y, s.x0, s.x0 + s.count - 1});
    return rows;
}

// The pixels of each row whose texel passes the bounds test of a w x h source.
std::vector<Row> DrawnRows(const TriangleVertex (&v)[3], int w, int h) {
    std::vector<Row> rows;
    for (const TexelSpan& s : Spans(v)) {
        int first = -1, last = -1;
        for (int i = 0; i < s.count; ++i) {
            const uint32_t u = s.u + uint32_t(i) * uint32_t(s.du);
            const uint32_t t = s.v + uint32_t(i) * uint32_t(s.dv);
            if (u < uint32_t(w) << 18 && t < uint32_t(h) << 18) {
                if (first < 0) first = s.x0 + i;
                last = s.x0 + i;
            }
        }
        if (first >= 0) rows.push_back({s.y, first, last});
    }
    return rows;
}

TEST(TriangleWalk, RightTriangleDrawsBothEndsOfEachRowAndNotTheBottomRow) {
    const TriangleVertex v[3] = {{0, 0, 0, 0}, {4, 0, 4, 0}, {0, 4, 0, 4}};
    EXPECT_EQ(Rows(v), (std::vector<Row>{{0, 0, 4}, {1, 0, 3}, {2, 0, 2}, {3, 0, 1}}));
    // Texels equal to the positions: (4, 0) falls off a 4x4 source.
    EXPECT_EQ(DrawnRows(v, 4, 4), (std::vector<Row>{{0, 0, 3}, {1, 0, 3}, {2, 0, 2}, {3, 0, 1}}));
    for (const TexelSpan& s : Spans(v)) {
        EXPECT_EQ(s.u, uint32_t(s.x0) << 18);
        EXPECT_EQ(s.v, uint32_t(s.y) << 18);
        EXPECT_EQ(s.du, 1 << 18);
        EXPECT_EQ(s.dv, 0);
    }
}

TEST(TriangleWalk, WorkedTriangleWithTheMiddleVertexOnTheRight) {
    const TriangleVertex v[3] = {{2, 1, 0, 0}, {12, 4, 16, 0}, {5, 11, 0, 16}};
    EXPECT_EQ(Rows(v), (std::vector<Row>{{1, 2, 2},
                                         {2, 2, 5},
                                         {3, 3, 9},
                                         {4, 3, 12},
                                         {5, 3, 11},
                                         {6, 3, 10},
                                         {7, 4, 9},
                                         {8, 4, 8},
                                         {9, 4, 7},
                                         {10, 5, 6}}));
    EXPECT_EQ(DrawnRows(v, 17, 17), (std::vector<Row>{{1, 2, 2},
                                                      {2, 3, 5},
                                                      {3, 3, 8},
                                                      {4, 3, 12},
                                                      {5, 4, 11},
                                                      {6, 4, 10},
                                                      {7, 4, 9},
                                                      {8, 5, 8},
                                                      {9, 5, 7},
                                                      {10, 5, 6}}));
    const std::vector<TexelSpan> spans = Spans(v);
    EXPECT_EQ(spans[0].du, 460912);  // 160 * 2^18 / 91, truncated
    EXPECT_EQ(spans[0].dv, -138273);
    // Pixel (6, 5): four steps of dudy (-138273) down and four of dudx right.
    const TexelSpan& row5 = spans[4];
    ASSERT_EQ(row5.y, 5);
    const uint32_t u = row5.u + uint32_t(6 - row5.x0) * uint32_t(row5.du);
    const uint32_t t = row5.v + uint32_t(6 - row5.x0) * uint32_t(row5.dv);
    EXPECT_EQ(u, 1290556u);
    EXPECT_EQ(t, 1290556u);
    EXPECT_EQ(u >> 18, 4u);
}

TEST(TriangleWalk, DegenerateTrianglesDrawNothing) {
    const TriangleVertex cases[][3] = {
        {{0, 0, 0, 0}, {2, 2, 1, 1}, {5, 5, 3, 3}},  // collinear
        {{1, 1, 0, 0}, {1, 1, 4, 0}, {6, 3, 0, 4}},  // two equal vertices
        {{0, 3, 0, 0}, {5, 3, 4, 0}, {9, 3, 0, 4}},  // one row
    };
    for (const auto& v : cases) EXPECT_TRUE(Spans(v).empty());
}

TEST(TriangleWalk, VertexOrderAndWindingDoNotMatter) {
    const TriangleVertex a{2, 1, 0, 0}, b{12, 4, 16, 0}, c{5, 11, 0, 16};
    const TriangleVertex orders[][3] = {{a, b, c}, {a, c, b}, {b, a, c},
                                        {b, c, a}, {c, a, b}, {c, b, a}};
    const std::vector<TexelSpan> first = Spans(orders[0]);
    for (const auto& v : orders) {
        const std::vector<TexelSpan> spans = Spans(v);
        ASSERT_EQ(spans.size(), first.size());
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].y, first[i].y);
            EXPECT_EQ(spans[i].x0, first[i].x0);
            EXPECT_EQ(spans[i].count, first[i].count);
            EXPECT_EQ(spans[i].u, first[i].u);  // three different x: the same reference
            EXPECT_EQ(spans[i].v, first[i].v);
        }
    }
}

TEST(TriangleWalk, TopAboveRowZeroRepeatsTheTurningRow) {
    // Middle vertex on the left: rows 0, 1, 2, then row 2 again, 3 and 4.
    const TriangleVertex v[3] = {{0, -1, 0, 0}, {-4, 2, 0, 4}, {4, 5, 4, 4}};
    std::vector<int> ys;
    for (const TexelSpan& s : Spans(v)) ys.push_back(s.y);
    EXPECT_EQ(ys, (std::vector<int>{0, 1, 2, 2, 3, 4}));
    // A top vertex at y = -1 alone starts on row 0, not -1.
    const TriangleVertex w[3] = {{0, -1, 0, 0}, {6, -1, 4, 0}, {0, 3, 0, 4}};
    EXPECT_EQ(Spans(w).front().y, 0);
}

TEST(TriangleWalk, MiddleVertexSideAndTheLowerRightSegment) {
    // (2, 4) lies left of the long edge from (0, 0) to (6, 8).
    const TriangleVertex left[3] = {{0, 0, 0, 0}, {2, 4, 0, 0}, {6, 8, 0, 0}};
    const std::vector<Row> l = Rows(left);
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[4], (Row{4, 2, 3}));  // the left edge starts at its vertex
    // (6, 4) lies on the right; the lower right segment starts one unit right
    // of x = 6 and heads for (6, 8): its step truncates to 0, so the column stays 6.
    const TriangleVertex right[3] = {{0, 0, 0, 0}, {6, 4, 0, 0}, {6, 8, 0, 0}};
    const std::vector<Row> r = Rows(right);
    ASSERT_EQ(r.size(), 8u);
    for (int y = 4; y < 8; ++y) EXPECT_EQ(r[y].last, 6) << y;
    EXPECT_EQ(r[3], (Row{3, 2, 5}));  // 0.5 + 3 * 1.5 on the upper right segment
}

TEST(TriangleWalk, ClippedSpansStartAtTheClippedColumnsTexel) {
    const TriangleVertex v[3] = {{0, 0, 0, 0}, {8, 0, 8, 0}, {0, 8, 0, 8}};
    const std::vector<TexelSpan> spans = Spans(v, Rect{3, 2, 6, 5});
    ASSERT_EQ(spans.size(), 3u);  // rows 2..4
    for (const TexelSpan& s : spans) {
        EXPECT_EQ(s.x0, 3);
        EXPECT_EQ(s.u, 3u << 18);
        EXPECT_EQ(s.v, uint32_t(s.y) << 18);
        EXPECT_LE(s.x0 + s.count, 6);
    }
    EXPECT_EQ(spans[2].count, 2);  // row 4 ends at column 4
    // A triangle taller than the area: the rows inside keep their edges.
    const std::vector<TexelSpan> tall = Spans(v, Rect{0, 6, 20, 7});
    ASSERT_EQ(tall.size(), 1u);
    EXPECT_EQ(tall[0].count, 3);  // row 6: columns 0..2
}

TEST(TriangleWalk, CoordinatesBeyondTheFixedPointRangeAreRefused) {
    const TriangleVertex cases[][3] = {
        {{0, 0, 0, 0}, {8192, 0, 4, 0}, {0, 4, 0, 4}},
        {{-8192, 0, 0, 0}, {4, 0, 4, 0}, {0, 4, 0, 4}},
        {{-5000, 0, 0, 0}, {5000, 0, 4, 0}, {0, 4, 0, 4}},  // each fits, the difference not
        {{0, 0, 0, 0}, {4, 0, 9000, 0}, {0, 4, 0, 4}},
        {{0, 0, 0, -4096}, {4, 0, 4, 4096}, {0, 4, 0, 4}},
    };
    for (const auto& v : cases) {
        int called = 0;
        EXPECT_EQ(
            WalkTriangle(
                kWide, v, [](void* c, const TexelSpan&) { ++*static_cast<int*>(c); }, &called),
            kDrawRefused);
        EXPECT_EQ(called, 0);
    }
}

// Texel positions running off the source leave those pixels alone.
TEST(TriangleDraw, TexelsOffTheSourceAreNotDrawn) {
    SourceImage source(4, 4, kMemImgXrgb32, false, false, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) source.Set(x, y, 0x100 * uint32_t(y) + uint32_t(x));
    DestImage dest(8, 8);
    dest.Fill(0xDEADBEEF);
    SoftDrawState state;
    // u from -1 at column 0 to 5 at column 6.
    const TriangleVertex v[3] = {{0, 0, -1, 0}, {6, 0, 5, 0}, {0, 6, -1, 6}};
    ASSERT_EQ(DrawMemImgTriangle(state, dest.Image(), source.Image(), v, 0, nullptr, 0), kDrawDone);
    for (int x = 0; x < 7; ++x) {
        const bool inside = x >= 1 && x <= 4;
        EXPECT_EQ(dest.Get(x, 0), inside ? uint32_t(x - 1) : 0xDEADBEEF) << x;
    }
    EXPECT_TRUE(dest.Pixels().GuardIntact());
}

// The two halves of a quad share the diagonal, which add mode draws twice.
TEST(TriangleDraw, QuadHalvesCoverTheRectangleAndShareTheDiagonal) {
    SourceImage source(8, 6, kMemImgXrgb32, false, false, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) source.Set(x, y, 0x00000001);
    DestImage dest(12, 10);
    SoftDrawState state;
    state.BlendMode = kBlendAdd;
    state.BlendParam = 255;
    const int points[8] = {1, 1, 9, 1, 1, 7, 9, 7};
    ASSERT_EQ(DrawMemImgModi(state, dest.Image(), source.Image(), points, 0, nullptr), kDrawDone);
    int twice = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const uint32_t p = dest.Get(x, y);
            const bool inside = x >= 1 && x <= 8 && y >= 1 && y <= 6;
            EXPECT_EQ(p != 0, inside) << x << "," << y;
            if (inside) {
                EXPECT_TRUE(p == 1 || p == 2) << x << "," << y;
            }
            twice += p == 2;
        }
    // One pixel of each of rows 2 to 6 on the diagonal from the top right to
    // the bottom left; on row 1 the second half reaches only column 9, off the source.
    EXPECT_EQ(twice, 5);
    EXPECT_EQ(dest.Get(8, 2), 2u);
    EXPECT_EQ(dest.Get(2, 6), 2u);
    EXPECT_EQ(dest.Get(8, 1), 1u);
}

}  // namespace
}  // namespace vorn
