/*
 * Compares and counts pixels of frames stored row by row. UnmatchedPixels checks the sizes, then
 * runs OneWay in both directions, which looks for a close enough pixel around each position using
 * PixelDistance. The rectangle counts share one loop and differ only in their test.
 */
#include "tests/support/frame_match.h"

#include <algorithm>
#include <cstdlib>

namespace vorn::test {
namespace {

constexpr int kWidth = 640, kHeight = 480;

// The pixels of a that no pixel of b near them matches.
int OneWay(const Frame& a, const Frame& b, int* worst) {
    int far = 0;
    *worst = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t p = a[size_t(y * kWidth + x)];
            int best = PixelDistance(p, b[size_t(y * kWidth + x)]);
            // Neighbours are tried only while the best difference is above 3, so the search ends
            // at the first acceptable pixel and `best` need not be the smallest difference nearby.
            for (int dy = -1; dy <= 1 && best > 3; ++dy)
                for (int dx = -1; dx <= 1 && best > 3; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && nx < kWidth && ny >= 0 && ny < kHeight)
                        best = std::min(best, PixelDistance(p, b[size_t(ny * kWidth + nx)]));
                }
            if (best > 3) ++far;
            *worst = std::max(*worst, best);
        }
    return far;
}

}  // namespace

int PixelDistance(uint32_t p, uint32_t q) {
    int d = 0;
    // 0x102030 against 0x122A30 differs by 0, 10 and 2, which gives 10. The top byte is ignored.
    for (int s : {0, 8, 16}) d = std::max(d, std::abs(int(p >> s & 0xFF) - int(q >> s & 0xFF)));
    return d;
}

int UnmatchedPixels(const Frame& a, const Frame& b, int* worst) {
    const size_t size = size_t(kWidth) * kHeight;
    // OneWay indexes without checking sizes, so frames of another size must be turned away here.
    if (a.size() != size || b.size() != size) {
        *worst = 255;
        return int(size);
    }
    int w1 = 0, w2 = 0;
    // One direction is not enough: a thin line found only in `a` goes unnoticed from `b`, whose
    // background pixels there still find background beside the line. The larger count is taken,
    // not the sum.
    const int far = std::max(OneWay(a, b, &w1), OneWay(b, a, &w2));
    *worst = std::max(w1, w2);
    return far;
}

int PixelsOtherThan(const Frame& f, uint32_t background) {
    // Compares all 32 bits, the top byte included, unlike PixelDistance.
    return int(std::count_if(f.begin(), f.end(), [&](uint32_t p) { return p != background; }));
}

namespace {

template <class Counts>
int CountInRect(const Frame& f, int x1, int y1, int x2, int y2, Counts counts) {
    int n = 0;
    // The rectangle must lie inside the frame, as nothing clips it; one with x2 <= x1 or y2 <= y1
    // counts 0.
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) n += counts(f[size_t(y * kWidth + x)]);
    return n;
}

}  // namespace

int CountIn(const Frame& f, uint32_t colour, int x1, int y1, int x2, int y2) {
    return CountInRect(f, x1, y1, x2, y2, [&](uint32_t p) { return p == colour; });
}

int PixelsOtherThanIn(const Frame& f, uint32_t background, int x1, int y1, int x2, int y2) {
    return CountInRect(f, x1, y1, x2, y2, [&](uint32_t p) { return p != background; });
}

}  // namespace vorn::test
