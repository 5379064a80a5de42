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

// Any header: `rows` are the image data as the format lays them out before
// deflating (each row of each pass after its filter byte), deflated at zlib
// `level`; `beforeImage` (a palette, transparency) follows the header.
std::string BuildPngFromRows(uint32_t width, uint32_t height, int bitDepth, int colorType, bool interlaced,
                             const std::string& beforeImage, const std::string& rows, int level = 9);

// A picture whose samples are all 0 (not interlaced), deflated a row at a
// time at zlib's best: never whole in memory, and a 4 KB file for every
// 4 MB of rows.
std::string BuildBlankPng(uint32_t width, uint32_t height, int bitDepth, int colorType,
                          const std::string& beforeImage = {});

// One chunk: its data's length, the type, the data and the checksum.
std::string PngChunk(const char* type, const std::string& data);

}  // namespace vorn::test
