#include "media/font/string_core.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "media/base/log.h"
#include "media/font/font_data.h"
#include "media/font/font_host.h"
#include "media/font/glyph_cell.h"
#include "media/font/text_pixels.h"
#include "media/softrender/soft_render.h"
#include "platform/text/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorn {
namespace {

std::atomic<bool> vectorLoops{true};

// Target pixel kinds: an image with its alpha part takes the ink as it is;
// the others mix partial coverage into what is there.
// The ink of each cell value, premultiplied by its alpha, for mixing two
// channels of a 32-bit pixel in one multiply.
struct MixTerms {
    uint32_t rb[256];   // (r * a + 128) << 16 | (b * a + 128)
    uint32_t g[256];    // g * a + 128
    uint32_t inv[256];  // 255 - a
    // The same as four 16-bit lanes b, g, r, x of a pixel; lane x keeps the
    // target's top byte (inverse 255, term 128).
    uint64_t term4[256];
    uint64_t inv4[256];
};

struct AlphaTarget {
    using T = uint32_t;
    static T Mix(T, const TextInk&, uint32_t packed, const MixTerms&, int) { return packed; }
};

// d * (255 - a) + s * a over 255, exact for the 0..255 ranges of the inputs.
inline int MixChannel(int d, int s, int a) {
    const int x = d * (255 - a) + s * a + 128;
    return (x + (x >> 8)) >> 8;
}

struct Xrgb32Target {
    using T = uint32_t;
    static T Mix(T d, const TextInk&, uint32_t, const MixTerms& m, int v) {
        // d * (255 - a) + s * a + 128 stays below 65536 in each field.
        uint32_t rb = (d & 0x00FF00FFu) * m.inv[v] + m.rb[v];
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        uint32_t g = (d >> 8 & 255u) * m.inv[v] + m.g[v];
        g = (g + (g >> 8)) >> 8;
        return (d & 0xFF000000u) | rb | g << 8;
    }
};

struct R565Target {
    using T = uint16_t;
    static T Mix(T d, const TextInk& i, uint32_t, const MixTerms&, int) {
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
    const MixTerms* mix;
};

template <class P>
inline void PutInk(typename P::T& pixel, int v, const GlyphJob& j) {
    const TextInk& ink = j.inks->ink[v];
    if (!ink.a) {
        // Uncovered: kept, or cleared without the background.
        if (!j.keep) pixel = 0;
    } else if (ink.a == 255) {
        pixel = typename P::T(j.packed[v]);
    } else {
        pixel = P::Mix(pixel, ink, j.packed[v], *j.mix, v);
    }
}

template <int Bits>
inline int CellAt(const uint8_t* row, int x) {
    if constexpr (Bits == 1) {
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    } else {
        return row[x];
    }
}

// Grey cells onto a 32-bit image without alpha, four pixels at a time: the
// mix gives every value its pixel (uncovered ones unchanged, full ones the
// ink), so no pixel needs a branch. Returns where the plain loop goes on.
template <class P, int Bits>
struct VectorRow {
    static constexpr bool kOn = false;
    static int Run(typename P::T*, const uint8_t*, int tx, int, const GlyphJob&) { return tx; }
};

#if defined(__SSE2__)
template <>
struct VectorRow<Xrgb32Target, 8> {
    static constexpr bool kOn = true;
    static int Run(uint32_t* row, const uint8_t* cellRow, int tx, int right, const GlyphJob& j) {
        const MixTerms& m = *j.mix;
        const __m128i zero = _mm_setzero_si128();
        for (; tx + 4 <= right; tx += 4) {
            const uint8_t* v = cellRow + (tx - j.x0);
            uint32_t four;
            std::memcpy(&four, v, 4);
            if (!four) continue;
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + tx));
            __m128i lo = _mm_unpacklo_epi8(d, zero), hi = _mm_unpackhi_epi8(d, zero);
            const __m128i invLo = _mm_set_epi64x(int64_t(m.inv4[v[1]]), int64_t(m.inv4[v[0]]));
            const __m128i invHi = _mm_set_epi64x(int64_t(m.inv4[v[3]]), int64_t(m.inv4[v[2]]));
            const __m128i termLo = _mm_set_epi64x(int64_t(m.term4[v[1]]), int64_t(m.term4[v[0]]));
            const __m128i termHi = _mm_set_epi64x(int64_t(m.term4[v[3]]), int64_t(m.term4[v[2]]));
            lo = _mm_add_epi16(_mm_mullo_epi16(lo, invLo), termLo);
            hi = _mm_add_epi16(_mm_mullo_epi16(hi, invHi), termHi);
            lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
            hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + tx), _mm_packus_epi16(lo, hi));
        }
        return tx;
    }
};
#endif

// One glyph, cell rows walked in order: plain text reads each cell row
// along a target row; turned text reads a cell row down a target column.
template <class P, int Bits, bool Vertical>
void DrawGlyph(const GlyphJob& j) {
    const int w = Vertical ? j.boxH : j.boxW, h = Vertical ? j.boxW : j.boxH;
    Rect r{j.x0, j.y0, j.x0 + w, j.y0 + h};
    ClipRectangleBody(&r, &j.clip);
    if (r.right <= r.left || r.bottom <= r.top) return;
    uint8_t* const pixels = j.target->Pixels;
    const ptrdiff_t pitch = j.target->Pitch;
    if constexpr (!Vertical) {
        const bool vector = VectorRow<P, Bits>::kOn && j.keep && vectorLoops.load();
        for (int ty = r.top; ty < r.bottom; ++ty) {
            const uint8_t* cellRow = j.cell + ptrdiff_t(ty - j.y0) * j.rowBytes;
            auto* row = reinterpret_cast<typename P::T*>(pixels + ptrdiff_t(ty) * pitch);
            int tx = r.left;
            if (vector) tx = VectorRow<P, Bits>::Run(row, cellRow, tx, r.right, j);
            for (; tx < r.right; ++tx) {
                const int v = CellAt<Bits>(cellRow, tx - j.x0);
                if (v || !j.keep) PutInk<P>(row[tx], v, j);
            }
        }
    } else {
        // A turned glyph: its top-left pixel lands at the box's top-right.
        for (int tx = r.left; tx < r.right; ++tx) {
            const uint8_t* cellRow = j.cell + ptrdiff_t(j.boxH - 1 - (tx - j.x0)) * j.rowBytes;
            for (int ty = r.top; ty < r.bottom; ++ty) {
                auto* row = reinterpret_cast<typename P::T*>(pixels + ptrdiff_t(ty) * pitch);
                const int v = CellAt<Bits>(cellRow, ty - j.y0);
                if (v || !j.keep) PutInk<P>(row[tx], v, j);
            }
        }
    }
}

template <class P>
void DrawGlyphIn(const GlyphJob& j) {
    if (j.bits == 1) {
        j.vertical ? DrawGlyph<P, 1, true>(j) : DrawGlyph<P, 1, false>(j);
    } else {
        j.vertical ? DrawGlyph<P, 8, true>(j) : DrawGlyph<P, 8, false>(j);
    }
}

void DrawGlyphJob(const GlyphJob& j) {
    if (j.target->UseAlpha) {
        DrawGlyphIn<AlphaTarget>(j);
    } else if (j.target->FormatIndex == kMemImgXrgb32) {
        DrawGlyphIn<Xrgb32Target>(j);
    } else {
        DrawGlyphIn<R565Target>(j);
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

// The inks of one font type and colour pair on one target format, packed
// and premultiplied. A message draws run after run in the same colours, so
// the last tables (one set a thread) are kept instead of being built again
// for every string.
struct InkTables {
    bool built = false;
    int format = -1;
    int useAlpha = 0;
    int fontType = 0;
    uint8_t text[3]{}, edge[3]{};
    TextInkTable inks;
    uint32_t packed[256];
    MixTerms mix;
};

const InkTables& InkTablesFor(const MemImg* target, int fontType, const uint8_t text[3],
                              const uint8_t edge[3]) {
    thread_local InkTables t;
    if (t.built && t.format == target->FormatIndex && t.useAlpha == target->UseAlpha &&
        t.fontType == fontType && std::equal(text, text + 3, t.text) && std::equal(edge, edge + 3, t.edge))
        return t;
    t.format = target->FormatIndex;
    t.useAlpha = target->UseAlpha;
    t.fontType = fontType;
    std::copy(text, text + 3, t.text);
    std::copy(edge, edge + 3, t.edge);
    BuildTextInkTable(&t.inks, fontType, text, edge);
    MixTerms& mix = t.mix;
    for (int v = 0; v < 256; ++v) {
        const TextInk& i = t.inks.ink[v];
        t.packed[v] = PackInk(target, i);
        mix.rb[v] = uint32_t(i.r * i.a + 128) << 16 | uint32_t(i.b * i.a + 128);
        mix.g[v] = uint32_t(i.g * i.a + 128);
        mix.inv[v] = 255u - i.a;
        mix.term4[v] = uint64_t(i.b * i.a + 128) | uint64_t(i.g * i.a + 128) << 16 |
                       uint64_t(i.r * i.a + 128) << 32 | uint64_t(128) << 48;
        const uint64_t inv = 255u - i.a;
        mix.inv4[v] = inv | inv << 16 | inv << 32 | uint64_t(255) << 48;
    }
    t.built = true;
    return t;
}

bool IsSpaceCode(int code) {
    return code == 0x20 || code == 0x4081;
}

}  // namespace

double WalkStringGlyphs(FontData& f, int handle, const char* text, int length,
                        double advanceScale,
                        const std::function<void(const FontGlyph&, double)>& visit) {
    std::vector<FontChar> chars;
    int count = 0;
    CacheStringGlyphs(handle, text, length, &chars, &count);
    double run = 0;
    for (const FontChar& c : chars) {
        const int code = FontCharCode(c);
        int slot = f.CharSlot[size_t(code)];
        if (slot < 0) {
            CacheFontGlyph(handle, 1, &c);
            slot = f.CharSlot[size_t(code)];
        }
        if (slot < 0) {
            // Drawing goes on without this character.
            LogAdd(text::Sjis("テキストキャッシュの作成に失敗しました\n"));
            continue;
        }
        const FontGlyph& g = f.Glyphs[size_t(slot)];
        if (!IsSpaceCode(code) && g.BoxWidth > 0 && g.BoxHeight > 0) visit(g, run);
        run += (g.Advance + f.Spacing) * advanceScale;
    }
    return run;
}

int DrawStringCore(int drawFlag, int x, int y, int scaleFlag, double xScale, double yScale,
                   const char* text, uint32_t colour, MemImg* target, const Rect* clip,
                   int keepBackground, int handle, uint32_t edgeColour, int lengthLimit,
                   int vertical, int* sizeOut) {
    FontData* f = GetFontData(handle);
    if (!f || FontDirectDrawMissing()) return -1;
    // Scaling belongs to the texture cache; the bitmap cache draws unscaled.
    (void)scaleFlag, (void)xScale, (void)yScale;
    const double advanceScale = 1.0;
    // Positions are kept far from the int range so that no sum can overflow.
    constexpr int kPlaceLimit = 1 << 28;
    const bool draw = drawFlag == 1 && IsTextTarget(target) && x > -kPlaceLimit &&
                      x < kPlaceLimit && y > -kPlaceLimit && y < kPlaceLimit;

    const InkTables* tables = nullptr;
    Rect area{};
    if (draw) {
        const uint32_t bright = SoftRenderDrawState().Bright;
        uint8_t textRgb[3], edgeRgb[3];
        SplitColour(target, colour, bright, textRgb);
        SplitColour(target, edgeColour, bright, edgeRgb);
        tables = &InkTablesFor(target, f->FontType, textRgb, edgeRgb);
        area = Rect{0, 0, target->Width, target->Height};
        if (clip) ClipRectangleBody(&area, clip);
    }

    if (!text || !*text) return 0;
    int length = int(std::strlen(text));
    if (lengthLimit >= 0 && lengthLimit < length) length = lengthLimit;

    const double run = WalkStringGlyphs(*f, handle, text, length, advanceScale,
                                        [&](const FontGlyph& g, double pen) {
        if (!draw || std::abs(pen) >= kPlaceLimit) return;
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
        j.inks = &tables->inks;
        j.packed = tables->packed;
        j.mix = &tables->mix;
        const int at = int(std::lround(pen));
        if (j.vertical) {
            j.x0 = x + f->CellHeight - g.TopOffset - g.BoxHeight;
            j.y0 = y + at + g.OriginX;
        } else {
            j.x0 = x + at + g.OriginX;
            j.y0 = y + g.TopOffset;
        }
        DrawGlyphJob(j);
    });
    const int total = int(std::clamp(std::round(run), double(INT_MIN), double(INT_MAX)));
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

void SetTextVectorLoops(int enabled) {
    vectorLoops.store(enabled != 0);
}

uint32_t TextColourCode(const MemImg* target, uint32_t colour) {
    uint8_t rgb[3];
    SplitColour(target, colour, SoftRenderDrawState().Bright, rgb);
    TextInk ink{rgb[0], rgb[1], rgb[2], 0};
    return PackInk(target, ink);
}

}  // namespace vorn
