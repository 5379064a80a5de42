// Windows BMP: the reader of every depth and coding, and the screen-capture
// writer.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "media/base/log.h"
#include "media/image/dib.h"
#include "media/image/image_io.h"
#include "media/image/image_reader.h"
#include "media/image/image_rows.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;
// The largest header (version 5) and the three masks that follow a
// 40-byte header: enough to read every field used.
constexpr size_t kHeaderBuffer = 124 + 12;
// The file rows converted at a time.
constexpr int64_t kBandBytes = int64_t(4) << 20;

// Decodes run-length data into one byte per pixel. Runs that pass the end of
// their row are cut there, positions below the image end the decoding, and
// data that ends early leaves the rest at index 0.
void DecodeRle(const uint8_t* data, size_t size, bool rle4, int width, int height,
               bool bottomUp, uint8_t* out, int pitch) {
    int x = 0, y = 0;  // y counts rows in file order
    auto row = [&]() { return out + size_t(bottomUp ? height - 1 - y : y) * size_t(pitch); };
    // Writes n pixels whose values value(k) gives, clipped to the row.
    auto run = [&](int n, auto value) {
        const int room = std::max(0, width - x);
        uint8_t* p = row() + x;
        for (int k = 0; k < std::min(n, room); ++k) p[k] = value(k);
        x = std::min(width, x + n);
    };
    size_t i = 0;
    while (i + 1 < size && y < height) {
        const int n = data[i], code = data[i + 1];
        i += 2;
        if (n > 0) {
            run(n, [&](int k) { return uint8_t(rle4 ? (k & 1 ? code & 0xF : code >> 4) : code); });
            continue;
        }
        switch (code) {
            case 0:  // end of line
                x = 0;
                ++y;
                break;
            case 1:  // end of bitmap
                return;
            case 2:  // delta: right and down from here
                if (i + 1 >= size) return;
                x = std::min(width, x + data[i]);
                y += data[i + 1];
                i += 2;
                break;
            default: {  // absolute run of `code` pixels, padded to 16 bits
                const size_t bytes = rle4 ? size_t(code + 1) / 2 : size_t(code);
                const size_t have = std::min(bytes, size - i);
                const int pixels = int(std::min<size_t>(code, rle4 ? have * 2 : have));
                const uint8_t* s = data + i;
                run(pixels, [&](int k) {
                    return uint8_t(rle4 ? (k & 1 ? s[k >> 1] & 0xF : s[k >> 1] >> 4) : s[k]);
                });
                if (have < bytes) return;
                i += bytes + (bytes & 1);
                break;
            }
        }
    }
}

void FlipRows(uint8_t* pixels, int height, int pitch) {
    std::vector<uint8_t> temp(static_cast<size_t>(pitch));
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels + size_t(top) * size_t(pitch);
        uint8_t* b = pixels + size_t(bottom) * size_t(pitch);
        std::memcpy(temp.data(), a, size_t(pitch));
        std::memcpy(a, b, size_t(pitch));
        std::memcpy(b, temp.data(), size_t(pitch));
    }
}

// Channel value widened to 8 bits by shifting (or narrowed to its top 8).
uint32_t ShiftTo8(uint32_t v, uint32_t mask, int shift, int width) {
    v = (v & mask) >> shift;
    return width >= 8 ? v >> (width - 8) : v << (8 - width);
}

}  // namespace

int LoadBmpImage(const ImageStream& source, BaseImage* image) {
    ImageReader r(source);
    const int64_t size = r.Size();
    uint8_t fh[kFileHeader];
    if (size < 0 || !r.ReadExact(fh, sizeof fh) || fh[0] != 'B' || fh[1] != 'M') return -1;
    uint8_t h[kHeaderBuffer] = {};
    const size_t got = r.Read(h, sizeof h);
    const uint32_t headerSize = Le32(h);
    if (got < kInfoHeader || headerSize < kInfoHeader) return -1;

    DibHeader dib{};
    dib.Size = uint32_t(kInfoHeader);
    dib.Width = int32_t(Le32(h + 4));
    dib.Height = int32_t(Le32(h + 8));
    dib.Planes = Le16(h + 12);
    dib.BitCount = Le16(h + 14);
    dib.Compression = Le32(h + 16);
    const int bits = dib.BitCount;
    const uint32_t compression = dib.Compression;
    if (dib.Width <= 0 || dib.Height == 0 || dib.Height == INT32_MIN) return -1;
    const int width = dib.Width;
    const int height = dib.Height < 0 ? -dib.Height : dib.Height;
    const bool bottomUp = dib.Height > 0;

    const bool rle = (compression == kDibRle8 && bits == 8) || (compression == kDibRle4 && bits == 4);
    const bool masks = (compression == kDibBitFields || compression == kDibAlphaBitFields) &&
                       (bits == 16 || bits == 32);
    const bool plain = compression == kDibRgb &&
                       (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!rle && !masks && !plain) return -1;
    // No form the rows take here has more than 4 bytes a pixel.
    if (!PictureWithinLimit("BMP", uint64_t(width), uint64_t(height), 0)) return -1;

    if (masks) {
        // Inside a version 4 or 5 header or just after a 40-byte one: the
        // same file offset either way.
        if (got < kInfoHeader + 12) return -1;
        for (int c = 0; c < 3; ++c) dib.Colors[c] = Le32(h + kInfoHeader + 4 * c);
    } else if (bits <= 8) {
        // The table always has 2^bits entries and follows the header,
        // whatever its version; entries the file lacks stay 0.
        const size_t entries = size_t(1) << bits;
        if (r.Seek(int64_t(kFileHeader) + headerSize)) r.Read(dib.Colors, entries * 4);
    }

    const int64_t offset = Le32(fh + 10);
    if (offset >= size || !r.Seek(offset)) return -1;
    const int64_t available = size - offset;
    const int64_t fileRow = DibRowBytes(width, bits);
    if (fileRow < 0) return -1;

    ColorFormat format{};
    if (rle) {
        // No code sets more than 255 pixels (a run) per two bytes; ends of
        // line, deltas and an early end of bitmap leave pixels blank.
        const size_t want = size_t(std::min<int64_t>(available, int64_t(GetImageByteLimit())));
        if (!PictureDataCouldFill("BMP", uint64_t(width), uint64_t(height), uint64_t(want) * 255 / 2)) return -1;
        const int64_t pitch = RowBytes(width, 8, 4);
        PixelBuffer pixels(pitch > 0 ? AllocImagePixels(width, height, int(pitch), 1) : nullptr);
        if (!pixels) return -1;
        std::vector<uint8_t> data;
        data.resize(want);
        data.resize(r.Read(data.data(), want));
        DecodeRle(data.data(), data.size(), bits == 4, width, height, bottomUp, pixels.get(),
                  int(pitch));
        SetupPalette8ColorFormat(&format);
        std::memcpy(format.Palette, dib.Colors, sizeof format.Palette);
        SetBaseImage(image, format, width, height, int(pitch), std::move(pixels));
        return 0;
    }

    // Plain rows: the file must hold all of them.
    const uint64_t rowsBytes = uint64_t(fileRow) * uint64_t(height);
    if (uint64_t(available) < rowsBytes || rowsBytes > GetImageByteLimit()) return -1;

    if (bits == 8 || bits == 24) {
        // Read straight into the image, rows in the file's length.
        PixelBuffer pixels(AllocImagePixels(width, height, int(fileRow), bits / 8, false));
        if (!pixels || !r.ReadExact(pixels.get(), size_t(rowsBytes))) return -1;
        if (bottomUp) FlipRows(pixels.get(), height, int(fileRow));
        if (bits == 8) {
            SetupPalette8ColorFormat(&format);
            std::memcpy(format.Palette, dib.Colors, sizeof format.Palette);
        } else {
            SetupRGB24ColorFormat(&format);
        }
        SetBaseImage(image, format, width, height, int(fileRow), std::move(pixels));
        return 0;
    }

    if (bits == 4) {
        std::vector<uint8_t> rows(static_cast<size_t>(rowsBytes));
        if (!r.ReadExact(rows.data(), rows.size())) return -1;
        const int pitch = int(RowBytes(width, 8, 4));  // the rows were read: it fits
        PixelBuffer pixels(AllocImagePixels(width, height, pitch, 1));
        if (!pixels) return -1;
        for (int y = 0; y < height; ++y) {
            const uint8_t* s = rows.data() + size_t(bottomUp ? height - 1 - y : y) * size_t(fileRow);
            uint8_t* d = pixels.get() + size_t(y) * size_t(pitch);
            for (int x = 0; x < width; ++x) d[x] = x & 1 ? s[x >> 1] & 0xF : s[x >> 1] >> 4;
        }
        SetupPalette8ColorFormat(&format);
        std::memcpy(format.Palette, dib.Colors, 16 * sizeof(uint32_t));
        SetBaseImage(image, format, width, height, pitch, std::move(pixels));
        return 0;
    }

    // 1, 16 and 32 bits and bit fields become 24-bit RGB rows through 24-bit
    // DIB sections made from the file's header and rows, a band of rows at a
    // time: a picture at the size limit never has its file rows, a section
    // and its pixels all whole at once.
    const int64_t pitch = DibRowBytes(width, 24);
    PixelBuffer pixels(pitch > 0 ? AllocImagePixels(width, height, int(pitch), 3, false) : nullptr);
    if (!pixels) {
        LogAdd(text::Sjis("２４ビットカラー化したグラフィックを格納するメモリ領域の確保に失敗しました\n"));
        return -1;
    }
    const int bandRows = int(std::clamp<int64_t>(kBandBytes / fileRow, 1, height));
    std::vector<uint8_t> rows(size_t(fileRow) * size_t(bandRows));
    for (int done = 0; done < height;) {
        // File rows [done, done + n) are the image's bottom ones first in a
        // bottom-up file.
        const int n = std::min(bandRows, height - done);
        if (!r.ReadExact(rows.data(), size_t(fileRow) * size_t(n))) return -1;
        DibHeader band = dib;
        band.Height = bottomUp ? n : -n;
        const std::unique_ptr<DibSection> section = CreateDIBGraph(band, rows.data(), 0, nullptr);
        if (!section || section->pitch != pitch) return -1;
        const int top = bottomUp ? height - done - n : done;
        std::memcpy(pixels.get() + size_t(top) * size_t(pitch), section->pixels.get(), size_t(pitch) * size_t(n));
        done += n;
    }
    SetupRGB24ColorFormat(&format);
    SetBaseImage(image, format, width, height, int(pitch), std::move(pixels));
    return 0;
}

int SaveBmpImage(const char* fileName, const BaseImage* image) {
    if (!fileName || !IsWritableImage(image)) return -1;
    const ColorFormat& f = image->Format;
    const bool palette = f.PixelBytes == 1;
    const int bits = palette ? 8 : 24;
    const int64_t row = DibRowBytes(image->Width, bits);
    const size_t headerBytes = kFileHeader + kInfoHeader + (palette ? 1024 : 0);
    const uint64_t total = headerBytes + uint64_t(row) * uint64_t(image->Height);
    if (row < 0 || total > UINT32_MAX) return -1;

    std::vector<uint8_t> file;
    try {
        file.assign(size_t(total), 0);
    } catch (const std::bad_alloc&) {
        LogAdd(text::Sjis("グラフィック保存用メモリの確保に失敗しました\n"));
        return -1;
    }
    uint8_t* p = file.data();
    p[0] = 'B';
    p[1] = 'M';
    PutLe32(p + 2, uint32_t(total));
    PutLe32(p + 10, uint32_t(headerBytes));
    uint8_t* ih = p + kFileHeader;
    PutLe32(ih, uint32_t(kInfoHeader));
    PutLe32(ih + 4, uint32_t(image->Width));
    PutLe32(ih + 8, uint32_t(image->Height));
    PutLe16(ih + 12, 1);
    PutLe16(ih + 14, uint32_t(bits));
    PutLe32(ih + 20, uint32_t(row * image->Height));
    if (palette) {
        PutLe32(ih + 32, 256);
        for (int i = 0; i < 256; ++i) PutLe32(ih + kInfoHeader + 4 * i, f.Palette[i] & 0xFFFFFF);
    }
    for (int y = 0; y < image->Height; ++y) {
        // Bottom row first.
        uint8_t* d = file.data() + headerBytes + size_t(image->Height - 1 - y) * size_t(row);
        const uint8_t* s = image->Pixels.get() + size_t(y) * size_t(image->Pitch);
        if (palette) {
            std::memcpy(d, s, size_t(image->Width));
            continue;
        }
        for (int x = 0; x < image->Width; ++x, s += f.PixelBytes, d += 3) {
            uint32_t v = 0;
            std::memcpy(&v, s, f.PixelBytes);
            d[0] = uint8_t(ShiftTo8(v, f.BlueMask, f.BlueShift, f.BlueWidth));
            d[1] = uint8_t(ShiftTo8(v, f.GreenMask, f.GreenShift, f.GreenWidth));
            d[2] = uint8_t(ShiftTo8(v, f.RedMask, f.RedShift, f.RedWidth));
        }
    }
    if (!fs::WriteFileAtomic(fileName, file.data(), file.size())) {
        LogAdd(text::Sjis("ＢＭＰセーブ用ファイルのオープンに失敗しました\n"));
        return -1;
    }
    return 0;
}

}  // namespace vorn
