#include "tests/support/png_writer.h"

#include <zlib.h>

namespace vorn::test {
namespace {

void PutBe32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(v >> shift & 0xFF));
}

std::string Build(int width, int height, const std::vector<uint32_t>& pixels, bool alpha,
                  const std::string& beforeImage = {}, const std::string& afterImage = {}) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBe32(header, uint32_t(width));
    PutBe32(header, uint32_t(height));
    header += std::string{char(8), char(alpha ? 6 : 2), 0, 0, 0};
    out += PngChunk("IHDR", header) + beforeImage;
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
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()));
    packed.resize(packedSize);
    out += PngChunk("IDAT", packed) + afterImage + PngChunk("IEND", {});
    return out;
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
