// The AVX2 row loops of the colour conversions, sixteen pixels a step. This
// file alone is built with -mavx2; it is entered only when the processor
// reports AVX2, and everything it defines stays inside it.
#include <cstddef>
#include <cstring>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "media/image/color_rows.h"

namespace vorn::color_rows {

#if defined(__AVX2__)
namespace {

// Red and blue in one multiply-add: blue x 4 + red x 8192 puts them at
// bits 5-9 and 16-20 around green's 10-15, the 5-6-5 word shifted up by 5.
__m256i X32To565x8(__m256i p) {
    const __m256i rb = _mm256_madd_epi16(_mm256_and_si256(p, _mm256_set1_epi32(0x00F800F8)),
                                         _mm256_set1_epi32(0x20000004));
    return _mm256_srli_epi32(_mm256_or_si256(rb, _mm256_and_si256(p, _mm256_set1_epi32(0xFC00))), 5);
}

void Row32To565(uint8_t* d, const uint8_t* s, int w, uint32_t) {
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        const __m256i a = X32To565x8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + ptrdiff_t(x) * 4)));
        const __m256i b =
            X32To565x8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + ptrdiff_t(x) * 4 + 32)));
        // The pack works within each 128-bit half: put the quarters back in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + ptrdiff_t(x) * 2),
                            _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8));
    }
    for (; x < w; ++x) {
        uint32_t p;
        std::memcpy(&p, s + ptrdiff_t(x) * 4, 4);
        const uint16_t v = uint16_t(X32To565(p));
        std::memcpy(d + ptrdiff_t(x) * 2, &v, 2);
    }
}

}  // namespace

RowFn Avx2Row32To565() {
    return Row32To565;
}
#else
RowFn Avx2Row32To565() {
    return nullptr;
}
#endif

}  // namespace vorn::color_rows
