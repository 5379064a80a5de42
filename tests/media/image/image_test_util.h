// Loading fixtures from bytes and reading back pixels, for the loader tests.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "media/base/load_report.h"
#include "media/base/memory.h"
#include "media/file/stream.h"
#include "media/image/base_image.h"
#include "media/image/image_io.h"
#include "tests/support/largest_allocation.h"

namespace vorn::test {

// Pixels of an image's own, in tracked memory, holding a copy of bytes.
inline PixelBuffer CopyPixels(const std::vector<uint8_t>& bytes) {
    PixelBuffer pixels(static_cast<uint8_t*>(VORN_ALLOC(bytes.empty() ? 1 : bytes.size())));
    if (pixels && !bytes.empty()) std::memcpy(pixels.get(), bytes.data(), bytes.size());
    return pixels;
}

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

// A damaged or unsupported file and what it shows.
struct BadFile {
    const char* name;
    std::string bytes;
    const char* reason = nullptr;  // the refusal the table leaves, when given
};

// Every file is refused by the loader, and by the whole table.
inline void ExpectRefused(ImageLoaderFunc loader, const std::vector<BadFile>& files) {
    for (const BadFile& f : files) {
        LoadedImage alone, viaTable;
        LoadBytes(alone, f.bytes, loader);
        EXPECT_EQ(alone.result, -1) << f.name;
        LoadBytes(viaTable, f.bytes);
        EXPECT_EQ(viaTable.result, -1) << f.name << " (through the table)";
        const std::string reason = TakeLoadRefusal();
        if (f.reason) {
            EXPECT_EQ(reason, f.reason) << f.name;
        }
        // Nothing written beside a block on the way to the refusal.
        EXPECT_EQ(CheckMemory(), 0) << f.name;
    }
}

// A file whose pixel data are short is refused before anything the size of
// its image (`imageBytes`) is allocated; a later read failing would hide a
// missing check otherwise.
inline void ExpectRefusedBeforeAllocating(ImageLoaderFunc loader, const BadFile& file, size_t imageBytes) {
    LoadedImage image;
    {
        LargestAllocation largest;
        LoadBytes(image, file.bytes, loader);
        EXPECT_LT(largest.Largest(), imageBytes) << file.name;
    }
    EXPECT_EQ(image.result, -1) << file.name;
    EXPECT_EQ(CheckMemory(), 0) << file.name;
}

// 0xAARRGGBB through GetBaseImagePixel.
inline uint32_t Argb(const BaseImage& image, int x, int y) {
    int r = -1, g = -1, b = -1, a = -1;
    EXPECT_EQ(GetBaseImagePixel(&image, x, y, &r, &g, &b, &a), 0) << x << "," << y;
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}
inline uint32_t Rgb(const BaseImage& image, int x, int y) { return Argb(image, x, y) & 0xFFFFFF; }

}  // namespace vorn::test
