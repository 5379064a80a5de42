/*
 * Creates, views, fills, converts and releases images held in memory in one of four pixel formats.
 * CreateMemImg picks a record from shared format tables, takes or allocates the buffers and stamps
 * Magic last; the drawing and conversion functions refuse an image without that stamp. Those that
 * copy pixels check their rectangles first and then leave the work to ConvertColorBlt. The alpha
 * plane and the line table are derived from the pixels, and ConvertImageToMemImg rebuilds them
 * when it replaces a whole image.
 */
#include "media/image/mem_img.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstring>

#include "media/base/memory.h"

namespace vorn {
namespace {

// Zero means no depth has been set, which CreateScreenMemImg treats like 16 bits.
std::atomic<int> screenColorDepth{0};

// Slots of the format records: indices 0 and 1 by alpha and palette, then 2, 3.
constexpr int kFormatSlots = 10;

// Gives the index into both arrays of FormatTables, or -1 for an unknown format. The 32-bit format
// (index 1) with alpha and no palette gives 1 * 4 + 2 = 6; the two single-channel formats ignore
// alpha and palette.
int FormatSlot(int formatIndex, int alpha, int palette) {
    switch (formatIndex) {
        case kMemImg565:
        case kMemImgXrgb32:
            return formatIndex * 4 + (alpha ? 2 : 0) + (palette ? 1 : 0);
        case kMemImgByte:
            return 8;
        case kMemImgWord:
            return 9;
        default:
            return -1;
    }
}

struct FormatTables {
    ColorFormat formats[kFormatSlots];
    PixelFormatDesc descs[kFormatSlots];
};

// All four channels share one mask covering the whole value, so reading any of them yields the
// full 8 or 16 bits.
void SingleChannel(ColorFormat* f, PixelFormatDesc* d, int depth) {
    uint32_t mask = depth == 8 ? 0xFF : 0xFFFF;
    f->ColorBitDepth = uint16_t(depth);
    f->PixelBytes = uint16_t(depth / 8);
    f->RedWidth = f->GreenWidth = f->BlueWidth = f->AlphaWidth = uint8_t(depth);
    f->RedMask = f->GreenMask = f->BlueMask = f->AlphaMask = mask;
    d->RGBBitCount = uint32_t(depth);
    d->RedMask = d->GreenMask = d->BlueMask = d->AlphaMask = mask;
}

// Built on the first call, which C++ makes safe between threads for a local static, and never
// freed: each image keeps a pointer into these tables as its Format, so they must outlive them
// all.
const FormatTables& Tables() {
    static const FormatTables* tables = [] {
        auto* t = new FormatTables{};
        for (int index = kMemImg565; index <= kMemImgXrgb32; ++index) {
            for (int alpha = 0; alpha < 2; ++alpha) {
                for (int palette = 0; palette < 2; ++palette) {
                    bool is565 = index == kMemImg565;
                    // A palette index takes 8 bits whatever the colour format. 565 with alpha
                    // grows from 16 to 32 bits, with the colour in the low word and alpha in bits
                    // 16 to 23, hence the 0xFF0000 alpha mask below.
                    int depth = palette ? 8 : (is565 && !alpha) ? 16 : 32;
                    uint32_t r = is565 ? 0xF800 : 0xFF0000, g = is565 ? 0x7E0 : 0xFF00,
                             b = is565 ? 0x1F : 0xFF;
                    uint32_t a = !alpha ? 0 : is565 ? 0xFF0000 : 0xFF000000u;
                    int slot = FormatSlot(index, alpha, palette);
                    CreateColorFormatFromMaskBody(&t->formats[slot], depth, r, g, b, a);
                    CreateMemImgColorFormatBody(&t->descs[slot], depth, r, g, b, a);
                }
            }
        }
        SingleChannel(&t->formats[8], &t->descs[8], 8);
        SingleChannel(&t->formats[9], &t->descs[9], 16);
        return t;
    }();
    return *tables;
}

// Must agree with the depths chosen in Tables, since CreateMemImg sizes its rows from this while
// later code steps by Format->PixelBytes. The index is not checked here; CreateMemImg has already
// limited it to the four formats.
int PixelBytesOf(int formatIndex, bool palette, bool alpha) {
    if (palette) return 1;
    static constexpr int kBytes[4] = {2, 4, 1, 2};
    return formatIndex == kMemImg565 && alpha ? 4 : kBytes[formatIndex];
}

// Magic is set only once an image is complete and is cleared on release, so this turns away zeroed
// and released images.
bool Valid(const MemImg* image) {
    return image && image->Magic == kMemImgMagic && image->Pixels && image->Format;
}

// (x, y, width, height) is non-empty and lies inside width x height.
bool Inside(int64_t x, int64_t y, int64_t width, int64_t height, int64_t limitW, int64_t limitH) {
    // The parameters are 64-bit so that x + width cannot overflow when callers pass values near
    // the int limit.
    return width > 0 && height > 0 && x >= 0 && y >= 0 && x + width <= limitW &&
           y + height <= limitH;
}

bool InsideMemImg(const MemImg* m, int x, int y, int width, int height) {
    return Inside(x, y, width, height, m->Width, m->Height);
}

// A base image whose rows hold what its width needs, and the rectangle in it.
bool InsideImage(const BaseImage* image, int x, int y, int width, int height) {
    if (!image || !image->Pixels) return false;
    int64_t row = int64_t(image->Width) * (image->Format.ColorBitDepth / 8);
    return image->Pitch >= row && Inside(x, y, width, height, image->Width, image->Height);
}

// Widens each channel by shifting and leaves the new low bits zero, so 0xFFFF becomes 0xF8FCF8
// rather than 0xFFFFFF.
uint32_t Rgb565To888(uint32_t c) {
    return ((c >> 11) & 0x1F) << 19 | ((c >> 5) & 0x3F) << 10 | (c & 0x1F) << 3;
}

}  // namespace

// Returns a pointer into the shared tables, which the caller must not free, or null for an unknown
// format.
const ColorFormat* GetMemImgColorFormat(int formatIndex, int alpha, int palette) {
    int slot = FormatSlot(formatIndex, alpha, palette);
    return slot < 0 ? nullptr : &Tables().formats[slot];
}

const PixelFormatDesc* GetMemImgPixelFormat(int formatIndex, int alpha, int palette) {
    int slot = FormatSlot(formatIndex, alpha, palette);
    return slot < 0 ? nullptr : &Tables().descs[slot];
}

// Clears the whole record before filling it, so fields not named here are zero. Flags is the same
// with or without an alpha mask.
int CreateMemImgColorFormatBody(PixelFormatDesc* desc, int bitCount, uint32_t redMask,
                                uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask) {
    if (!desc) return -1;
    *desc = PixelFormatDesc{};
    desc->Size = sizeof(PixelFormatDesc);
    desc->Flags = kPixelFormatRgb;
    desc->RGBBitCount = uint32_t(bitCount);
    desc->RedMask = redMask;
    desc->GreenMask = greenMask;
    desc->BlueMask = blueMask;
    desc->AlphaMask = alphaMask;
    return 0;
}

// Reads the struct before writing it, so it must be zeroed or released beforehand. Non-null
// Pixels, AlphaPlane or LineTable are taken as the caller's buffers. ReleaseMemImg later leaves
// such Pixels alone but frees the other two. Returns -1 on failure with the struct unchanged.
int CreateMemImg(MemImg* image, int width, int height, int pitch, uint32_t transColor,
                 int formatIndex, int usePalette, int useAlpha, int allocExtras) {
    // A live image is refused, because setting it up again would mix its old buffers with a new
    // size and format.
    if (!image || image->Magic == kMemImgMagic) return -1;
    if (formatIndex < kMemImg565 || formatIndex > kMemImgWord) return -1;
    if (width <= 0 || height <= 0) return -1;
    bool palette = usePalette != 0, alpha = useAlpha != 0;
    // Single-channel formats take neither palette nor alpha, and a palette rules out alpha. Later
    // code relies on this: UseAlpha implies four-byte pixels.
    if (formatIndex >= kMemImgByte) palette = alpha = false;
    if (palette) alpha = false;

    const int64_t row = int64_t(width) * PixelBytesOf(formatIndex, palette, alpha);
    int64_t realPitch, shiftBase;
    if (pitch == -1) {
        // Rounds up to a multiple of 16: ten 565 pixels need 20 bytes and get a pitch of 32.
        realPitch = (row + 15) & ~int64_t(15);
        shiftBase = row;
    } else {
        // A pitch given by the caller is used as it is, but must hold a full row.
        if (pitch < row) return -1;
        realPitch = pitch;
        shiftBase = pitch;
    }
    // Every byte of the image stays addressable with int offsets.
    const int64_t lineTableBytes = (int64_t(width) + 5) * height;
    // The pitch is tested first because the product after it could overflow even 64 bits: a row
    // can reach almost 2^33 bytes and the height almost 2^31.
    if (realPitch > INT32_MAX || realPitch * height > INT32_MAX || lineTableBytes > INT32_MAX)
        return -1;
    // Finds the smallest n with 1 << n at least shiftBase. PitchShift keeps it only when that
    // power equals the pitch: a 20-byte row gives n = 5 and pitch 32, so 5 is stored; a 40-byte
    // row gives n = 6 but pitch 48, so -1 is stored.
    int n = 0;
    while ((int64_t(1) << n) < shiftBase) ++n;
    const size_t imageBytes = size_t(realPitch) * size_t(height);

    uint8_t* pixels = image->Pixels;
    uint8_t* alphaPlane = image->AlphaPlane;
    uint8_t* lineTable = image->LineTable;
    const bool borrowed = pixels != nullptr;
    bool failed = false;
    // Records a failure in a flag, so the later allocations are skipped and one block below cleans
    // up.
    auto allocate = [&failed](size_t bytes) {
        auto* p = static_cast<uint8_t*>(CallocMemory(bytes, "", 0));
        if (!p) failed = true;
        return p;
    };
    if (!pixels) pixels = allocate(imageBytes);
    // The plane has the same pitch and size as the pixels, so one offset serves both.
    if (alpha && !alphaPlane && allocExtras && !failed) alphaPlane = allocate(imageBytes);
    if (formatIndex != kMemImgByte && !lineTable && allocExtras && !failed)
        lineTable = allocate(size_t(lineTableBytes));
    if (failed) {
        // Give back only what this call took.
        if (!borrowed) FreeMemory(pixels);
        // A pointer that differs from the one in the struct was allocated by this call; the
        // caller's own buffers are kept.
        if (alphaPlane != image->AlphaPlane) FreeMemory(alphaPlane);
        if (lineTable != image->LineTable) FreeMemory(lineTable);
        return -1;
    }

    image->Width = width;
    image->Height = height;
    image->TransColor = transColor;
    image->UseAlpha = alpha;
    image->FormatIndex = formatIndex;
    image->UsePalette = palette;
    image->AlphaPlaneValid = 0;
    image->LineTableValid = 0;
    // Both pointers lead into this same struct, so a bytewise copy of it would still use the
    // palette of the original.
    image->Palette = image->PaletteStore[0];
    image->PaletteCopy = image->PaletteStore[1];
    image->Pitch = int32_t(realPitch);
    image->PitchShift = (int64_t(1) << n) == realPitch ? n : -1;
    image->Format = GetMemImgColorFormat(formatIndex, alpha, palette);
    image->Pixels = pixels;
    image->BorrowedPixels = borrowed;
    image->AlphaPlane = alphaPlane;
    image->LineTable = lineTable;
    image->Magic = kMemImgMagic;
    return 0;
}

// Frees nothing: an image that owns buffers must go through ReleaseMemImg first, or they are lost.
void ClearMemImg(MemImg* image) {
    // Every field is plain data; only copying is withheld from the type.
    std::memset(static_cast<void*>(image), 0, sizeof *image);
}

// Affects only later CreateScreenMemImg calls that pass -1 as the format; existing images keep
// theirs.
void SetMemImgScreenColorDepth(int bits) {
    screenColorDepth.store(bits);
}

int CreateScreenMemImg(MemImg* image, int width, int height, int formatIndex) {
    if (!image) return -1;
    // Clearing lets an uninitialised struct pass the Magic test and makes CreateMemImg allocate
    // the pixels. A live image must be released before it is passed here.
    ClearMemImg(image);
    if (formatIndex == -1) {
        int depth = screenColorDepth.load();
        formatIndex = (depth == 0 || depth == 16) ? kMemImg565 : kMemImgXrgb32;
    }
    return CreateMemImg(image, width, height, -1, 0, formatIndex, 0, 0, 0);
}

int CreateMemImg16(MemImg* image, int width, int height) {
    if (!image) return -1;
    ClearMemImg(image);
    return CreateMemImg(image, width, height, -1, 0, kMemImgWord, 0, 0, 0);
}

// Makes view a window onto the source's pixels and palette without copying them, so the source
// must outlive it. The view has no alpha plane or line table of its own. A view equal to the
// source is refused, since the clearing below would wipe the source.
MemImg* CreateSubMemImg(MemImg* view, const MemImg* source, int x, int y, int width, int height) {
    if (!view || view == source) return nullptr;
    if (!Valid(source) || !InsideMemImg(source, x, y, width, height)) {
        // Clearing a refused view keeps stale contents from an earlier use from being drawn.
        ClearMemImg(view);
        return nullptr;
    }
    // A view reads the source's palette, so its own store is left as it
    // is: clearing those two kilobytes on every draw of a cell would cost
    // more than the rest of the view.
    auto* bytes = reinterpret_cast<uint8_t*>(view);
    constexpr size_t kStore = offsetof(MemImg, PaletteStore), kAfter = kStore + sizeof view->PaletteStore;
    std::memset(bytes, 0, kStore);
    std::memset(bytes + kAfter, 0, sizeof *view - kAfter);
    MemImg& v = *view;
    v.Width = width;
    v.Height = height;
    v.Pitch = source->Pitch;
    v.PitchShift = source->PitchShift;
    v.Format = source->Format;
    v.TransColor = source->TransColor;
    v.FormatIndex = source->FormatIndex;
    v.UsePalette = source->UsePalette;
    v.PaletteColorCount = source->PaletteColorCount;
    v.UseAlpha = source->UseAlpha;
    v.Palette = source->Palette;
    v.PaletteCopy = source->PaletteCopy;
    // Marked borrowed, so that releasing a view by mistake frees nothing.
    v.BorrowedPixels = 1;
    // The view keeps the source's pitch, so only its start moves: at pitch 32 and 2 bytes a pixel,
    // x = 3, y = 2 starts at byte 70.
    v.Pixels =
        source->Pixels + ptrdiff_t(y) * source->Pitch + ptrdiff_t(x) * source->Format->PixelBytes;
    v.Magic = kMemImgMagic;
    return view;
}

// Looks only at Pixels, so it asks less than the internal Valid, which also needs Magic and
// Format.
int IsMemImgValid(const MemImg* image) {
    return image && image->Pixels ? 1 : 0;
}

// Clearing Magic makes a second release do nothing, and the cleared pointers let the struct go to
// CreateMemImg again.
void ReleaseMemImg(MemImg* image) {
    if (!image || image->Magic != kMemImgMagic) return;
    if (!image->BorrowedPixels) FreeMemory(image->Pixels);
    FreeMemory(image->AlphaPlane);
    FreeMemory(image->LineTable);
    image->Pixels = nullptr;
    image->AlphaPlane = nullptr;
    image->LineTable = nullptr;
    image->Magic = 0;
}

// Writes each pixel with its colour already multiplied by its alpha, keeping the alpha beside it.
// The product is divided by 256 with a shift, so even at alpha 255 a full 8-bit channel of 255
// comes out as 254.
void BuildMemImgAlphaPlane(MemImg* image) {
    if (!Valid(image) || !image->AlphaPlane || !image->UseAlpha) return;
    const bool is565 = image->FormatIndex == kMemImg565;
    for (int y = 0; y < image->Height; ++y) {
        const uint8_t* s = image->Pixels + ptrdiff_t(y) * image->Pitch;
        uint8_t* d = image->AlphaPlane + ptrdiff_t(y) * image->Pitch;
        for (int x = 0; x < image->Width; ++x, s += 4, d += 4) {
            uint32_t p;
            std::memcpy(&p, s, 4);
            uint32_t out;
            // Multiplies each channel in place, masks off the fraction and shifts back by 8. White
            // 0xFFFF at alpha 128 gives red 0x7800, green 0x3E0 and blue 0xF, stored as 0x807BEF
            // with alpha in bits 16 to 23.
            if (is565) {
                uint32_t c = p & 0xFFFF, a = (p >> 16) & 0xFF;
                out = (((c & 0x1F) * a & 0x1F00) | ((c & 0xF800) * a & 0xF80000) |
                       ((c & 0x7E0) * a & 0x7E000)) >>
                          8 |
                      a << 16;
            } else {
                uint32_t a = p >> 24;
                // The same for 8-bit channels: 0x80FF8040 has alpha 128 and becomes 0x807F4020.
                out = ((p & 0xFF) * a >> 8) | ((p >> 8 & 0xFF) * a >> 8) << 8 |
                      ((p >> 16 & 0xFF) * a >> 8) << 16 | a << 24;
            }
            std::memcpy(d, &out, 4);
        }
    }
}

// Codes each row as runs of transparent, opaque or partly transparent pixels, so a reader can
// treat a run at once. A run byte holds the kind plus the length less one in its low six bits,
// which the kind codes must therefore leave clear. 100 opaque pixels become runs of 64 and 36,
// then the end mark.
void BuildMemImgLineTable(MemImg* image) {
    if (!Valid(image) || !image->LineTable) return;
    if (image->FormatIndex != kMemImg565 && image->FormatIndex != kMemImgXrgb32) return;
    const int bytes = image->Format->PixelBytes;
    // Offset of the alpha byte in a pixel with alpha.
    const int alphaByte = image->FormatIndex == kMemImg565 ? 2 : 3;
    auto kind = [&](const uint8_t* p) -> uint8_t {
        // With a palette the pixel is an index, so TransColor is compared as an index too, not as
        // a colour.
        if (image->UsePalette) return *p == image->TransColor ? kRunTransparent : kRunOpaque;
        if (image->UseAlpha) {
            uint8_t a = p[alphaByte];
            return a == 0 ? kRunTransparent : a == 255 ? kRunOpaque : kRunSemi;
        }
        uint32_t v = 0;
        std::memcpy(&v, p, size_t(bytes));
        // A 16-bit pixel is matched against the low word of the key, a 32-bit one against all four
        // bytes, including the top byte that holds no colour.
        uint32_t key = bytes == 2 ? (image->TransColor & 0xFFFF) : image->TransColor;
        return v == key ? kRunTransparent : kRunOpaque;
    };
    // Must match the size CreateMemImg allocates. In the worst case every pixel is its own run,
    // which takes Width bytes plus the end mark.
    const ptrdiff_t stride = ptrdiff_t(image->Width) + 5;
    for (int y = 0; y < image->Height; ++y) {
        const uint8_t* row = image->Pixels + ptrdiff_t(y) * image->Pitch;
        uint8_t* out = image->LineTable + ptrdiff_t(y) * stride;
        int x = 0;
        while (x < image->Width) {
            uint8_t k = kind(row + ptrdiff_t(x) * bytes);
            int run = 1;
            // The width test comes before kind so that no pixel past the row is read.
            while (run < 64 && x + run < image->Width &&
                   kind(row + ptrdiff_t(x + run) * bytes) == k)
                ++run;
            *out++ = uint8_t(k | (run - 1));
            x += run;
        }
        *out = kRunEnd;
    }
}

// Converts a rectangle of a base image into memImg, and its palette too when memImg uses one.
// Returns a negative value on failure, otherwise what ConvertColorBlt returned.
int ConvertImageToMemImg(const BaseImage* image, const BaseImage* alphaImage, MemImg* memImg,
                         int srcX, int srcY, int width, int height, int destX, int destY,
                         int keyToAlpha) {
    if (!Valid(memImg) || !InsideImage(image, srcX, srcY, width, height) ||
        !InsideMemImg(memImg, destX, destY, width, height))
        return -1;
    // The alpha image is read at the same coordinates as the colour image, so it must contain the
    // same rectangle.
    if (alphaImage && !InsideImage(alphaImage, srcX, srcY, width, height)) return -1;
    MemImg& m = *memImg;
    const Rect rect{srcX, srcY, srcX + width, srcY + height};
    int result;
    if (m.FormatIndex == kMemImgByte || m.FormatIndex == kMemImgWord) {
        // The single value takes the image's red.
        result = ConvertColorBlt(m.Pixels, m.Pitch, m.Format, image->Pixels.get(), image->Pitch,
                                 &image->Format, nullptr, 0, nullptr, destX, destY, &rect, 0, 0, 0,
                                 0, 1, 1, 0, 0);
        if (result < 0) return result;
    } else {
        // The key goes in as 0x00RRGGBB; a 565 image holds its key as a 565 word.
        uint32_t key =
            m.FormatIndex == kMemImg565 && m.UseAlpha ? Rgb565To888(m.TransColor) : m.TransColor;
        if (alphaImage) {
            result = ConvertColorBlt(m.Pixels, m.Pitch, m.Format, image->Pixels.get(), image->Pitch,
                                     &image->Format, alphaImage->Pixels.get(), alphaImage->Pitch,
                                     &alphaImage->Format, destX, destY, &rect, 0, keyToAlpha, key,
                                     0, 0, 0, 0, 0);
            if (result < 0) return result;
        } else {
            result = ConvertColorBlt(m.Pixels, m.Pitch, m.Format, image->Pixels.get(), image->Pitch,
                                     &image->Format, nullptr, 0, nullptr, destX, destY, &rect, 0,
                                     keyToAlpha, key, 0, 0, 0, 0, 0);
            if (result < 0) return result;
            // The count is taken from the conversion's result only here; with a separate alpha
            // image it keeps its earlier value.
            if (m.UsePalette) m.PaletteColorCount = result + 1;
        }
        // The image's 0xRRGGBB palette is converted to the form of the target's pixels, all 256
        // entries whatever the colour count. For 565, 0xFF8040 becomes 0xFC08.
        if (m.UsePalette) {
            const bool is565 = m.FormatIndex == kMemImg565;
            for (int i = 0; i < 256; ++i) {
                uint32_t e = image->Format.Palette[i];
                uint32_t r = (e >> 16) & 0xFF, g = (e >> 8) & 0xFF, b = e & 0xFF;
                if (is565)
                    MemImgPalette16(&m)[i] = uint16_t((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
                else
                    MemImgPalette32(&m)[i] = r << 16 | g << 8 | b;
            }
            // 256 entries of two or four bytes; the copy is refreshed here so that it matches the
            // new palette.
            std::memcpy(m.PaletteCopy, m.Palette, is565 ? 512 : 1024);
        }
    }
    // The pixels have changed, so the derived data are stale. After a partial conversion both
    // flags stay clear until a whole one.
    m.AlphaPlaneValid = 0;
    m.LineTableValid = 0;
    // The rectangle already passed the bounds check, so equal sizes mean that destX and destY are
    // 0 and every pixel was replaced. Without a line table neither structure is rebuilt.
    if (width == m.Width && height == m.Height &&
        (m.FormatIndex == kMemImg565 || m.FormatIndex == kMemImgXrgb32) && m.LineTable) {
        m.LineTableValid = 1;
        if (m.UseAlpha && m.AlphaPlane) {
            BuildMemImgAlphaPlane(&m);
            m.AlphaPlaneValid = 1;
        }
        BuildMemImgLineTable(&m);
    }
    return result;
}

int CopyMemImgToImage(BaseImage* image, const MemImg* memImg, int x, int y, int width, int height,
                      int destX, int destY, uint32_t keyColor, int skipKeyColor) {
    if (!Valid(memImg)) return -1;
    // These images are skipped with 0, even before the rectangle is checked, so a result of 0 does
    // not prove that pixels were copied.
    if (memImg->FormatIndex == kMemImgByte || memImg->FormatIndex == kMemImgWord ||
        memImg->UsePalette || memImg->UseAlpha)
        return 0;
    if (!InsideMemImg(memImg, x, y, width, height) ||
        !InsideImage(image, destX, destY, width, height))
        return -1;
    const Rect rect{x, y, x + width, y + height};
    return ConvertColorBlt(image->Pixels.get(), image->Pitch, &image->Format, memImg->Pixels,
                           memImg->Pitch, memImg->Format, nullptr, 0, nullptr, destX, destY, &rect,
                           0, 0, keyColor, 0, 0, 0, skipKeyColor, 0);
}

// Copies srcRect, or the whole source when it is null. Nothing is clipped: a rectangle partly
// outside either image returns -1.
int BltMemImg(MemImg* dest, const MemImg* source, const Rect* srcRect, int destX, int destY) {
    if (!Valid(dest) || !Valid(source)) return -1;
    const Rect rect = srcRect ? *srcRect : Rect{0, 0, source->Width, source->Height};
    // Widened before subtracting, since extreme rectangle edges would overflow an int.
    const int64_t width = int64_t(rect.right) - rect.left;
    const int64_t height = int64_t(rect.bottom) - rect.top;
    if (!Inside(rect.left, rect.top, width, height, source->Width, source->Height) ||
        !Inside(destX, destY, width, height, dest->Width, dest->Height))
        return -1;
    return ConvertColorBlt(dest->Pixels, dest->Pitch, dest->Format, source->Pixels, source->Pitch,
                           source->Format, nullptr, 0, nullptr, destX, destY, &rect, 0, 0, 0, 0, 0,
                           0, 0, 0);
}

// Writes value as a raw pixel of the image's format, with no colour conversion: its low byte, low
// word or all 32 bits. In a 565 image with alpha, 0x80F800 is red at alpha 128. Unlike BltMemImg,
// it clips the rectangle, using a copy so that the caller's stays unchanged.
int FillMemImg(MemImg* image, const Rect* rect, uint32_t value) {
    if (!Valid(image)) return -1;
    const Rect whole{0, 0, image->Width, image->Height};
    Rect r = rect ? *rect : whole;
    ClipRectangleBody(&r, &whole);
    // Nothing left after clipping counts as success.
    if (r.right <= r.left || r.bottom <= r.top) return 0;
    const int bytes = image->Format->PixelBytes;
    const uint16_t v16 = uint16_t(value);
    // Goes row by row because the pitch may exceed the filled width; padding and pixels beside the
    // rectangle stay untouched.
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* p = image->Pixels + ptrdiff_t(y) * image->Pitch + ptrdiff_t(r.left) * bytes;
        const int count = r.right - r.left;
        if (bytes == 1) {
            std::memset(p, int(value & 0xFF), size_t(count));
        } else if (bytes == 2) {
            for (int x = 0; x < count; ++x) std::memcpy(p + ptrdiff_t(x) * 2, &v16, 2);
        } else {
            for (int x = 0; x < count; ++x) std::memcpy(p + ptrdiff_t(x) * 4, &value, 4);
        }
    }
    return 0;
}

}  // namespace vorn
