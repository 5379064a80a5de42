/*
 * Finds text in a picture by drawing it with the project's font and searching for a place where
 * the pixels agree. A string is split into characters, Draw turns a run of them into a grey
 * reference, and Find slides that over the picture. ShowsBoxText needs one run to match anywhere.
 * The whole-line checks repeat the search piece by piece, each piece tied to the pen and baseline
 * of the one before, to follow a line the box has wrapped.
 */
#include "tests/support/box_text.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/font/freetype_font.h"
#include "platform/text/text.h"
#include "platform/window/box_picture.h"

namespace vorn::test {
namespace {

// Largest difference allowed in each 8-bit channel: an expected 128 accepts 125 to 131.
constexpr int kTolerance = 3;

struct Reference {
    // The corner is relative to the first character's pen and baseline. Left and top are zero or
    // negative, because Draw measures outward from 0.
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<int> grey;  // expected level of each channel
    int ink = 0;            // pixels of at least half a level
};

// A character as a box draws it: by its CP932 code, or by its code point
// (one CP932 has no code for), and as a message names it.
struct Char {
    uint32_t value = 0;
    bool unicode = false;
    std::string utf8;
};
using Chars = std::vector<Char>;

Chars Cp932Chars(const std::string& cp932) {
    Chars chars;
    for (size_t i = 0; i < cp932.size();) {
        // A lead byte that ends the string has no partner and is taken as a single byte, so the
        // read stays in bounds.
        const size_t n = text::IsLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
        uint32_t code = static_cast<unsigned char>(cp932[i]);
        if (n == 2) code = code << 8 | static_cast<unsigned char>(cp932[i + 1]);
        chars.push_back({code, false, text::Cp932ToUtf8(cp932.substr(i, n))});
        i += n;
    }
    return chars;
}

// Every character by its code point; a byte outside UTF-8 as U+FFFD.
Chars Utf8Chars(const std::string& utf8) {
    Chars chars;
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = text::Utf8CharAt(utf8, i);
        if (n == 0) {
            chars.push_back({0xFFFD, true, "\xEF\xBF\xBD"});
            // Moves on by one byte only, so a valid character right after the bad byte is still
            // found.
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: for n = 3 it is 0x0F. E3 83 86 gives 3,
        // then 0xC3, then 0x30C6.
        uint32_t c = n == 1 ? static_cast<unsigned char>(utf8[i]) : static_cast<unsigned char>(utf8[i]) & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        chars.push_back({c, true, utf8.substr(i, n)});
        i += n;
    }
    return chars;
}

// The first `count` characters drawn on white from the pen at (0, 0), the
// baseline; false when the face cannot draw them.
bool Draw(const Chars& chars, size_t count, Reference* out, std::string* why) {
    auto face = font::FreeTypeSystem().Open(window::BoxFaceRequest());
    if (!face) return *why = "no font face", false;
    struct Placed {
        font::GlyphImage g;
        int x;
    };
    // Glyphs are kept until all are measured, since the size of the reference is known only then.
    std::vector<Placed> placed;
    int pen = 0, left = 0, top = 0, right = 0, bottom = 0;
    for (size_t i = 0; i < chars.size() && i < count; ++i) {
        Placed p{{}, pen};
        const font::GlyphResult drawn =
            chars[i].unicode ? face->UnicodeGlyph(chars[i].value, font::GlyphFormat::kGray17, &p.g)
                             : face->Glyph(uint16_t(chars[i].value), font::GlyphFormat::kGray17, &p.g);
        if (drawn != font::GlyphResult::kOk)
            return *why = "the font cannot draw character " + std::to_string(i) + " (\"" + chars[i].utf8 + "\")", false;
        left = std::min(left, pen + p.g.originX);
        right = std::max(right, pen + p.g.originX + p.g.width);
        // originY counts upward from the baseline while picture rows count downward, hence the
        // minus sign.
        top = std::min(top, -p.g.originY);
        bottom = std::max(bottom, -p.g.originY + p.g.height);
        pen += p.g.advance;
        placed.push_back(std::move(p));
    }
    // Includes the last character's full advance, so trailing blanks widen the reference and must
    // be white in the picture too.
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
                // Skipping empty pixels keeps a glyph's blank margin from erasing a neighbour's
                // ink where their boxes overlap.
                if (level == 0) continue;
                // Maps coverage 0 to 16 onto white to black, rounded: 16 gives 0, 8 gives 2048 /
                // 16 = 128, 4 gives 3068 / 16 = 191.
                out->grey[size_t(ry) * out->width + rx] = (255 * (16 - level) + 8) / 16;
                if (level >= 8) ++out->ink;
            }
    return true;
}

// Does no bounds checks: the caller must make sure the reference fits in the picture at (ox, oy).
bool MatchesAt(const std::vector<uint32_t>& pixels, int width, const Reference& r, int ox, int oy) {
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const uint32_t p = pixels[size_t(oy + y) * width + ox + x];
            const int want = r.grey[size_t(y) * r.width + x];
            // Compares the three low bytes and ignores the top one.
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
    // The first row that puts the baseline below the earlier piece. With that baseline at 30 and
    // top at -12, the search starts at row 19, which means baseline 31.
    const int firstRow = above ? std::max(above->baseline + 1 + r.top, 0) : 0;
    for (int oy = firstRow; oy + r.height <= height; ++oy) {
        if (above) {
            // A later piece may only start at the first piece's pen, so a single column is tried
            // in each row.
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

}  // namespace

bool ShowsBoxText(const std::vector<uint32_t>& pixels, int width, int height, const std::string& cp932, int count,
                  std::string* why) {
    Reference r;
    if (!Draw(Cp932Chars(cp932), size_t(count), &r, why)) return false;
    // Without ink the reference is plain white and would match any blank area, proving nothing.
    if (r.ink == 0) return *why = "the characters have no ink", false;
    if (pixels.size() != size_t(width) * size_t(height) || r.width > width || r.height > height)
        return *why = "the picture is smaller than the text", false;
    if (Find(pixels, width, height, r, std::nullopt)) return true;
    *why = "no place of the " + std::to_string(width) + "x" + std::to_string(height) + " picture shows the first " +
           std::to_string(count) + " characters as the font draws them";
    return false;
}

namespace {

// Takes the longest run that shows, then goes on with the rest of the line. An empty line passes
// if the picture size is right. Probes that fail may write to `why` even when the result is true,
// so read it only on false.
bool ShowsWhole(const std::vector<uint32_t>& pixels, int width, int height, const Chars& line, std::string* why) {
    if (pixels.size() != size_t(width) * size_t(height)) return *why = "the picture has the wrong size", false;
    std::optional<Spot> last;
    for (size_t at = 0; at < line.size();) {
        const Chars rest(line.begin() + std::ptrdiff_t(at), line.end());
        // Whether the first `count` characters of the rest show where the
        // next piece belongs; blanks alone show as nothing, anywhere.
        std::optional<Spot> spot;
        const auto shows = [&](size_t count) {
            Reference r;
            if (!Draw(rest, count, &r, why)) return false;
            if (r.ink == 0) return true;
            const std::optional<Spot> found = Find(pixels, width, height, r, last);
            // Only a run with ink sets the spot; blanks alone have no position to pass on.
            if (found) spot = found;
            return found.has_value();
        };
        // The longest run that shows: doubled while it shows, then halved.
        size_t shown = 0;
        bool growing = true;
        // If 5 of 10 characters show, the counts tried are 1, 3, 7 (fails), 5, 6 (fails). This
        // relies on every shorter run showing whenever a longer one does.
        for (size_t step = 1; step > 0; step = growing ? step * 2 : step / 2) {
            // Once the whole rest shows, count equals shown, which ends the growth and lets the
            // step halve down to zero.
            const size_t count = std::min(shown + step, rest.size());
            if (count > shown && shows(count))
                shown = count;
            else
                growing = false;
        }
        if (shown == 0) {
            *why = "character " + std::to_string(at + 1) + " of the line (\"" + rest[0].utf8 + "\") shows nowhere" +
                   (last ? " under the line's piece on baseline " + std::to_string(last->baseline) : std::string()) +
                   " in the " + std::to_string(width) + "x" + std::to_string(height) + " picture";
            return false;
        }
        // A piece of blanks leaves the previous spot in force for the next one.
        if (spot) last = spot;
        at += shown;
    }
    return true;
}

}  // namespace

bool ShowsWholeLine(const std::vector<uint32_t>& pixels, int width, int height, const std::string& cp932,
                    std::string* why) {
    return ShowsWhole(pixels, width, height, Cp932Chars(cp932), why);
}

bool ShowsWholeUtf8Line(const std::vector<uint32_t>& pixels, int width, int height, const std::string& utf8,
                        std::string* why) {
    // A byte outside UTF-8 is looked for as the glyph of U+FFFD, so the picture has to show that
    // glyph in its place.
    return ShowsWhole(pixels, width, height, Utf8Chars(utf8), why);
}

}  // namespace vorn::test
