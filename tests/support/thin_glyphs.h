// Glyphs of thin strokes, and what the anti-aliased rendering of the
// installed faces promises for each at every size a game asks for: the
// rasteriser's tests and the drawn text's ask the same of them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vorn::test {

// Levels are those of the grey rendering, 0 to 16; the glyph cache keeps
// level L as L - 1, so level 1 draws nothing.
inline constexpr int kFullLevel = 16;

enum class ThinPromise {
    // A row at full level: a stroke the hinter puts on whole pixels, or one
    // it flattens, which is drawn solid.
    kFullRow,
    // A pixel at half level or more: a stroke a pixel or more across, or a
    // hairline drawn solid.
    kHalfLevel,
    // Ink that draws: a vertical hairline (the mincho "|" at small sizes)
    // stays a grey line, often across two columns.
    kInk,
};

struct ThinGlyph {
    const char* utf8;
    ThinPromise promise;
};

inline constexpr ThinGlyph kThinGlyphs[] = {
    {"_", ThinPromise::kFullRow},    {"-", ThinPromise::kFullRow},
    {"=", ThinPromise::kFullRow},    {"ー", ThinPromise::kHalfLevel},
    {"一", ThinPromise::kHalfLevel}, {"＿", ThinPromise::kHalfLevel},
    {".", ThinPromise::kHalfLevel},  {"'", ThinPromise::kHalfLevel},
    {"|", ThinPromise::kInk},
};

// Whether rows of `width` levels keep the promise. A full-level row reaches
// full level and stays there between its first and last pixel of ink, which
// may be grey: the stroke's ends.
inline bool KeepsPromise(const std::vector<uint8_t>& levels, int width, ThinPromise promise) {
    const uint8_t peak = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
    if (promise == ThinPromise::kInk) return peak >= 2;
    if (promise == ThinPromise::kHalfLevel) return peak >= kFullLevel / 2;
    const size_t w = width > 0 ? size_t(width) : 0;
    for (size_t row = 0; w > 0 && row + w <= levels.size(); row += w) {
        size_t first = w, last = 0;
        bool full = false;
        for (size_t x = 0; x < w; ++x) {
            const uint8_t v = levels[row + x];
            if (v == 0) continue;
            first = std::min(first, x);
            last = x;
            full = full || v == kFullLevel;
        }
        if (!full) continue;
        bool solid = true;
        for (size_t x = first + 1; x < last; ++x) solid = solid && levels[row + x] == kFullLevel;
        if (solid) return true;
    }
    return false;
}

}  // namespace vorn::test
