// DirectDraw surface files (DDS), uncompressed: the top mipmap level of a
// format given by masks or by a Direct3D format number.
#include <cstring>

#include "media/image/image_io.h"
#include "media/image/image_reader.h"

namespace vorn {
namespace {

constexpr uint32_t kFlagPitch = 0x8;
constexpr uint32_t kPixelFourCC = 0x4, kPixelRgb = 0x40;  // with or without alpha pixels (1)

struct DdsFormat {
    uint32_t code;
    int bits;
    uint32_t red, green, blue, alpha;
};

// The Direct3D formats the FOURCC field may name, with their masks.
constexpr DdsFormat kFormats[] = {
    {20, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {21, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {22, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {23, 16, 0xF800, 0x07E0, 0x001F, 0},
    {24, 16, 0x7C00, 0x03E0, 0x001F, 0},
    {25, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {26, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {27, 8, 0xE0, 0x1C, 0x03, 0},
    {29, 16, 0xE0, 0x1C, 0x03, 0xFF00},
    {30, 16, 0x0F00, 0x00F0, 0x000F, 0},
    {31, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},
    {32, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {33, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    {35, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
};

// Each mask one run of bits inside the pixel, no two overlapping.
bool MasksUsable(const DdsFormat& f) {
    const uint64_t pixel = (uint64_t(1) << f.bits) - 1;
    uint32_t seen = 0;
    for (uint32_t m : {f.red, f.green, f.blue, f.alpha}) {
        if (m & ~pixel || m & seen) return false;
        const uint32_t run = m ? m >> __builtin_ctz(m) : 0;
        if (run & (run + 1)) return false;
        seen |= m;
    }
    return true;
}

}  // namespace

int LoadDdsImage(const ImageStream& source, BaseImage* image) {
    ImageReader r(source);
    uint8_t h[128];
    if (!r.ReadExact(h, sizeof h) || std::memcmp(h, "DDS", 3) != 0) return -1;
    const uint8_t* header = h + 4;
    const uint32_t flags = Le32(header + 4);
    const uint32_t height = Le32(header + 8), width = Le32(header + 12);
    const uint32_t headerPitch = Le32(header + 16);
    const uint8_t* pf = header + 72;  // the pixel-format block
    const uint32_t pixelFlags = Le32(pf + 4);

    DdsFormat f{};
    if (pixelFlags == kPixelFourCC) {
        const uint32_t code = Le32(pf + 8);
        const DdsFormat* found = nullptr;
        for (const DdsFormat& e : kFormats)
            if (e.code == code) found = &e;
        if (!found) return -1;
        f = *found;
    } else if (pixelFlags & kPixelRgb) {
        f = {0, int(Le32(pf + 12)), Le32(pf + 16), Le32(pf + 20), Le32(pf + 24), Le32(pf + 28)};
    } else {
        return -1;
    }
    if ((f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32) || !MasksUsable(f)) return -1;
    if (width == 0 || height == 0) return -1;
    const int bytes = f.bits / 8;
    const uint64_t pitch = flags & kFlagPitch ? headerPitch : uint64_t(bytes) * width;
    if (pitch < uint64_t(bytes) * width) return -1;
    // Named for the bound before the sizes an int holds, which it keeps far within.
    if (!PictureWithinLimit("DDS", width, height, pitch)) return -1;
    if (width > INT32_MAX || height > INT32_MAX || pitch > INT32_MAX) return -1;
    const int64_t size = r.Size();
    if (size < 128 || uint64_t(size - 128) / pitch < height) return -1;

    PixelBuffer pixels(AllocImagePixels(int(width), int(height), int(pitch), bytes, false));
    if (!pixels || !r.ReadExact(pixels.get(), size_t(pitch) * height)) return -1;
    ColorFormat format{};
    if (CreateColorFormatFromMaskBody(&format, f.bits, f.red, f.green, f.blue, f.alpha) != 0)
        return -1;
    if (bytes == 1) {
        // One byte per pixel means a palette to the rest of the library: the
        // palette holds the colour of every byte value instead.
        ColorFormat palette{};
        SetupPalette8ColorFormat(&palette);
        for (uint32_t v = 0; v < 256; ++v) {
            int red, green, blue;
            GetColorComponents(&format, v, &red, &green, &blue, nullptr);
            palette.Palette[v] = uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
        }
        format = palette;
    }
    SetBaseImage(image, format, int(width), int(height), int(pitch), std::move(pixels));
    return 0;
}

}  // namespace vorn
