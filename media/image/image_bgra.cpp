// The library's own raw "BGRA" format: a 16-byte header and rows of blue,
// green, red, alpha at 8 or 16 bits per channel.
#include <cstring>
#include <vector>

#include "media/image/image_io.h"
#include "media/image/image_reader.h"

namespace vorn {

int LoadBgraImage(const ImageStream& source, BaseImage* image) {
    ImageReader r(source);
    uint8_t h[16];
    if (!r.ReadExact(h, sizeof h) || std::memcmp(h, "BGRA", 4) != 0) return -1;
    const uint32_t channels = Le32(h + 4);
    const bool wide = channels == 0x10101010;
    if (channels != 0x08080808 && !wide) return -1;
    const int32_t width = int32_t(Le32(h + 8)), height = int32_t(Le32(h + 12));
    if (width <= 0 || height <= 0) return -1;
    if (!PictureWithinLimit("BGRA", uint64_t(width), uint64_t(height), 0)) return -1;
    if (int64_t(width) * 4 > INT32_MAX) return -1;
    const int pitch = width * 4;
    // The pixels must all be there before anything is allocated for them.
    const int64_t size = r.Size();
    if (size < 0 || uint64_t(size - 16) / uint64_t(wide ? 8 : 4) / uint64_t(width) < uint64_t(height))
        return -1;
    PixelBuffer pixels(AllocImagePixels(width, height, pitch, 4, false));
    if (!pixels) return -1;
    if (!wide) {
        if (!r.ReadExact(pixels.get(), size_t(pitch) * size_t(height))) return -1;
    } else {
        // Only the high byte of each 16-bit channel is kept.
        std::vector<uint8_t> row(size_t(width) * 8);
        for (int y = 0; y < height; ++y) {
            if (!r.ReadExact(row.data(), row.size())) return -1;
            uint8_t* d = pixels.get() + size_t(y) * size_t(pitch);
            for (size_t i = 0; i < size_t(width) * 4; ++i) d[i] = row[2 * i + 1];
        }
    }
    ColorFormat format{};
    SetupARGB32ColorFormat(&format);
    SetBaseImage(image, format, width, height, pitch, std::move(pixels));
    return 0;
}

}  // namespace vorn
