#include "tests/support/image_writers.h"

#include <algorithm>
#include <cstdlib>

namespace vorn::test {

Bytes& Bytes::U8(uint32_t v) { return Value(v, 1); }
Bytes& Bytes::U16(uint32_t v) { return Value(v, 2); }
Bytes& Bytes::U32(uint32_t v) { return Value(v, 4); }
Bytes& Bytes::Raw(const std::string& bytes) {
    data_ += bytes;
    return *this;
}
Bytes& Bytes::Fill(size_t count, uint8_t value) {
    data_.append(count, char(value));
    return *this;
}
Bytes& Bytes::Value(uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) data_.push_back(char(value >> (8 * i)));
    return *this;
}

namespace {

// One row of packed pixels, MSB first for depths below 8, padded to 4 bytes.
std::string PackBmpRow(const uint32_t* values, int width, int bits) {
    std::string row;
    if (bits < 8) {
        uint32_t acc = 0;
        int filled = 0;
        for (int x = 0; x < width; ++x) {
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
        Bytes b;
        for (int x = 0; x < width; ++x) b.Value(values[x], bits / 8);
        row = b.str();
    }
    row.append((4 - row.size() % 4) % 4, '\0');
    return row;
}

// Codes one row: runs of equal values as counted runs, stretches of three or
// more differing values as absolute runs, padded to 16 bits.
void CodeRleRow(Bytes& out, const uint32_t* v, int width, bool rle4) {
    int x = 0;
    while (x < width) {
        int same = 1;
        while (x + same < width && v[x + same] == v[x] && same < 255) ++same;
        if (same >= 2 || width - x < 3) {
            const uint32_t value = rle4 ? (v[x] & 0xF) * 0x11 : v[x];
            out.U8(uint32_t(same)).U8(value);
            x += same;
            continue;
        }
        int n = 1;
        while (x + n < width && n < 255 && !(x + n + 1 < width && v[x + n] == v[x + n + 1])) ++n;
        if (n < 3) {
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
        if (bytes & 1) out.U8(0);
        x += n;
    }
}

}  // namespace

std::string BuildBmp(const BmpSpec& s) {
    const int rows = std::abs(s.height);
    const bool bottomUp = s.height > 0;
    const bool fields = s.compression == 3;
    std::string data;
    if (!s.rleData.empty()) {
        data = s.rleData;
    } else if (s.width <= 0 || s.pixels.empty()) {
        // No rows to write.
    } else if (s.compression == 1 || s.compression == 2) {
        Bytes b;
        for (int r = 0; r < rows; ++r) {
            const int y = bottomUp ? rows - 1 - r : r;
            CodeRleRow(b, s.pixels.data() + size_t(y) * s.width, s.width, s.compression == 2);
            if (r + 1 < rows) b.U8(0).U8(0);
        }
        b.U8(0).U8(1);
        data = b.str();
    } else {
        for (int r = 0; r < rows; ++r) {
            const int y = bottomUp ? rows - 1 - r : r;
            data += PackBmpRow(s.pixels.data() + size_t(y) * s.width, s.width, s.bitCount);
        }
    }
    if (s.truncateData >= 0) data.resize(size_t(s.truncateData));

    const uint32_t extraMasks = fields && s.headerSize == 40 ? 12 : 0;
    const uint32_t offset = 14 + s.headerSize + extraMasks + uint32_t(s.palette.size()) * 4;
    Bytes b;
    b.Raw("BM").U32(offset + uint32_t(data.size())).U16(0).U16(0).U32(offset);
    Bytes h;
    h.U32(s.headerSize).U32(uint32_t(s.width)).U32(uint32_t(s.height)).U16(1).U16(uint32_t(s.bitCount));
    h.U32(s.compression).U32(uint32_t(data.size())).U32(2835).U32(2835).U32(s.colorsUsed).U32(0);
    if (s.headerSize > 40) {
        for (uint32_t m : s.masks) h.U32(m);
        h.Raw(" niW");  // colour space
        h.Fill(s.headerSize - h.size(), 0);
    } else if (fields) {
        for (int i = 0; i < 3; ++i) h.U32(s.masks[i]);
    }
    b.Raw(h.str());
    for (uint32_t c : s.palette) b.U8(c).U8(c >> 8).U8(c >> 16).U8(0);
    b.Raw(data);
    return b.str();
}

std::string BuildTga(const TgaSpec& s) {
    const bool mapped = s.type == 1 || s.type == 9;
    const bool coded = s.type == 9 || s.type == 10;
    const int valueBytes = mapped ? 1 : s.pixelBits / 8;
    const int mapBits = mapped ? s.pixelBits : s.mapEntryBitsOverride;
    const bool hasMap = mapped || !s.map.empty();
    Bytes b;
    b.U8(uint32_t(s.id.size())).U8(hasMap ? 1 : 0).U8(uint32_t(s.type));
    b.U16(uint32_t(s.mapFirst)).U16(uint32_t(s.map.size())).U8(hasMap ? uint32_t(mapBits) : 0);
    b.U16(0).U16(0).U16(uint32_t(s.width)).U16(uint32_t(s.height));
    b.U8(mapped ? 8 : uint32_t(s.pixelBits));
    b.U8((s.bottomUp ? 0 : 0x20) | (s.rightToLeft ? 0x10 : 0) | (s.pixelBits == 32 ? 8 : 0));
    b.Raw(s.id);
    for (uint32_t e : s.map) b.Value(e, (mapBits + 7) / 8);

    // Values in file order.
    std::vector<uint32_t> order;
    for (int r = 0; r < s.height; ++r)
        for (int c = 0; c < s.width; ++c) {
            const int y = s.bottomUp ? s.height - 1 - r : r;
            const int x = s.rightToLeft ? s.width - 1 - c : c;
            order.push_back(s.pixels[size_t(y) * s.width + x]);
        }
    Bytes d;
    if (!coded) {
        for (uint32_t v : order) d.Value(v, valueBytes);
    } else {
        // Packets may cross rows.
        size_t i = 0;
        while (i < order.size()) {
            size_t same = 1;
            while (i + same < order.size() && order[i + same] == order[i] && same < 128) ++same;
            if (same >= 2) {
                d.U8(0x80 | uint32_t(same - 1)).Value(order[i], valueBytes);
                i += same;
                continue;
            }
            size_t n = 1;
            while (i + n < order.size() && n < 128 &&
                   !(i + n + 1 < order.size() && order[i + n] == order[i + n + 1]))
                ++n;
            d.U8(uint32_t(n - 1));
            for (size_t k = 0; k < n; ++k) d.Value(order[i + k], valueBytes);
            i += n;
        }
    }
    std::string data = d.str();
    if (s.truncateData >= 0) data.resize(size_t(s.truncateData));
    b.Raw(data);
    if (s.footer) b.U32(0).U32(0).Raw("TRUEVISION-XFILE").Raw(".").U8(0);
    return b.str();
}

std::string BuildDds(const DdsSpec& s) {
    const int bytes = s.bitCount / 8;
    Bytes b;
    b.Raw("DDS ");
    const uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000 | (s.pitch ? 0x8 : 0);
    b.U32(124).U32(flags).U32(uint32_t(s.height)).U32(uint32_t(s.width)).U32(s.pitch).U32(0).U32(0);
    b.Fill(44, 0);
    b.U32(32).U32(s.pixelFlags).U32(s.fourCC).U32(uint32_t(s.bitCount));
    for (uint32_t m : s.masks) b.U32(m);
    b.U32(0x1000).U32(0).U32(0).U32(0).U32(0);
    const uint32_t pitch = s.pitch ? s.pitch : uint32_t(s.width * bytes);
    for (int y = 0; y < s.height; ++y) {
        Bytes row;
        for (int x = 0; x < s.width; ++x) row.Value(s.pixels[size_t(y) * s.width + x], bytes);
        row.Fill(pitch - row.size(), 0xEE);
        b.Raw(row.str());
    }
    return b.str();
}

std::string BuildBgra8(int width, int height, const std::vector<uint32_t>& argb) {
    Bytes b;
    b.Raw("BGRA").U32(0x08080808).U32(uint32_t(width)).U32(uint32_t(height));
    for (uint32_t v : argb) b.U32(v);  // little-endian: blue, green, red, alpha
    return b.str();
}

std::string BuildBgra16(int width, int height, const std::vector<uint16_t>& bgra) {
    Bytes b;
    b.Raw("BGRA").U32(0x10101010).U32(uint32_t(width)).U32(uint32_t(height));
    for (uint16_t v : bgra) b.U16(v);
    return b.str();
}

}  // namespace vorn::test
