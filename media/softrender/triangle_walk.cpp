// Set-up and scanline walk of the textured triangle. Exact to the rule:
// vertices at pixel centres, edges stepped in 18-bit fixed point with one
// truncating division per segment, both ends of a row inclusive, texel
// positions recomputed per row from the leftmost vertex. The walk repeats the
// middle vertex's row where the left edge turns there after starting above
// row 0, and the two triangles of a quad both draw their shared diagonal;
// both are part of the pictures, so they stay.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "media/softrender/transform.h"

namespace vorn {
namespace {

int32_t Wrap(int64_t v) {
    return int32_t(uint32_t(uint64_t(v)));
}

// Fixed point to whole pixels, truncating toward zero.
int32_t Whole(int32_t fixed) {
    return fixed / kFixOne;
}

struct Segment {
    int32_t startX = 0, step = 0, rows = 0, startRow = 0;
};

struct Edge {
    Segment seg[2];
    bool two = false;  // seg[0] comes first
    int index = 1;     // 1 is always the last segment
    int32_t x = 0, step = 0, rows = 0;
    void Enter(int i) {
        index = i;
        x = seg[i].startX;
        step = seg[i].step;
        rows = seg[i].rows;
    }
};

Segment MakeSegment(int32_t fromX, int32_t toX, int32_t rows, int32_t startRow = 0) {
    Segment s;
    s.startX = fromX;
    s.rows = rows;
    s.step = rows != 0 ? Wrap(int64_t(toX) - fromX) / rows : 0;
    s.startRow = startRow;
    return s;
}

// Every coordinate and every difference of two stays within +-8191.
bool InRange(const TriangleVertex v[3]) {
    for (int i = 0; i < 3; ++i) {
        for (int32_t c : {v[i].x, v[i].y, v[i].u, v[i].v})
            if (c <= -kTransformLimit || c >= kTransformLimit) return false;
        for (int j = i + 1; j < 3; ++j)
            for (int64_t d : {int64_t(v[i].x) - v[j].x, int64_t(v[i].y) - v[j].y,
                              int64_t(v[i].u) - v[j].u, int64_t(v[i].v) - v[j].v})
                if (std::llabs(d) >= kTransformLimit) return false;
    }
    return true;
}

// The exchange sort of both orders: equal keys keep exactly its result.
void ExchangeSort(const int32_t key[3], int order[3]) {
    for (int i = 0; i < 2; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (key[order[i]] > key[order[j]]) std::swap(order[i], order[j]);
}

}  // namespace

int WalkTriangle(const Rect& area, const TriangleVertex vertices[3], TexelSpanSink sink,
                 void* context) {
    if (!InRange(vertices)) return kDrawRefused;
    int32_t X[3], Y[3], U[3], V[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = vertices[i].x * kFixOne + kFixOne / 2;
        Y[i] = vertices[i].y * kFixOne + kFixOne / 2;
        U[i] = vertices[i].u * kFixOne;
        V[i] = vertices[i].v * kFixOne;
    }
    int a[3] = {0, 1, 2}, b[3] = {0, 1, 2};
    ExchangeSort(X, a);
    ExchangeSort(Y, b);

    // Zero-area test and texture gradients, with the leftmost vertex as reference.
    const int32_t dx1 = Whole(X[a[1]] - X[a[0]]), dx2 = Whole(X[a[2]] - X[a[0]]);
    const int32_t dy1 = Whole(Y[a[1]] - Y[a[0]]), dy2 = Whole(Y[a[2]] - Y[a[0]]);
    const int32_t D = Wrap(int64_t(dy1) * dx2 - int64_t(dy2) * dx1);
    if (D == 0) return kDrawDone;
    const int32_t du1 = Whole(U[a[1]] - U[a[0]]), du2 = Whole(U[a[2]] - U[a[0]]);
    const int32_t dv1 = Whole(V[a[1]] - V[a[0]]), dv2 = Whole(V[a[2]] - V[a[0]]);
    auto gradient = [D](int64_t p, int64_t q) {
        return DoubleToInt((double(Wrap(p - q)) * 262144.0) / double(D));
    };
    const int32_t dudx = gradient(int64_t(dy1) * du2, int64_t(dy2) * du1);
    const int32_t dudy = gradient(int64_t(du1) * dx2, int64_t(dx1) * du2);
    const int32_t dvdx = gradient(int64_t(dy1) * dv2, int64_t(dy2) * dv1);
    const int32_t dvdy = gradient(int64_t(dv1) * dx2, int64_t(dx1) * dv2);
    const int32_t xRef = Whole(X[a[0]]), yRef = Whole(Y[a[0]]);
    const uint32_t uRef = uint32_t(U[a[0]]), vRef = uint32_t(V[a[0]]);

    // Edges, from the top vertex down.
    const int b0 = b[0], b1 = b[1], b2 = b[2];
    Edge left, right;
    int32_t row;
    if (Y[b0] == Y[b1]) {
        if (Y[b1] == Y[b2]) return kDrawDone;
        const int l = X[b0] > X[b1] ? b1 : b0, r = X[b0] > X[b1] ? b0 : b1;
        left.seg[1] = MakeSegment(X[l], X[b2], Whole(Y[b2] - Y[l]));
        right.seg[1] = MakeSegment(X[r], X[b2], Whole(Y[b2] - Y[r]));
        row = Whole(Y[l]);
    } else if (Y[b1] == Y[b2]) {
        const int l = X[b1] > X[b2] ? b2 : b1, r = X[b1] > X[b2] ? b1 : b2;
        left.seg[1] = MakeSegment(X[b0], X[l], Whole(Y[l] - Y[b0]));
        right.seg[1] = MakeSegment(X[b0], X[r], Whole(Y[r] - Y[b0]));
        row = Whole(Y[b0]);
    } else {
        const double longSlope = double(X[b2] - X[b0]) / (double(Y[b2] - Y[b0]) / 262144.0);
        const double upperSlope = double(X[b1] - X[b0]) / (double(Y[b1] - Y[b0]) / 262144.0);
        const int32_t h1 = Whole(Y[b1] - Y[b0]), h2 = Whole(Y[b2] - Y[b1]),
                      h = Whole(Y[b2] - Y[b0]);
        row = Whole(Y[b0]);
        if (longSlope > upperSlope) {  // the middle vertex on the left
            left.two = true;
            left.seg[0] = MakeSegment(X[b0], X[b1], h1);
            left.seg[1] = MakeSegment(X[b1], X[b2], h2, Whole(Y[b1]));
            right.seg[1] = MakeSegment(X[b0], X[b2], h);
        } else {  // on the right, the lower segment one unit right of it
            left.seg[1] = MakeSegment(X[b0], X[b2], h);
            right.two = true;
            right.seg[0] = MakeSegment(X[b0], X[b1], h1);
            right.seg[1] = MakeSegment(X[b1] + 1, X[b2], h2);
        }
    }
    // A segment without rows ends the call (not reached by triangles that
    // pass the zero-area test).
    for (const Edge* e : {&left, &right})
        if (e->seg[1].rows == 0 || (e->two && e->seg[0].rows == 0)) return kDrawDone;
    left.Enter(left.two ? 0 : 1);
    right.Enter(right.two ? 0 : 1);

    for (;;) {
        const int32_t xl = Whole(left.x), xr = Whole(right.x);
        const int32_t x0 = std::max(xl, area.left);
        const int64_t count = int64_t(xr) - x0 + 1;
        if (row >= area.top && row < area.bottom && x0 < area.right && count > 0) {
            TexelSpan span;
            span.y = row;
            span.x0 = x0;
            span.count = int32_t(std::min<int64_t>(count, int64_t(area.right) - x0));
            const uint32_t ry = uint32_t(row) - uint32_t(yRef), rx = uint32_t(x0) - uint32_t(xRef);
            span.u = uRef + uint32_t(dudy) * ry + uint32_t(dudx) * rx;
            span.v = vRef + uint32_t(dvdy) * ry + uint32_t(dvdx) * rx;
            span.du = dudx;
            span.dv = dvdx;
            sink(context, span);
        }
        left.x = Wrap(int64_t(left.x) + left.step);
        right.x = Wrap(int64_t(right.x) + right.step);
        ++row;
        --left.rows;
        --right.rows;
        if (left.rows == 0) {
            if (left.index == 1) break;
            left.Enter(1);
            row = left.seg[1].startRow;
        }
        if (right.rows == 0) {
            if (right.index == 1) break;
            right.Enter(1);
        }
    }
    return kDrawDone;
}

}  // namespace vorn
