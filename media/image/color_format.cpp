/*
 * Describes pixel layouts by channel masks, shifts and widths, packs and unpacks single colours,
 * and converts rectangles of pixels between layouts. ConvertColorBlt gathers its arguments into a
 * Transfer and an Options, then takes the first route that fits: palette remap, nearest palette
 * colour, index copy, same-format copy, key to alpha, a specialised row loop, or the general
 * per-pixel path. The specialised route picks plain, SSE2 or AVX2 loops by processor support and
 * by the shared widestLoops setting. That setting may change between transfers, because the loops
 * of a pair are meant to write the same words.
 */
#include "media/image/color_format.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstring>

#include "media/base/cpu.h"
#include "media/image/color_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorn {
namespace {

// 0 allows the plain loops, 1 also the SSE2 ones, and 2 or more the AVX2 ones as well. RunPair
// reads it with relaxed order, since no other data depends on it.
std::atomic<int> widestLoops{kColorBltWidest};

// Shifts and masks that stay defined for counts of 32 and more.
uint32_t LowBits(int n) {
    return n >= 32 ? 0xFFFFFFFFu : n <= 0 ? 0u : (1u << n) - 1u;
}
uint32_t ShiftLeft(uint32_t v, int n) {
    return n >= 32 ? 0u : v << n;
}
uint32_t ShiftRight(uint32_t v, int n) {
    return n >= 32 ? 0u : v >> n;
}

// Finds the lowest set bit, then counts the ones that follow it without a gap. Mask 0x7E0 gives
// shift 5, leaving 0x3F and so width 6. Just the lowest run counts: 0x0F0F would give width 4. An
// empty mask and a run of 32 ones are handled apart, because __builtin_ctz is undefined for 0.
void MaskShiftWidth(uint32_t mask, uint8_t* shift, uint8_t* width) {
    if (mask == 0) {
        *shift = 0;
        *width = 0;
        return;
    }
    int s = __builtin_ctz(mask);
    uint32_t rest = mask >> s;
    *shift = uint8_t(s);
    *width = uint8_t(rest == 0xFFFFFFFFu ? 32 : __builtin_ctz(~rest));
}

int ClampByte(int v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// A 0..255 channel brought to `width` bits: low bits dropped, or (for the
// wide single-channel formats) shifted up.
uint32_t PackChannel(int value, int width) {
    // 200 becomes 25 in 5 bits (200 >> 3) and 800 in 10 bits (200 << 2). Width 0 shifts all 8 bits
    // out and gives 0, so a channel the format lacks adds nothing. Values outside 0..255 are
    // clamped first and cannot spill into a neighbouring channel.
    uint32_t v = uint32_t(ClampByte(value));
    return width <= 8 ? v >> (8 - width) : ShiftLeft(v, width - 8);
}

// A channel value of `from` bits brought to `to` bits: narrowed by dropping
// low bits, widened so that the source maximum maps onto the destination's.
uint32_t AdjustWidth(uint32_t v, int from, int to) {
    int d = from - to;
    if (d > 0) return ShiftRight(v, d);
    if (d == 0) return v;
    // A channel without bits has no value to widen, and the division below would be by zero.
    if (from <= 0) return 0;
    int k = -d;
    uint64_t wide = uint64_t(v) << k;
    // Adds a share of the new low bits in proportion to the value. From 5 to 8 bits, 31 gives 248
    // + 31 * 7 / 31 = 255, and 16 gives 128 + 112 / 31 = 131. The 64-bit sums leave room for
    // widths up to 32.
    wide += uint64_t(v) * ((uint64_t(1) << k) - 1) / ((uint64_t(1) << from) - 1);
    return uint32_t(wide);
}

bool KnownDepth(int depth) {
    return depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

bool HasMasks(const ColorFormat& f, int depth, uint32_t r, uint32_t g, uint32_t b) {
    return f.ColorBitDepth == depth && f.RedMask == r && f.GreenMask == g && f.BlueMask == b;
}
bool Is565(const ColorFormat& f) {
    return HasMasks(f, 16, 0xF800, 0x7E0, 0x1F) && !f.AlphaMask;
}
bool Is555(const ColorFormat& f) {
    return HasMasks(f, 16, 0x7C00, 0x3E0, 0x1F) && !f.AlphaMask;
}
bool Is1555(const ColorFormat& f) {
    return HasMasks(f, 16, 0x7C00, 0x3E0, 0x1F) && f.AlphaMask == 0x8000;
}
// Leaves the alpha mask out of the test, so callers that need a format without alpha check
// AlphaMask themselves.
bool Is888(const ColorFormat& f, int depth) {
    return HasMasks(f, depth, 0xFF0000, 0xFF00, 0xFF);
}
bool Is8888(const ColorFormat& f) {
    return Is888(f, 32) && f.AlphaMask == 0xFF000000u;
}

// Pixel kernels of the specialised conversions; the vector loops must give
// the same words.
uint32_t RgbTo565(uint32_t c) {
    // 0xFF8040 gives red 31, green 32 and blue 8, packed as 0xFC08. The masks drop the top byte,
    // so palette entries can be passed whole.
    return ((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F);
}
uint32_t RgbTo555(uint32_t c) {
    return ((c >> 19) & 0x1F) << 10 | ((c >> 11) & 0x1F) << 5 | ((c >> 3) & 0x1F);
}
// The second argument lets them serve as row kernels (see Kernel below).
uint32_t P565To888(uint32_t p, uint32_t = 0) {
    // The low bits are left 0, so white 0xFFFF becomes 0xF8FCF8; AdjustWidth, used by the general
    // path, would widen it to 0xFFFFFF.
    return (p & 0xF800) << 8 | (p & 0x7E0) << 5 | (p & 0x1F) << 3;
}
uint32_t P565To555(uint32_t p, uint32_t = 0) {
    // Red and the upper five green bits move down by one, green's lowest bit is lost and blue
    // stays. 0xFFFF becomes 0x7FFF, with bit 15 clear.
    return (p & 0xFFC0) >> 1 | (p & 0x1F);
}
uint32_t P555To565(uint32_t p, uint32_t = 0) {
    // The second mask takes in bit 5 as well as blue, so green's lowest bit is repeated as the new
    // sixth bit. Full green 0x3E0 thus becomes full green 0x7E0, not 0x7C0.
    return (p & 0x7FE0) << 1 | (p & 0x3F);
}

// The 2- and 4-byte cases go through memcpy because pixel addresses need not be aligned. The
// 3-byte case reads its bytes singly, so it does not touch the byte after the last pixel of a
// buffer.
uint32_t Load(const uint8_t* p, int bytes) {
    switch (bytes) {
        case 1:
            return p[0];
        case 2: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 3:
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        default: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

void Store(uint8_t* p, int bytes, uint32_t v) {
    switch (bytes) {
        case 1:
            p[0] = uint8_t(v);
            break;
        case 2: {
            uint16_t w = uint16_t(v);
            std::memcpy(p, &w, 2);
            break;
        }
        case 3:
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
            break;
        default:
            std::memcpy(p, &v, 4);
            break;
    }
}

// Row pointers of one transfer and working copies of its formats (their
// PixelBytes taken from the depth).
struct Transfer {
    // The pointers already stand on the first pixel of the rectangle, so the row loops count from
    // 0 and know nothing of the rectangle's origin.
    uint8_t* dst;
    const uint8_t* src;
    const uint8_t* alpha;
    ptrdiff_t dstPitch, srcPitch, alphaPitch;
    int w, h;
    int dstBytes, srcBytes, alphaBytes;
    ColorFormat df, sf, af;
    bool mirror;
    // Read in two ways: as 0x00RRGGBB when a key colour becomes alpha, and as a raw source pixel
    // value when key pixels are skipped.
    uint32_t key;
};

uint32_t KeyRgb(uint32_t key) {
    return key & 0x00FFFFFFu;
}
int KeyRed(uint32_t key) {
    return int((key >> 16) & 0xFF);
}
int KeyGreen(uint32_t key) {
    return int((key >> 8) & 0xFF);
}
int KeyBlue(uint32_t key) {
    return int(key & 0xFF);
}

// ---- palette sources through a table of 256 destination words ----

template <int Bytes>
void MapRowsOf(const Transfer& t, const uint32_t* table) {
    // The pixel size is a template argument, so the switch in Store can be settled at compile time
    // instead of for each pixel.
    const uint8_t* s = t.src;
    uint8_t* d = t.dst;
    for (int y = 0; y < t.h; ++y, s += t.srcPitch, d += t.dstPitch)
        for (int x = 0; x < t.w; ++x) Store(d + ptrdiff_t(x) * Bytes, Bytes, table[s[x]]);
}

void MapRows(const Transfer& t, const uint32_t* table) {
    switch (t.dstBytes) {
        case 1:
            return MapRowsOf<1>(t, table);
        case 2:
            return MapRowsOf<2>(t, table);
        case 3:
            return MapRowsOf<3>(t, table);
        default:
            return MapRowsOf<4>(t, table);
    }
}

// ---- same-format copies ----

void CopyRows(const Transfer& t, bool skipKey) {
    const uint8_t* s = t.src;
    uint8_t* d = t.dst;
    const int b = t.dstBytes;
    const size_t rowBytes = size_t(t.w) * size_t(b);
    // Cut to the pixel's own bits, as Load returns no others: a key of 0x12345678 is compared as
    // 0x5678 at 16 bits. Without the cut such a key would match nothing.
    const uint32_t key = t.key & LowBits(b * 8);
    for (int y = 0; y < t.h; ++y, s += t.srcPitch, d += t.dstPitch) {
        if (t.mirror) {
            for (int x = 0; x < t.w; ++x)
                Store(d + ptrdiff_t(t.w - 1 - x) * b, b, Load(s + ptrdiff_t(x) * b, b));
        } else if (skipKey) {
            for (int x = 0; x < t.w; ++x) {
                uint32_t v = Load(s + ptrdiff_t(x) * b, b);
                if (v != key) Store(d + ptrdiff_t(x) * b, b, v);
            }
        } else {
            std::memmove(d, s, rowBytes);
        }
    }
}

// Returns the highest index copied, which ConvertColorBlt hands to its caller as the result.
// Indices 3, 17 and 5 give 17.
int CopyIndexRows(const Transfer& t) {
    const uint8_t* s = t.src;
    uint8_t* d = t.dst;
    int highest = 0;
    for (int y = 0; y < t.h; ++y, s += t.srcPitch, d += t.dstPitch) {
        std::memmove(d, s, size_t(t.w));
        for (int x = 0; x < t.w; ++x) highest = std::max<int>(highest, d[x]);
    }
    return highest;
}

// Key colour to alpha between formats of one depth and colour layout.
void KeyAlphaRows(const Transfer& t) {
    const ColorFormat& f = t.df;
    const int b = t.dstBytes;
    const uint32_t rgb = f.RedMask | f.GreenMask | f.BlueMask;
    // The key is packed in the destination's layout and then stripped to its colour bits, so alpha
    // and spare bits do not affect the comparison.
    const uint32_t key =
        GetColorFormatCode(&f, KeyRed(t.key), KeyGreen(t.key), KeyBlue(t.key), 255) & rgb;
    // At 32 bits everything outside the colours is set first, and alpha is then cleared on key
    // pixels. With key 0x123456, the pixel 0x00123456 stays 0x00123456 while 0x00112233 becomes
    // 0xFF112233.
    const uint32_t fill = b == 4 ? ~rgb : 0;
    const uint8_t* s = t.src;
    uint8_t* d = t.dst;
    for (int y = 0; y < t.h; ++y, s += t.srcPitch, d += t.dstPitch) {
        for (int x = 0; x < t.w; ++x) {
            uint32_t p = Load(s + ptrdiff_t(x) * b, b) | fill;
            p = (p & rgb) == key ? p & ~f.AlphaMask : p | f.AlphaMask;
            Store(d + ptrdiff_t(t.mirror ? t.w - 1 - x : x) * b, b, p);
        }
    }
}

// ---- specialised conversions of one row ----

using color_rows::RowFn;

// Pixel kernels take the key in the destination's terms; most ignore it.
uint32_t Rgb24To32(uint32_t p, uint32_t) {
    return p | 0xFF000000u;
}
uint32_t Rgb24To565(uint32_t p, uint32_t) {
    return RgbTo565(p);
}
uint32_t Rgb24To555(uint32_t p, uint32_t) {
    // Bit 15 is the spare bit of this format, and it is set here just as the general path sets
    // spare bits.
    return RgbTo555(p) | 0x8000;
}
using color_rows::X32To565;
uint32_t Rgb24To1555Key(uint32_t p, uint32_t key) {
    // The comparison is made after narrowing, so colours that share the key's upper five bits per
    // channel turn transparent too: key 0x00FF00 also takes 0x07FF07. Rgb24To8888Key compares all
    // 24 bits instead.
    uint32_t t = RgbTo555(p);
    return t == key ? t : t | 0x8000;
}
uint32_t Rgb24To8888Key(uint32_t p, uint32_t key) {
    return p == key ? p : p | 0xFF000000u;
}
uint32_t From565To1555Key(uint32_t p, uint32_t key) {
    uint32_t t = P565To555(p);
    return t == key ? t : t | 0x8000;
}

using Kernel = uint32_t (*)(uint32_t, uint32_t);

// Pixels from..w-1 of a row through one kernel.
template <Kernel K, int SrcBytes, int DstBytes>
void KernelTail(uint8_t* d, const uint8_t* s, int w, uint32_t key, int from) {
    // Serves both as the whole plain loop (from 0) and as the end of a vector loop, for the pixels
    // that no longer fill a vector. Nothing is done when from has reached w.
    for (int x = from; x < w; ++x)
        Store(d + ptrdiff_t(x) * DstBytes, DstBytes,
              K(Load(s + ptrdiff_t(x) * SrcBytes, SrcBytes), key));
}

template <Kernel K, int SrcBytes, int DstBytes>
void PlainRow(uint8_t* d, const uint8_t* s, int w, uint32_t key) {
    KernelTail<K, SrcBytes, DstBytes>(d, s, w, key, 0);
}

#if defined(__SSE2__)
__m128i LoadU(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void StoreU(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Four 3-byte pixels spread to four words by moving pixel k up k bytes.
__m128i Spread24x4(__m128i v) {
    // Pixel 1 lies in bytes 3 to 5; moved up by one byte it fills bytes 4 to 6, the low three of
    // word 1. The masks keep one pixel from each shifted copy, and the last step sets every top
    // byte to 255.
    const __m128i m0 = _mm_set_epi32(0, 0, 0, 0x00FFFFFF);
    const __m128i m1 = _mm_set_epi32(0, 0, 0x00FFFFFF, 0);
    const __m128i m2 = _mm_set_epi32(0, 0x00FFFFFF, 0, 0);
    const __m128i m3 = _mm_set_epi32(0x00FFFFFF, 0, 0, 0);
    __m128i r = _mm_or_si128(_mm_and_si128(v, m0), _mm_and_si128(_mm_slli_si128(v, 1), m1));
    r = _mm_or_si128(r, _mm_and_si128(_mm_slli_si128(v, 2), m2));
    r = _mm_or_si128(r, _mm_and_si128(_mm_slli_si128(v, 3), m3));
    return _mm_or_si128(r, _mm_set1_epi32(int(0xFF000000u)));
}

void Row24To32Vector(uint8_t* d, const uint8_t* s, int w, uint32_t k) {
    int x = 0;
    // Each load reads 16 bytes for 12, so the loop stops two pixels early.
    for (; x + 10 <= w; x += 8) {
        __m128i a = LoadU(s + ptrdiff_t(x) * 3), b = LoadU(s + ptrdiff_t(x) * 3 + 12);
        StoreU(d + ptrdiff_t(x) * 4, Spread24x4(a));
        StoreU(d + ptrdiff_t(x) * 4 + 16, Spread24x4(b));
    }
    // Four pixels need 12 bytes but the load reads 16. Six remaining pixels supply 18, whereas
    // five would supply 15 and the load would pass the end of the row.
    for (; x + 6 <= w; x += 4)
        StoreU(d + ptrdiff_t(x) * 4, Spread24x4(LoadU(s + ptrdiff_t(x) * 3)));
    KernelTail<Rgb24To32, 3, 4>(d, s, w, k, x);
}

// Red and blue in one multiply-add: blue x 4 + red x 8192 puts them at
// bits 5-9 and 16-20 around green's 10-15, the 5-6-5 word shifted up by 5.
__m128i X32To565x4(__m128i p) {
    __m128i rb =
        _mm_madd_epi16(_mm_and_si128(p, _mm_set1_epi32(0x00F800F8)), _mm_set1_epi32(0x20000004));
    __m128i v = _mm_or_si128(rb, _mm_and_si128(p, _mm_set1_epi32(0xFC00)));
    // The word sign-extended, so the saturating pack keeps its bits.
    return _mm_srai_epi32(_mm_slli_epi32(v, 11), 16);
}

void Row32To565Vector(uint8_t* d, const uint8_t* s, int w, uint32_t k) {
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        __m128i a = X32To565x4(LoadU(s + ptrdiff_t(x) * 4));
        __m128i b = X32To565x4(LoadU(s + ptrdiff_t(x) * 4 + 16));
        // The pack saturates signed values. A word such as 0xF800 must therefore arrive as a
        // negative number; as +63488 it would be cut to 0x7FFF.
        StoreU(d + ptrdiff_t(x) * 2, _mm_packs_epi32(a, b));
    }
    KernelTail<X32To565, 4, 2>(d, s, w, k, x);
}

__m128i P565To555x8(__m128i p) {
    return _mm_or_si128(_mm_srli_epi16(_mm_and_si128(p, _mm_set1_epi16(short(0xFFC0))), 1),
                        _mm_and_si128(p, _mm_set1_epi16(0x1F)));
}

void Row565To555Vector(uint8_t* d, const uint8_t* s, int w, uint32_t k) {
    int x = 0;
    for (; x + 8 <= w; x += 8)
        StoreU(d + ptrdiff_t(x) * 2, P565To555x8(LoadU(s + ptrdiff_t(x) * 2)));
    KernelTail<P565To555, 2, 2>(d, s, w, k, x);
}

void Row555To565Vector(uint8_t* d, const uint8_t* s, int w, uint32_t k) {
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        __m128i p = LoadU(s + ptrdiff_t(x) * 2);
        __m128i v = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(p, _mm_set1_epi16(0x7FE0)), 1),
                                 _mm_and_si128(p, _mm_set1_epi16(0x3F)));
        StoreU(d + ptrdiff_t(x) * 2, v);
    }
    KernelTail<P555To565, 2, 2>(d, s, w, k, x);
}

void Row565To1555KeyVector(uint8_t* d, const uint8_t* s, int w, uint32_t key) {
    const __m128i k = _mm_set1_epi16(short(key));
    const __m128i bit = _mm_set1_epi16(short(0x8000));
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        __m128i t = P565To555x8(LoadU(s + ptrdiff_t(x) * 2));
        // The comparison gives all ones where the pixel equals the key, and the and-not then
        // leaves bit 15 set on the others. Key pixels keep alpha 0.
        StoreU(d + ptrdiff_t(x) * 2, _mm_or_si128(t, _mm_andnot_si128(_mm_cmpeq_epi16(t, k), bit)));
    }
    KernelTail<From565To1555Key, 2, 2>(d, s, w, key, x);
}

#else
// Without SSE2 the vector names stand for the plain loops, so Specialised can name them without a
// condition of its own.
constexpr RowFn Row24To32Vector = PlainRow<Rgb24To32, 3, 4>;
constexpr RowFn Row32To565Vector = PlainRow<X32To565, 4, 2>;
constexpr RowFn Row565To555Vector = PlainRow<P565To555, 2, 2>;
constexpr RowFn Row555To565Vector = PlainRow<P555To565, 2, 2>;
constexpr RowFn Row565To1555KeyVector = PlainRow<From565To1555Key, 2, 2>;
#endif

// A conversion's loops: plain, SSE2, and AVX2 where it has one.
struct RowPair {
    RowFn plain, vector;
    // Null when the pair has no AVX2 loop or the processor cannot run it; RunPair then falls back
    // to vector.
    RowFn avx2 = nullptr;
};

// The processor's check before anything built for AVX2 is asked.
RowFn Avx2Loop(RowFn (*loop)()) {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2") ? loop() : nullptr;
#else
    (void)loop;
    return nullptr;
#endif
}

void RunRows(const Transfer& t, RowFn fn, uint32_t key) {
    const uint8_t* s = t.src;
    uint8_t* d = t.dst;
    for (int y = 0; y < t.h; ++y, s += t.srcPitch, d += t.dstPitch) fn(d, s, t.w, key);
}

// The 16-to-16 conversions take their vector loop only where the library
// reports MMX; the words are the same either way.
void RunPair(const Transfer& t, RowPair p, bool needsMmx, uint32_t key) {
    // Read once, so a transfer uses one loop for all its rows even if the setting changes
    // meanwhile.
    const int widest = widestLoops.load(std::memory_order_relaxed);
    const bool vec = widest > 0 && (!needsMmx || CheckMmxSupport());
    RunRows(t, vec && widest > 1 && p.avx2 ? p.avx2 : vec ? p.vector : p.plain, key);
}

// Table of a palette source's 256 destination words, or false.
bool PaletteTable(const Transfer& t, bool keyToAlpha, uint32_t* table) {
    // Whether a table can be made depends on the destination format and keyToAlpha, not on the
    // entry. A false result therefore comes at the first entry, before anything is drawn.
    const ColorFormat& df = t.df;
    const uint32_t* pal = t.sf.Palette;
    const uint32_t key = KeyRgb(t.key);
    for (int i = 0; i < 256; ++i) {
        uint32_t e = pal[i];
        bool isKey = (e & 0x00FFFFFFu) == key;
        if (!keyToAlpha) {
            if (Is565(df))
                table[i] = RgbTo565(e);
            else if (Is555(df))
                table[i] = RgbTo555(e) | 0x8000;
            else if (Is888(df, 32) && !df.AlphaMask)
                table[i] = e | 0xFF000000u;
            else
                return false;
        } else if (Is1555(df)) {
            table[i] = RgbTo555(e) | (isKey ? 0 : 0x8000);
        } else if (Is8888(df)) {
            // The key entry becomes fully transparent whatever its fourth byte.
            table[i] = isKey ? e & 0x00FFFFFFu : e | 0xFF000000u;
        } else {
            return false;
        }
    }
    return true;
}

// The specialised loops of the common format pairs; false when the pair has
// none and the general path must run.
bool Specialised(const Transfer& t, bool keyToAlpha) {
    const ColorFormat& sf = t.sf;
    const ColorFormat& df = t.df;
    // A palette source is settled here: either its 256 entries are converted once and the rows are
    // looked up, or the general path takes over.
    if (sf.ColorBitDepth == 8) {
        uint32_t table[256];
        if (!PaletteTable(t, keyToAlpha, table)) return false;
        MapRows(t, table);
        return true;
    }
    const bool src24 = Is888(sf, 24);
    const bool src565 = Is565(sf);
    if (!keyToAlpha) {
        if (src24 && Is565(df)) return RunRows(t, PlainRow<Rgb24To565, 3, 2>, 0), true;
        if (src24 && Is555(df)) return RunRows(t, PlainRow<Rgb24To555, 3, 2>, 0), true;
        if (src24 && Is888(df, 32))
            return RunPair(t, {PlainRow<Rgb24To32, 3, 4>, Row24To32Vector}, false, 0), true;
        if (Is888(sf, 32) && !sf.AlphaMask && Is565(df)) {
            // Initialised on the first call that gets here, so the processor is asked once and not
            // for each transfer.
            static const RowFn avx2 = Avx2Loop(color_rows::Avx2Row32To565);
            return RunPair(t, {PlainRow<X32To565, 4, 2>, Row32To565Vector, avx2}, false, 0), true;
        }
        if (src565 && Is888(df, 24) && !df.AlphaMask)
            return RunRows(t, PlainRow<P565To888, 2, 3>, 0), true;
        if (src565 && Is888(df, 32) && !df.AlphaMask)
            return RunRows(t, PlainRow<P565To888, 2, 4>, 0), true;
        if (src565 && Is555(df))
            return RunPair(t, {PlainRow<P565To555, 2, 2>, Row565To555Vector}, true, 0), true;
        if (Is555(sf) && Is565(df))
            return RunPair(t, {PlainRow<P555To565, 2, 2>, Row555To565Vector}, true, 0), true;
        return false;
    }
    // The 1555 kernels compare pixels already narrowed to 5 bits a channel, so the key is narrowed
    // the same way, once for the whole transfer.
    const uint32_t key555 = RgbTo555(t.key);
    if (src24 && Is1555(df)) return RunRows(t, PlainRow<Rgb24To1555Key, 3, 2>, key555), true;
    if (src24 && Is8888(df)) return RunRows(t, PlainRow<Rgb24To8888Key, 3, 4>, KeyRgb(t.key)), true;
    if (src565 && Is1555(df))
        return RunPair(t, {PlainRow<From565To1555Key, 2, 2>, Row565To1555KeyVector}, true, key555),
               true;
    return false;
}

// ---- the general path ----

constexpr uint8_t kBayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

// One channel's way from its source bits to its destination bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0, from = 0, to = 0;
    uint32_t max = 0;
    int drop = 0;
    uint32_t dropMask = 0;
    uint32_t threshold[16] = {};
    // The dropped remainder kept by diffusion dithering. It runs on from pixel to pixel and from
    // one row into the next, and starts at 0 with each Channel object.
    uint32_t acc = 0;

    void Setup(uint32_t srcMask, int srcShift, int srcWidth, int dstWidth) {
        mask = srcMask;
        shift = srcShift;
        from = srcWidth;
        to = dstWidth;
        max = LowBits(dstWidth);
        drop = std::max(0, srcWidth - dstWidth);
        dropMask = LowBits(drop);
        // Scales the 0..15 pattern to the range of the dropped bits. With 3 bits dropped, pattern
        // value 8 gives threshold 4 and 15 gives 7; a remainder of 4 then exceeds the threshold in
        // 8 of the 16 cells, so half the pixels round up.
        for (int i = 0; i < 16; ++i) threshold[i] = uint32_t((uint64_t(kBayer[i]) << drop) / 16);
    }

    uint32_t Raw(uint32_t pixel) const { return ShiftRight(pixel & mask, shift); }

    // Dithering adds a step only to channels that lose bits.
    uint32_t Convert(uint32_t raw, int dither, int cell) {
        uint32_t v = AdjustWidth(raw, from, to);
        if (drop > 0 && dither) {
            uint32_t dropped = raw & dropMask;
            if (dither == kDitherOrdered) {
                if (dropped > threshold[cell]) ++v;
            } else if (dither == kDitherDiffusion) {
                // With 3 bits dropped and a remainder of 4 on each pixel, acc goes to 4, then to
                // 8. That exceeds 7, so the second pixel is raised by one and acc returns to 0:
                // every other pixel comes out brighter.
                acc += dropped;
                if (acc > dropMask) ++v;
                acc &= dropMask;
            }
        }
        // A step added to a full channel would pass its width, 31 becoming 32 in 5 bits, and spill
        // into the neighbouring channel.
        return std::min(v, max);
    }
};

struct Options {
    bool useAlphaImage, srcAlpha, dstAlpha, keyToAlpha, skipKey, clearColor, alphaFromRed;
    int dither;
};

// Reads the pixel of a format; palette formats give their entry.
uint32_t ReadValue(const uint8_t* p, int bytes, const ColorFormat& f) {
    // An entry holds its colours at the places the 8-bit format's masks describe, so the same
    // channel extraction serves palette and direct pixels.
    return bytes == 1 ? f.Palette[*p] : Load(p, bytes);
}

void GeneralRows(Transfer& t, const Options& o) {
    const ColorFormat& sf = t.sf;
    const ColorFormat& df = t.df;
    Channel r, g, b, a;
    r.Setup(sf.RedMask, sf.RedShift, sf.RedWidth, df.RedWidth);
    g.Setup(sf.GreenMask, sf.GreenShift, sf.GreenWidth, df.GreenWidth);
    b.Setup(sf.BlueMask, sf.BlueShift, sf.BlueWidth, df.BlueWidth);
    if (o.useAlphaImage)
        a.Setup(t.af.RedMask, t.af.RedShift, t.af.RedWidth, df.AlphaWidth);
    else
        a.Setup(sf.AlphaMask, sf.AlphaShift, sf.AlphaWidth, df.AlphaWidth);
    // A separate alpha image was chosen only when the source has no alpha of its own. Otherwise
    // the source's alpha is carried over if the destination has room for it.
    const bool alphaFromSource = o.useAlphaImage || (o.srcAlpha && o.dstAlpha);
    // The largest alpha the destination can hold, 1 for a 1-bit channel and 255 for an 8-bit one.
    // It makes pixels opaque when the source has no alpha to give.
    const uint32_t fullAlpha = ShiftRight(df.AlphaMask, df.AlphaShift) & LowBits(df.AlphaWidth);
    const uint32_t rgbMask = df.RedMask | df.GreenMask | df.BlueMask;
    const uint32_t keyPacked =
        GetColorFormatCode(&df, KeyRed(t.key), KeyGreen(t.key), KeyBlue(t.key), 255) & rgbMask;
    // A palette source is compared by index, not by colour; other sources are compared by raw
    // pixel value.
    const uint32_t skipKey = t.srcBytes == 1 ? (t.key & 0xFF)
                             : o.keyToAlpha  ? t.key
                                             : t.key & LowBits(sf.ColorBitDepth);
    const uint32_t spare = (t.dstBytes == 2 || t.dstBytes == 4) ? df.SpareMask : 0;

    const uint8_t* s = t.src;
    const uint8_t* al = t.alpha;
    uint8_t* d = t.dst;
    for (int y = 0; y < t.h; ++y, s += t.srcPitch, d += t.dstPitch, al += t.alphaPitch) {
        for (int x = 0; x < t.w; ++x) {
            const uint8_t* sp = s + ptrdiff_t(x) * t.srcBytes;
            // A skipped pixel leaves the destination as it was, and its remainder does not enter
            // the diffusion sums either.
            if (o.skipKey && (t.srcBytes == 1 ? *sp : Load(sp, t.srcBytes)) == skipKey) continue;
            uint32_t v = ReadValue(sp, t.srcBytes, sf);
            const int cell = (x & 3) + 4 * (y & 3);
            uint32_t cr = r.Convert(r.Raw(v), o.dither, cell);
            uint32_t cg = g.Convert(g.Raw(v), o.dither, cell);
            uint32_t cb = b.Convert(b.Raw(v), o.dither, cell);
            uint32_t ca = 0;
            if (o.useAlphaImage)
                ca = a.Convert(
                    a.Raw(ReadValue(al + ptrdiff_t(x) * t.alphaBytes, t.alphaBytes, t.af)),
                    o.dither, cell);
            else if (alphaFromSource)
                ca = a.Convert(a.Raw(v), o.dither, cell);
            else if (!o.srcAlpha)
                ca = fullAlpha;
            // Red is already at the destination's red width and is capped to the alpha range: 200
            // stays 200 with 8-bit alpha, but becomes 1 with 1-bit alpha.
            if (o.alphaFromRed) ca = std::min(cr, a.max);
            // Must follow the step above, which still needs red; cleared earlier, the alpha would
            // be 0 too.
            if (o.clearColor) cr = cg = cb = 0;
            uint32_t out = ShiftLeft(cr, df.RedShift) | ShiftLeft(cg, df.GreenShift) |
                           ShiftLeft(cb, df.BlueShift) | ShiftLeft(ca, df.AlphaShift);
            if (o.keyToAlpha)
                out = (out & rgbMask) == keyPacked ? out & ~df.AlphaMask : out | df.AlphaMask;
            Store(d + ptrdiff_t(t.mirror ? t.w - 1 - x : x) * t.dstBytes, t.dstBytes, out | spare);
        }
    }
}

// 16, 24 or 32 bits into 8: the nearest colour of the destination.
void NearestRows(const Transfer& t) {
    // Finding the nearest entry costs a pass over 256 colours, so the last pixel value and its
    // index are kept and a run of equal pixels searches once. haveLast is needed because 0 is
    // itself a possible pixel value.
    const ColorFormat& sf = t.sf;
    const bool srcAlpha = sf.AlphaMask != 0;
    uint32_t lastValue = 0, lastCode = 0;
    bool haveLast = false;
    const uint8_t* s = t.src;
    uint8_t* d = t.dst;
    for (int y = 0; y < t.h; ++y, s += t.srcPitch, d += t.dstPitch) {
        for (int x = 0; x < t.w; ++x) {
            uint32_t v = Load(s + ptrdiff_t(x) * t.srcBytes, t.srcBytes);
            if (!haveLast || v != lastValue) {
                auto channel = [v](uint32_t mask, int shift, int width) {
                    return int(AdjustWidth(ShiftRight(v & mask, shift), width, 8));
                };
                // The palette search compares red, green and blue alone, so this value does not
                // change the index chosen.
                int a = srcAlpha ? channel(sf.AlphaMask, sf.AlphaShift, sf.AlphaWidth) : 255;
                lastCode = GetColorFormatCode(&t.df, channel(sf.RedMask, sf.RedShift, sf.RedWidth),
                                              channel(sf.GreenMask, sf.GreenShift, sf.GreenWidth),
                                              channel(sf.BlueMask, sf.BlueShift, sf.BlueWidth), a);
                lastValue = v;
                haveLast = true;
            }
            d[x] = uint8_t(lastCode);
        }
    }
}

void SetupFixed(ColorFormat* f, int depth, uint32_t alphaMask, uint32_t spareMask) {
    // For a depth of 8 the masks describe the palette entries, not the one-byte pixel. The palette
    // itself is not written here.
    f->ColorBitDepth = uint16_t(depth);
    f->PixelBytes = uint16_t(depth / 8);
    f->RedMask = 0xFF0000;
    f->GreenMask = 0xFF00;
    f->BlueMask = 0xFF;
    f->AlphaMask = alphaMask;
    f->SpareMask = spareMask;
    MaskShiftWidth(f->RedMask, &f->RedShift, &f->RedWidth);
    MaskShiftWidth(f->GreenMask, &f->GreenShift, &f->GreenWidth);
    MaskShiftWidth(f->BlueMask, &f->BlueShift, &f->BlueWidth);
    MaskShiftWidth(f->AlphaMask, &f->AlphaShift, &f->AlphaWidth);
    MaskShiftWidth(f->SpareMask, &f->SpareShift, &f->SpareWidth);
}

}  // namespace

void SetupPalette8ColorFormat(ColorFormat* format) {
    SetupFixed(format, 8, 0, 0xFF000000u);
}

void SetupGrayPaletteFormat(ColorFormat* format) {
    SetupFixed(format, 8, 0, 0xFF000000u);
    // Index and brightness are the same number: entry 128 is 0x00808080.
    for (uint32_t i = 0; i < 256; ++i) format->Palette[i] = i << 16 | i << 8 | i;
}

void SetupRGB24ColorFormat(ColorFormat* format) {
    SetupFixed(format, 24, 0, 0);
}
void SetupXRGB32ColorFormat(ColorFormat* format) {
    // The top byte is spare, not alpha, so GetColorFormatCode sets it: black packs as 0xFF000000.
    SetupFixed(format, 32, 0, 0xFF000000u);
}
void SetupARGB32ColorFormat(ColorFormat* format) {
    SetupFixed(format, 32, 0xFF000000u, 0);
}

int CreateColorFormatFromMaskBody(ColorFormat* format, int bitDepth, uint32_t redMask,
                                  uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask) {
    if (!format || bitDepth < 1 || bitDepth > 32) return -1;
    format->ColorBitDepth = uint16_t(bitDepth);
    format->PixelBytes = uint16_t(bitDepth / 8);
    format->RedMask = redMask;
    format->GreenMask = greenMask;
    format->BlueMask = blueMask;
    format->AlphaMask = alphaMask;
    // The spare bits are those within the depth that no channel claims. Masks 0x7C00, 0x3E0 and
    // 0x1F at 16 bits without alpha leave 0x8000.
    format->SpareMask = LowBits(bitDepth) & ~(redMask | greenMask | blueMask | alphaMask);
    MaskShiftWidth(redMask, &format->RedShift, &format->RedWidth);
    MaskShiftWidth(greenMask, &format->GreenShift, &format->GreenWidth);
    MaskShiftWidth(blueMask, &format->BlueShift, &format->BlueWidth);
    MaskShiftWidth(alphaMask, &format->AlphaShift, &format->AlphaWidth);
    MaskShiftWidth(format->SpareMask, &format->SpareShift, &format->SpareWidth);
    return 0;
}

int SetupColorFormatFromSurfaceDesc(const PixelFormatDesc* desc, ColorFormat* format) {
    if (!desc) return -1;
    // A NULL format is refused by the function called here, so just the descriptor needs a check.
    return CreateColorFormatFromMaskBody(format, int(desc->RGBBitCount & 0xFF), desc->RedMask,
                                         desc->GreenMask, desc->BlueMask, desc->AlphaMask);
}

int UpdateColorFormatNoneMask(ColorFormat* format) {
    // Relies on the four widths being set already. 5 + 5 + 5 bits at depth 16 fall short by one,
    // which leaves 0x8000; when the widths fill the depth the mask is 0.
    int used = format->RedWidth + format->GreenWidth + format->BlueWidth + format->AlphaWidth;
    format->SpareMask =
        used == format->ColorBitDepth
            ? 0
            : LowBits(format->ColorBitDepth) &
                  ~(format->RedMask | format->GreenMask | format->BlueMask | format->AlphaMask);
    return 0;
}

// Palettes and spare bits are not compared, so two 8-bit formats with different palettes but the
// same masks count as the same.
int IsSameColorFormat(const ColorFormat* a, const ColorFormat* b) {
    return a->ColorBitDepth == b->ColorBitDepth && a->RedMask == b->RedMask &&
                   a->GreenMask == b->GreenMask && a->BlueMask == b->BlueMask &&
                   a->AlphaMask == b->AlphaMask
               ? 1
               : 0;
}

uint32_t GetColorFormatCode(const ColorFormat* format, int red, int green, int blue, int alpha) {
    // A palette format has no bits to pack: the answer is the index with the smallest sum of
    // squared channel differences, and alpha is ignored. The sum is at most 3 * 255 * 255 =
    // 195075, well inside int.
    if (format->PixelBytes == 1) {
        red = ClampByte(red);
        green = ClampByte(green);
        blue = ClampByte(blue);
        uint32_t best = 0;
        int bestDistance = 0;
        for (int i = 0; i < 256; ++i) {
            uint32_t e = format->Palette[i];
            int dr = int((e >> 16) & 0xFF) - red, dg = int((e >> 8) & 0xFF) - green,
                db = int(e & 0xFF) - blue;
            int distance = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the lowest index when several entries are equally near.
            if (i == 0 || distance < bestDistance) {
                best = uint32_t(i);
                bestDistance = distance;
            }
        }
        return best;
    }
    uint32_t code = ShiftLeft(PackChannel(red, format->RedWidth), format->RedShift) |
                    ShiftLeft(PackChannel(green, format->GreenWidth), format->GreenShift) |
                    ShiftLeft(PackChannel(blue, format->BlueWidth), format->BlueShift);
    if (format->AlphaWidth)
        code |= ShiftLeft(PackChannel(alpha, format->AlphaWidth), format->AlphaShift);
    // Spare bits are set in the result, so code that compares packed colours masks them off first,
    // as KeyAlphaRows does.
    return code | format->SpareMask;
}

int GetColorComponents(const ColorFormat* format, uint32_t pixel, int* red, int* green, int* blue,
                       int* alpha) {
    // Scales by 255 over the channel's maximum, in 64 bits for wide channels: a 5-bit 16 gives 16
    // * 255 / 31 = 131, and 31 gives 255. Width 0 returns 0 before the division, so a format
    // without alpha reports alpha 0.
    auto unpack = [pixel](uint32_t mask, int shift, int width) {
        if (width == 0) return 0;
        return int(uint64_t(ShiftRight(pixel & mask, shift)) * 255 / LowBits(width));
    };
    if (red) *red = unpack(format->RedMask, format->RedShift, format->RedWidth);
    if (green) *green = unpack(format->GreenMask, format->GreenShift, format->GreenWidth);
    if (blue) *blue = unpack(format->BlueMask, format->BlueShift, format->BlueWidth);
    if (alpha) *alpha = unpack(format->AlphaMask, format->AlphaShift, format->AlphaWidth);
    return 0;
}

uint32_t ConvertColorCode(const ColorFormat* destination, const ColorFormat* source,
                          uint32_t pixel) {
    // Widens by shifting alone, unlike AdjustWidth: a 5-bit 31 becomes 248 in 8 bits, not 255.
    auto move = [pixel](uint32_t mask, int shift, int from, int to) {
        uint32_t v = ShiftRight(pixel & mask, shift);
        return from > to ? ShiftRight(v, from - to) : ShiftLeft(v, to - from);
    };
    const ColorFormat& d = *destination;
    const ColorFormat& s = *source;
    uint32_t r = move(s.RedMask, s.RedShift, s.RedWidth, d.RedWidth);
    uint32_t g = move(s.GreenMask, s.GreenShift, s.GreenWidth, d.GreenWidth);
    uint32_t b = move(s.BlueMask, s.BlueShift, s.BlueWidth, d.BlueWidth);
    // A source without alpha counts as opaque, so every alpha bit of the destination is set.
    uint32_t a = s.AlphaWidth ? move(s.AlphaMask, s.AlphaShift, s.AlphaWidth, d.AlphaWidth)
                              : ShiftRight(d.AlphaMask, d.AlphaShift);
    return (ShiftLeft(r, d.RedShift) & d.RedMask) | (ShiftLeft(g, d.GreenShift) & d.GreenMask) |
           (ShiftLeft(b, d.BlueShift) & d.BlueMask) | (ShiftLeft(a, d.AlphaShift) & d.AlphaMask) |
           d.SpareMask;
}

// Returns -1 for missing arguments or an empty rectangle, and the highest index for a plain copy
// of palette pixels; the other routes return 0. The rectangle is not clipped, so the caller must
// keep it inside the source (and the alpha image, if used) and leave room for it at destX, destY.
int ConvertColorBlt(void* destPixels, int destPitch, const ColorFormat* destFormat,
                    const void* srcPixels, int srcPitch, const ColorFormat* srcFormat,
                    const void* alphaPixels, int alphaPitch, const ColorFormat* alphaFormat,
                    int destX, int destY, const Rect* srcRect, int mirror, int keyToAlpha,
                    uint32_t keyColor, int ditherMode, int clearColor, int alphaFromRed,
                    int skipKeyColor, int remapPalette) {
    if (!destPixels || !srcPixels || !destFormat || !srcFormat || !srcRect) return -1;
    Transfer t{};
    // Copies, because PixelBytes is set again from the depth below and the caller's records must
    // not change.
    t.df = *destFormat;
    t.sf = *srcFormat;
    const bool alphaGiven = alphaPixels && alphaFormat;
    if (alphaGiven) t.af = *alphaFormat;

    Options o{};
    o.srcAlpha = t.sf.AlphaMask != 0;
    o.dstAlpha = t.df.AlphaMask != 0;
    // Real alpha outranks the colour key: when the destination can take alpha from the source or
    // from an alpha image, keyToAlpha and skipKey are both turned off.
    const bool alphaTransfer = o.dstAlpha && (alphaGiven || o.srcAlpha);
    // The source's own alpha outranks the separate image, which is then ignored.
    o.useAlphaImage = o.dstAlpha && alphaGiven && !o.srcAlpha;
    o.keyToAlpha = keyToAlpha && !alphaTransfer && o.dstAlpha && !alphaFromRed;
    o.skipKey = skipKeyColor && !alphaTransfer && !mirror;
    o.clearColor = clearColor != 0;
    o.alphaFromRed = alphaFromRed != 0;
    o.dither = ditherMode;

    // Reversed rectangles count as empty: their sizes would be negative.
    const int64_t w = int64_t(srcRect->right) - srcRect->left;
    const int64_t h = int64_t(srcRect->bottom) - srcRect->top;
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return -1;
    // Other depths are a no-op: the destination is untouched and the result is still 0.
    if (!KnownDepth(t.df.ColorBitDepth) || !KnownDepth(t.sf.ColorBitDepth)) return 0;
    if (o.useAlphaImage && !KnownDepth(t.af.ColorBitDepth)) return 0;

    t.w = int(w);
    t.h = int(h);
    t.dstBytes = t.df.ColorBitDepth / 8;
    t.srcBytes = t.sf.ColorBitDepth / 8;
    t.alphaBytes = o.useAlphaImage ? t.af.ColorBitDepth / 8 : 0;
    t.df.PixelBytes = uint16_t(t.dstBytes);
    t.sf.PixelBytes = uint16_t(t.srcBytes);
    t.dstPitch = destPitch;
    t.srcPitch = srcPitch;
    t.alphaPitch = o.useAlphaImage ? alphaPitch : 0;
    t.dst = static_cast<uint8_t*>(destPixels) + ptrdiff_t(destY) * destPitch +
            ptrdiff_t(destX) * t.dstBytes;
    t.src = static_cast<const uint8_t*>(srcPixels) + ptrdiff_t(srcRect->top) * srcPitch +
            ptrdiff_t(srcRect->left) * t.srcBytes;
    // The alpha image is addressed with the source rectangle, so it must line up with the source,
    // not with the destination.
    t.alpha = o.useAlphaImage ? static_cast<const uint8_t*>(alphaPixels) +
                                    ptrdiff_t(srcRect->top) * alphaPitch +
                                    ptrdiff_t(srcRect->left) * t.alphaBytes
                              : nullptr;
    t.mirror = mirror != 0;
    t.key = keyColor;

    // With equal palettes the indices already mean the same colours, and the plain copy further
    // down is enough. Otherwise the nearest entry is found once per index, 256 searches in place
    // of one per pixel.
    if (remapPalette && t.srcBytes == 1 && t.dstBytes == 1 &&
        std::memcmp(t.sf.Palette, t.df.Palette, sizeof t.sf.Palette) != 0) {
        uint32_t table[256];
        for (int i = 0; i < 256; ++i) {
            uint32_t e = t.sf.Palette[i];
            table[i] = GetColorFormatCode(&t.df, KeyRed(e), KeyGreen(e), KeyBlue(e), 0);
        }
        MapRows(t, table);
        return 0;
    }
    if (t.dstBytes == 1) {
        // A single-channel destination asked for its channel alone goes to
        // the general path; the nearest-colour search would give index 0.
        if (t.srcBytes > 1 && !o.clearColor && !o.alphaFromRed) {
            NearestRows(t);
            return 0;
        }
        // Tested before the same-format copy, which would also take this pair but return 0 instead
        // of the highest index.
        if (t.srcBytes == 1 && !o.clearColor && !o.skipKey) return CopyIndexRows(t);
    }
    if (IsSameColorFormat(&t.sf, &t.df) && !o.keyToAlpha && !o.useAlphaImage && !o.clearColor &&
        !o.alphaFromRed) {
        CopyRows(t, o.skipKey);
        return 0;
    }
    // The routes below write every pixel of the rectangle, so a transfer that must leave key
    // pixels alone bypasses them.
    if (!o.skipKey) {
        if (o.keyToAlpha && t.sf.ColorBitDepth == t.df.ColorBitDepth &&
            t.sf.RedMask == t.df.RedMask && t.sf.GreenMask == t.df.GreenMask &&
            t.sf.BlueMask == t.df.BlueMask && !o.clearColor && !o.alphaFromRed) {
            KeyAlphaRows(t);
            return 0;
        }
        // The row loops know nothing of dithering, mirroring, cleared colours or a second image,
        // so a request for one of these goes to the general path.
        if (!o.dither && !o.clearColor && !o.alphaFromRed && !t.mirror && !alphaGiven &&
            Specialised(t, o.keyToAlpha))
            return 0;
    }
    GeneralRows(t, o);
    return 0;
}

void SetColorBltVectorLoops(int widest) {
    // Clamped, so a negative number means plain loops and a large one the widest available.
    // Transfers already running keep the loop they chose.
    widestLoops.store(std::clamp(widest, 0, int(kColorBltWidest)));
}

}  // namespace vorn
