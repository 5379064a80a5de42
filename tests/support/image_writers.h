// Writers of the built-in image formats for fixtures: BMP, TGA, DDS and the
// raw "BGRA" format, laid out byte by byte from the formats' own tables and
// independent of the library's readers and writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

struct BmpLayout {
    int width = 0;
    int height = 0;  // written as given: negative for rows top to bottom
    int bitCount = 24;
    uint32_t compression = 0;  // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
    uint32_t headerSize = 40;  // 40, or 108 / 124 for the version 4 / 5 headers
    uint32_t masks[4] = {};    // red, green, blue, alpha (bit fields)
    std::vector<uint32_t> palette;  // 0x00RRGGBB, written as the colour table
    uint32_t colorsUsed = 0;
    // width x |height| values, top row first: palette indices up to 8 bits,
    // else the raw pixel value (24 bits: 0xRRGGBB).
    std::vector<uint32_t> pixels;
    // Run-length data written instead of coding the pixels (when not empty).
    std::string rleData;
    // Pixel data cut to this many bytes (-1: all).
    int64_t truncateData = -1;
};
std::string BuildBmp(const BmpLayout& layout);
// The headers (and colour table) of the layout's file when `dataBytes` of
// pixel data follow them; its pixels are not written.
std::string BuildBmpHeaders(const BmpLayout& layout, uint32_t dataBytes);

struct TgaLayout {
    int width = 0, height = 0;
    int type = 2;        // 1 mapped, 2 true colour, 9 and 10 their run-length forms
    int pixelBits = 24;  // true colour: pixel depth; mapped: map entry size
    bool bottomUp = true;
    bool rightToLeft = false;
    std::string id;                // image ID field
    int mapFirst = 0;              // first index of the colour map
    std::vector<uint32_t> map;     // entries (raw values of pixelBits)
    int mapEntryBitsOverride = 0;  // for a true-colour file carrying a map
    bool footer = false;           // new-style file with the TRUEVISION-XFILE footer
    // width x height values in display order (top row first, left to right):
    // raw pixel values, or map indices for mapped types.
    std::vector<uint32_t> pixels;
    int64_t truncateData = -1;  // image data cut to this many bytes
};
std::string BuildTga(const TgaLayout& layout);

struct DdsLayout {
    int width = 0, height = 0;
    uint32_t pixelFlags = 0x40;  // 0x4 FOURCC, 0x40 RGB, | 0x1 alpha pixels
    uint32_t fourCC = 0;         // a Direct3D format number
    int bitCount = 32;
    uint32_t masks[4] = {};  // red, green, blue, alpha
    uint32_t pitch = 0;      // written with the pitch flag when non-zero
    std::vector<uint32_t> pixels;  // raw values of bitCount bits, top row first
};
std::string BuildDds(const DdsLayout& layout);

// "BGRA" with 8 bits per channel from 0xAARRGGBB values.
std::string BuildBgra8(int width, int height, const std::vector<uint32_t>& argb);
// With 16 bits per channel: four values (blue, green, red, alpha) per pixel.
std::string BuildBgra16(int width, int height, const std::vector<uint16_t>& bgra);

}  // namespace vorn::test
