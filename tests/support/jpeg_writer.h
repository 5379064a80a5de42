// JPEG files for fixtures, encoded by libjpeg from rows given one at a time.
#pragma once

#include <cstdint>
#include <string>

namespace vorn::test {

// A grey picture of one value, baseline Huffman-coded or arithmetic-coded.
// Its rows are never whole in memory.
std::string BuildFlatJpeg(int width, int height, uint8_t grey, bool arithmetic = false);

}  // namespace vorn::test
