#include "tests/support/box_text.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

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

// The characters drawn on white from the pen at (0, 0), the baseline;
// false when the face cannot draw them.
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

// Where the reference shows first, row by row: the pen and baseline of its
// characters. A line's later pieces start at its first piece's pen, lower.
struct Spot {
    int pen = 0, baseline = 0;
};
std::optional<Spot> Find(const std::vector<uint32_t>& pixels, int width, int height, const Reference& r,
                         const std::optional<Spot>& above) {
    if (r.width > width || r.height > height) return std::nullopt;
    const int firstRow = above ? std::max(above->baseline + 1 + r.top, 0) : 0;
    for (int oy = firstRow; oy + r.height <= height; ++oy) {
        if (above) {
            const int ox = above->pen + r.left;
            if (ox >= 0 && ox + r.width <= width && MatchesAt(pixels, width, r, ox, oy))
                return Spot{above->pen, oy - r.top};
            continue;
        }
        for (int ox = 0; ox + r.width <= width; ++ox)
            if (MatchesAt(pixels, width, r, ox, oy)) return Spot{ox - r.left, oy - r.top};
    }
    return std::nullopt;
}

// The bytes of the first `count` characters of CP932 text.
size_t CharacterBytes(const std::string& cp932, int count) {
    size_t i = 0;
    for (int n = 0; n < count && i < cp932.size(); ++n)
        i += text::IsLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
    return i;
}

int CharacterCount(const std::string& cp932) {
    int n = 0;
    while (CharacterBytes(cp932, n) < cp932.size()) ++n;
    return n;
}

}  // namespace

bool ShowsBoxText(const std::vector<uint32_t>& pixels, int width, int height, const std::string& cp932, int count,
                  std::string* why) {
    Reference r;
    if (!Draw(cp932, count, &r, why)) return false;
    if (r.ink == 0) return *why = "the characters have no ink", false;
    if (pixels.size() != size_t(width) * size_t(height) || r.width > width || r.height > height)
        return *why = "the picture is smaller than the text", false;
    if (Find(pixels, width, height, r, std::nullopt)) return true;
    *why = "no place of the " + std::to_string(width) + "x" + std::to_string(height) + " picture shows the first " +
           std::to_string(count) + " characters as the font draws them";
    return false;
}

bool ShowsWholeLine(const std::vector<uint32_t>& pixels, int width, int height, const std::string& cp932,
                    std::string* why) {
    if (pixels.size() != size_t(width) * size_t(height)) return *why = "the picture has the wrong size", false;
    std::optional<Spot> last;
    int done = 0;
    for (size_t at = 0; at < cp932.size();) {
        const std::string rest = cp932.substr(at);
        // Whether the first `count` characters of the rest show where the
        // next piece belongs; blanks alone show as nothing, anywhere.
        std::optional<Spot> spot;
        const auto shows = [&](int count) {
            Reference r;
            if (!Draw(rest, count, &r, why)) return false;
            if (r.ink == 0) return true;
            const std::optional<Spot> found = Find(pixels, width, height, r, last);
            if (found) spot = found;
            return found.has_value();
        };
        // The longest run that shows: doubled while it shows, then halved.
        const int total = CharacterCount(rest);
        int shown = 0;
        bool growing = true;
        for (int step = 1; step > 0; step = growing ? step * 2 : step / 2) {
            const int count = std::min(shown + step, total);
            if (count > shown && shows(count))
                shown = count;
            else
                growing = false;
        }
        if (shown == 0) {
            *why = "character " + std::to_string(done + 1) + " of the line (\"" +
                   text::Cp932ToUtf8(rest.substr(0, CharacterBytes(rest, 1))) + "\") shows nowhere" +
                   (last ? " under the line's piece on baseline " + std::to_string(last->baseline) : std::string()) +
                   " in the " + std::to_string(width) + "x" + std::to_string(height) + " picture";
            return false;
        }
        if (spot) last = spot;
        at += CharacterBytes(rest, shown);
        done += shown;
    }
    return true;
}

}  // namespace vorn::test
