// Texts from game data through the font layer: the first bytes choose the
// font (type, edge, size, character set), the target and where and how the
// text is drawn; the rest is the text. The width measured must match the
// pen positions, and the glyph cache must stay consistent. The real face
// answers the first characters too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/font/font_data.h"
#include "media/font/string_core.h"
#include "media/font/string_draw.h"
#include "media/graphics/graphics_platform.h"
#include "media/image/mem_img.h"
#include "media/softrender/soft_render.h"
#include "platform/font/fake_font.h"

namespace {

// Slot and character must point at each other: if slot 3 holds code 65, CharSlot[65] must be 3.
// Two slots in use for the same code therefore fail too, since CharSlot names just one.
void CheckCache(const vorn::FontData& f) {
    for (int slot = 0; slot < f.SlotCount; ++slot) {
        const vorn::FontGlyph& g = f.Glyphs[size_t(slot)];
        if (!g.InUse) continue;
        if (g.CharCode < 0 || f.CharSlot[size_t(g.CharCode)] != slot) std::abort();
        if (g.BoxWidth > f.CellWidth || g.BoxHeight > f.CellWidth) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    static font::FakeFontSystem* fake = new font::FakeFontSystem();
    // Opened on the first call, before the fake system is put in place below, so Current() does
    // not answer with the fake here. The face may be null, and its checks are then skipped.
    static std::unique_ptr<font::Face> real = [] {
        font::FaceRequest r;
        return font::Current().Open(r);
    }();
    if (size < 7) return 0;
    // Type is 0 to 3, edge -1 to 4 and size 4 to 67; a second byte of 6 gives edge -1 again.
    const int type = data[0] & 3, edge = int(data[1] % 6) - 1, fontSize = 4 + data[2] % 64;
    const uint8_t flags = data[3];
    const int x = int8_t(data[4]), y = int8_t(data[5]);
    // Quarter steps from 0.25 to 4.0: a byte of 5 gives 1.5.
    const double rate = 0.25 + (data[6] % 16) * 0.25;
    const std::string text(reinterpret_cast<const char*>(data + 7), size - 7);

    if (real) {
        font::GlyphImage g;
        // Two bytes make one code, high byte first, for four codes at most; an odd last byte is
        // left out.
        for (size_t i = 0; i + 1 < text.size() && i < 8; i += 2) {
            const uint16_t code = uint16_t(uint8_t(text[i]) << 8 | uint8_t(text[i + 1]));
            const font::GlyphResult r = real->Glyph(
                code, (flags & 1) ? font::GlyphFormat::kGray17 : font::GlyphFormat::kMono, &g);
            if (g.levels.size() != size_t(g.width) * size_t(g.height)) std::abort();
            // A glyph that fails must report zero width, which by the check above also means no
            // levels. The image is reused between codes, so a stale one would be caught.
            if (r != font::GlyphResult::kOk && g.width != 0) std::abort();
        }
    }

    font::ScopedFontSystem scoped(*fake);
    // Font tables outlive a call, so they are cleared before and after each input.
    ResetFontTables();
    GraphicsPlatform& p = GetGraphicsPlatform();
    p.screenWidth = 64;
    p.screenHeight = 48;
    p.requestedScreenBits = (flags & 8) ? 16 : 32;
    SetFontOemCodePage((flags & 32) ? 949 : 932);
    // The draw state is global as well; without this, blending set by one input would carry over
    // to the next.
    SoftRenderDrawState() = SoftDrawState{};
    if (flags & 16) {
        SoftRenderDrawState().BlendMode = kBlendAlpha;
        SoftRenderDrawState().BlendParam = 100;
    }
    const int h = CreateFontToHandleBody("", fontSize, -1, type, -1, edge, 0, -1, -1);
    if (h < 0) std::abort();
    MemImg target{};
    if (CreateMemImg(&target, 48, 32, -1, 0, (flags & 8) ? kMemImg565 : kMemImgXrgb32, 0,
                     (flags & 4) ? 1 : 0, 0) != 0) {
        std::abort();
    }
    const int vertical = (flags >> 1) & 1;
    // The text is passed as a C string, so a zero byte ends it early, for measuring and drawing
    // alike.
    const int width = GetDrawStringWidthToHandleBody(text.c_str(), -1, h, vertical);
    if (width < 0) std::abort();
    int sizeOut[2] = {};
    const int drawn = DrawStringCore(1, x, y, 0, 1, 1, text.c_str(), 0xFFFFFF, &target, nullptr,
                                     (flags >> 6) & 1, h, 0x123456, -1, vertical, sizeOut);
    // The extent along the writing direction is in sizeOut[1] for vertical text and sizeOut[0]
    // otherwise.
    if (drawn != width || sizeOut[vertical ? 1 : 0] != width) std::abort();
    DrawStringSoftware(&target, x, y, text.c_str(), 0xFFFFFF, h, 0, vertical);
    DrawExtendStringSoftware(&target, x, y, rate, rate, text.c_str(), 0xFFFFFF, h, 0, vertical);
    // The length limit is 0 to 8, whatever the text holds at that point; the result may exceed the
    // full width by up to 256.
    const int limited = GetDrawStringWidthToHandleBody(text.c_str(), int(size % 9), h, vertical);
    if (limited < 0 || limited > width + 64 * 4) std::abort();
    CheckCache(*GetFontData(h));
    ReleaseMemImg(&target);
    ResetFontTables();
    return 0;
}
