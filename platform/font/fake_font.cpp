/*
 * Builds faces whose glyphs are computed from code, height and format, so a test can predict the
 * pixels without font files. Open records the request before it can refuse, then hands out a face
 * holding a reference to the system, which must therefore outlive it. Changes to the overrides and
 * the missing or failing sets reach faces already open.
 */
#include "platform/font/fake_font.h"

#include <cstdlib>

namespace vorn::font {
namespace {

class FakeFace : public Face {
  public:
    FakeFace(FakeFontSystem& system, int height) : system_(system), height_(height) {}

    FaceMetrics Metrics() const override { return FakeFontSystem::RuleMetrics(height_); }

    GlyphResult Glyph(uint16_t code, GlyphFormat format, GlyphImage* out) override {
        *out = FakeFontSystem::RuleGlyph(code, height_, format);
        if (system_.missing.count(code) || system_.failing.count(code)) {
            out->width = out->height = out->originX = out->originY = 0;
            out->levels.clear();
            return system_.missing.count(code) ? GlyphResult::kMissing : GlyphResult::kFailed;
        }
        auto it = system_.glyphs.find(code);
        if (it != system_.glyphs.end()) *out = it->second;
        ++system_.rendered;
        return GlyphResult::kOk;
    }

    // Wide characters share code 0x100, since a plain cast would turn U+20041 into the narrow
    // 0x41.
    GlyphResult UnicodeGlyph(char32_t c, GlyphFormat format, GlyphImage* out) override {
        // Past Latin-1 as wide as a double-byte character.
        *out = FakeFontSystem::RuleGlyph(c > 0xFF ? 0x100 : uint16_t(c), height_, format);
        ++system_.rendered;
        return GlyphResult::kOk;
    }

  private:
    FakeFontSystem& system_;
    int height_;
};

int Cell(int height) {
    return height == 0 ? 16 : std::abs(height);
}

}  // namespace

FaceMetrics FakeFontSystem::RuleMetrics(int height) {
    const int h = Cell(height);
    FaceMetrics m;
    m.descent = h / 4;
    m.ascent = h - m.descent;
    m.height = h;
    m.maxAdvance = h;
    m.family = "FakeGothic";
    return m;
}

GlyphImage FakeFontSystem::RuleGlyph(uint16_t code, int height, GlyphFormat format) {
    const FaceMetrics m = RuleMetrics(height);
    GlyphImage g;
    g.advance = code > 0xFF ? m.height : m.height / 2;
    g.originX = 1;
    g.originY = m.ascent - 1;
    // Height 16 gives a single byte advance 8 and box 6 by 11; at height 1 the minimums keep
    // levels[0] valid.
    g.width = g.advance - 2 > 1 ? g.advance - 2 : 1;
    g.height = m.ascent - 1 > 1 ? m.ascent - 1 : 1;
    const uint8_t full = format == GlyphFormat::kMono ? 1 : 16;
    g.levels.assign(size_t(g.width) * size_t(g.height), full);
    g.levels[0] = 0;
    return g;
}

std::unique_ptr<Face> FakeFontSystem::Open(const FaceRequest& request) {
    opened.push_back(request);
    if (noFaces) return nullptr;
    return std::make_unique<FakeFace>(*this, request.height);
}

}  // namespace vorn::font
