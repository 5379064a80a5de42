// Comparison of two 640 x 480 pictures drawn by different renderers, which
// may round an edge of a turned or stretched shape, or of a glyph, to a
// neighbouring pixel, but no more.
#pragma once

#include <cstdint>
#include <vector>

namespace vorn::test {

using Frame = std::vector<uint32_t>;  // 0x00RRGGBB, rows top first

// The largest channel difference of two pixels.
int PixelDistance(uint32_t p, uint32_t q);

// The pixels of either frame that no pixel of the other within one pixel
// matches within 3 per channel (every pixel when a frame is not 640 x 480).
// *worst is the largest difference left.
int UnmatchedPixels(const Frame& a, const Frame& b, int* worst);

// Pixels that differ from `background`.
int PixelsOtherThan(const Frame& f, uint32_t background);

// Pixels of exactly the colour, and pixels other than the background, in
// the rectangle (x1, y1)-(x2, y2) of a 640 x 480 frame, right and bottom
// not included.
int CountIn(const Frame& f, uint32_t colour, int x1, int y1, int x2, int y2);
int PixelsOtherThanIn(const Frame& f, uint32_t background, int x1, int y1, int x2, int y2);

}  // namespace vorn::test
