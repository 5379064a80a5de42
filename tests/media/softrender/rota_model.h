// What a rotated drawing should show, for the tests of its geometry: a
// source whose every texel names itself, and the mapping in double
// precision.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "media/image/mem_img.h"
#include "tests/media/softrender/blit_images.h"

namespace vorn::test {

constexpr double kPi = 3.14159265358979323846;
// A destination pixel no drawing wrote.
constexpr uint32_t kUntouched = 0xDEADBEEF;

// A 32-bit source whose texel (x, y) holds Label(x, y): x below 65536, y
// below 32768.
struct Labelled {
    SourceImage image;
    Labelled(int w, int h) : image(w, h, kMemImgXrgb32, false, false, 0) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.Set(x, y, Label(x, y));
    }
    static uint32_t Label(int x, int y) { return 0x80000000u | uint32_t(y) << 16 | uint32_t(x); }
};

// The mapping in double precision: pixel (x, y) turned back by the angle
// about (cx, cy), divided by the scale, from the integer half size.
// The angle comes as its exact cosine and sine (the library's cos(pi / 2) is
// not 0 and would move the model, not the drawing).
struct ModelPosition {
    double u, v;
};
inline ModelPosition ModelRotaPosition(int x, int y, int cx, int cy, double cosine, double sine,
                                       double scale, int w, int h) {
    const double dx = double(x) - cx, dy = double(y) - cy;
    return {(dx * cosine + dy * sine) / scale + (w >> 1), (-dx * sine + dy * cosine) / scale + (h >> 1)};
}
inline std::optional<uint32_t> ModelRota(int x, int y, int cx, int cy, double cosine, double sine,
                                         double scale, int w, int h) {
    const auto [u, v] = ModelRotaPosition(x, y, cx, cy, cosine, sine, scale, w, h);
    if (u < 0 || v < 0 || u >= w || v >= h) return std::nullopt;
    return Labelled::Label(int(std::floor(u)), int(std::floor(v)));
}

}  // namespace vorn::test
