/*
 * Draws one-pixel lines straight into a memory image, singly or from a list of records. Each line
 * is clipped to the draw area first, then walked with integer error steps, so the pixel loop needs
 * no bounds test. The colour rule is picked once per line through the box dispatch, and the walk
 * is instantiated for each pixel format and rule.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "media/softrender/box_line.h"
#include "media/softrender/box_rule.h"

namespace vorn {
namespace {

struct Span {
    int x1, y1, x2, y2;
};

// Clips the line to the area [l, r) x [t, b) by its slopes, truncating each
// recomputed coordinate; false when it misses the area. The end point stops
// one pixel beyond an edge, since it is not drawn.
bool ClipLine(Span* s, const Rect& a) {
    const int l = a.left, t = a.top, r = a.right, b = a.bottom;
    // Nothing lies inside an empty area.
    if (l >= r || t >= b) return false;
    if (std::min(s->y1, s->y2) >= b || std::min(s->x1, s->x2) >= r || std::max(s->y1, s->y2) < t ||
        std::max(s->x1, s->x2) < l)
        return false;
    // Taken in double because the difference of two extreme ints would overflow int.
    const double dx = double(s->x2) - double(s->x1), dy = double(s->y2) - double(s->y1);
    // The 0.0 only avoids dividing by zero: past the test above, a horizontal line lies within the
    // rows and a vertical one within the columns, so that slope is never needed to move an end.
    const double kx = s->y1 == s->y2 ? 0.0 : dx / dy, ky = s->x1 == s->x2 ? 0.0 : dy / dx;
    const double bx = double(s->x1) - kx * s->y1, by = double(s->y1) - ky * s->x1;
    auto yAt = [&](int x) { return DoubleToInt(ky * x + by); };
    auto xAt = [&](int y) { return DoubleToInt(kx * y + bx); };
    if (s->x1 < l)
        s->x1 = l, s->y1 = yAt(l);
    else if (s->x1 >= r)
        s->x1 = r - 1, s->y1 = yAt(r - 1);
    if (s->x2 < l)
        s->x2 = l - 1, s->y2 = yAt(l - 1);
    else if (s->x2 >= r)
        s->x2 = r, s->y2 = yAt(r);
    // The x pass may have moved y, so y is tested second, still on the original line's slopes.
    if (s->y1 < t)
        s->y1 = t, s->x1 = xAt(t);
    else if (s->y1 >= b)
        s->y1 = b - 1, s->x1 = xAt(b - 1);
    if (s->y2 < t)
        s->y2 = t - 1, s->x2 = xAt(t - 1);
    else if (s->y2 >= b)
        s->y2 = b, s->x2 = xAt(b);
    // Recomputing x in the y pass can push it outside again, as when a line passes a corner. Step
    // has no bounds check and relies on these ranges.
    s->x1 = std::clamp(s->x1, l, r - 1);
    s->y1 = std::clamp(s->y1, t, b - 1);
    s->x2 = std::clamp(s->x2, l - 1, r);
    s->y2 = std::clamp(s->y2, t - 1, b);
    return s->x1 != s->x2 || s->y1 != s->y2;
}

// max(|dx|, |dy|) pixels from the start, the minor coordinate stepping when
// the error reaches the major length.
template <class F, box::Rule R>
void Step(const box::Colour& k, MemImg* dest, const Span& s) {
    const int dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const int ax = std::abs(dx), ay = std::abs(dy);
    const ptrdiff_t stepX = (dx < 0 ? -1 : 1) * F::kBytes,
                    stepY = (dy < 0 ? -1 : 1) * ptrdiff_t(dest->Pitch);
    const bool alongX = ax >= ay;
    const int major = alongX ? ax : ay, minor = alongX ? ay : ax;
    const ptrdiff_t majorStep = alongX ? stepX : stepY, minorStep = alongX ? stepY : stepX;
    uint8_t* p = dest->Pixels + ptrdiff_t(s.y1) * dest->Pitch + ptrdiff_t(s.x1) * F::kBytes;
    // With dx 5 and dy 2, e runs 2, 4, 6 (step, 1), 3, 5 (step, 0), giving rows 0, 0, 0, 1, 1. The
    // last minor step follows the last pixel, so the end's row or column beyond the edge is never
    // written.
    int e = 0;
    for (int i = 0; i < major; ++i) {
        box::Store<F>(p, box::Apply<F, R>(k, box::Load<F>(p)));
        e += minor;
        p += majorStep;
        if (e >= major) p += minorStep, e -= major;
    }
}

}  // namespace

int DrawLineMemImg(MemImg* dest, int x1, int y1, int x2, int y2, uint32_t colour) {
    return DrawLineMemImg(SoftRenderDrawState(), dest, x1, y1, x2, y2, colour);
}

int DrawLineMemImg(const SoftDrawState& state, MemImg* dest, int x1, int y1, int x2, int y2,
                   uint32_t colour) {
    if (!box::Drawable(dest)) return kDrawRefused;
    Span s{x1, y1, x2, y2};
    // A line clipped away or of zero length counts as done, not refused.
    if (!ClipLine(&s, box::AreaIn(state, dest))) return kDrawDone;
    box::Dispatch(state, dest, [&]<class F, box::Rule R>() {
        Step<F, R>(box::Prepare<F>(state, colour), dest, s);
    });
    return kDrawDone;
}

int DrawLinesMemImg(MemImg* dest, const LineRecord* records, int count) {
    return DrawLinesMemImg(SoftRenderDrawState(), dest, records, count);
}

int DrawLinesMemImg(const SoftDrawState& state, MemImg* dest, const LineRecord* records,
                    int count) {
    // Checked before the loop so that a bad image is refused even with no records.
    if (!box::Drawable(dest)) return kDrawRefused;
    // Null records draw nothing. Later lines blend over earlier ones, so the order matters.
    for (int i = 0; i < count && records; ++i) {
        const LineRecord& r = records[i];
        DrawLineMemImg(state, dest, r.X1, r.Y1, r.X2, r.Y2, uint32_t(r.Color));
    }
    return kDrawDone;
}

}  // namespace vorn
