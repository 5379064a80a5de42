// The SSE2 loops, four pixels per vector.
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "media/softrender/blit_case.h"
#include "media/softrender/blit_tables.h"
#include "media/softrender/extend_case.h"
#include "media/softrender/word_ops.h"

namespace vorn {

#if defined(__SSE2__)
namespace {
#include "media/softrender/blit_pixel.inl"
#include "media/softrender/extend_pixel.inl"

#define VORN_MM(op) VORN_CAT(_mm_, op)
#define VORN_SI(op) VORN_CAT(op, si128)
using VecType = __m128i;
#include "media/softrender/vector_ops.inl"

struct Sse2Ops : CommonOps {
    static constexpr int N = 4;
    static constexpr unsigned kAll = 0xFFFF;

    // mask ? a : b
    VORN_OP V Select(V mask, V a, V b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    // Pixels 0, 0, 1, 1 of p: a row at twice its size.
    VORN_OP V Load2x(const uint8_t* p) {
        const V v = _mm_loadl_epi64(reinterpret_cast<const V*>(p));
        return _mm_unpacklo_epi32(v, v);
    }
    // The pixels of v each twice: 0, 0, 1, 1 into lo, 2, 2, 3, 3 into hi.
    VORN_OP void Double(V v, V* lo, V* hi) {
        *lo = _mm_unpacklo_epi32(v, v);
        *hi = _mm_unpackhi_epi32(v, v);
    }
    VORN_OP V Indices(const uint8_t* p) {
        int32_t v;
        __builtin_memcpy(&v, p, 4);
        const V x = _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
        return _mm_unpacklo_epi16(x, _mm_setzero_si128());
    }
    VORN_OP V Palette(const uint32_t* palette, const uint8_t* p) {
        return _mm_setr_epi32(int(palette[p[0]]), int(palette[p[1]]), int(palette[p[2]]),
                              int(palette[p[3]]));
    }
    // N 16-bit pixels to and from the low halves of 32-bit lanes.
    VORN_OP V Load16To32(const uint8_t* p) {
        return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const V*>(p)),
                                  _mm_setzero_si128());
    }
    VORN_OP void Store32To16(uint8_t* p, V v) {
        v = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);  // signed pack keeps the bits
        _mm_storel_epi64(reinterpret_cast<V*>(p), _mm_packs_epi32(v, v));
    }
    // Each pixel's coverage in both 16-bit halves of its word.
    VORN_OP V Coverage(const uint8_t* border, const uint8_t* p) {
        return _mm_setr_epi32(border[p[0]] * 0x10001, border[p[1]] * 0x10001,
                              border[p[2]] * 0x10001, border[p[3]] * 0x10001);
    }
};

using Ops = Sse2Ops;
#include "media/softrender/blit_vector.inl"
#include "media/softrender/extend_vector.inl"

constexpr BlitTable kSse2Table = MakeBlitTable<VectorKernel>();
constexpr CaseTable<ExtendFn> kSse2ExtendTable =
    MakeBlitTable<ExtendVectorKernel, ExtendFn, IsExtendCaseValid>();
}  // namespace

const BlitFn* blit::Sse2Table() {
    return kSse2Table.fn;
}

const ExtendFn* blit::Sse2ExtendTable() {
    return kSse2ExtendTable.fn;
}
#else
const BlitFn* blit::Sse2Table() {
    return nullptr;
}

const ExtendFn* blit::Sse2ExtendTable() {
    return nullptr;
}
#endif

}  // namespace vorn
