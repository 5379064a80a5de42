// Base images: the memory image every loader fills and every writer reads,
// its pixel operations, and the loading of image files and in-memory image
// files through the loader table. The loaders themselves are declared in
// media/image/image_io.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "media/base/memory.h"
#include "media/file/stream.h"
#include "media/image/color_format.h"

namespace vorn {

// Pixels live in tracked memory so that the leak report sees them.
struct TrackedFree {
    void operator()(void* p) const { FreeMemory(p); }
};
using PixelBuffer = std::unique_ptr<uint8_t[], TrackedFree>;

// Owns its pixels: it moves but does not copy, so two records never free
// the same rows.
struct BaseImage {
    ColorFormat Format;  // PixelBytes 1: a palette image indexing Format.Palette
    int Width, Height;
    int Pitch;           // bytes from one row to the next (not always a multiple of 4)
    PixelBuffer Pixels;  // rows top to bottom; empty when the image is
    // The format of the file it was read from ("PNG", "JPEG", "BMP", "BGRA",
    // "TGA", "DDS"), for the words that name a refused picture; empty when
    // it was not read from a file.
    std::string_view FileFormat;
};

// What a loader reads from: the six stream operations and their stream.
struct ImageStream {
    StreamOps ops;
    StreamHandle stream;
};

// A loader fills image and returns 0 when it accepts the data, else -1 with
// nothing left allocated.
using ImageLoaderFunc = int (*)(const ImageStream& source, BaseImage* image);

// ---- creation and pixels ----

// 0, or -1 (record cleared) for a non-positive or too large size or when the
// pixels cannot be allocated. Pixels start cleared.
int CreateARGB32BaseImage(int width, int height, BaseImage* image);   // pitch width x 4
int CreateXRGB32BaseImageBody(int width, int height, BaseImage* image);  // pitch width x 4
int CreateRGB24BaseImage(int width, int height, BaseImage* image);   // pitch 3 x width rounded up to 4
// Frees the pixels and clears the record. 0.
int ReleaseBaseImageBody(BaseImage* image);

// Packs the colour into every pixel of a 2-, 3- or 4-byte image; palette
// images are left unchanged. 0, -1 for an image without pixels.
int FillBaseImage(BaseImage* image, int red, int green, int blue, int alpha);
// 0, or -1 when (x, y) lies outside the image.
int SetBaseImagePixel(BaseImage* image, int x, int y, int red, int green, int blue, int alpha);
// Channels 0..255; palette images give their entry's red, green, blue and
// fourth byte. Each output may be NULL. 0, or -1 outside the image.
int GetBaseImagePixel(const BaseImage* image, int x, int y, int* red, int* green, int* blue,
                      int* alpha);
// The pixel as 0x00RRGGBB of its raw channel values, with the alpha bits in
// the top byte when the format has alpha; palette images give their entry.
// 0 for an image without pixels or a position outside it.
uint32_t GetBaseImagePixelPacked(const BaseImage* image, int x, int y);
// Mirrors every row left-right. 0, or -1 for an empty image.
int ReverseBaseImageH(BaseImage* image);

// ---- size limits ----

// Loaders refuse images whose pixel bytes exceed this, or whose pixels do
// at 4 bytes each (default kPictureByteLimit), so a few bytes of header
// never make a huge allocation. Returns the old value; the fuzz targets
// lower it.
size_t SetImageByteLimit(size_t bytes);
size_t GetImageByteLimit();
// Pixels of height rows of pitch bytes from tracked memory; NULL when a size
// is not positive, the rows do not hold width pixels of pixelBytes, or the
// total passes the limit. Cleared unless the caller writes every byte itself
// (clear false).
PixelBuffer AllocImagePixels(int width, int height, int pitch, int pixelBytes, bool clear = true);

// ---- loading ----

// The fixed loader table: BMP, JPEG, PNG, raw "BGRA", TGA, DDS.
constexpr int kImageLoaderCount = 6;
ImageLoaderFunc GetImageLoader(int index);

// Tries every loader from position 0 of the stream; 0 with image filled by
// the first that accepts, -1 (image untouched) when none does.
int LoadImageWithLoaders(const ImageStream& source, BaseImage* image);
// From the file (through the file function table) or, with fromMemory set,
// from size bytes at memoryImage. 0, or -1 with image untouched.
int LoadImageFromFileOrMemory(const char* fileName, const void* memoryImage, size_t memorySize,
                              int fromMemory, BaseImage* image);
// The image and its separate alpha image: from the file beside it (see
// MakeAlphaFileName) with alphaFromMemory 0, from alphaMemory with 1.
// -1: the image was not loaded (both records untouched); 0: image and alpha
// image loaded; 1: the image only.
int LoadGraphImageWithAlphaFile(const char* fileName, const void* memoryImage, size_t memorySize,
                                int fromMemory, const void* alphaMemory, size_t alphaMemorySize,
                                int alphaFromMemory, BaseImage* image, BaseImage* alphaImage);
// "_a" before the extension of the last path component: "chara.png" gives
// "chara_a.png", "Data\a.b\pic" gives "Data\a.b\pic_a". CP932 aware.
std::string MakeAlphaFileName(const char* fileName);

}  // namespace vorn
