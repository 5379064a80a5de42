// How the string core turns a cell value into a target pixel: one table per
// string of what each value gives (colour and alpha), and the writers of the
// two MemImg colour formats with and without their alpha part.
#pragma once

#include <cstdint>

#include "media/image/mem_img.h"

namespace vorn {

struct TextInk {
    uint8_t r = 0, g = 0, b = 0, a = 0;  // a 0: the cell value covers nothing
};

struct TextInkTable {
    TextInk ink[256];
};

// The table of a font type for text and edge colours given as 0..255 RGB.
void BuildTextInkTable(TextInkTable* table, int fontType, const uint8_t text[3],
                       const uint8_t edge[3]);

// 1 when the target is one the string core writes: a valid 565 or 32-bit
// MemImg without palette.
int IsTextTarget(const MemImg* target);

// Packs an ink into the target's format (its alpha part when it has one).
inline uint32_t PackInk(const MemImg* target, const TextInk& ink) {
    if (target->FormatIndex == kMemImgXrgb32) {
        const uint32_t rgb = uint32_t(ink.r) << 16 | uint32_t(ink.g) << 8 | ink.b;
        return target->UseAlpha ? rgb | uint32_t(ink.a) << 24 : rgb;
    }
    const uint32_t c = uint32_t(ink.r >> 3) << 11 | uint32_t(ink.g >> 2) << 5 | (ink.b >> 3);
    return target->UseAlpha ? c | uint32_t(ink.a) << 16 : c;
}

}  // namespace vorn
