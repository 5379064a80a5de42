// The FreeType backend's rasterising of one loaded glyph outline into the
// stand-in's glyph box.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/font/font.h"

namespace vorn::font {

// Renders the outline loaded into the slot (levels 0 and 1 when mono, else
// 0..16) and fills the box, origin and levels of out; the advance is left
// to the caller. False when FreeType cannot render it.
bool RasteriseGlyph(FT_GlyphSlot slot, bool mono, GlyphImage* out);

}  // namespace vorn::font
