/*
 * Turns layout descriptions into complete image files held in strings. The BMP and TGA writers
 * code the pixels first and cut them if asked; BMP headers come after that because they state the
 * size of the data. Pixels are given top row first, and each writer puts them into the order its
 * format stores. Values go out low byte first, and odd or damaged fields are mostly written as
 * given, so tests can build files that readers should refuse.
 */
#include "tests/support/image_writers.h"

#include "tests/support/byte_writer.h"

#include <algorithm>
#include <cstdlib>

namespace vorn::test {

namespace {

std::string Str(const ByteWriter& w) { return std::string(w.bytes().begin(), w.bytes().end()); }

// One row of packed pixels, MSB first for depths below 8, padded to 4 bytes.
std::string PackBmpRow(const uint32_t* values, int width, int bits) {
    std::string row;
    if (bits < 8) {
        uint32_t acc = 0;
        int filled = 0;
        for (int x = 0; x < width; ++x) {
            // Depths must divide 8 so that a byte fills exactly. At 4 bits the values 1, 2, 3 give
            // 0x12 and then 0x30, the last one moved to the high end below.
            acc = acc << bits | (values[x] & ((1u << bits) - 1));
            filled += bits;
            if (filled == 8) {
                row.push_back(char(acc));
                acc = 0;
                filled = 0;
            }
        }
        if (filled) row.push_back(char(acc << (8 - filled)));
    } else {
        ByteWriter b;
        for (int x = 0; x < width; ++x) b.Uint(values[x], bits / 8);
        row = Str(b);
    }
    // Three pixels of 24 bits make 9 bytes and get 3 more; the outer remainder keeps a row of 12
    // bytes at 12.
    row.append((4 - row.size() % 4) % 4, '\0');
    return row;
}

// Codes one row: runs of equal values as counted runs, stretches of three or
// more differing values as absolute runs, padded to 16 bits.
void CodeRleRow(ByteWriter& out, const uint32_t* v, int width, bool rle4) {
    int x = 0;
    while (x < width) {
        int same = 1;
        while (x + same < width && v[x + same] == v[x] && same < 255) ++same;
        // An absolute run needs at least three pixels, because the counts 0, 1 and 2 after a zero
        // byte mean end of line, end of bitmap and a move. Shorter remainders are therefore coded
        // as counted runs.
        if (same >= 2 || width - x < 3) {
            // RLE4 alternates between the two halves of the byte, so value 5 is written as 0x55.
            const uint32_t value = rle4 ? (v[x] & 0xF) * 0x11 : v[x];
            out.U8(uint32_t(same)).U8(value);
            x += same;
            continue;
        }
        // The stretch stops before the next pair of equal values. For 1 2 3 4 4 it is three long:
        // RLE8 gives 00 03 01 02 03 with a 00 to pad, then 02 04.
        int n = 1;
        while (x + n < width && n < 255 && !(x + n + 1 < width && v[x + n] == v[x + n + 1])) ++n;
        if (n < 3) {
            // Too short for an absolute run: one pixel goes out as a run of one, and the search
            // starts again at the next.
            out.U8(1).U8(rle4 ? (v[x] & 0xF) << 4 : v[x]);
            ++x;
            continue;
        }
        out.U8(0).U8(uint32_t(n));
        size_t bytes = 0;
        for (int k = 0; k < n; k += rle4 ? 2 : 1, ++bytes) {
            if (rle4)
                out.U8((v[x + k] & 0xF) << 4 | (k + 1 < n ? v[x + k + 1] & 0xF : 0));
            else
                out.U8(v[x + k]);
        }
        // The padding depends on the bytes written, not the pixels: three RLE4 pixels fill two
        // bytes and need none.
        if (bytes & 1) out.U8(0);
        x += n;
    }
}

}  // namespace

std::string BuildBmp(const BmpLayout& s) {
    // Damaged layouts state any height, the lowest included.
    const int64_t rows = std::abs(int64_t{s.height});
    const bool bottomUp = s.height > 0;
    std::string data;
    // Ready-made run-length data takes precedence over the pixels, whatever the compression field
    // says.
    if (!s.rleData.empty()) {
        data = s.rleData;
    } else if (s.width <= 0 || s.pixels.empty()) {
        // No rows to write.
    } else if (s.compression == 1 || s.compression == 2) {
        ByteWriter b;
        for (int64_t r = 0; r < rows; ++r) {
            // With three rows stored bottom up, the first row written is y = 2. The pixels must
            // hold width x |height| values, since rows are read straight from the vector.
            const int64_t y = bottomUp ? rows - 1 - r : r;
            CodeRleRow(b, s.pixels.data() + size_t(y) * s.width, s.width, s.compression == 2);
            // 0 0 ends a row; the last row has 0 1, the end of the bitmap, in its place.
            if (r + 1 < rows) b.U8(0).U8(0);
        }
        b.U8(0).U8(1);
        data = Str(b);
    } else {
        for (int64_t r = 0; r < rows; ++r) {
            const int64_t y = bottomUp ? rows - 1 - r : r;
            data += PackBmpRow(s.pixels.data() + size_t(y) * s.width, s.width, s.bitCount);
        }
    }
    // Done before the headers are built, so they state the cut size. A number above the data's
    // size lengthens it with zero bytes.
    if (s.truncateData >= 0) data.resize(size_t(s.truncateData));
    return BuildBmpHeaders(s, uint32_t(data.size())) + data;
}

std::string BuildBmpHeaders(const BmpLayout& s, uint32_t dataBytes) {
    const bool fields = s.compression == 3;
    // A 40-byte header has no room for masks, so three of them follow it; longer headers hold them
    // inside.
    const uint32_t extraMasks = fields && s.headerSize == 40 ? 12 : 0;
    // An 8-bit file with 256 colours has its pixels at 14 + 40 + 1024 = 1078; a bit-field file
    // with the short header has them at 14 + 40 + 12 = 66.
    const uint32_t offset = 14 + s.headerSize + extraMasks + uint32_t(s.palette.size()) * 4;
    ByteWriter b;
    b.Bytes("BM").Uint(offset + dataBytes, 4).Uint(0, 2).Uint(0, 2).Uint(offset, 4);
    ByteWriter h;
    h.Uint(s.headerSize, 4).Uint(uint32_t(s.width), 4).Uint(uint32_t(s.height), 4).Uint(1, 2).Uint(uint32_t(s.bitCount), 2);
    h.Uint(s.compression, 4).Uint(dataBytes, 4).Uint(2835, 4).Uint(2835, 4).Uint(s.colorsUsed, 4).Uint(0, 4);
    if (s.headerSize > 40) {
        for (uint32_t m : s.masks) h.Uint(m, 4);
        h.Bytes(" niW");  // colour space
        // Fills up to the stated size: 60 bytes are written by now, so a 108-byte header gets 48
        // zeros. A long header must be at least 60 bytes, or the subtraction wraps.
        h.Zeros(s.headerSize - h.size());
    } else if (fields) {
        for (int i = 0; i < 3; ++i) h.Uint(s.masks[i], 4);
    }
    b.Bytes(Str(h));
    for (uint32_t c : s.palette) b.U8(c).U8(c >> 8).U8(c >> 16).U8(0);
    return Str(b);
}

std::string BuildTga(const TgaLayout& s) {
    const bool mapped = s.type == 1 || s.type == 9;
    const bool coded = s.type == 9 || s.type == 10;
    const int valueBytes = mapped ? 1 : s.pixelBits / 8;
    // In mapped files pixelBits is the size of a map entry, while the pixels themselves are 8-bit
    // indices.
    const int mapBits = mapped ? s.pixelBits : s.mapEntryBitsOverride;
    const bool hasMap = mapped || !s.map.empty();
    ByteWriter b;
    b.U8(uint32_t(s.id.size())).U8(hasMap ? 1 : 0).U8(uint32_t(s.type));
    b.Uint(uint32_t(s.mapFirst), 2).Uint(uint32_t(s.map.size()), 2).U8(hasMap ? uint32_t(mapBits) : 0);
    b.Uint(0, 2).Uint(0, 2).Uint(uint32_t(s.width), 2).Uint(uint32_t(s.height), 2);
    b.U8(mapped ? 8 : uint32_t(s.pixelBits));
    // Bit 0x20 says the top row comes first, 0x10 that rows run right to left; the low bits count
    // the alpha bits, 8 for 32-bit values.
    b.U8((s.bottomUp ? 0 : 0x20) | (s.rightToLeft ? 0x10 : 0) | (s.pixelBits == 32 ? 8 : 0));
    b.Bytes(s.id);
    // Rounded up to whole bytes: a 15-bit entry takes (15 + 7) / 8 = 2.
    for (uint32_t e : s.map) b.Uint(e, (mapBits + 7) / 8);

    // Values in file order.
    std::vector<uint32_t> order;
    for (int r = 0; r < s.height; ++r)
        for (int c = 0; c < s.width; ++c) {
            // A 2 x 2 image with rows A B and C D goes out as C D A B when bottom up, and as D C B
            // A when also right to left.
            const int y = s.bottomUp ? s.height - 1 - r : r;
            const int x = s.rightToLeft ? s.width - 1 - c : c;
            order.push_back(s.pixels[size_t(y) * s.width + x]);
        }
    ByteWriter d;
    if (!coded) {
        for (uint32_t v : order) d.Uint(v, valueBytes);
    } else {
        // Packets may cross rows.
        size_t i = 0;
        while (i < order.size()) {
            size_t same = 1;
            while (i + same < order.size() && order[i + same] == order[i] && same < 128) ++same;
            if (same >= 2) {
                // The high bit marks a run and the rest holds its length less one. The values 7 7
                // 7 1 2 become 0x82 7, then the raw packet 0x01 1 2.
                d.U8(0x80 | uint32_t(same - 1)).Uint(order[i], valueBytes);
                i += same;
                continue;
            }
            size_t n = 1;
            while (i + n < order.size() && n < 128 &&
                   !(i + n + 1 < order.size() && order[i + n] == order[i + n + 1]))
                ++n;
            d.U8(uint32_t(n - 1));
            for (size_t k = 0; k < n; ++k) d.Uint(order[i + k], valueBytes);
            i += n;
        }
    }
    std::string data = Str(d);
    // The cut touches the image data alone; a footer still follows in full.
    if (s.truncateData >= 0) data.resize(size_t(s.truncateData));
    b.Bytes(data);
    if (s.footer) b.Uint(0, 4).Uint(0, 4).Bytes("TRUEVISION-XFILE").Bytes(".").U8(0);
    return Str(b);
}

std::string BuildDds(const DdsLayout& s) {
    const int bytes = s.bitCount / 8;
    ByteWriter b;
    b.Bytes("DDS ");
    // The flags announce caps, height, width and pixel format, plus the pitch when one is given.
    const uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000 | (s.pitch ? 0x8 : 0);
    b.Uint(124, 4).Uint(flags, 4).Uint(uint32_t(s.height), 4).Uint(uint32_t(s.width), 4).Uint(s.pitch, 4).Uint(0, 4).Uint(0, 4);
    // Completes the 124-byte header: 28 bytes before this, 44 here, 32 of pixel format and 20 of
    // caps, so pixels start at 128 with the magic.
    b.Zeros(44);
    b.Uint(32, 4).Uint(s.pixelFlags, 4).Uint(s.fourCC, 4).Uint(uint32_t(s.bitCount), 4);
    for (uint32_t m : s.masks) b.Uint(m, 4);
    b.Uint(0x1000, 4).Uint(0, 4).Uint(0, 4).Uint(0, 4).Uint(0, 4);
    // Without a stated pitch the rows are packed. Three 32-bit pixels take 12 bytes, so a pitch of
    // 16 adds four padding bytes; a pitch below 12 would not shorten the row.
    const uint32_t pitch = s.pitch ? s.pitch : uint32_t(s.width * bytes);
    for (int y = 0; y < s.height; ++y) {
        ByteWriter row;
        for (int x = 0; x < s.width; ++x) row.Uint(s.pixels[size_t(y) * s.width + x], bytes);
        while (row.size() < pitch) row.U8(0xEE);  // padding the reader must skip
        b.Bytes(Str(row));
    }
    return Str(b);
}

std::string BuildBgra8(int width, int height, const std::vector<uint32_t>& argb) {
    ByteWriter b;
    // One byte per channel gives its bit count, 8 here and 16 (0x10) in the wider form. The pixels
    // start at byte 16.
    b.Bytes("BGRA").Uint(0x08080808, 4).Uint(uint32_t(width), 4).Uint(uint32_t(height), 4);
    for (uint32_t v : argb) b.Uint(v, 4);  // little-endian: blue, green, red, alpha
    return Str(b);
}

std::string BuildBgra16(int width, int height, const std::vector<uint16_t>& bgra) {
    ByteWriter b;
    b.Bytes("BGRA").Uint(0x10101010, 4).Uint(uint32_t(width), 4).Uint(uint32_t(height), 4);
    // One value per channel, so a pixel takes four entries and 8 bytes; the number of entries is
    // not checked against the size.
    for (uint16_t v : bgra) b.Uint(v, 2);
    return Str(b);
}

}  // namespace vorn::test
