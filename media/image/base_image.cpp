/*
 * Creates, fills, reads and mirrors in-memory images, and decodes image files by offering the data
 * to a fixed row of loaders. Pixel access runs through HasPixels or InsideImage before PixelAt
 * forms an address, so an empty record is refused instead of dereferenced. Loading opens a stream
 * from a file or from memory, tries the loaders in table order, and moves the result to the caller
 * after success. The byte limit is shared, atomic state that AllocImagePixels consults before it
 * allocates.
 */
#include "media/image/base_image.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "media/file/file.h"
#include "media/base/load_report.h"
#include "media/file/stream.h"
#include "media/base/memory.h"
#include "media/image/entries.h"
#include "media/image/image_io.h"
#include "media/image/image_reader.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

std::atomic<size_t> imageByteLimit{kPictureByteLimit};

// The 1 to 4 range matters to LoadPixel and StorePixel, which copy that many bytes into or out of
// a 32-bit word; a larger count would run over it.
bool HasPixels(const BaseImage* image) {
    return image && image->Pixels && image->Width > 0 && image->Height > 0 &&
           image->Format.PixelBytes >= 1 && image->Format.PixelBytes <= 4;
}

bool InsideImage(const BaseImage* image, int x, int y) {
    return HasPixels(image) && x >= 0 && y >= 0 && x < image->Width && y < image->Height;
}

// Does no bounds check, so callers test the image first. The products are taken in size_t because
// y times Pitch can pass the range of int.
uint8_t* PixelAt(const BaseImage* image, int x, int y) {
    return image->Pixels.get() + size_t(y) * size_t(image->Pitch) + size_t(x) * image->Format.PixelBytes;
}

// The word starts at 0 because a pixel under 4 bytes fills just part of it. On a little-endian
// machine the bytes 10 20 30 (hex) give 0x00302010.
uint32_t LoadPixel(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    std::memcpy(&v, p, size_t(bytes));
    return v;
}

void StorePixel(uint8_t* p, int bytes, uint32_t v) { std::memcpy(p, &v, size_t(bytes)); }

// Clears the record first, which also frees pixels it held, so a failure leaves an empty image.
// The pitch is worked out in 64 bits and checked before it is narrowed to int: a 5-pixel row of 24
// bits takes 15 bytes, or 16 when aligned to 4.
int CreateBaseImage(int width, int height, BaseImage* image, void (*setup)(ColorFormat*),
                    int pitchAlign) {
    if (!image) return -1;
    *image = BaseImage{};
    ColorFormat format{};
    setup(&format);
    int64_t pitch = width > 0 ? RowBytes(width, format.ColorBitDepth, pitchAlign) : -1;
    if (pitch <= 0 || pitch > INT32_MAX) return -1;
    PixelBuffer pixels(AllocImagePixels(width, height, int(pitch), format.PixelBytes));
    if (!pixels) return -1;
    SetBaseImage(image, format, width, height, int(pitch), std::move(pixels));
    return 0;
}

// The first loader that accepts wins, so the order decides who gets data that two of them would
// take. kLoaderFormats is read with the same index and must keep the same order.
constexpr ImageLoaderFunc kLoaders[kImageLoaderCount] = {
    LoadBmpImage, LoadJpegImage, LoadPngImage, LoadBgraImage, LoadTgaImage, LoadDdsImage,
};
constexpr std::string_view kLoaderFormats[kImageLoaderCount] = {"BMP", "JPEG", "PNG", "BGRA", "TGA", "DDS"};

}  // namespace

int CreateARGB32BaseImage(int width, int height, BaseImage* image) {
    return CreateBaseImage(width, height, image, SetupARGB32ColorFormat, 1);
}

int CreateXRGB32BaseImageBody(int width, int height, BaseImage* image) {
    return CreateBaseImage(width, height, image, SetupXRGB32ColorFormat, 1);
}

int CreateRGB24BaseImage(int width, int height, BaseImage* image) {
    return CreateBaseImage(width, height, image, SetupRGB24ColorFormat, 4);
}

// Assigning an empty record makes the old PixelBuffer free its memory. A NULL image counts as
// already released.
int ReleaseBaseImageBody(BaseImage* image) {
    if (!image) return 0;
    *image = BaseImage{};
    return 0;
}

// The colour is packed once and stored across each row's Width pixels; padding bytes up to Pitch
// are left alone.
int FillBaseImage(BaseImage* image, int red, int green, int blue, int alpha) {
    if (!HasPixels(image)) return -1;
    const int bytes = image->Format.PixelBytes;
    if (bytes == 1) return 0;
    const uint32_t code = GetColorFormatCode(&image->Format, red, green, blue, alpha);
    for (int y = 0; y < image->Height; ++y) {
        uint8_t* p = PixelAt(image, 0, y);
        for (int x = 0; x < image->Width; ++x, p += bytes) StorePixel(p, bytes, code);
    }
    return 0;
}

// On a palette image the code is the index of the nearest palette entry, and alpha plays no part
// in the choice.
int SetBaseImagePixel(BaseImage* image, int x, int y, int red, int green, int blue, int alpha) {
    if (!InsideImage(image, x, y)) return -1;
    const uint32_t code = GetColorFormatCode(&image->Format, red, green, blue, alpha);
    StorePixel(PixelAt(image, x, y), image->Format.PixelBytes, code);
    return 0;
}

int GetBaseImagePixel(const BaseImage* image, int x, int y, int* red, int* green, int* blue,
                      int* alpha) {
    if (!InsideImage(image, x, y)) return -1;
    const ColorFormat& f = image->Format;
    const uint32_t v = LoadPixel(PixelAt(image, x, y), f.PixelBytes);
    if (f.PixelBytes == 1) {
        const uint32_t entry = f.Palette[v & 0xFF];
        if (red) *red = int(entry >> 16 & 0xFF);
        if (green) *green = int(entry >> 8 & 0xFF);
        if (blue) *blue = int(entry & 0xFF);
        if (alpha) *alpha = int(entry >> 24);
        return 0;
    }
    return GetColorComponents(&f, v, red, green, blue, alpha);
}

// Channel values are not scaled up: a full 5-bit red comes out as 31 here, while GetBaseImagePixel
// reports 255. A result of 0 can mean a black pixel as well as a position outside the image.
uint32_t GetBaseImagePixelPacked(const BaseImage* image, int x, int y) {
    if (!InsideImage(image, x, y)) return 0;
    const ColorFormat& f = image->Format;
    const uint32_t v = LoadPixel(PixelAt(image, x, y), f.PixelBytes);
    if (f.PixelBytes == 1) return f.Palette[v & 0xFF] & 0x00FFFFFF;
    uint32_t packed = ((v & f.RedMask) >> f.RedShift & 0xFF) << 16 |
                      ((v & f.GreenMask) >> f.GreenShift & 0xFF) << 8 |
                      ((v & f.BlueMask) >> f.BlueShift & 0xFF);
    if (f.AlphaWidth) packed |= ((v & f.AlphaMask) >> f.AlphaShift & 0xFF) << 24;
    return packed;
}

int ReverseBaseImageH(BaseImage* image) {
    if (!HasPixels(image)) return -1;
    const int bytes = image->Format.PixelBytes;
    for (int y = 0; y < image->Height; ++y) {
        uint8_t* left = PixelAt(image, 0, y);
        uint8_t* right = PixelAt(image, image->Width - 1, y);
        // The two pointers close in from both ends by whole pixels, so the middle pixel of an odd
        // width stays where it is.
        for (; left < right; left += bytes, right -= bytes) std::swap_ranges(left, left + bytes, right);
    }
    return 0;
}

size_t SetImageByteLimit(size_t bytes) { return imageByteLimit.exchange(bytes); }
size_t GetImageByteLimit() { return imageByteLimit.load(); }

PixelBuffer AllocImagePixels(int width, int height, int pitch, int pixelBytes, bool clear) {
    if (width <= 0 || height <= 0 || pitch <= 0 || pixelBytes <= 0) return nullptr;
    // Compared in 64 bits, since width times pixelBytes can overflow int. The total below is also
    // checked in 64 bits before it becomes a size_t; a total equal to the limit still passes.
    if (int64_t(width) * pixelBytes > pitch) return nullptr;
    const uint64_t total = uint64_t(pitch) * uint64_t(height);
    if (total > GetImageByteLimit()) return nullptr;
    return PixelBuffer(
        static_cast<uint8_t*>(clear ? VORN_CALLOC(size_t(total)) : VORN_ALLOC(size_t(total))));
}

ImageLoaderFunc GetImageLoader(int index) {
    return index >= 0 && index < kImageLoaderCount ? kLoaders[index] : nullptr;
}

int LoadImageWithLoaders(const ImageStream& source, BaseImage* image) {
    if (!image) return -1;
    // Discards a reason left from before this call, so that it is not reported for this picture.
    TakeLoadRefusal();
    for (int i = 0; i < kImageLoaderCount; ++i) {
        // Every loader starts from the beginning with a clean record, and a
        // refusing one leaves nothing behind for the next.
        BaseImage candidate{};
        if (source.ops.seek(source.stream, 0, 0) != 0) return -1;
        if (kLoaders[i](source, &candidate) == 0) {
            TakeLoadRefusal();  // an earlier loader's, for bytes it took for its own
            // The view points at a string literal, so it stays valid for as long as the image
            // carries it.
            candidate.FileFormat = kLoaderFormats[i];
            *image = std::move(candidate);
            return 0;
        }
        ReleaseBaseImageBody(&candidate);
    }
    // Whoever names the file tells why: the loader that knew the data said
    // so, or else the first bytes do.
    std::string why = TakeLoadRefusal();
    if (why.empty()) why = RefusedDataReason(LoadedKind::kPicture, ReadStreamHead(source.ops, source.stream));
    SetLoadRefusal(std::move(why));
    return -1;
}

// Decodes into a local record, which is why image keeps its old content on failure. fileName is
// needed only when the data does not come from memory.
int LoadImageFromFileOrMemory(const char* fileName, const void* memoryImage, size_t memorySize,
                              int fromMemory, BaseImage* image) {
    if (!image) return -1;
    ImageStream source{};
    if (fromMemory) {
        source.ops = *GetMemStreamOps();
        source.stream = MemStreamOpen(memoryImage, memorySize);
    } else {
        if (!fileName) return -1;
        source.ops = *GetFileStreamOps();
        source.stream = FileReadOpenBody(fileName, 0, 0, 0);
    }
    if (source.stream == 0) return -1;
    BaseImage decoded{};
    const int result = LoadImageWithLoaders(source, &decoded);
    // Both kinds of stream are closed on every path.
    source.ops.close(source.stream);
    if (result != 0) return -1;
    *image = std::move(decoded);
    return 0;
}

// Tracks the last '.' of the current path component and forgets it at each separator, so a dot in
// a folder name is not taken for an extension. A name that is all extension also works: ".png"
// gives "_a.png".
std::string MakeAlphaFileName(const char* fileName) {
    if (!fileName) return {};
    const std::string name(fileName);
    // The last '.' after the last separator; a '\' that trails a double-byte
    // character separates nothing.
    size_t componentStart = 0, dot = std::string::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The second byte of a CP932 character can have the value of '\', so both bytes are
        // stepped over together.
        if (text::IsLeadByte(c) && i + 1 < name.size()) {
            ++i;
            continue;
        }
        if (c == '\\' || c == '/') {
            componentStart = i + 1;
            dot = std::string::npos;
        } else if (c == '.') {
            dot = i;
        }
    }
    if (dot == std::string::npos || dot < componentStart) return name + "_a";
    return name.substr(0, dot) + "_a" + name.substr(dot);
}

int LoadGraphImageWithAlphaFile(const char* fileName, const void* memoryImage, size_t memorySize,
                                int fromMemory, const void* alphaMemory, size_t alphaMemorySize,
                                int alphaFromMemory, BaseImage* image, BaseImage* alphaImage) {
    if (!image) return -1;
    if (LoadImageFromFileOrMemory(fileName, memoryImage, memorySize, fromMemory, image) != 0)
        return -1;
    if (!alphaImage) return 1;
    // A missing or unusable alpha source is not an error: the image is already loaded, and 1 tells
    // the caller that it stands alone.
    if ((alphaFromMemory == 1 && !alphaMemory) || (alphaFromMemory != 0 && alphaFromMemory != 1))
        return 1;
    std::string alphaName;
    if (alphaFromMemory == 0) {
        // The image's own name gives the alpha file's; an image from memory
        // has none.
        if (fromMemory || !fileName) return 1;
        alphaName = MakeAlphaFileName(fileName);
    }
    const int loaded = LoadImageFromFileOrMemory(alphaFromMemory ? nullptr : alphaName.c_str(),
                                                 alphaMemory, alphaMemorySize, alphaFromMemory,
                                                 alphaImage);
    return loaded == 0 ? 0 : 1;
}

}  // namespace vorn
