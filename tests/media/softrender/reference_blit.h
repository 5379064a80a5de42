// The oracle of the blit tests: the pixel rules of the unscaled blit on
// 32-bit and 16-bit images written out case by case, one pixel at a time, with no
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

// The case a draw of source takes under state.
RefPixelCase RefCaseOf(const SoftDrawState& state, const MemImg* source, int trans,
                       const MemImg* blendGraph);

// The new destination word, or nothing when the pixel is skipped or the
// state draws nothing. s is the source word (the palette entry for palette
// sources), index the palette index, g the coverage.
std::optional<uint32_t> ReferencePixel(const RefPixelCase& c, uint32_t s, uint32_t index,
                                       uint32_t d, uint32_t g);

// The same on 16-bit images: s the 565 colour (or palette entry), a the
// alpha byte of an alpha source. The two-pixel add and subtract (modes 2 and
// 3 at 255, no graph, bright white, no alpha) give here the pixel drawn
// alone; ReferenceDrawMemImg forms the pairs.
std::optional<uint32_t> ReferencePixel16(const RefPixelCase& c, uint32_t s, uint32_t a,
                                         uint32_t index, uint32_t d, uint32_t g);

// (d * 2^n + (x - d) * f) >> n, floor division.
uint32_t LerpN(uint32_t d, uint32_t x, uint64_t f, int n);

// The 565 word operations from their per-channel effects (lowBits: the OR of
// the lowest bits; off for a pixel drawn alone by the pair loops), and the
// pair forms (left pixel in the low half).
uint32_t RefAdd565(uint32_t d, uint32_t a, bool lowBits);
uint32_t RefSub565(uint32_t d, uint32_t a);
uint32_t RefPairAdd565(uint32_t wd, uint32_t wa);
uint32_t RefPairSub565(uint32_t wd, uint32_t wa);

// DrawMemImg on two valid images of one format (32-bit or 565; colour, alpha
// or palette source), pixel by pixel over the whole source, drawing where
// the destination pixel lies inside both the draw area and the destination.
void ReferenceDrawMemImg(const SoftDrawState& state, MemImg* dest, const MemImg* source, int x,
                         int y, int trans, const MemImg* blendGraph);

}  // namespace vorn::test
