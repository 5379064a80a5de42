// A PNG writer for fixtures, laid out byte by byte from the format (chunks,
// CRCs, one zlib stream of filter-0 rows), independent of libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

// 8-bit RGB (colour type 2) from 0x00RRGGBB pixels, or RGBA (colour type 6)
// from 0xAARRGGBB pixels; rows top to bottom.
std::string BuildPngRgb(int width, int height, const std::vector<uint32_t>& rgb);
std::string BuildPngRgba(int width, int height, const std::vector<uint32_t>& argb);
// The RGB file with chunks of its own laid in: `beforeImage` after the
// header, `afterImage` after the image data.
std::string BuildPngRgbWithChunks(int width, int height, const std::vector<uint32_t>& rgb,
                                  const std::string& beforeImage, const std::string& afterImage);

// One chunk: its data's length, the type, the data and the checksum.
std::string PngChunk(const char* type, const std::string& data);

}  // namespace vorn::test
