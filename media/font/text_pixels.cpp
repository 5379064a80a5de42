/*
 * Turns a text and an edge colour into a table of ready inks indexed by value, so mixing is done
 * once per table, and separately tests whether an image's layout can take text.
 */
#include "media/font/text_pixels.h"

#include "media/font/font_data.h"

namespace vorn {
namespace {

TextInk Ink(const uint8_t c[3], int alpha) {
    return TextInk{c[0], c[1], c[2], uint8_t(alpha)};
}

}  // namespace

void BuildTextInkTable(TextInkTable* table, int fontType, const uint8_t text[3],
                       const uint8_t edge[3]) {
    // A reused table must not keep inks of another font type.
    for (TextInk& i : table->ink) i = TextInk{};
    switch (fontType & 3) {
        case 0:
            table->ink[1] = Ink(text, 255);
            break;
        case 1:
            table->ink[1] = Ink(text, 255);
            table->ink[2] = Ink(edge, 255);
            break;
        case 2:
            // The top value, 15, gives alpha 240, not 255.
            for (int v = 1; v < 16; ++v) table->ink[v] = Ink(text, v * 16);
            break;
        default:
            for (int v = 1; v < 256; ++v) {
                const int body = v & 15, e = v >> 4;
                if (body == 15) {
                    table->ink[v] = Ink(text, 255);
                } else if (body > 0) {
                    // The edge fills what the body leaves: body 8 with edge 15 gives 128 + 7 x 15
                    // = 233. The maximum is 239, so a byte holds it.
                    const int a = 16 * body + (15 - body) * e;
                    TextInk& ink = table->ink[v];
                    uint8_t* out[3] = {&ink.r, &ink.g, &ink.b};
                    // a is at least 16 x body, so each channel stays between edge and text: 0 and
                    // 255 at a = 233 give 140.
                    for (int c = 0; c < 3; ++c) {
                        *out[c] = uint8_t(edge[c] + (text[c] - edge[c]) * 16 * body / a);
                    }
                    ink.a = uint8_t(a);
                } else if (e > 0) {
                    table->ink[v] = Ink(edge, e * 16);
                }
            }
            break;
    }
}

int IsTextTarget(const MemImg* t) {
    if (!t || t->Magic != kMemImgMagic || !t->Pixels || !t->Format || t->UsePalette) return 0;
    if (t->Width <= 0 || t->Height <= 0) return 0;
    if (t->FormatIndex != kMemImg565 && t->FormatIndex != kMemImgXrgb32) return 0;
    // A 565 image with alpha counts four bytes per pixel too.
    const int bytes = (t->FormatIndex == kMemImgXrgb32 || t->UseAlpha) ? 4 : 2;
    return t->Pitch >= t->Width * bytes ? 1 : 0;
}

}  // namespace vorn
