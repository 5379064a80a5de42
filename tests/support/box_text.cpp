#include "tests/support/box_text.h"

#include <algorithm>
#include <cstdlib>

#include "platform/font/freetype_font.h"
#include "platform/text/text.h"
#include "platform/window/box_picture.h"

namespace vorn::test {
namespace {

constexpr int kTolerance = 3;

struct Reference {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<int> grey;  // expected level of each channel
    int ink = 0;            // pixels of at least half a level
};

// The characters drawn on white from the pen at (0, 0), the baseline.
bool Draw(const std::string& cp932, int count, Reference* out, std::string* why) {
    auto face = font::FreeTypeSystem().Open(window::BoxFaceRequest());
    if (!face) return *why = "no font face", false;
    struct Placed {
        font::GlyphImage g;
        int x;
    };
    std::vector<Placed> placed;
    int pen = 0, left = 0, top = 0, right = 0, bottom = 0;
    for (size_t i = 0; i < cp932.size() && int(placed.size()) < count;) {
        uint16_t code = static_cast<unsigned char>(cp932[i]);
        if (text::IsLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size()) {
            code = uint16_t(code << 8 | static_cast<unsigned char>(cp932[i + 1]));
            i += 2;
        } else {
            ++i;
        }
        Placed p{{}, pen};
        if (face->Glyph(code, font::GlyphFormat::kGray17, &p.g) != font::GlyphResult::kOk)
            return *why = "the font cannot draw character " + std::to_string(placed.size()), false;
        left = std::min(left, pen + p.g.originX);
        right = std::max(right, pen + p.g.originX + p.g.width);
        top = std::min(top, -p.g.originY);
        bottom = std::max(bottom, -p.g.originY + p.g.height);
        pen += p.g.advance;
        placed.push_back(std::move(p));
    }
    right = std::max(right, pen);
    out->left = left;
    out->top = top;
    out->width = right - left;
    out->height = bottom - top;
    out->grey.assign(size_t(out->width) * size_t(out->height), 255);
    for (const Placed& p : placed)
        for (int y = 0; y < p.g.height; ++y)
            for (int x = 0; x < p.g.width; ++x) {
                const int level = p.g.levels[size_t(y) * p.g.width + x];
                const int rx = p.x + p.g.originX + x - left, ry = -p.g.originY + y - top;
                if (level == 0) continue;
                out->grey[size_t(ry) * out->width + rx] = (255 * (16 - level) + 8) / 16;
                if (level >= 8) ++out->ink;
            }
    if (out->ink == 0) return *why = "the characters have no ink", false;
    return true;
}

bool MatchesAt(const std::vector<uint32_t>& pixels, int width, const Reference& r, int ox, int oy) {
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const uint32_t p = pixels[size_t(oy + y) * width + ox + x];
            const int want = r.grey[size_t(y) * r.width + x];
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int(p >> shift & 0xFF) - want) > kTolerance) return false;
        }
    return true;
}

}  // namespace

bool ShowsBoxText(const std::vector<uint32_t>& pixels, int width, int height, const std::string& cp932, int count,
                  std::string* why) {
    Reference r;
    if (!Draw(cp932, count, &r, why)) return false;
    if (pixels.size() != size_t(width) * size_t(height) || r.width > width || r.height > height)
        return *why = "the picture is smaller than the text", false;
    for (int oy = 0; oy + r.height <= height; ++oy)
        for (int ox = 0; ox + r.width <= width; ++ox)
            if (MatchesAt(pixels, width, r, ox, oy)) return true;
    *why = "no place of the " + std::to_string(width) + "x" + std::to_string(height) + " picture shows the first " +
           std::to_string(count) + " characters as the font draws them";
    return false;
}

}  // namespace vorn::test
