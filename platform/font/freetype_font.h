// The real font backend: fontconfig finds the face file, FreeType loads the
// face and rasterises its glyphs.
#pragma once

#include "platform/font/font.h"

namespace vorn::font {

// The one FreeType font system of the process.
FontSystem& FreeTypeSystem();

}  // namespace vorn::font
