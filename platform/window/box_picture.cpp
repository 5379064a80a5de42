/*
 * Lays out a message box and paints it into a pixel buffer in memory. Lay breaks the text into
 * pieces, measures them with the face it opens, sizes the box and places the buttons; Draw
 * repaints everything from those results, and ButtonAt tests points against the same rectangles.
 * Chars turns text into keys, and Glyph keeps one image per key for both measuring and drawing.
 * Lay has to succeed first: Draw does nothing while the pixel buffer is empty.
 */
#include "platform/window/box_picture.h"

#include <algorithm>
#include <utility>

#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn::window {
namespace {

constexpr int kMargin = 20;
constexpr int kLineGap = 4;
constexpr int kMaxTextWidth = 600;
constexpr int kMinTextWidth = 200;
constexpr int kButtonMinWidth = 88;
constexpr int kButtonPadding = 24;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;
constexpr int kBandPadding = 12;

constexpr uint32_t kBand = 0xF0F0F0;
constexpr uint32_t kButtonFace = 0xE1E1E1;
constexpr uint32_t kButtonPressed = 0xCCE4F7;
constexpr uint32_t kButtonEdge = 0xADADAD;
constexpr uint32_t kFocusEdge = 0x0078D7;

struct Label {
    int answer;
    const char* utf8;
};

// The buttons of each kind of box, left to right; the first has the focus.
std::vector<Label> Labels(MessageBoxButtons buttons) {
    switch (buttons) {
        case MessageBoxButtons::kOkCancel:
            return {{kAnswerOk, "OK"}, {kAnswerCancel, "キャンセル"}};
        case MessageBoxButtons::kYesNo:
            return {{kAnswerYes, "はい"}, {kAnswerNo, "いいえ"}};
        case MessageBoxButtons::kOk:
            break;
    }
    // kOk and any value outside the enum land here, so a box has at least one button and Lay can
    // take the trailing gap off its row.
    return {{kAnswerOk, "OK"}};
}

// Blends each 8-bit channel, level 0 giving paper and 16 giving ink; the 8 rounds to nearest. Ink
// 0 on paper 255 at level 8 is (0 + 2040 + 8) / 16 = 128. A level above 16 would give paper a
// negative share, so DrawText clamps it.
uint32_t Mix(uint32_t ink, uint32_t paper, int level) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int(ink >> shift & 0xFF), b = int(paper >> shift & 0xFF);
        out |= uint32_t((a * level + b * (16 - level) + 8) / 16) << shift;
    }
    return out;
}

}  // namespace

font::FaceRequest BoxFaceRequest() {
    font::FaceRequest r;
    r.name.clear();
    r.height = 16;
    r.charSet = 128;
    return r;
}

// Starts with one line, so empty text still yields an empty line. A CR and LF side by side, in
// either order, make one break, while two alike make two: "a\r\n\nb" gives "a", "" and "b".
std::vector<std::string> BoxLines(const std::string& cp932) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < cp932.size(); ++i) {
        const char c = cp932[i];
        if (c != '\r' && c != '\n') {
            lines.back() += c;
            continue;
        }
        // CR and LF are never trail bytes, so no character is cut here.
        if (i + 1 < cp932.size() && (cp932[i + 1] == '\r' || cp932[i + 1] == '\n') && cp932[i + 1] != c) ++i;
        lines.emplace_back();
    }
    return lines;
}

std::string BoxUtf8(const std::string& cp932) { return text::WellFormedUtf8(fs::TextWithDiskNames(cp932)); }

std::vector<BoxPicture::Char> BoxPicture::Chars(const std::string& cp932) {
    const std::string utf8 = BoxUtf8(cp932);
    std::vector<Char> chars;
    for (size_t i = 0; i < utf8.size();) {
        std::string_view one = std::string_view(utf8).substr(i, std::max<size_t>(text::Utf8CharAt(utf8, i), 1));
        i += one.size();
        // What is no character (U+FFFD), which the Japanese faces cannot draw.
        if (one == "\xEF\xBF\xBD") one = "?";
        // By its CP932 code where it has one that reads back as itself, as
        // every character of a game's own text has.
        bool ok = false;
        const std::string code = text::Utf8ToCp932(one, &ok);
        if (ok && text::Cp932ToUtf8(code) == one) {
            Char c = 0;
            // Packs the bytes high first: 0x82 0xA0 becomes 0x82A0. Without the cast, a signed
            // char past 0x7F would spread its sign over the higher bits.
            for (const char byte : code) c = c << 8 | static_cast<unsigned char>(byte);
            chars.push_back(c);
        } else {
            chars.push_back(kUnicode | text::Utf8CodePoint(one, 0));
        }
    }
    return chars;
}

// On a miss, asks the face by code point or by CP932 code, as the kUnicode bit says. The result is
// stored whatever the face answered, so a missing glyph is not asked for again.
const font::GlyphImage& BoxPicture::Glyph(Char c) {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    font::GlyphImage g;
    // A character the face lacks keeps its stand-in advance, as game text does.
    if (c & kUnicode)
        face_->UnicodeGlyph(c & ~kUnicode, font::GlyphFormat::kGray17, &g);
    else
        face_->Glyph(uint16_t(c), font::GlyphFormat::kGray17, &g);
    return glyphs_.emplace(c, std::move(g)).first->second;
}

int BoxPicture::TextWidth(const std::vector<Char>& chars) {
    int w = 0;
    for (Char c : chars) w += Glyph(c).advance;
    return w;
}

bool BoxPicture::Lay(font::FontSystem& fonts, const std::string& cp932Text, MessageBoxButtons buttons) {
    face_ = fonts.Open(BoxFaceRequest());
    if (!face_) return false;
    metrics_ = face_->Metrics();
    // The keys do not name the face, so images from an earlier one must go before anything is
    // measured.
    glyphs_.clear();
    lines_.clear();
    int textWidth = kMinTextWidth;
    for (const std::string& line : BoxLines(cp932Text)) {
        std::vector<Char> part;
        int w = 0;
        for (Char c : Chars(line)) {
            const int advance = Glyph(c).advance;
            // A piece of 592 pixels and an advance of 16 would make 608, so the piece is closed
            // and the character starts the next. The empty check keeps a single over-wide
            // character from leaving an empty piece before it.
            if (w + advance > kMaxTextWidth && !part.empty()) {
                // The box is as wide as its widest piece, wherever it stands.
                textWidth = std::max(textWidth, w);
                lines_.push_back(std::move(part));
                part.clear();
                w = 0;
            }
            part.push_back(c);
            w += advance;
        }
        textWidth = std::max(textWidth, w);
        lines_.push_back(std::move(part));
    }

    buttons_.clear();
    labels_.clear();
    int rowWidth = 0;
    for (const Label& l : Labels(buttons)) {
        BoxButton b;
        b.answer = l.answer;
        b.label = text::Utf8ToCp932(l.utf8);
        labels_.push_back(Chars(b.label));
        const int w = std::max(kButtonMinWidth, TextWidth(labels_.back()) + kButtonPadding);
        // Placed from x = 0 until the box's width is known. Two buttons of 88 take 0 to 88 and 98
        // to 186.
        b.rect = {rowWidth, 0, rowWidth + w, kButtonHeight};
        rowWidth += w + kButtonGap;
        buttons_.push_back(std::move(b));
    }
    rowWidth -= kButtonGap;

    lineHeight_ = metrics_.height + kLineGap;
    // The last line has no gap under it: three lines at a metrics height of 16 take 3 * 20 - 4 =
    // 56, which puts the band at 96 and the box's height at 148.
    const int textHeight = int(lines_.size()) * lineHeight_ - kLineGap;
    width_ = std::max(textWidth, rowWidth) + 2 * kMargin;
    const int bandTop = textHeight + 2 * kMargin;
    height_ = bandTop + kButtonHeight + 2 * kBandPadding;
    textX_ = kMargin;
    baseline_ = kMargin + metrics_.ascent;
    // The buttons sit centred in the band under the text.
    const int left = (width_ - rowWidth) / 2, top = bandTop + kBandPadding;
    for (BoxButton& b : buttons_) b.rect = {b.rect.left + left, top, b.rect.right + left, top + kButtonHeight};
    pixels_.assign(size_t(width_) * size_t(height_), kBoxPaper);
    return true;
}

// Right and bottom edges lie outside, as in Fill. The -1 for no button matches none in Draw
// either.
int BoxPicture::ButtonAt(int x, int y) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const Rect& r = buttons_[i].rect;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return int(i);
    }
    return -1;
}

void BoxPicture::Fill(const Rect& r, uint32_t rgb) {
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, height_); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, width_); ++x) pixels_[size_t(y) * width_ + x] = rgb;
}

// Blends against the paper colour passed in, not the pixel already there, so it must match what
// was filled beneath. Pixels are clipped one by one, as a glyph reaching past a side would
// otherwise write into a neighbouring row.
void BoxPicture::DrawText(const std::vector<Char>& chars, int x, int baseline, uint32_t paper) {
    for (Char c : chars) {
        const font::GlyphImage& g = Glyph(c);
        const int left = x + g.originX, top = baseline - g.originY;
        for (int gy = 0; gy < g.height; ++gy) {
            const int y = top + gy;
            if (y < 0 || y >= height_) continue;
            for (int gx = 0; gx < g.width; ++gx) {
                const int px = left + gx;
                const int level = g.levels[size_t(gy) * g.width + gx];
                if (px < 0 || px >= width_ || level == 0) continue;
                pixels_[size_t(y) * width_ + px] = Mix(kBoxInk, paper, std::min(level, 16));
            }
        }
        x += g.advance;
    }
}

void BoxPicture::Draw(int focus, int pressed) {
    if (pixels_.empty()) return;
    std::fill(pixels_.begin(), pixels_.end(), kBoxPaper);
    int baseline = baseline_;
    for (const std::vector<Char>& line : lines_) {
        DrawText(line, textX_, baseline, kBoxPaper);
        baseline += lineHeight_;
    }
    // Undoes Lay's placing, which set the buttons kBandPadding below the band's top.
    const int bandTop = buttons_.empty() ? height_ : buttons_.front().rect.top - kBandPadding;
    Fill({0, bandTop, width_, height_}, kBand);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const BoxButton& b = buttons_[i];
        const Rect& r = b.rect;
        const bool focused = int(i) == focus;
        const int edge = focused ? 2 : 1;
        // The edge is what remains of this fill once the face covers all but 1 or 2 pixels at each
        // side.
        Fill(r, focused ? kFocusEdge : kButtonEdge);
        const uint32_t face = int(i) == pressed ? kButtonPressed : kButtonFace;
        Fill({r.left + edge, r.top + edge, r.right - edge, r.bottom - edge}, face);
        const int labelX = r.left + (r.Width() - TextWidth(labels_[i])) / 2;
        const int labelBaseline = r.top + (r.Height() - metrics_.height) / 2 + metrics_.ascent;
        DrawText(labels_[i], labelX, labelBaseline, face);
    }
}

}  // namespace vorn::window
