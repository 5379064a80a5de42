// JPEG files for fixtures, encoded by libjpeg from rows given one at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <jpeglib.h>

namespace vorn::test {

struct JpegLayout {
    int width = 0, height = 0;
    int components = 1;
    J_COLOR_SPACE input = JCS_GRAYSCALE;   // of the rows given
    J_COLOR_SPACE stored = JCS_GRAYSCALE;  // in the file
    bool progressive = false;
    bool arithmetic = false;  // arithmetic coding instead of Huffman's
    int quality = 75;
};
// The file of the layout; `row(y)` gives row y's width x components samples.
std::string BuildJpeg(const JpegLayout& layout, const std::function<const uint8_t*(int)>& row);

// A photograph as a camera or an editor saves it: PhotoPixels' colour in
// YCbCr at the quality given.
std::string BuildPhotoJpeg(int width, int height, uint32_t seed, int quality = 90);

// A grey picture of one value, baseline Huffman-coded or arithmetic-coded.
// Its rows are never whole in memory.
std::string BuildFlatJpeg(int width, int height, uint8_t grey, bool arithmetic = false);

}  // namespace vorn::test
