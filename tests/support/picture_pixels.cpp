/*
 * Fills pixel buffers from a seeded generator, so the same build gives the same picture for a
 * seed. One function adds noise to smooth waves in each channel; the other picks a pattern for
 * each tile and clips tiles at the right and bottom edges.
 */
#include "tests/support/picture_pixels.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vorn::test {

std::vector<uint32_t> PhotoPixels(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    // Width and height must be above zero, for both are divisors here.
    const double cx = rng() % uint32_t(width), cy = rng() % uint32_t(height);
    std::normal_distribution<double> grain(0.0, 6.0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double d = std::hypot(x - cx, y - cy) / width;
            uint32_t c = 0;
            for (int k = 0; k < 3; ++k) {
                const double v = 128 + 90 * std::sin(d * (5 + k) + k) +
                                 30 * std::cos((x + 2 * y) * 0.01 * (k + 1)) + grain(rng);
                // The waves alone stay within 8 to 248, but grain can pass either end, and
                // converting a negative double to uint32_t is undefined, hence the clamp. The
                // first channel ends up as red.
                c = c << 8 | uint32_t(std::clamp(v, 0.0, 255.0));
            }
            out[size_t(y) * size_t(width) + size_t(x)] = c;
        }
    }
    return out;
}

std::vector<uint32_t> TilePixels(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    constexpr int kTile = 16;
    for (int ty = 0; ty < height; ty += kTile) {
        for (int tx = 0; tx < width; tx += kTile) {
            const int kind = int(rng() % 4);
            const uint32_t base = rng() & 0xFFFFFF;
            for (int y = ty; y < std::min(ty + kTile, height); ++y) {
                for (int x = tx; x < std::min(tx + kTile, width); ++x) {
                    uint32_t c = base;
                    // Blue rises by 4 a column and green by 4 a row. A full channel carries into
                    // the next one, and the mask below drops what leaves red.
                    if (kind == 1) c = base + uint32_t((x - tx) * 4 + (y - ty) * 0x400);
                    // Flips only the low three bits of each channel, so the noise stays within 7
                    // of the base.
                    if (kind == 2) c = base ^ (rng() & 0x070707);
                    if (kind == 3) c = ((x / 4 + y / 4) & 1) ? base : 0xFE00FE;
                    out[size_t(y) * size_t(width) + size_t(x)] = c & 0xFFFFFF;
                }
            }
        }
    }
    return out;
}

}  // namespace vorn::test
