// The picture of a system message box, drawn in memory: its text in the
// Japanese gothic face the game's own text uses (a Linux desktop seldom has
// Japanese X core fonts), and its buttons. No display is needed to lay it
// out or draw it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/font/font.h"
#include "platform/window/window.h"

namespace vorn::window {

// The face of the box text: the Japanese gothic face at a 16-pixel cell.
font::FaceRequest BoxFaceRequest();

// Colours (0x00RRGGBB) of the text and the ground it is drawn on; a glyph's
// level L of 16 is (ink * L + paper * (16 - L) + 8) / 16 in each channel.
inline constexpr uint32_t kBoxInk = 0x000000;
inline constexpr uint32_t kBoxPaper = 0xFFFFFF;

struct BoxButton {
    int answer = 0;     // one of the kAnswer values
    std::string label;  // CP932
    Rect rect;
};

// The lines of a box text (CP932): each ends at CR, LF, CR LF or LF CR.
std::vector<std::string> BoxLines(const std::string& cp932);

// A box text (CP932) in UTF-8 as the box shows it: a file's name as the disk
// has it, and well-formed (text::WellFormedUtf8). The box draws each U+FFFD
// of it, what is no character, as '?'.
std::string BoxUtf8(const std::string& cp932);

class BoxPicture {
  public:
    // Lays the box out, wrapping lines wider than a box shows, as wide as
    // the widest piece; false when no face can draw its text.
    bool Lay(font::FontSystem& fonts, const std::string& cp932Text, MessageBoxButtons buttons);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<BoxButton>& buttons() const { return buttons_; }
    // The button under the point, or -1.
    int ButtonAt(int x, int y) const;
    // Draws the box with the focus on one button and another (or none, -1)
    // held down by the mouse.
    void Draw(int focus, int pressed);
    // width * height pixels 0x00RRGGBB, row by row.
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    // Where the first text line's first character has its pen and baseline.
    int textX() const { return textX_; }
    int baseline() const { return baseline_; }

  private:
    // A character as the box draws it: a CP932 code, or kUnicode with the
    // code point of one CP932 has no code for.
    using Char = uint32_t;
    static constexpr Char kUnicode = 0x80000000;
    static std::vector<Char> Chars(const std::string& cp932);

    const font::GlyphImage& Glyph(Char c);
    int TextWidth(const std::vector<Char>& chars);
    void DrawText(const std::vector<Char>& chars, int x, int baseline, uint32_t paper);
    void Fill(const Rect& r, uint32_t rgb);

    std::unique_ptr<font::Face> face_;
    font::FaceMetrics metrics_;
    std::map<Char, font::GlyphImage> glyphs_;
    std::vector<std::vector<Char>> lines_;
    std::vector<BoxButton> buttons_;
    std::vector<std::vector<Char>> labels_;  // of each button
    int width_ = 0, height_ = 0;
    int textX_ = 0, baseline_ = 0, lineHeight_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace vorn::window
