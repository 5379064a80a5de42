/*
 * Turns planar YUV frames into 32-bit pixels by one of two paths. Frames whose chroma planes are
 * exactly half the luma size in both directions use integer lookup tables, with the AVX2 kernel
 * taking the leading pixels of each row pair where the processor has it and the plain loop the
 * rest. Other frames go pixel by pixel through a float formula. The tables are shared, built once
 * on first use and only read by the conversion.
 */
#include "media/movie/yuv_tables.h"

#include <atomic>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "media/movie/yuv_simd.h"

namespace vorn {
namespace {

YuvToRgbTables g_tables;
std::atomic<int> g_simdOverride{-1};

bool UseAvx2() {
#if defined(__x86_64__)
    static const bool usable = __builtin_cpu_supports("avx2");
    // The processor is asked once, but the override is read on each call, so a change takes effect
    // with the next frame converted.
    return usable && g_simdOverride.load(std::memory_order_relaxed) != 0;
#else
    return false;
#endif
}

YuvToRgbTables MakeTables() {
    YuvToRgbTables t{};
    for (int j = -512; j < 768; ++j) t.clamp[j + 512] = static_cast<uint8_t>(std::clamp(j, 0, 255));
    for (int j = 0; j < 256; ++j) {
        t.redFromV[j] = 26148 * (j - 128);
        t.greenFromU[j] = -6406 * (j - 128);
        t.greenFromV[j] = -13320 * (j - 128);
        t.blueFromU[j] = 33062 * (j - 128);
        t.luma[j] = 19070 * (j - 16);
    }
    return t;
}

// Sums stay within -512..767 after the division for every byte input, so the
// clamp table covers them; the division truncates toward zero as C does.
inline uint8_t Clamp(const YuvToRgbTables& t, int32_t sum) {
    // Blue reaches furthest: its largest sum, 19070 * 239 + 33062 * 127, divides to 534 and its
    // smallest, 19070 * -16 + 33062 * -128, to -276, giving indexes 1046 and 236.
    return t.clamp[sum / 16384 + 512];
}

inline void Put(const YuvToRgbTables& t, uint8_t* o, int32_t l, int32_t r, int32_t g, int32_t b) {
    const uint32_t px = 0xFF000000u | (uint32_t{Clamp(t, l + r)} << 16) | (uint32_t{Clamp(t, l + g)} << 8) |
                        Clamp(t, l + b);
    std::memcpy(o, &px, 4);  // bytes blue, green, red, 255 on this little-endian target
}

// Two rows share each chroma row: one lookup of r, g, b serves a 2 x 2 block.
void Convert420(const YuvPlanes& p, uint8_t* pixels, int width, int height, int pitch) {
    const YuvToRgbTables& t = GetYuvToRgbTables();
    const int pairs = width / 2;
    const bool wide = UseAvx2();
    (void)wide;  // no wide loop on other processors
    for (int y = 0; y < height; y += 2) {
        const bool two = y + 1 < height;
        const uint8_t* y0 = p.y + static_cast<ptrdiff_t>(y) * p.yStride;
        // With an odd height the last row stands for both rows of the pair, so the loops below
        // write it twice with the same values instead of reading past the plane.
        const uint8_t* y1 = two ? y0 + p.yStride : y0;
        const uint8_t* us = p.u + static_cast<ptrdiff_t>(y / 2) * p.uvStride;
        const uint8_t* vs = p.v + static_cast<ptrdiff_t>(y / 2) * p.uvStride;
        uint8_t* o0 = pixels + static_cast<ptrdiff_t>(y) * pitch;
        uint8_t* o1 = two ? o0 + pitch : o0;
        int i = 0;
#if defined(__x86_64__)
        if (wide) i = Convert420PairsAvx2(y0, y1, us, vs, o0, o1, pairs);
#endif
        for (; i < pairs; ++i) {
            const int32_t r = t.redFromV[vs[i]];
            const int32_t g = t.greenFromU[us[i]] + t.greenFromV[vs[i]];
            const int32_t b = t.blueFromU[us[i]];
            Put(t, o0 + i * 8, t.luma[y0[2 * i]], r, g, b);
            Put(t, o0 + i * 8 + 4, t.luma[y0[2 * i + 1]], r, g, b);
            Put(t, o1 + i * 8, t.luma[y1[2 * i]], r, g, b);
            Put(t, o1 + i * 8 + 4, t.luma[y1[2 * i + 1]], r, g, b);
        }
        // A clipped width can be odd. With width 5 the two pairs cover pixels 0 to 3, and pixel 4
        // takes chroma sample 2.
        if (width % 2) {
            const int x = width - 1;
            const int32_t r = t.redFromV[vs[x / 2]];
            const int32_t g = t.greenFromU[us[x / 2]] + t.greenFromV[vs[x / 2]];
            const int32_t b = t.blueFromU[us[x / 2]];
            Put(t, o0 + x * 4, t.luma[y0[x]], r, g, b);
            Put(t, o1 + x * 4, t.luma[y1[x]], r, g, b);
        }
    }
}

uint8_t ClampFloat(float v) {
    const int i = static_cast<int>(v);
    return static_cast<uint8_t>(std::clamp(i, 0, 255));
}

// Each pixel takes the chroma sample that covers it at the frame's own
// subsampling (4:2:2 halves the width only, 4:4:4 neither).
void ConvertOther(const YuvPlanes& p, uint8_t* pixels, int width, int height, int pitch) {
    for (int y = 0; y < height; ++y) {
        // Scales the row to the chroma plane, rounding down: row 5 of 480 falls on row 2 of 240.
        // The product is taken in 64 bits so that it cannot overflow.
        const int cy = std::min(int(int64_t(y) * p.uvHeight / p.yHeight), p.uvHeight - 1);
        for (int x = 0; x < width; ++x) {
            const int cx = std::min(int(int64_t(x) * p.uvWidth / p.yWidth), p.uvWidth - 1);
            const float e = 1.164f * static_cast<float>(p.y[static_cast<ptrdiff_t>(y) * p.yStride + x] - 16);
            const float u = static_cast<float>(p.u[static_cast<ptrdiff_t>(cy) * p.uvStride + cx] - 128);
            const float v = static_cast<float>(p.v[static_cast<ptrdiff_t>(cy) * p.uvStride + cx] - 128);
            uint8_t* o = pixels + static_cast<ptrdiff_t>(y) * pitch + x * 4;
            o[0] = ClampFloat(e + 2.018f * u);
            o[1] = ClampFloat(e - 0.391f * u - 0.813f * v);
            o[2] = ClampFloat(e + 1.596f * v);
            o[3] = 255;
        }
    }
}

}  // namespace

void SetYuvSimdOverride(int value) {
    g_simdOverride = value;
}

int BuildYuvToRgbTables() {
    // The initialiser of a local static runs once even when several threads arrive together, and
    // the others wait until the tables are filled.
    static const bool built = (g_tables = MakeTables(), true);
    (void)built;
    return 0;
}

const YuvToRgbTables& GetYuvToRgbTables() {
    BuildYuvToRgbTables();
    return g_tables;
}

void ConvertYuvToXrgb(const YuvPlanes& p, uint8_t* pixels, int width, int height, int pitch) {
    width = std::min(width, p.yWidth);
    height = std::min(height, p.yHeight);
    // After the clipping, a positive width and height also mean positive luma sizes, which
    // ConvertOther divides by.
    if (width <= 0 || height <= 0 || p.uvWidth <= 0 || p.uvHeight <= 0) return;
    // The test uses the planes' full sizes, not the clipped ones. A luma width of 5 with a chroma
    // width of 3 fails it and takes the float path.
    if (p.uvWidth * 2 == p.yWidth && p.uvHeight * 2 == p.yHeight) {
        Convert420(p, pixels, width, height, pitch);
    } else {
        ConvertOther(p, pixels, width, height, pitch);
    }
}

}  // namespace vorn
