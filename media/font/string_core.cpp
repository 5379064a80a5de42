#include "media/font/string_core.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "media/base/log.h"
#include "media/font/font_data.h"
#include "media/font/font_host.h"
#include "media/font/glyph_cell.h"
#include "media/font/text_pixels.h"
#include "media/softrender/soft_render.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// Target pixel kinds: an image with its alpha part takes the ink as it is;
// the others mix partial coverage into what is there.
struct AlphaTarget {
    using T = uint32_t;
    static T Mix(T, const TextInk&, uint32_t packed) { return packed; }
};

inline int MixChannel(int d, int s, int a) {
    return d + (s - d) * a / 255;
}

struct Xrgb32Target {
    using T = uint32_t;
    static T Mix(T d, const TextInk& i, uint32_t) {
        const int r = MixChannel(int(d >> 16 & 255), i.r, i.a);
        const int g = MixChannel(int(d >> 8 & 255), i.g, i.a);
        const int b = MixChannel(int(d & 255), i.b, i.a);
        return (d & 0xFF000000u) | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    }
};

struct R565Target {
    using T = uint16_t;
    static T Mix(T d, const TextInk& i, uint32_t) {
        const int dr = d >> 11, dg = d >> 5 & 63, db = d & 31;
        const int r = MixChannel(dr << 3 | dr >> 2, i.r, i.a);
        const int g = MixChannel(dg << 2 | dg >> 4, i.g, i.a);
        const int b = MixChannel(db << 3 | db >> 2, i.b, i.a);
        return T((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    }
};

struct GlyphJob {
    MemImg* target;
    Rect clip;  // inside the target
    const uint8_t* cell;
    int rowBytes, bits;
    int x0, y0;  // top-left of the placed (or turned) box
    int boxW, boxH;
    bool vertical;
    bool keep;
    const TextInkTable* inks;
    const uint32_t* packed;
};

template <class P>
void DrawGlyph(const GlyphJob& j) {
    const int w = j.vertical ? j.boxH : j.boxW, h = j.vertical ? j.boxW : j.boxH;
    Rect r{j.x0, j.y0, j.x0 + w, j.y0 + h};
    ClipRectangleBody(&r, &j.clip);
    if (r.right <= r.left || r.bottom <= r.top) return;
    for (int ty = r.top; ty < r.bottom; ++ty) {
        auto* row =
            reinterpret_cast<typename P::T*>(j.target->Pixels + ptrdiff_t(ty) * j.target->Pitch);
        for (int tx = r.left; tx < r.right; ++tx) {
            // A turned glyph: its top-left pixel lands at the box's top-right.
            const int gx = j.vertical ? ty - j.y0 : tx - j.x0;
            const int gy = j.vertical ? j.boxH - 1 - (tx - j.x0) : ty - j.y0;
            const int v = ReadCellValue(j.cell, j.rowBytes, j.bits, gx, gy);
            const TextInk& ink = j.inks->ink[v];
            if (!ink.a) {
                if (!j.keep) row[tx] = 0;
            } else if (ink.a == 255) {
                row[tx] = typename P::T(j.packed[v]);
            } else {
                row[tx] = P::Mix(row[tx], ink, j.packed[v]);
            }
        }
    }
}

void DrawGlyphJob(const GlyphJob& j) {
    if (j.target->UseAlpha) {
        if (j.target->FormatIndex == kMemImgXrgb32 || j.target->FormatIndex == kMemImg565)
            DrawGlyph<AlphaTarget>(j);
    } else if (j.target->FormatIndex == kMemImgXrgb32) {
        DrawGlyph<Xrgb32Target>(j);
    } else {
        DrawGlyph<R565Target>(j);
    }
}

// A screen-format colour as 0..255 channels, darkened by the bright.
void SplitColour(const MemImg* target, uint32_t colour, uint32_t bright, uint8_t out[3]) {
    const ColorFormat* f = GetMemImgColorFormat(target->FormatIndex, 0, 0);
    int c[3] = {};
    GetColorComponents(f, colour, &c[0], &c[1], &c[2], nullptr);
    const int b[3] = {int(bright >> 16 & 255), int(bright >> 8 & 255), int(bright & 255)};
    for (int i = 0; i < 3; ++i) out[i] = uint8_t(c[i] * b[i] / 255);
}

bool IsSpaceCode(int code) {
    return code == 0x20 || code == 0x4081;
}

}  // namespace

int DrawStringCore(int drawFlag, int x, int y, int scaleFlag, double xScale, double yScale,
                   const char* text, uint32_t colour, MemImg* target, const Rect* clip,
                   int keepBackground, int handle, uint32_t edgeColour, int lengthLimit,
                   int vertical, int* sizeOut) {
    FontData* f = GetFontData(handle);
    if (!f || FontDirectDrawMissing()) return -1;
    // Scaling belongs to the texture cache; the bitmap cache draws unscaled.
    (void)scaleFlag, (void)xScale, (void)yScale;
    const double advanceScale = 1.0;
    const bool draw = drawFlag == 1 && IsTextTarget(target);

    TextInkTable inks;
    uint32_t packed[256] = {};
    Rect area{};
    if (draw) {
        const uint32_t bright = SoftRenderDrawState().Bright;
        uint8_t textRgb[3], edgeRgb[3];
        SplitColour(target, colour, bright, textRgb);
        SplitColour(target, edgeColour, bright, edgeRgb);
        BuildTextInkTable(&inks, f->FontType, textRgb, edgeRgb);
        for (int v = 0; v < 256; ++v) packed[v] = PackInk(target, inks.ink[v]);
        area = Rect{0, 0, target->Width, target->Height};
        if (clip) ClipRectangleBody(&area, clip);
    }

    if (!text || !*text) return 0;
    int length = int(std::strlen(text));
    if (lengthLimit >= 0 && lengthLimit < length) length = lengthLimit;

    std::vector<FontChar> chars;
    int count = 0;
    CacheStringGlyphs(handle, text, length, &chars, &count);

    double run = 0;
    for (const FontChar& c : chars) {
        const int code = FontCharCode(c);
        int slot = f->CharSlot[size_t(code)];
        if (slot < 0) {
            CacheFontGlyph(handle, 1, &c);
            slot = f->CharSlot[size_t(code)];
        }
        if (slot < 0) {
            // Drawing goes on without this character.
            LogAdd(text::Sjis("テキストキャッシュの作成に失敗しました\n"));
            continue;
        }
        const FontGlyph& g = f->Glyphs[size_t(slot)];
        if (draw && !IsSpaceCode(code) && g.BoxWidth > 0 && g.BoxHeight > 0) {
            GlyphJob j{};
            j.target = target;
            j.clip = area;
            j.cell = f->CacheBitmap.data() +
                     size_t(g.CellIndex) * size_t(f->CellWidth) * size_t(f->CacheRowBytes);
            j.rowBytes = f->CacheRowBytes;
            j.bits = f->CacheBits;
            j.boxW = g.BoxWidth;
            j.boxH = g.BoxHeight;
            j.vertical = vertical != 0;
            j.keep = keepBackground == 1;
            j.inks = &inks;
            j.packed = packed;
            const int pen = int(std::lround(run));
            if (j.vertical) {
                j.x0 = x + f->CellHeight - g.TopOffset - g.BoxHeight;
                j.y0 = y + pen + g.OriginX;
            } else {
                j.x0 = x + pen + g.OriginX;
                j.y0 = y + g.TopOffset;
            }
            DrawGlyphJob(j);
        }
        run += (g.Advance + f->Spacing) * advanceScale;
    }
    const int total = int(std::lround(run));
    if (sizeOut) {
        sizeOut[0] = vertical ? f->CellHeight : total;
        sizeOut[1] = vertical ? total : f->CellHeight;
    }
    return total;
}

int GetDrawStringWidthToHandleBody(const char* text, int lengthLimit, int handle, int vertical) {
    return DrawStringCore(0, 0, 0, 0, 1.0, 1.0, text, 0, nullptr, nullptr, 0, handle, 0,
                          lengthLimit, vertical, nullptr);
}

int GetDrawStringWidthBody(const char* text, int lengthLimit, int vertical) {
    RefreshDefaultFont();
    return GetDrawStringWidthToHandleBody(text, lengthLimit, GetDefaultFontHandle(), vertical);
}

}  // namespace vorn

namespace vorn {

uint32_t TextColourCode(const MemImg* target, uint32_t colour) {
    uint8_t rgb[3];
    SplitColour(target, colour, SoftRenderDrawState().Bright, rgb);
    TextInk ink{rgb[0], rgb[1], rgb[2], 0};
    return PackInk(target, ink);
}

}  // namespace vorn
