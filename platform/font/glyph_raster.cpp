#include "platform/font/glyph_raster.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include FT_OUTLINE_H

namespace vorn::font {
namespace {

// Narrower than an eighth of a pixel (26.6 units), a stroke gets no grey
// level that draws.
constexpr FT_Pos kThinStroke = 8;
// A horizontal stroke the hinter leaves less than a pixel high spreads over
// one or two rows as a faint line (the full-width underscore of both faces
// at most sizes); one at least this long is a line of the glyph, not a dot.
constexpr FT_Pos kHairline = 64, kHairlineLength = 4 * 64;

struct Box {
    int left = INT_MAX, bottom = INT_MAX, right = INT_MIN, top = INT_MIN;  // pixels, y up
    bool Empty() const { return left >= right || bottom >= top; }
    void Add(const Box& b) {
        left = std::min(left, b.left);
        right = std::max(right, b.right);
        bottom = std::min(bottom, b.bottom);
        top = std::max(top, b.top);
    }
};

// The pixel a thin stroke at 26.6 position p (its middle) lies in; on a
// pixel edge the one after it, as the 1-bit rendering places it.
FT_Pos PixelOf(FT_Pos p) {
    return p >> 6;
}

// Pixels [first, last) whose centres the span covers, at least the one of
// its middle.
std::pair<FT_Pos, FT_Pos> Covered(FT_Pos from, FT_Pos to) {
    const FT_Pos first = PixelOf(from + 32), last = PixelOf(to + 32);
    if (last > first) return {first, last};
    const FT_Pos middle = PixelOf((from + to) >> 1);
    return {middle, middle + 1};
}

// True when points [first, last] wind against the outline's filled
// contours (`fill`, as the whole outline winds): a hole, which no stroke
// fills. An outline of no area says nothing about its holes.
bool IsHole(const FT_Outline& o, int first, int last, FT_Orientation fill) {
    if (fill != FT_ORIENTATION_TRUETYPE && fill != FT_ORIENTATION_POSTSCRIPT) return false;
    double area = 0;
    for (int i = first; i <= last; ++i) {
        const FT_Vector& p = o.points[i];
        const FT_Vector& q = o.points[i == last ? first : i + 1];
        area += double(p.x) * double(q.y) - double(q.x) * double(p.y);
    }
    // Clockwise contours, whose area is negative (y up), fill in TrueType's way.
    return fill == FT_ORIENTATION_TRUETYPE ? area > 0 : area < 0;
}

// The strokes the hinter flattened to (almost) no width or height, and the
// long horizontal ones it left less than a pixel high: contours that the
// grey rasteriser gives no level that draws (the underscore of both faces at
// most sizes) or only a faint one, where the 1-bit one keeps them solid by
// its dropout control. Each is drawn solid, a pixel across, cut to `reach`
// pixels round the origin (a damaged face's outline may reach anywhere), and
// is flattened in the outline so that it leaves no grey of its own round it.
std::vector<Box> FlattenedStrokes(FT_Outline& o, FT_Pos reach) {
    std::vector<Box> out;
    const FT_Orientation fill = FT_Outline_Get_Orientation(&o);
    int first = 0;
    for (int c = 0; c < int(o.n_contours); ++c) {
        const int last = int(o.contours[c]);
        if (last < first || last >= int(o.n_points)) break;
        const int from = first;
        first = last + 1;
        FT_BBox b{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
        for (int i = from; i <= last; ++i) {
            b.xMin = std::min(b.xMin, o.points[i].x);
            b.xMax = std::max(b.xMax, o.points[i].x);
            b.yMin = std::min(b.yMin, o.points[i].y);
            b.yMax = std::max(b.yMax, o.points[i].y);
        }
        const FT_Pos width = b.xMax - b.xMin, height = b.yMax - b.yMin;
        const bool horizontal =
            height < kThinStroke || (height < kHairline && width >= kHairlineLength);
        if (!horizontal && width >= kThinStroke) continue;
        if (IsHole(o, from, last, fill)) continue;
        std::pair<FT_Pos, FT_Pos> x, y;
        if (horizontal) {
            const FT_Pos middle = (b.yMin + b.yMax) >> 1;
            y.first = PixelOf(middle);
            y.second = y.first + 1;
            x = Covered(b.xMin, b.xMax);
            for (int i = from; i <= last; ++i) o.points[i].y = middle;
        } else {
            const FT_Pos middle = (b.xMin + b.xMax) >> 1;
            x.first = PixelOf(middle);
            x.second = x.first + 1;
            y = Covered(b.yMin, b.yMax);
            for (int i = from; i <= last; ++i) o.points[i].x = middle;
        }
        auto cut = [reach](FT_Pos v) { return int(std::clamp(v, -reach, reach)); };
        const Box box{cut(x.first), cut(y.first), cut(x.second), cut(y.second)};
        if (!box.Empty()) out.push_back(box);
    }
    return out;
}

}  // namespace

bool RasteriseGlyph(FT_GlyphSlot slot, bool mono, GlyphImage* out) {
    std::vector<Box> strokes;
    if (!mono && slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->face->size) {
        const FT_Size_Metrics& m = slot->face->size->metrics;
        strokes = FlattenedStrokes(slot->outline, 4 * FT_Pos(std::max(m.x_ppem, m.y_ppem)) + 8);
    }
    if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& b = slot->bitmap;
    // The rendered box, grown to take in the flattened strokes.
    Box box;
    if (b.width > 0 && b.rows > 0) {
        box.Add(Box{slot->bitmap_left, slot->bitmap_top - int(b.rows),
                    slot->bitmap_left + int(b.width), slot->bitmap_top});
    }
    for (const Box& stroke : strokes) box.Add(stroke);
    if (box.Empty()) {
        out->originX = slot->bitmap_left;
        out->originY = slot->bitmap_top;
        out->width = int(b.width);
        out->height = 0;
        out->levels.clear();
        return true;
    }
    out->originX = box.left;
    out->originY = box.top;
    out->width = box.right - box.left;
    out->height = box.top - box.bottom;
    out->levels.assign(size_t(out->width) * size_t(out->height), 0);
    auto at = [&](int x, int y) -> uint8_t& {  // y up from the baseline
        return out->levels[size_t(box.top - 1 - y) * size_t(out->width) + size_t(x - box.left)];
    };
    for (int y = 0; y < int(b.rows); ++y) {
        const unsigned char* row = b.buffer + ptrdiff_t(y) * b.pitch;
        for (int x = 0; x < int(b.width); ++x) {
            uint8_t& dst = at(slot->bitmap_left + x, slot->bitmap_top - 1 - y);
            if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
                dst = (row[x >> 3] >> (7 - (x & 7))) & 1;
            } else {
                const int v = row[x];
                dst = mono ? uint8_t(v >= 128) : uint8_t((v * 16 + 127) / 255);
            }
        }
    }
    for (const Box& stroke : strokes)
        for (int y = stroke.bottom; y < stroke.top; ++y)
            for (int x = stroke.left; x < stroke.right; ++x) at(x, y) = 16;
    return true;
}

}  // namespace vorn::font
