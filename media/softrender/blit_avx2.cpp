// The AVX2 loops, eight pixels per vector. This file alone is built with
// -mavx2; it is entered only when the processor reports AVX2, and everything
// it defines stays inside it.
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "media/softrender/blit_case.h"
#include "media/softrender/blit_tables.h"
#include "media/softrender/extend_case.h"
#include "media/softrender/word_ops.h"

namespace vorn {

#if defined(__AVX2__)
namespace {
#include "media/softrender/blit_pixel.inl"
#include "media/softrender/extend_pixel.inl"

#define VORN_MM(op) VORN_CAT(_mm256_, op)
#define VORN_SI(op) VORN_CAT(op, si256)
using VecType = __m256i;
#include "media/softrender/vector_ops.inl"

// Byte unpacks and packs work within each 128-bit half; a round trip keeps
// the pixel order, and Spread3 and UnpackLo32/Hi32 follow the same halves.
struct Avx2Ops : CommonOps {
    static constexpr int N = 8;
    static constexpr unsigned kAll = 0xFFFFFFFFu;

    VORN_OP V Select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }
    // Lane 3 of each pixel into all four of its lanes, by one byte shuffle.
    VORN_OP V Spread3(V a) {
        const V k = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7,
                                     6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
        return _mm256_shuffle_epi8(a, k);
    }
    // Pixels 0, 0, 1, 1, .., 3, 3 of p: a row at twice its size.
    VORN_OP V Load2x(const uint8_t* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(v),
                                           _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
    }
    // The pixels of v each twice: 0, 0, .., 3, 3 into lo, 4, 4, .., 7, 7 into hi.
    VORN_OP void Double(V v, V* lo, V* hi) {
        const V t = _mm256_permute4x64_epi64(v, 0xD8);  // 64-bit quarters 0, 2, 1, 3
        *lo = _mm256_unpacklo_epi32(t, t);
        *hi = _mm256_unpackhi_epi32(t, t);
    }
    VORN_OP V Indices(const uint8_t* p) {
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
    VORN_OP V Palette(const uint32_t* palette, const uint8_t* p) {
        return _mm256_setr_epi32(int(palette[p[0]]), int(palette[p[1]]), int(palette[p[2]]),
                                 int(palette[p[3]]), int(palette[p[4]]), int(palette[p[5]]),
                                 int(palette[p[6]]), int(palette[p[7]]));
    }
    VORN_OP V Load16To32(const uint8_t* p) {
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    VORN_OP void Store32To16(uint8_t* p, V v) {
        const __m128i lo = _mm256_castsi256_si128(v), hi = _mm256_extracti128_si256(v, 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi32(lo, hi));
    }
    VORN_OP V Coverage(const uint8_t* border, const uint8_t* p) {
        return _mm256_setr_epi32(border[p[0]] * 0x10001, border[p[1]] * 0x10001,
                                 border[p[2]] * 0x10001, border[p[3]] * 0x10001,
                                 border[p[4]] * 0x10001, border[p[5]] * 0x10001,
                                 border[p[6]] * 0x10001, border[p[7]] * 0x10001);
    }
};

using Ops = Avx2Ops;
#include "media/softrender/blit_vector.inl"
#include "media/softrender/extend_vector.inl"

constexpr BlitTable kAvx2Table = MakeBlitTable<VectorKernel>();
constexpr CaseTable<ExtendFn> kAvx2ExtendTable =
    MakeBlitTable<ExtendVectorKernel, ExtendFn, IsExtendCaseValid>();
}  // namespace

const BlitFn* blit::Avx2Table() {
    return kAvx2Table.fn;
}

const ExtendFn* blit::Avx2ExtendTable() {
    return kAvx2ExtendTable.fn;
}
#else
const BlitFn* blit::Avx2Table() {
    return nullptr;
}

const ExtendFn* blit::Avx2ExtendTable() {
    return nullptr;
}
#endif

}  // namespace vorn
