// Shared by the loaders: bounded reading of an image stream, little-endian
// fields and pixel buffers that free themselves unless handed to an image.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "media/base/load_report.h"
#include "media/base/memory.h"
#include "media/image/base_image.h"
#include "platform/video/video.h"

namespace vorn {

class ImageReader {
public:
    explicit ImageReader(const ImageStream& source) : s_(source) {}

    // Bytes in the stream (seek to the end, tell, seek back); -1 when the
    // stream cannot say.
    int64_t Size() {
        int64_t here = s_.ops.tell(s_.stream);
        if (here < 0 || s_.ops.seek(s_.stream, 0, 2) != 0) return -1;
        int64_t end = s_.ops.tell(s_.stream);
        if (s_.ops.seek(s_.stream, here, 0) != 0) return -1;
        return end;
    }
    int64_t Tell() { return s_.ops.tell(s_.stream); }
    bool Seek(int64_t position) { return position >= 0 && s_.ops.seek(s_.stream, position, 0) == 0; }
    size_t Read(void* buffer, size_t size) {
        return size == 0 ? 0 : StreamReadBytes(s_.ops, s_.stream, buffer, size);
    }
    bool ReadExact(void* buffer, size_t size) { return Read(buffer, size) == size; }

private:
    ImageStream s_;
};

inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void PutLe16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Fills every field of image and hands the pixels over.
inline void SetBaseImage(BaseImage* image, const ColorFormat& format, int width, int height,
                         int pitch, PixelBuffer pixels) {
    image->Format = format;
    image->Width = width;
    image->Height = height;
    image->Pitch = pitch;
    image->Pixels = std::move(pixels);
}

// A run-length bitmap that ends early is blank to its end, and a JPEG cut
// short grey: a few bytes can stand for any picture. Readers take up to
// video::kUncodedPixels more pixels than the data could code, the same as
// movie frames, and refuse a larger picture before allocating it.
inline bool DataCouldFill(uint64_t pixels, uint64_t codablePixels) {
    return pixels <= codablePixels || pixels - codablePixels <= uint64_t(video::kUncodedPixels);
}

// The share of a picture's pixels that data could code when coding all of
// them takes `needed` units (bits, bytes) and the data give `codable`.
inline uint64_t CodablePixels(uint64_t pixels, uint64_t codable, uint64_t needed) {
    return codable >= needed ? pixels : uint64_t(double(pixels) * double(codable) / double(needed));
}

// DataCouldFill for a picture of the format, which leaves its reason for
// the report when it could not.
inline bool PictureDataCouldFill(std::string_view format, uint64_t width, uint64_t height,
                                 uint64_t codablePixels) {
    if (DataCouldFill(width * height, codablePixels)) return true;
    SetLoadRefusal(LargerThanDataReason(LoadedKind::kPicture, format, width, height));
    return false;
}

// What a picture takes: its decoded rows, or the graph it becomes at four
// bytes a pixel when that is more. Whether that stays within the image byte
// limit; when not, the reason names the bound for the report.
inline bool PictureWithinLimit(std::string_view format, uint64_t width, uint64_t height, uint64_t rowBytes) {
    const uint64_t limit = GetImageByteLimit();
    const bool pixelsFit = width == 0 || height <= limit / 4 / width;
    if (pixelsFit && (rowBytes == 0 || height <= limit / rowBytes)) return true;
    const std::string bound =
        limit % (1 << 20) == 0 ? std::to_string(limit >> 20) + " MB" : std::to_string(limit) + " bytes";
    SetLoadRefusal(SizedFileReason(LoadedKind::kPicture, format, width, height,
                                   "more than the " + bound + " a picture may take" +
                                       (pixelsFit ? "" : " at 4 bytes a pixel")));
    return false;
}

// The rows of width pixels of bitsPerPixel rounded up to align bytes; -1
// when that does not fit an int.
inline int64_t RowBytes(int64_t width, int bitsPerPixel, int align) {
    int64_t bytes = (width * bitsPerPixel + 7) / 8;
    bytes = (bytes + align - 1) / align * align;
    return bytes > INT32_MAX ? -1 : bytes;
}

}  // namespace vorn
