#include "tests/support/png_writer.h"

#include <zlib.h>

namespace vorn::test {
namespace {

void PutBe32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(v >> shift & 0xFF));
}

std::string Build(int width, int height, const std::vector<uint32_t>& pixels, bool alpha,
                  const std::string& beforeImage = {}, const std::string& afterImage = {}) {
    std::string rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            rows.push_back(char(p >> 16 & 0xFF));
            rows.push_back(char(p >> 8 & 0xFF));
            rows.push_back(char(p & 0xFF));
            if (alpha) rows.push_back(char(p >> 24 & 0xFF));
        }
    }
    const std::string file = BuildPngFromRows(uint32_t(width), uint32_t(height), 8, alpha ? 6 : 2, false,
                                              beforeImage, rows, Z_DEFAULT_COMPRESSION);
    // IEND stays last.
    return file.substr(0, file.size() - 12) + afterImage + file.substr(file.size() - 12);
}

}  // namespace

std::string PngChunk(const char* type, const std::string& data) {
    std::string out;
    PutBe32(out, uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    PutBe32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    return out;
}

std::string BuildPngFromRows(uint32_t width, uint32_t height, int bitDepth, int colorType, bool interlaced,
                             const std::string& beforeImage, const std::string& rows, int level) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBe32(header, width);
    PutBe32(header, height);
    header += std::string{char(bitDepth), char(colorType), 0, 0, char(interlaced ? 1 : 0)};
    out += PngChunk("IHDR", header) + beforeImage;
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
              uLong(rows.size()), level);
    packed.resize(packedSize);
    return out + PngChunk("IDAT", packed) + PngChunk("IEND", {});
}

std::string BuildPngRgb(int width, int height, const std::vector<uint32_t>& rgb) {
    return Build(width, height, rgb, false);
}

std::string BuildPngRgbWithChunks(int width, int height, const std::vector<uint32_t>& rgb,
                                  const std::string& beforeImage, const std::string& afterImage) {
    return Build(width, height, rgb, false, beforeImage, afterImage);
}

std::string BuildPngRgba(int width, int height, const std::vector<uint32_t>& argb) {
    return Build(width, height, argb, true);
}

}  // namespace vorn::test
