/*
 * Draws small RGBA pictures in memory and turns them into PNG bytes through libpng. Shapes, text
 * and copied images pass through Blend to Set, which clips to the picture and gives fully
 * transparent pixels one shared value; Outline uses Set directly. EncodePng and EncodePalettePng
 * flatten the pixels into rows for EncodeRows, which creates and frees the libpng objects, while
 * the calls that can jump out on an error sit in WritePngRows. Noise stands apart as a repeatable
 * hash of a position and a seed.
 */
#include "tools/mkgame/image.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <stdexcept>

namespace vorn::mkgame {
namespace {

// Rounds to the nearest whole number and then limits it, so 254.6 gives 255 and -3 gives 0 instead
// of wrapping in the cast.
uint8_t Channel(double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// 5 x 7 dots per character, rows top down, '#' a dot.
struct Glyph {
    char c;
    const char* rows[7];
};
// Holds capitals, the digits 0 to 3, "!", "-", "." and the space. Text with other characters,
// lower case included, makes FindGlyph throw.
const Glyph kGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'-', {"     ", "     ", "     ", " ### ", "     ", "     ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", "     ", "  #  "}},
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
};

const Glyph* FindGlyph(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    throw std::invalid_argument(std::string("no block letter for '") + c + "'");
}

// libpng calls this repeatedly with pieces of the file, so it appends. The io pointer is the
// output vector that WritePngRows registers.
void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

}  // namespace

// The sign picks black or white as the target and the size says how far to go; alpha stays. A
// channel of 100 becomes 50 at -0.5 and 178 at 0.5.
Rgba Rgba::Shade(double amount) const {
    double target = amount < 0 ? 0.0 : 255.0, t = std::fabs(amount);
    return {Channel(r + (target - r) * t), Channel(g + (target - g) * t),
            Channel(b + (target - b) * t), a};
}

// Moves all four channels, alpha included, from this colour at t = 0 to the other at t = 1.
Rgba Rgba::Mix(Rgba o, double t) const {
    return {Channel(r + (o.r - r) * t), Channel(g + (o.g - g) * t), Channel(b + (o.b - b) * t),
            Channel(a + (o.a - a) * t)};
}

Image::Image(int width, int height, Rgba fill)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

// Positions outside read as transparent, so Outline can look at the neighbours of edge pixels
// without checks of its own.
Rgba Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Rgba();
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

// Replaces the pixel without mixing. A colour with alpha 0 is stored as Rgba(), whatever its red,
// green and blue were.
void Image::Set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] =
        c.a ? c : Rgba();
}

void Image::Blend(int x, int y, Rgba c) {
    // With nothing underneath, the colour is stored with its own alpha; mixing would let the
    // hidden colour of the transparent pixel show through.
    if (c.a == 255 || At(x, y).transparent()) return Set(x, y, c);
    if (c.a == 0) return;
    Rgba under = At(x, y);
    double t = c.a / 255.0;
    // The new colour borrows the alpha underneath, so Mix changes just red, green and blue; alpha
    // follows its own rule on the next line.
    Rgba mixed = under.Mix(Rgba{c.r, c.g, c.b, under.a}, t);
    // Covers a share t of what is still see-through, so alpha does not fall: 128 over 128 gives
    // 128 + 127 * 0.502, rounded to 192.
    mixed.a = Channel(under.a + (255 - under.a) * t);
    Set(x, y, mixed);
}

// A width or height of zero or less draws nothing, and parts outside the image are dropped by Set.
void Image::FillRect(int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) Blend(i, j, c);
}

void Image::FillEllipse(double cx, double cy, double rx, double ry, Rgba c) {
    for (int y = static_cast<int>(std::floor(cy - ry)); y <= static_cast<int>(std::ceil(cy + ry));
         ++y)
        for (int x = static_cast<int>(std::floor(cx - rx));
             x <= static_cast<int>(std::ceil(cx + rx)); ++x) {
            // Tests the centre of the pixel, hence the 0.5: with cx 5 and rx 2, columns 3 to 6 can
            // be filled, two on each side. Both radii must be nonzero, as they divide here.
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) Blend(x, y, c);
        }
}

// Transparent source pixels leave the picture beneath as it is, and a source that hangs over an
// edge is cut off there.
void Image::Draw(const Image& source, int x, int y) {
    for (int j = 0; j < source.height(); ++j)
        for (int i = 0; i < source.width(); ++i) Blend(x + i, y + j, source.At(i, j));
}

void Image::Outline(Rgba c) {
    // Neighbours are read from a copy. Read from the image being changed, fresh outline pixels
    // would count as drawn and the line would spread to the right and down.
    Image before = *this;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            if (!before.At(x, y).transparent()) continue;
            // Looks at the four direct neighbours and not the diagonal ones, so the line is one
            // pixel thick with open corners. A shape that touches the image edge gets no line on
            // that side.
            if (!before.At(x - 1, y).transparent() || !before.At(x + 1, y).transparent() ||
                !before.At(x, y - 1).transparent() || !before.At(x, y + 1).transparent())
                Set(x, y, c);
        }
}

namespace {

// Everything libpng may jump out of, kept apart from the caller's vectors:
// no local here changes after setjmp, so none can be clobbered by the jump.
// False when libpng reported an error.
// A palette (entries and count) makes an 8-bit palette image; without one
// the rows are RGBA.
bool WritePngRows(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height,
                  png_bytepp rows, std::vector<uint8_t>* out, png_colorp palette = nullptr,
                  int paletteCount = 0) {
    // setjmp returns 0 on the first pass; a libpng error jumps back here with a nonzero value. It
    // has to run before the calls below, which rely on this jump target.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, WriteToVector, nullptr);
    png_set_IHDR(png, info, width, height, 8,
                 palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before png_write_info, which writes the chunks that precede the
    // image data.
    if (palette) png_set_PLTE(png, info, palette, paletteCount);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// The PNG file of rows of `bytes` bytes a pixel: RGBA, or palette indices
// when a palette is given.
std::vector<uint8_t> EncodeRows(int width, int height, std::vector<uint8_t>& rows, int bytes,
                                std::vector<png_color>* palette = nullptr) {
    std::vector<uint8_t> out;
    // With no handlers given, libpng uses its own, and its error handler jumps to the point set in
    // WritePngRows.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // Also covers the case where the first object was made and the second was not.
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng could not start");
    }
    std::vector<png_bytep> rowPointers(static_cast<size_t>(height));
    // libpng takes one pointer per row. The cast comes first so the whole product is computed as
    // size_t; at 24 pixels of 4 bytes, row 2 starts at byte 192.
    for (int y = 0; y < height; ++y)
        rowPointers[static_cast<size_t>(y)] = &rows[static_cast<size_t>(y) * width * bytes];
    const bool written =
        WritePngRows(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     rowPointers.data(), &out, palette ? palette->data() : nullptr,
                     palette ? static_cast<int>(palette->size()) : 0);
    // Freed before the result is checked, so a failed write releases the objects too; the partial
    // output goes with the exception.
    png_destroy_write_struct(&png, &info);
    if (!written) throw std::runtime_error("libpng could not write an image");
    return out;
}

}  // namespace

std::vector<uint8_t> Image::EncodePng() const {
    std::vector<uint8_t> rows(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const Rgba& p = pixels_[i];
        rows[i * 4] = p.r;
        rows[i * 4 + 1] = p.g;
        rows[i * 4 + 2] = p.b;
        rows[i * 4 + 3] = p.a;
    }
    return EncodeRows(width_, height_, rows, 4);
}

// Makes an indexed image with first at index 0 and the transparent colour at index 1, or both at 0
// if they are equal. Other colours follow in the order they are met, row by row from the top.
std::vector<uint8_t> Image::EncodePalettePng(Rgba first) const {
    const Rgba key;  // the transparent colour (254, 0, 254)
    std::vector<png_color> palette;
    auto indexOf = [&](Rgba c) {
        // Compares red, green and blue but not alpha, so pixels that differ in alpha alone share
        // an entry. The two colours entered up front count towards the 256.
        for (size_t i = 0; i < palette.size(); ++i)
            if (palette[i].red == c.r && palette[i].green == c.g && palette[i].blue == c.b)
                return static_cast<uint8_t>(i);
        if (palette.size() == 256)
            throw std::invalid_argument("more than 256 colours for an 8-bit image");
        palette.push_back(png_color{c.r, c.g, c.b});
        return static_cast<uint8_t>(palette.size() - 1);
    };
    // These two calls are made for their effect of fixing the first entries, so they must come
    // before the pixels are looked up.
    indexOf(first);
    indexOf(key);
    std::vector<uint8_t> rows(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    // The palette stores no alpha: pixels below 128 become the transparent colour and the rest
    // count as solid.
    for (size_t i = 0; i < pixels_.size(); ++i)
        rows[i] = indexOf(pixels_[i].a < 128 ? key : pixels_[i]);
    return EncodeRows(width_, height_, rows, 1, &palette);
}

// Gives the same value for the same position and seed, from 0 up to but not including 1. The
// arithmetic is unsigned, so it wraps on overflow, and negative coordinates work too.
double Noise(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps the low 24 bits and divides by 2 to the 24th, so even the largest value stays below 1.
    return (h & 0xFFFFFF) / static_cast<double>(0x1000000);
}

// A letter takes five dots and a one-dot gap, and the gap after the last is taken off: three
// letters at scale 2 are 3 * 12 - 2 = 34 pixels wide.
int BlockTextWidth(const std::string& text, int scale) {
    return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}

// Draws just the dots, leaving the background visible, and returns the same width as
// BlockTextWidth. At an unknown character FindGlyph throws, with the letters before it already
// drawn.
int DrawBlockText(Image& image, const std::string& text, int x, int y, int scale, Rgba c) {
    int pen = x;
    for (char ch : text) {
        const Glyph* g = FindGlyph(ch);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g->rows[row][col] == '#')
                    image.FillRect(pen + col * scale, y + row * scale, scale, scale, c);
        pen += 6 * scale;
    }
    return pen - x - (text.empty() ? 0 : scale);
}

}  // namespace vorn::mkgame
