// Wide kernels of the YUV conversion and the switch between them.
#pragma once

#include <cstdint>

namespace vorn {

// Converts the leading multiple of four chroma pairs of a row pair (o1 may
// equal o0 for a lone last row); returns the pairs done.
int Convert420PairsAvx2(const uint8_t* y0, const uint8_t* y1, const uint8_t* us, const uint8_t* vs, uint8_t* o0,
                        uint8_t* o1, int pairs);

// Tests force the plain loop (0) or the processor's choice (-1).
void SetYuvSimdOverride(int value);

}  // namespace vorn
