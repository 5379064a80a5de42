// The oracle of the scaled blit: which source pixel each destination pixel
// shows, from the closed form of the column and row stepping, and the
// scaled blit's pixel rules as the unscaled oracle's with the scaled
// differences written out.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "media/image/mem_img.h"
#include "media/softrender/soft_render.h"
#include "tests/media/softrender/reference_blit.h"

namespace vorn::test {

// The source positions shown by destination positions first..first+count-1
// of an axis drawn `size` long from a source `sourceSize` long (before
// mirroring). Stepping A: floor(c * 65536 / step). Stepping B shows m - 1
// instead of m where c * 65536 is m times the step exactly and the position
// before (not the first shown) showed less than m - 1.
std::vector<int> ReferenceSamples(int size, int sourceSize, int first, int count, bool stepB);

// Whether a state's scaled loop steps B: copies without any weighting, and
// the full-strength subtract.
bool ReferenceStepsB(const RefPixelCase& k);

// The new destination pixel (32-bit word or 565 colour), or nothing when the
// pixel is kept. s: source word, or the 565 colour; a: the alpha byte of a
// 565 source with alpha.
std::optional<uint32_t> ReferenceExtendPixel(const RefPixelCase& k, bool wide, uint32_t s,
                                             uint32_t a, uint32_t index, uint32_t d, uint32_t g);

// DrawMemImgExtend on valid images within the size limits.
void ReferenceDrawMemImgExtend(const SoftDrawState& state, MemImg* dest, const MemImg* source,
                               const Rect& rect, int trans, const MemImg* blendGraph);

}  // namespace vorn::test
