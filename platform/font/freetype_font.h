// The real font backend: fontconfig finds the face file, FreeType loads the
// face and rasterises its glyphs.
#pragma once

#include <string>

#include "platform/font/font.h"

namespace vorn::font {

// The one FreeType font system of the process.
FontSystem& FreeTypeSystem();

// A game's own font file (UTF-8 path), found by its family names from now
// on; false when fontconfig does not take it. Removing forgets it again.
bool AddFontResourceFile(const std::string& path);
void RemoveFontResourceFile(const std::string& path);

}  // namespace vorn::font
