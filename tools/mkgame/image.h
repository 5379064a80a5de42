// RGBA images drawn in memory and stored as PNG, for the generated game's
// graphics. A transparent pixel is (254, 0, 254) with alpha 0, so it is
// transparent whether a reader keys on the game's transparent colour or
// honours alpha.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::mkgame {

struct Rgba {
    uint8_t r = 254, g = 0, b = 254, a = 0;

    static Rgba Hex(uint32_t rgb, uint8_t alpha = 255) {
        return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                static_cast<uint8_t>(rgb), alpha};
    }
    bool transparent() const { return a == 0; }
    // Each channel moved toward black (negative) or white (positive) by a
    // fraction of -1 to 1.
    Rgba Shade(double amount) const;
    // The mix of two colours, t = 0 giving this one.
    Rgba Mix(Rgba other, double t) const;

    bool operator==(const Rgba&) const = default;
};

class Image {
  public:
    Image(int width, int height, Rgba fill = Rgba());

    int width() const { return width_; }
    int height() const { return height_; }
    Rgba At(int x, int y) const;
    // Drawing outside the image is clipped.
    void Set(int x, int y, Rgba c);
    // Alpha blending of c over the pixel.
    void Blend(int x, int y, Rgba c);
    void FillRect(int x, int y, int w, int h, Rgba c);
    void FillEllipse(double cx, double cy, double rx, double ry, Rgba c);
    // Copies `source` with its top-left corner at (x, y), blending.
    void Draw(const Image& source, int x, int y);
    // A one-pixel outline of `c` around every opaque pixel, on transparent
    // neighbours.
    void Outline(Rgba c);

    // The PNG file of the image (8-bit RGBA).
    std::vector<uint8_t> EncodePng() const;
    // The PNG file as 8-bit palette indices without a transparency chunk:
    // pixels of alpha below 128 become the transparent colour (254, 0, 254),
    // the others keep their colour. The palette begins with `first` and the
    // transparent colour. Throws std::invalid_argument past 256 colours.
    std::vector<uint8_t> EncodePalettePng(Rgba first) const;

  private:
    int width_, height_;
    std::vector<Rgba> pixels_;
};

// A repeatable pseudo-random value in [0, 1) for a position and a seed.
double Noise(int x, int y, uint32_t seed);

// Text in the tool's 5 x 7 capital letters and digits, each dot a
// `scale` x `scale` block; returns the width drawn.
int DrawBlockText(Image& image, const std::string& text, int x, int y, int scale, Rgba c);
int BlockTextWidth(const std::string& text, int scale);

}  // namespace vorn::mkgame
