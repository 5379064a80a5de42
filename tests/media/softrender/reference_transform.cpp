/*
 * Works out what textured triangles and rotated draws should leave in the destination. The
 * geometry comes from WalkTriangle, as spans, or from RotaSetup, as a box with start values and
 * steps. Both draws turn it into one source position per destination pixel and hand that to a
 * shared Drawer. Drawer drops positions outside the source, loads the operands, calls
 * ReferenceTransformPixel and writes whatever value comes back. Its triangle flag changes only how
 * one group of 565 addends is rounded.
 */
#include "tests/media/softrender/reference_transform.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "media/softrender/blit_case.h"

namespace vorn::test {
namespace {

// Channel layout: blue, green, red.
struct Layout {
    // Both arrays are indexed by channel, which lets the same arithmetic serve either format.
    int shift[3], width[3];
};
constexpr Layout kWide{{0, 8, 16}, {8, 8, 8}};
constexpr Layout kLayout565{{0, 5, 11}, {5, 6, 5}};

uint32_t Get(uint32_t word, const Layout& l, int c) {
    return (word >> l.shift[c]) & ((1u << l.width[c]) - 1);
}

// floor(v / 2^n) of a possibly negative value.
int64_t FloorShift(int64_t v, int n) {
    const int64_t q = int64_t(1) << n;
    // Adding q - 1 before dividing rounds the magnitude up, which is the floor for a negative v:
    // with n = 8, -256 gives -1 and -257 gives -2.
    return v >= 0 ? v / q : -((-v + q - 1) / q);
}

// The packed add and subtract of the rotated drawing's rules, on the word.
uint32_t PackAdd(uint32_t d, uint32_t t, bool wide) {
    if (wide) {
        // Bits 8, 16 and 24 are cleared to catch carries. Blue 200 + 100 = 0x12C leaves carry
        // 0x100, and 0x100 - 1 = 0xFF saturates blue. The last term puts back the lowest green and
        // red bits. The fourth byte of d is not kept: it ends as 1 if red overflowed, else 0.
        const uint32_t s = (d & 0x00FEFEFFu) + (t & 0x00FEFEFFu), c = s & 0x01010100u;
        return s | (c - (c >> 8)) | ((d | t) & 0x00010100u);
    }
    const uint32_t s = (d & 0xF7DEF7DFu) + (t & 0xF7DEF7DFu), c = s & 0x08210820u;
    return (s | (c - (c >> 5)) | ((d | t) & 0x0820u)) & 0xFFFF;
}

uint32_t PackSub(uint32_t d, uint32_t t, bool wide) {
    if (wide) {
        // A guard bit above each channel survives only if that channel did not borrow. Blue 80 -
        // 50 keeps its guard and stays 30; blue 50 - 80 loses it and is masked to 0. The mask
        // covers no bit of the fourth byte, which becomes 0.
        const uint32_t e = (d | 0x01010100u) - (t & 0xFEFEFEFFu), m = e & 0x01010100u;
        return e & (m - (m >> 8));
    }
    const uint32_t e = (d | 0x08210820u) - (t & 0xF7DEF7DFu), m = e & 0x08210820u;
    return (e & (m - (m >> 5))) & 0xFFFF;
}

}  // namespace

// Instead of one formula per case, the active weights are multiplied together and counted, and the
// count sets the shift. Modes 2 and 3 collect an addend in t and combine it with d as a whole
// word; the others build out channel by channel.
std::optional<uint32_t> ReferenceTransformPixel(const RefPixelCase& k, bool wide, bool triangle,
                                                uint32_t s, uint32_t a, uint32_t index, uint32_t d,
                                                uint32_t g) {
    int mode = k.mode;
    const uint64_t p = uint64_t(k.param);
    if (mode < 0 || mode > 4) return std::nullopt;
    if (mode >= 1 && mode <= 3 && p == 0) return std::nullopt;
    if (mode == 1 && p == 255) mode = 0;
    const bool alpha = k.alpha && !k.palette;
    bool useAlpha = alpha;
    if (alpha) {
        if (k.trans && a == 0 && mode != 4) return std::nullopt;
        // At full alpha the weight is dropped altogether, since 255 / 256 would fall short of the
        // source.
        if (k.trans && a == 255) useAlpha = false;
    } else if (k.trans && (k.palette ? index == k.key : s == k.key)) {
        return std::nullopt;
    }
    const Layout& l = wide ? kWide : kLayout565;
    const bool white = (k.bright & 0xFFFFFF) == 0xFFFFFF;
    auto bright = [&](int c, uint64_t x) {
        return white ? x : ((k.bright >> (8 * c)) & 0xFF) * x / 255;
    };
    // The factors besides p, and all of them.
    uint64_t other = 1;
    int otherCount = 0;
    if (k.graph) other *= g, ++otherCount;
    if (useAlpha) other *= a, ++otherCount;
    const bool withP = mode >= 1 && mode <= 3;
    // With g = 128, a = 128 and p = 64 in mode 1, count is 3 and all is 2^20, so 2^20 / 2^24 moves
    // d a sixteenth of the way.
    const uint64_t all = withP ? other * p : other;
    const int count = otherCount + (withP ? 1 : 0);

    if (mode == 0 && count == 0 && white) return wide ? s : (s & 0xFFFF);
    uint32_t out = wide ? (d & 0xFF000000u) : 0, t = 0;
    for (int c = 0; c < 3; ++c) {
        const int64_t sc = Get(s, l, c), dc = Get(d, l, c);
        const int64_t s1 = int64_t(bright(c, uint64_t(sc)));
        int64_t r = 0;
        if (mode == 0 && count == 0) {
            r = s1;
        } else if (mode <= 1) {
            // Only a 565 blend weighted by p alone truncates toward zero; the other blends floor,
            // and the two differ when the source is darker than d.
            if (!wide && mode == 1 && count == 1)
                r = dc + int64_t(p) * (s1 - dc) / 255;  // truncation toward zero
            else
                r = FloorShift(dc * (int64_t(1) << (8 * count)) + (s1 - dc) * int64_t(all),
                               8 * count);
        } else if (mode <= 3) {
            uint64_t x;
            // The order of these tests matters, as each rounds differently. p alone divides by
            // 255. A brightened 565 alpha source without a graph applies alpha before brightness.
            // Other 565 triangle draws truncate after the weights besides p: s1 = 30, a = 128, p =
            // 255 gives 15, while the single shift at the end gives 979200 >> 16 = 14.
            if (count == 1)
                x = p * uint64_t(s1) / 255;
            else if (!wide && !white && useAlpha && !k.graph)
                x = p * bright(c, uint64_t(sc) * a / 256) / 255;
            else if (!wide && triangle)
                x = p * ((uint64_t(s1) * other) >> (8 * otherCount)) / 255;
            else
                x = (uint64_t(s1) * all) >> (8 * count);
            t |= uint32_t(x) << l.shift[c];
            continue;
        } else {
            r = int64_t((uint64_t(s1) * uint64_t(dc) * all) >> (l.width[c] + 8 * count));
        }
        out |= uint32_t(r) << l.shift[c];
    }
    if (mode == 2) return PackAdd(d, t, wide);
    if (mode == 3) return PackSub(d, t, wide);
    return out;
}

namespace {

// What both draws share: the pixel of texel (u, v) drawn onto (x, y).
struct Drawer {
    // These pointers are borrowed, so what they point to must outlive the Drawer.
    const SoftDrawState* state;
    MemImg* dest;
    const MemImg* source;
    const MemImg* graph;
    RefPixelCase k;
    bool wide, triangle;

    Drawer(const SoftDrawState& st, MemImg* d, const MemImg* s, const MemImg* bg, int trans,
           bool tri)
        : state(&st), dest(d), source(s), graph(bg), triangle(tri) {
        // The case is built as in RefCaseOf except for the palette key, which keeps its upper
        // bits: a key of 0x105 matches index 5 there and no index here. mmx stays at its default
        // because ReferenceTransformPixel does not read it.
        k.mode = int(uint32_t(st.BlendMode) > 4 ? -1 : st.BlendMode);
        k.param = std::clamp(st.BlendParam, 0, 255);
        k.bright = st.Bright;
        k.trans = trans != 0;
        k.palette = s->UsePalette != 0;
        k.alpha = s->UseAlpha != 0;
        k.graph = bg != nullptr;
        wide = s->FormatIndex == kMemImgXrgb32;
        // A palette index is compared with the whole key.
        k.key = k.palette || wide ? s->TransColor : (s->TransColor & 0xFFFF);
    }

    // u and v are exact: a 32-bit drawing passes its unsigned values.
    void Pixel(int x, int y, int64_t u, int64_t v) {
        // Positions hold 262144 units per texel. The test must come before the division, which
        // would truncate -1 to column 0. x and y are not checked, so the geometry has to stay
        // inside the destination.
        if (u < 0 || v < 0 || u >= int64_t(source->Width) * 262144 ||
            v >= int64_t(source->Height) * 262144)
            return;
        const int col = int(u / 262144), row = int(v / 262144);
        const int sourceBytes = k.palette ? 1 : (wide || k.alpha) ? 4 : 2;
        const uint8_t* sp = source->Pixels + ptrdiff_t(row) * source->Pitch + col * sourceBytes;
        uint32_t s = 0, index = 0, a = 0;
        if (k.palette) {
            index = *sp;
            s = wide ? MemImgPalette32(source)[index] : MemImgPalette16(source)[index];
        } else {
            std::memcpy(&s, sp, size_t(sourceBytes));
        }
        if (k.alpha && !k.palette) a = wide ? s >> 24 : (s >> 16) & 0xFF;
        if (!wide && !k.palette) s &= 0xFFFF;
        const uint32_t g =
            graph ? state->BlendGraphBorder[graph->Pixels[ptrdiff_t(row) * graph->Pitch + col]] : 0;
        const int destBytes = wide ? 4 : 2;
        uint8_t* dp = dest->Pixels + ptrdiff_t(y) * dest->Pitch + x * destBytes;
        uint32_t d = 0;
        std::memcpy(&d, dp, size_t(destBytes));
        if (auto out = ReferenceTransformPixel(k, wide, triangle, s, a, index, d, g))
            std::memcpy(dp, &*out, size_t(destBytes));
    }
};

// WalkTriangle passes the context back untyped; it has to be the vector of spans that the cast
// names.
void Collect(void* context, const TexelSpan& span) {
    static_cast<std::vector<TexelSpan>*>(context)->push_back(span);
}

}  // namespace

void ReferenceDrawTriangle(const SoftDrawState& state, MemImg* dest, const MemImg* source,
                           const TriangleVertex vertices[3], int trans, const MemImg* blendGraph) {
    std::vector<TexelSpan> spans;
    WalkTriangle(DestDrawArea(state, dest), vertices, Collect, &spans);
    Drawer draw(state, dest, source, blendGraph, trans, true);
    // The step is multiplied as unsigned 32-bit, so a negative du or dv wraps instead of
    // overflowing a signed value. Spans are drawn in the order they were collected.
    for (const TexelSpan& s : spans)
        for (int i = 0; i < s.count; ++i)
            draw.Pixel(s.x0 + i, s.y, s.u + uint32_t(i) * uint32_t(s.du),
                       s.v + uint32_t(i) * uint32_t(s.dv));
}

void ReferenceDrawRota(const SoftDrawState& state, MemImg* dest, const MemImg* source, int cx,
                       int cy, float angle, float scale, int trans, const MemImg* blendGraph) {
    RotaGeometry g;
    // A false result means there is nothing to draw, and g is not used.
    if (!RotaSetup(DestDrawArea(state, dest), source->Width, source->Height, cx, cy, angle, scale,
                   &g))
        return;
    Drawer draw(state, dest, source, blendGraph, trans, false);
    // Each pixel from the start values directly, not walked: in 64 bits for
    // a wide drawing, else wrapping in 32.
    auto at = [&g](int64_t start, int64_t row, int64_t step, int j, int i) -> int64_t {
        if (g.wide) return start + j * row + int64_t(i) * step;
        // A position below zero wraps to a huge value: start 10 with step -1 at i = 20 gives
        // 4294967286, which Pixel rejects for a source narrower than 16384 texels.
        return uint32_t(start) + uint32_t(j) * uint32_t(row) + uint32_t(i) * uint32_t(step);
    };
    for (int j = 0; j < g.box.bottom - g.box.top; ++j)
        for (int i = 0; i < g.box.right - g.box.left; ++i)
            draw.Pixel(g.box.left + i, g.box.top + j, at(g.u0, g.durow, g.dudx, j, i),
                       at(g.v0, g.dvrow, g.dvdx, j, i));
}

}  // namespace vorn::test
