// The colour conversions' row loops that a unit of their own builds for a
// wider instruction set, and the pixel rules they share with the others.
// Private to the image library.
#pragma once

#include <cstdint>

namespace vorn::color_rows {

// Each unit keeps its own copy: one built for AVX2 must never stand in for
// the others.
namespace {

// 32-bit XRGB to 5-6-5. The second argument lets it serve as a row kernel.
inline uint32_t X32To565(uint32_t p, uint32_t = 0) {
    return (p & 0xF80000) >> 8 | (p & 0xFC00) >> 5 | (p & 0xF8) >> 3;
}

}  // namespace

using RowFn = void (*)(uint8_t* d, const uint8_t* s, int w, uint32_t key);

// The AVX2 loop of 32-bit XRGB to 5-6-5, or NULL when it was not built. Ask
// only once the processor reported AVX2.
RowFn Avx2Row32To565();

}  // namespace vorn::color_rows
