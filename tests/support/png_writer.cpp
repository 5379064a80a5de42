/*
 * Assembles PNG files in memory as byte strings. The pixel builders pack their pixels into rows in
 * Build and go on through BuildPngFromRows, which deflates the rows in one call; BuildBlankPng
 * instead feeds one zero row to zlib again and again. Both ways end in PngFile, which sets the
 * signature, the header, the caller's chunks, the image data and the end chunk in that order.
 */
#include "tests/support/png_writer.h"

#include <zlib.h>

namespace vorn::test {
namespace {

// Most significant byte first, as PNG stores its numbers: 258 (0x0102) gives 00 00 01 02.
void PutBe32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(v >> shift & 0xFF));
}

// `pixels` must hold at least width * height entries, as they are indexed without a check.
std::string Build(int width, int height, const std::vector<uint32_t>& pixels, bool alpha,
                  const std::string& beforeImage = {}, const std::string& afterImage = {}) {
    std::string rows;
    for (int y = 0; y < height; ++y) {
        // Filter type 0 at the start of each row: the samples follow unfiltered.
        rows.push_back(0);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            rows.push_back(char(p >> 16 & 0xFF));
            rows.push_back(char(p >> 8 & 0xFF));
            rows.push_back(char(p & 0xFF));
            // Alpha comes last in the file though it is the pixel's top byte: 0x80FF0000 gives FF
            // 00 00 80.
            if (alpha) rows.push_back(char(p >> 24 & 0xFF));
        }
    }
    // The result ends with an empty IEND chunk of 12 bytes (length 4, type 4, checksum 4), so
    // `afterImage` goes in ahead of the last 12.
    const std::string file = BuildPngFromRows(uint32_t(width), uint32_t(height), 8, alpha ? 6 : 2, false,
                                              beforeImage, rows, Z_DEFAULT_COMPRESSION);
    // IEND stays last.
    return file.substr(0, file.size() - 12) + afterImage + file.substr(file.size() - 12);
}

}  // namespace

std::string PngChunk(const char* type, const std::string& data) {
    std::string out;
    PutBe32(out, uint32_t(data.size()));
    // The checksum covers the type and the data but not the length, so these two are joined first.
    // `type` must point to at least four characters.
    const std::string body = std::string(type, 4) + data;
    out += body;
    PutBe32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    return out;
}

namespace {

// The file around its deflated image data.
std::string PngFile(uint32_t width, uint32_t height, int bitDepth, int colorType, bool interlaced,
                    const std::string& beforeImage, const std::string& packed) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBe32(header, width);
    PutBe32(header, height);
    // The two zeros are the compression and filter methods. The interlace flag is only recorded:
    // the rows must already be laid out in passes.
    header += std::string{char(bitDepth), char(colorType), 0, 0, char(interlaced ? 1 : 0)};
    out += PngChunk("IHDR", header) + beforeImage;
    return out + PngChunk("IDAT", packed) + PngChunk("IEND", {});
}

}  // namespace

std::string BuildPngFromRows(uint32_t width, uint32_t height, int bitDepth, int colorType, bool interlaced,
                             const std::string& beforeImage, const std::string& rows, int level) {
    // Room for the worst case; compress2 then replaces `packedSize` with the length it used, to
    // which the string is cut.
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
              uLong(rows.size()), level);
    packed.resize(packedSize);
    return PngFile(width, height, bitDepth, colorType, interlaced, beforeImage, packed);
}

std::string BuildBlankPng(uint32_t width, uint32_t height, int bitDepth, int colorType,
                          const std::string& beforeImage) {
    static const int kChannels[] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
    // The filter byte plus the samples rounded up to whole bytes: 10 pixels of 1 bit in one
    // channel take 1 + 17 / 8 = 3 bytes.
    const uint64_t rowBytes = 1 + (uint64_t(width) * uint64_t(bitDepth * kChannels[colorType]) + 7) / 8;
    const std::string row(size_t(rowBytes), '\0');
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    std::string packed;
    char out[64 * 1024];
    auto drain = [&](int flush) {
        // A full output buffer may mean that zlib holds more, so deflate is called until it leaves
        // room.
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, flush);
            packed.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0);
    };
    for (uint32_t y = 0; y < height; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        z.avail_in = uInt(row.size());
        // Without a flush zlib carries its state from row to row, so the repetition is packed
        // across row ends.
        drain(Z_NO_FLUSH);
    }
    drain(Z_FINISH);
    deflateEnd(&z);
    return PngFile(width, height, bitDepth, colorType, false, beforeImage, packed);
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
