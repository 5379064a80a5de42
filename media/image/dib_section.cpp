// DIB sections: one DIB turned into another of the layout a colour format
// asks for, as GDI does it for the image loaders and transfers.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "media/base/log.h"
#include "media/base/memory.h"
#include "media/image/dib.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

void Fail(const char* utf8) { LogAdd(text::Sjis(utf8)); }

// The section's header for the DIB and the colour format (rewritten where
// the section is 24-bit).
void SectionHeader(const DibHeader& source, ColorFormat* format, DibHeader* out) {
    // Clearing also sets Compression to kDibRgb, which the 8- and 24-bit layouts below rely on.
    std::memset(out, 0, sizeof *out);
    out->Size = 40;
    out->Width = source.Width;
    // The absolute value needs a height other than INT32_MIN, which CreateDIBGraph has ruled out
    // before calling.
    out->Height = -std::abs(source.Height);
    out->Planes = 1;
    const bool source24 = source.BitCount == 24;
    auto masks = [&](int bits) {
        out->BitCount = uint16_t(bits);
        out->Compression = kDibBitFields;
        out->Colors[0] = format->RedMask;
        out->Colors[1] = format->GreenMask;
        out->Colors[2] = format->BlueMask;
    };
    // The order of the tests matters: a 16-bit format wins over any DIB depth, and an 8-bit DIB
    // keeps its indices only when neither mask layout was chosen. With a 32-bit format, an 8-bit
    // DIB becomes a 32-bit section.
    if (format && format->ColorBitDepth == 16) {
        masks(16);
    } else if (format && format->ColorBitDepth > 24 && !source24) {
        masks(format->ColorBitDepth);
    } else if (source.BitCount == 8) {
        out->BitCount = 8;
        out->ClrUsed = 256;
        std::memcpy(out->Colors, source.Colors, sizeof out->Colors);
    } else {
        out->BitCount = 24;
        // A 32-bit format with a 24-bit DIB ends up here, so the caller must read the format again
        // to learn the layout it got.
        if (format) SetupRGB24ColorFormat(format);
    }
}

// An 8-bit DIB into an 8-bit section: the indices as they are.
void CopyIndices(const DibHeader& source, const uint8_t* pixels, int mirror, DibSection& section) {
    const int width = source.Width, height = std::abs(source.Height);
    // Source and section are both 8-bit and equally wide, so this length serves the source rows
    // while the section's pitch has the same value.
    const size_t row = size_t(DibRowBytes(width, 8));
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = pixels + size_t(source.Height > 0 ? height - 1 - y : y) * row;
        uint8_t* d = section.pixels.get() + size_t(y) * size_t(section.pitch);
        // Only the width's bytes are reversed, so padding stays at the row's end: indices 1 2 3
        // become 3 2 1.
        if (mirror)
            std::reverse_copy(s, s + width, d);
        else
            std::memcpy(d, s, size_t(width));
    }
}

}  // namespace

std::unique_ptr<DibSection> CreateDIBGraph(const DibHeader& header, const uint8_t* pixels, int mirror,
                                           ColorFormat* format) {
    std::unique_ptr<DibSection> section(new (std::nothrow) DibSection);
    if (!section) {
        Fail("メモリの確保に失敗しました in CreateDIBGraph \n");
        return nullptr;
    }
    // Checked before SectionHeader, so a refused header leaves the caller's format unchanged.
    // Later failures may return null with the format already rewritten.
    if (!pixels || header.Width <= 0 || header.Height == 0 || header.Height == INT32_MIN) {
        Fail("ＤＩＢの作成に失敗しました3\n");
        return nullptr;
    }
    DibHeader& h = section->header;
    SectionHeader(header, format, &h);
    // The section's height is negative by construction, so this gives the positive row count.
    const int width = h.Width, height = -h.Height;
    const int64_t row = DibRowBytes(width, h.BitCount);
    // The pitch is stored as an int, hence the INT_MAX test; the total is computed in 64 bits
    // before it is compared with the limit.
    if (row <= 0 || row > INT_MAX || uint64_t(row) * uint64_t(height) > GetImageByteLimit()) {
        Fail("ＤＩＢの作成に失敗しました3\n");
        return nullptr;
    }
    section->pitch = int(row);
    h.SizeImage = uint32_t(std::min<int64_t>(row * height, UINT32_MAX));
    section->pixels = PixelBuffer(static_cast<uint8_t*>(VORN_CALLOC(size_t(row) * size_t(height))));
    if (!section->pixels) {
        Fail("ＤＩＢの作成に失敗しました3\n");
        return nullptr;
    }
    // SectionHeader chooses 8 bits only for an 8-bit DIB, so the indices and the copied table
    // belong together.
    if (h.BitCount == 8) {
        CopyIndices(header, pixels, mirror, *section);
        return section;
    }
    // Every other DIB goes through 24-bit rows, then into the section's layout.
    const int64_t row24 = DibRowBytes(width, 24);
    PixelBuffer rgb(static_cast<uint8_t*>(VORN_CALLOC(size_t(row24) * size_t(height))));
    // Codings ConvertDibToRgb24 cannot read, such as run-length 4-bit data, are turned away here.
    // Its output is top row first, as the section needs.
    if (!rgb || ConvertDibToRgb24(header, pixels, rgb.get(), int(row24)) != 0) {
        Fail("ＤＩＢの作成に失敗しました3\n");
        return nullptr;
    }
    ColorFormat from{}, to{};
    SetupRGB24ColorFormat(&from);
    // The target format is rebuilt from the section's own header, so the pixels written match the
    // masks it announces.
    if (h.BitCount == 24)
        SetupRGB24ColorFormat(&to);
    else
        CreateColorFormatFromMaskBody(&to, h.BitCount, h.Colors[0], h.Colors[1], h.Colors[2], 0);
    const Rect all{0, 0, width, height};
    // Mirroring for these layouts happens in this pass. For a 24-bit section both formats are the
    // same, and the pass only moves the rows across.
    ConvertColorBlt(section->pixels.get(), section->pitch, &to, rgb.get(), int(row24), &from, nullptr, 0, nullptr,
                    0, 0, &all, mirror ? 1 : 0, 0, 0, kDitherNone, 0, 0, 0, 0);
    return section;
}

}  // namespace vorn
