// 4:2:0 to XRGB, eight pixels a step, with exactly the tables' arithmetic:
// the same products, the sum divided by 16384 truncating toward zero, then
// clamped. Built for AVX2 and entered only after a run-time check.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "media/movie/yuv_simd.h"

namespace vorn {
namespace {

inline __m256i Divide(__m256i s) {
    // (s + (s < 0 ? 16383 : 0)) >> 14 is C's truncating s / 16384.
    const __m256i bias = _mm256_and_si256(_mm256_srai_epi32(s, 31), _mm256_set1_epi32(16383));
    // For s = -16385 the biased sum is -2 and the shift gives -1, as C's division does; the shift
    // alone would give -2.
    const __m256i q = _mm256_srai_epi32(_mm256_add_epi32(s, bias), 14);
    // Store8 joins the results by shifts and ors, so each must fit in 8 bits or it would spill
    // into the next colour.
    return _mm256_min_epi32(_mm256_max_epi32(q, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

// Reads exactly 8 luma bytes and writes 32 bytes, neither needing alignment. r, g and b are the
// chroma parts of the sums, still undivided.
inline void Store8(uint8_t* out, const uint8_t* luma8, __m256i r, __m256i g, __m256i b) {
    int64_t bytes;
    std::memcpy(&bytes, luma8, 8);
    const __m256i y = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(bytes));
    const __m256i l = _mm256_mullo_epi32(_mm256_sub_epi32(y, _mm256_set1_epi32(16)), _mm256_set1_epi32(19070));
    const __m256i rq = Divide(_mm256_add_epi32(l, r));
    const __m256i gq = Divide(_mm256_add_epi32(l, g));
    const __m256i bq = Divide(_mm256_add_epi32(l, b));
    __m256i px = _mm256_or_si256(_mm256_slli_epi32(rq, 16), _mm256_slli_epi32(gq, 8));
    px = _mm256_or_si256(_mm256_or_si256(px, bq), _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), px);
}

}  // namespace

int Convert420PairsAvx2(const uint8_t* y0, const uint8_t* y1, const uint8_t* us, const uint8_t* vs, uint8_t* o0,
                        uint8_t* o1, int pairs) {
    // Each chroma sample serves two neighbouring pixels, so samples 0 to 3 are spread over the
    // eight lanes as 0, 0, 1, 1, 2, 2, 3, 3.
    const __m256i twice = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i c128 = _mm256_set1_epi32(128);
    int i = 0;
    // Only whole groups of four are taken, which keeps the reads inside the rows. With 10 pairs
    // the loop does 8 and returns 8, and the caller finishes the last two.
    for (; i + 4 <= pairs; i += 4) {
        int32_t u4, v4;
        std::memcpy(&u4, us + i, 4);
        std::memcpy(&v4, vs + i, 4);
        const __m256i u = _mm256_sub_epi32(
            _mm256_permutevar8x32_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi32_si128(u4)), twice), c128);
        const __m256i v = _mm256_sub_epi32(
            _mm256_permutevar8x32_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi32_si128(v4)), twice), c128);
        const __m256i r = _mm256_mullo_epi32(v, _mm256_set1_epi32(26148));
        const __m256i g = _mm256_add_epi32(_mm256_mullo_epi32(u, _mm256_set1_epi32(-6406)),
                                           _mm256_mullo_epi32(v, _mm256_set1_epi32(-13320)));
        const __m256i b = _mm256_mullo_epi32(u, _mm256_set1_epi32(33062));
        const ptrdiff_t x = static_cast<ptrdiff_t>(i) * 2;
        Store8(o0 + x * 4, y0 + x, r, g, b);
        // For a lone last row both outputs are the same, and a second store would only repeat the
        // first.
        if (o1 != o0) Store8(o1 + x * 4, y1 + x, r, g, b);
    }
    return i;
}

}  // namespace vorn
