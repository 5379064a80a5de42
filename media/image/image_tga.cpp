// Truevision TGA: true-colour and colour-mapped images, plain or run-length
// coded, of 16, 24 or 32 bits per pixel.
#include <algorithm>
#include <cstring>
#include <vector>

#include "media/image/image_io.h"
#include "media/image/image_reader.h"

namespace vorn {
namespace {

constexpr size_t kHeader = 18;
constexpr size_t kFooter = 26;
constexpr int kMaxWidth = 4095, kMaxHeight = 4095;

}  // namespace

int LoadTgaImage(const ImageStream& source, BaseImage* image) {
    ImageReader r(source);
    const int64_t size = r.Size();
    if (size < int64_t(kHeader)) return -1;
    // A new-style file ends with a footer; coded data stop before it.
    int64_t dataEnd = size;
    uint8_t footer[kFooter];
    if (size >= int64_t(kHeader + kFooter) && r.Seek(size - int64_t(kFooter)) &&
        r.ReadExact(footer, sizeof footer) && std::memcmp(footer + 8, "TRUEVISION-XFILE", 16) == 0)
        dataEnd = size - int64_t(kFooter);

    uint8_t h[kHeader];
    if (!r.Seek(0) || !r.ReadExact(h, sizeof h)) return -1;
    const int idLength = h[0], mapType = h[1], type = h[2];
    const int mapFirst = Le16(h + 3), mapLength = Le16(h + 5), mapBits = h[7];
    const int width = Le16(h + 12), height = Le16(h + 14), depth = h[16], descriptor = h[17];
    if (type != 1 && type != 2 && type != 9 && type != 10) return -1;
    if (Le16(h + 8) != 0 || Le16(h + 10) != 0) return -1;
    const bool mapped = type == 1 || type == 9;
    const bool coded = type == 9 || type == 10;
    const int pixelBits = mapped ? mapBits : depth;
    if (pixelBits != 16 && pixelBits != 24 && pixelBits != 32) return -1;
    // Colour-mapped pixels are index bytes into a map the file must carry.
    if (mapped && (depth != 8 || mapType != 1)) return -1;
    if (width == 0 || height == 0) return -1;
    // The file has no signature: only a header valid in every other field
    // names it a TGA too large.
    if (width > kMaxWidth || height > kMaxHeight) {
        SetLoadRefusal(SizedFileReason(LoadedKind::kPicture, "TGA", uint64_t(width), uint64_t(height),
                                       "wider or taller than the 4095 pixels a TGA may be"));
        return -1;
    }
    if (!PictureWithinLimit("TGA", uint64_t(width), uint64_t(height), 0)) return -1;
    const int bytes = pixelBits / 8;

    int64_t position = int64_t(kHeader) + idLength;
    std::vector<uint8_t> map;
    if (mapType != 0) {
        const int entryBytes = (mapBits + 7) / 8;
        const size_t mapBytes = size_t(mapLength) * size_t(entryBytes);
        if (mapped) {
            // 256 entries, cleared; entries past the last index are skipped.
            std::vector<uint8_t> entries(mapBytes);
            if (!r.Seek(position) || !r.ReadExact(entries.data(), mapBytes)) return -1;
            map.assign(256 * size_t(bytes), 0);
            for (int i = 0; i < mapLength && mapFirst + i < 256; ++i)
                std::memcpy(&map[size_t(mapFirst + i) * bytes], &entries[size_t(i) * bytes],
                            size_t(bytes));
        }
        position += int64_t(mapBytes);
    }
    if (position > dataEnd) return -1;

    const int64_t pixelCount = int64_t(width) * height;
    const int sourceBytes = mapped ? 1 : bytes;
    const int64_t dataBytes = dataEnd - position;
    // Plain data hold every pixel; a coded packet of at least two bytes
    // gives at most 128 pixels.
    if (coded ? dataBytes * 64 < pixelCount : dataBytes < pixelCount * sourceBytes) return -1;
    std::vector<uint8_t> data(size_t(coded ? dataBytes : pixelCount * sourceBytes));
    if (!r.Seek(position) || !r.ReadExact(data.data(), data.size())) return -1;

    const int pitch = width * bytes;
    PixelBuffer pixels(AllocImagePixels(width, height, pitch, bytes, false));
    if (!pixels) return -1;
    const bool bottomUp = !(descriptor & 0x20), rightToLeft = descriptor & 0x10;
    // Pixels in file order go straight to their place top to bottom, left
    // to right.
    auto put = [&](int64_t k, const uint8_t* value) {
        const int row = int(k / width), col = int(k % width);
        const int y = bottomUp ? height - 1 - row : row, x = rightToLeft ? width - 1 - col : col;
        const uint8_t* v = mapped ? &map[size_t(*value) * bytes] : value;
        std::memcpy(pixels.get() + size_t(y) * size_t(pitch) + size_t(x) * bytes, v, size_t(bytes));
    };
    if (!coded) {
        for (int64_t k = 0; k < pixelCount; ++k) put(k, data.data() + k * sourceBytes);
    } else {
        size_t i = 0;
        int64_t k = 0;
        while (k < pixelCount) {
            if (i >= data.size()) return -1;  // the image is incomplete
            const int header = data[i++];
            const bool repeat = header & 0x80;
            const int64_t n = std::min<int64_t>((header & 0x7F) + 1, pixelCount - k);
            const size_t valueBytes = repeat ? size_t(sourceBytes) : size_t(n) * sourceBytes;
            if (data.size() - i < valueBytes) return -1;
            for (int64_t j = 0; j < n; ++j, ++k) put(k, &data[i + (repeat ? 0 : size_t(j) * sourceBytes)]);
            i += valueBytes;
        }
    }

    ColorFormat format{};
    if (bytes == 2)
        CreateColorFormatFromMaskBody(&format, 16, 0x7C00, 0x03E0, 0x001F, 0);
    else if (bytes == 3)
        SetupRGB24ColorFormat(&format);
    else
        SetupARGB32ColorFormat(&format);
    SetBaseImage(image, format, width, height, pitch, std::move(pixels));
    return 0;
}

}  // namespace vorn
