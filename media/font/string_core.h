// The string core: lays the characters of a font handle out one after the
// other, fetching each glyph from the font's cache, and measures the run or
// draws it into a software image.
#pragma once

#include <cstdint>
#include <functional>

#include "media/base/util.h"
#include "media/image/mem_img.h"

namespace vorn {

// drawFlag 1 draws into target clipped to clip (NULL: the whole target),
// any other value measures. colour and edgeColour are values of the
// screen's format (565 for a 16-bit target, 0x00RRGGBB for a 32-bit one);
// they are darkened by the renderer's draw bright. keepBackground 0 clears
// the pixels of a cell that the glyph does not cover. lengthLimit -1: the
// whole text, else at most that many bytes. sizeOut (may be NULL): (length,
// cell height), turned for vertical text. Result: the run's length in
// pixels, -1 for a bad font handle.
int DrawStringCore(int drawFlag, int x, int y, int scaleFlag, double xScale, double yScale,
                   const char* text, uint32_t colour, MemImg* target, const Rect* clip,
                   int keepBackground, int handle, uint32_t edgeColour, int lengthLimit,
                   int vertical, int* sizeOut);

struct FontData;
struct FontGlyph;
// Splits the first length bytes of text into characters, caches their
// glyphs and calls visit for each glyph that shows (not the spaces, not an
// empty box) with the run before it. Result: the whole run, each glyph
// advancing it by (advance + spacing) x advanceScale.
double WalkStringGlyphs(FontData& f, int handle, const char* text, int length,
                        double advanceScale,
                        const std::function<void(const FontGlyph&, double)>& visit);

int GetDrawStringWidthToHandleBody(const char* text, int lengthLimit, int handle, int vertical);
int GetDrawStringWidthBody(const char* text, int lengthLimit, int vertical);

}  // namespace vorn

namespace vorn {
// The value the core writes for a fully covered pixel of colour (a value of
// the target's screen format, darkened by the draw bright), in the target's
// format without its alpha part.
uint32_t TextColourCode(const MemImg* target, uint32_t colour);
// For tests and benchmarks: 0 makes the core take its plain loops instead
// of the vector ones (the pixels are the same); 1 restores them.
void SetTextVectorLoops(int enabled);
}  // namespace vorn
