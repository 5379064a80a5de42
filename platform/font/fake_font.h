// The font double for tests: faces whose metrics and glyphs follow simple
// rules from the requested height, with per-character overrides, missing
// and failing characters, and a count of rasterised glyphs.
//
// Rules for height h (h <= 0 counts as its absolute value, 0 as 16): ascent
// h - h / 4, descent h / 4, max advance h. A single-byte character advances
// h / 2, a double-byte one h. Its box starts 1 right of the pen and 1 below
// the cell's top, is advance - 2 wide (at least 1) and ascent - 1 tall, and
// every pixel has the full level, except pixel (0, 0) which is left empty
// so that a turned or mirrored glyph shows. A character asked for by its
// code point follows the same rules, as wide as a double-byte one past
// U+00FF; the overrides are CP932 codes and leave it alone.
#pragma once

#include <map>
#include <set>

#include "platform/font/font.h"

namespace vorn::font {

class FakeFontSystem : public FontSystem {
  public:
    std::unique_ptr<Face> Open(const FaceRequest& request) override;
    std::vector<FaceInfo> ListFaces() override { return faces; }

    // What the rules give for a character at a height.
    static FaceMetrics RuleMetrics(int height);
    static GlyphImage RuleGlyph(uint16_t code, int height, GlyphFormat format);

    // Open answers NULL (no face installed) while set.
    bool noFaces = false;
    std::vector<FaceInfo> faces;
    std::map<uint16_t, GlyphImage> glyphs;  // overrides, levels as given
    std::set<uint16_t> missing;
    std::set<uint16_t> failing;

    // What the code under test asked for.
    std::vector<FaceRequest> opened;
    int rendered = 0;  // glyphs handed out with kOk
};

}  // namespace vorn::font
