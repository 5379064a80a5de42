// The oracle of the blit tests: the pixel rules of the unscaled blit on
// 32-bit images written out case by case, one pixel at a time, with no
// tables, no packing and no shortcuts. Slow on purpose.
#pragma once

#include <cstdint>
#include <optional>

#include "media/image/mem_img.h"
#include "media/softrender/soft_render.h"

namespace vorn::test {

// What one pixel is drawn with.
struct RefPixelCase {
    int mode = 0, param = 0;
    uint32_t bright = 0xFFFFFF;
    bool mmx = false, trans = false;
    bool alpha = false, palette = false;
    bool graph = false;
    uint32_t key = 0;  // whole colour, or index
};

// The new destination word, or nothing when the pixel is skipped or the
// state draws nothing. s is the source word (the palette entry for palette
// sources), index the palette index, g the coverage.
std::optional<uint32_t> ReferencePixel(const RefPixelCase& c, uint32_t s, uint32_t index,
                                       uint32_t d, uint32_t g);

// DrawMemImg on two valid 32-bit images (colour, alpha or palette source),
// pixel by pixel over the whole source, drawing where the destination pixel
// lies inside both the draw area and the destination.
void ReferenceDrawMemImg(const SoftDrawState& state, MemImg* dest, const MemImg* source, int x,
                         int y, int trans, const MemImg* blendGraph);

}  // namespace vorn::test
