// The oracle of the transformed drawing: one pixel from the general rule
// (factors, their product, one shift per factor) with no tables and no
// shortcuts, and the draws built on it, pixel by pixel over the spans of the
// production geometry (which its own tests pin).
#pragma once

#include <cstdint>
#include <optional>

#include "media/image/mem_img.h"
#include "media/softrender/soft_render.h"
#include "media/softrender/transform.h"
#include "tests/media/softrender/reference_blit.h"

namespace vorn::test {

// The new destination pixel, or nothing when skipped or the state draws
// nothing. wide: 32-bit, else 565. s the source word (palette entry, or the
// 565 colour), a its alpha (alpha sources), index the palette index, g the
// coverage. triangle: the 16-bit add and subtract apply the parameter's
// table last, as the triangle does; else the rotated drawing's one product.
std::optional<uint32_t> ReferenceTransformPixel(const RefPixelCase& k, bool wide, bool triangle,
                                                uint32_t s, uint32_t a, uint32_t index, uint32_t d,
                                                uint32_t g);

void ReferenceDrawTriangle(const SoftDrawState& state, MemImg* dest, const MemImg* source,
                           const TriangleVertex vertices[3], int trans, const MemImg* blendGraph);
void ReferenceDrawRota(const SoftDrawState& state, MemImg* dest, const MemImg* source, int cx,
                       int cy, float angle, float scale, int trans, const MemImg* blendGraph);

}  // namespace vorn::test
