// Loading fixtures from bytes and reading back pixels, for the loader tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "media/core/stream.h"
#include "media/graphics/base_image.h"
#include "media/graphics/image_io.h"

namespace vorn::test {

// A base image released at the end of the scope.
struct LoadedImage {
    BaseImage image{};
    int result = -1;
    LoadedImage() = default;
    LoadedImage(const LoadedImage&) = delete;
    LoadedImage& operator=(const LoadedImage&) = delete;
    ~LoadedImage() { ReleaseBaseImageBody(&image); }
    BaseImage* operator->() { return &image; }
};

// Runs one loader (NULL: the whole loader table) over a memory stream of
// the bytes.
inline void LoadBytes(LoadedImage& out, const std::string& bytes, ImageLoaderFunc loader = nullptr) {
    ImageStream s{*GetMemStreamOps(), MemStreamOpen(bytes.data(), bytes.size())};
    ASSERT_NE(s.stream, 0u);
    out.result = loader ? loader(s, &out.image) : LoadImageWithLoaders(s, &out.image);
    MemStreamClose(s.stream);
    if (out.result != 0) {
        // A refusing loader leaves the record as it found it.
        EXPECT_EQ(out.image.Pixels, nullptr);
    }
}

// 0xAARRGGBB through GetBaseImagePixel.
inline uint32_t Argb(const BaseImage& image, int x, int y) {
    int r = -1, g = -1, b = -1, a = -1;
    EXPECT_EQ(GetBaseImagePixel(&image, x, y, &r, &g, &b, &a), 0) << x << "," << y;
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}
inline uint32_t Rgb(const BaseImage& image, int x, int y) { return Argb(image, x, y) & 0xFFFFFF; }

}  // namespace vorn::test
