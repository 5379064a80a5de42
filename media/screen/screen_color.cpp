// The screen's colour format, colour codes and the palette of 8-bit screens.
#include <cstring>

#include "media/base/log.h"
#include "media/screen/screen.h"
#include "media/softrender/soft_render.h"
#include "media/system/library.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// The palette format whose entries are the screen palette.
ColorFormat PaletteFormat() {
    ColorFormat f{};
    SetupPalette8ColorFormat(&f);
    // Copied on each call, so a palette changed in the meantime is taken into account.
    std::memcpy(f.Palette, Screen().palette, sizeof f.Palette);
    return f;
}

// The format colours are packed in: the MemImg format of the requested depth
// in software rendering, else the screen's.
const ColorFormat* PackingFormat(bool unpacking) {
    const ScreenState& s = Screen();
    // With 32 requested on a 16-bit screen, codes are packed and unpacked as 32-bit. When the two
    // depths agree, unpacking uses the screen's own format instead.
    if (s.softRender && (!unpacking || s.bits != GetRequestedColorBitDepth()))
        return GetMemImgColorFormat(GetRequestedColorBitDepth() == 16 ? kMemImg565 : kMemImgXrgb32,
                                    0, 0);
    return &s.format;
}

}  // namespace

// The masks alone decide the 16-bit types. 8-8-8 also needs a depth of 32, because a 24-bit format
// can have the same masks; it counts as other, which keeps CreateSoftwareImages from borrowing
// such a surface.
int ScreenColorTypeOf(const ColorFormat& f) {
    if (f.RedMask == 0xF800 && f.GreenMask == 0x7E0 && f.BlueMask == 0x1F) return kScreenColor565;
    if (f.RedMask == 0x7C00 && f.GreenMask == 0x3E0 && f.BlueMask == 0x1F) return kScreenColor555;
    if (f.ColorBitDepth == 32 && f.RedMask == 0xFF0000 && f.GreenMask == 0xFF00 &&
        f.BlueMask == 0xFF)
        return kScreenColor888;
    return kScreenColorOther;
}

void LogColorFormatInfo() {
    ScreenState& s = Screen();
    if (s.noDirectDraw) {
        // No real display mode limits the depth here, so it is forced to one that has a MemImg
        // format: 8 or 24 becomes 16.
        if (s.bits != 16 && s.bits != 32) s.bits = 16;
        s.format = *GetMemImgColorFormat(s.bits == 16 ? kMemImg565 : kMemImgXrgb32, 0, 0);
        s.pixelFormat = s.bits == 16 ? ddraw::PixelFormat::kR5G6B5 : ddraw::PixelFormat::kX8R8G8B8;
    } else {
        // With DirectDraw the pixel format is the input, and both s.format and s.bits are derived
        // from it.
        const ddraw::PixelFormatInfo& i = ddraw::FormatInfo(s.pixelFormat);
        CreateColorFormatFromMaskBody(&s.format, i.bits, i.redMask, i.greenMask, i.blueMask,
                                      i.alphaMask);
        LogAdd(text::Sjis("カラー情報\n"));
        LogTabAdd();
        LogFmtAdd("A:%08x  B:%08x  G:%08x  B:%08x", i.alphaMask, i.redMask, i.greenMask,
                  i.blueMask);
        LogTabSub();
        s.bits = i.bits;
    }
    // Must come last, as it reads the format set in either branch.
    s.colorType = ScreenColorTypeOf(s.format);
}

const ColorFormat* GetScreenColorFormat() {
    return &Screen().format;
}

const PixelFormatDesc* GetScreenPixelFormatBody() {
    // One shared description, overwritten by the next call: callers must neither free it nor rely
    // on it across calls.
    static PixelFormatDesc desc;
    const ddraw::PixelFormatInfo& i = ddraw::FormatInfo(Screen().pixelFormat);
    desc = {32, kPixelFormatRgb, 0, uint32_t(i.bits), i.redMask, i.greenMask, i.blueMask,
            i.alphaMask};
    return &desc;
}

uint32_t GetColorCodeBody(int red, int green, int blue) {
    // On an 8-bit screen the code is a palette index, which GetColorRGB turns back into a colour.
    if (Screen().bits == 8) {
        ColorFormat f = PaletteFormat();
        return GetColorFormatCode(&f, red, green, blue, 0);
    }
    const ColorFormat* f = PackingFormat(false);
    // A depth of 0 means that no screen format has been set up yet; 32-bit codes are used until
    // then.
    if (f->ColorBitDepth == 0) f = GetMemImgColorFormat(kMemImgXrgb32, 0, 0);
    // Works on a copy because f points at a shared format. Both alpha fields are cleared before
    // the none mask is updated, so that it is worked out for a format without alpha.
    ColorFormat noAlpha = *f;
    noAlpha.AlphaWidth = 0;
    noAlpha.AlphaMask = 0;
    UpdateColorFormatNoneMask(&noAlpha);
    return GetColorFormatCode(&noAlpha, red, green, blue, 0);
}

int GetColorRGB(uint32_t value, int* red, int* green, int* blue) {
    if (Screen().bits == 8) {
        // Values past the 256 entries are refused with the outputs untouched. Entry 0x00808080
        // gives 128 for each channel, and a null output is skipped.
        if (value > 255) return -1;
        uint32_t e = Screen().palette[value];
        if (red) *red = int((e >> 16) & 0xFF);
        if (green) *green = int((e >> 8) & 0xFF);
        if (blue) *blue = int(e & 0xFF);
        return 0;
    }
    const ColorFormat* f = PackingFormat(true);
    if (f->ColorBitDepth == 0) f = GetMemImgColorFormat(kMemImgXrgb32, 0, 0);
    return GetColorComponents(f, value, red, green, blue, nullptr);
}

const uint32_t* DefaultScreenPalette() {
    // Built once, on the first call, and shared by all later ones.
    static const uint32_t* table = [] {
        static uint32_t t[256];
        // Sixteen rows of rising brightness, each through sixteen hues.
        for (int i = 0; i < 256; ++i) {
            int row = i / 16, hue = i % 16;
            int level = 16 + row * 15;  // 16 .. 241: only the last entry is white
            // Index 35 is row 2, hue 3: level is 46, red and green keep it, blue gets 46 / 4 = 11,
            // so the entry is 0x2E2E0B.
            int r = (hue & 1 ? level : level / 2), g = (hue & 2 ? level : level / 3),
                b = (hue & 4 ? level : level / 4);
            // The upper eight hues are greys: index 47 (row 2, hue 15) gives 46 * 8 / 9 = 40 in
            // each channel.
            if (hue >= 8) r = g = b = level * (hue - 7) / 9;
            auto c = [](int v) { return uint32_t(v > 255 ? 255 : v); };
            t[i] = (c(r) << 16) | (c(g) << 8) | c(b);
        }
        // Fixed entries, set after the loop because it has already filled these places: entry 0
        // would otherwise be 0x080504 instead of black.
        t[0] = 0x000000;
        t[1] = 0x0E0000;
        t[16] = 0x00008B;
        t[160] = 0x808080;
        t[255] = 0xFFFFFF;
        return t;
    }();
    return table;
}

int CreateScreenPalette() {
    ScreenState& s = Screen();
    // An existing palette object is kept, so a later call does not put the default colours back
    // over it.
    if (s.bits != 8 || !DirectDrawInUse() || s.paletteObject) return 0;
    std::memcpy(s.palette, DefaultScreenPalette(), sizeof s.palette);
    return ApplyPalette();
}

int ApplyPalette() {
    ScreenState& s = Screen();
    if (!DirectDrawInUse()) return -1;
    // Built from s.palette, so the colours must be in place before the call. Surfaces that do not
    // exist are skipped, so the output surfaces have to be made first to receive it.
    s.paletteObject = s.object->CreatePalette(s.palette);
    if (!s.paletteObject) FatalErrorExit(text::Sjis("パレットの作成に失敗しました"));
    if (ddraw::Surface* p = PrimarySurface()) p->SetPalette(s.paletteObject);
    if (ddraw::Surface* b = BackSurface()) b->SetPalette(s.paletteObject);
    return 0;
}

void BuildScreenLookupTables() {
    // The tables live with the renderer that reads them; building them here
    // keeps their cost out of the first drawing call.
    InitSoftRenderer();
    // Read after InitSoftRenderer, so that the screen records the flag as the renderer's set-up
    // left it.
    Screen().mmx = SoftRenderDrawState().MmxFlag;
    Screen().tablesBuilt = 1;
}

}  // namespace vorn
