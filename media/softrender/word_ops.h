// Packed arithmetic on whole 32-bit pixels (bytes blue, green, red, fourth):
// the adds and subtracts work on the word with carry and guard bits instead
// of unpacking the channels, and their truncations are part of the pictures.
// Always inlined, so that the kernels built for other instruction sets never
// share an out-of-line copy with this one.
#pragma once

#include <cstdint>

#define VORN_WORD_OP [[gnu::always_inline]] constexpr inline

namespace vorn {

// Blue adds exactly and saturates; green and red add their upper seven bits
// and saturate at all ones, else their lowest bit is the carry out of the
// channel below. The fourth byte becomes the carry out of red.
VORN_WORD_OP uint32_t PackedAdd32(uint32_t d, uint32_t a) {
    uint32_t t = (d & 0x00FEFEFFu) + (a & 0x00FEFEFFu);
    uint32_t c = t & 0x01010100u;
    return t | (c - (c >> 8));
}

// The packed add with the lowest bits of green and red of both words OR'ed in.
VORN_WORD_OP uint32_t PackedAddLowBits32(uint32_t d, uint32_t a) {
    return PackedAdd32(d, a) | ((d | a) & 0x00010100u);
}

// a subtracted from d: blue exactly with a floor at 0; green and red by their
// upper seven bits with a floor at 0, their lowest bit set when neither they
// nor the channel below went under 0. The fourth byte becomes 0.
VORN_WORD_OP uint32_t PackedSub32(uint32_t d, uint32_t a) {
    uint32_t t = (d | 0x01010100u) - (a & 0x00FEFEFFu);
    uint32_t c = t & 0x01010100u;
    return t & (c - (c >> 8));
}

// Each of the four bytes on its own: min(255, d + a).
VORN_WORD_OP uint32_t SaturatingAdd32(uint32_t d, uint32_t a) {
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = ((d >> shift) & 0xFF) + ((a >> shift) & 0xFF);
        r |= (sum > 0xFF ? 0xFFu : sum) << shift;
    }
    return r;
}

// Each of the four bytes on its own: max(0, d - a).
VORN_WORD_OP uint32_t SaturatingSub32(uint32_t d, uint32_t a) {
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t x = (d >> shift) & 0xFF, y = (a >> shift) & 0xFF;
        r |= (x > y ? x - y : 0u) << shift;
    }
    return r;
}

// Each colour channel the sum of the two truncated halves; fourth byte 0.
VORN_WORD_OP uint32_t Halve32(uint32_t s, uint32_t d) {
    return ((s >> 1) & 0x007F7F7Fu) + ((d >> 1) & 0x007F7F7Fu);
}

// The 565 forms: red bits 15-11, green 10-5, blue 4-0.

// Blue adds exactly and saturates at 31; green and red add their upper bits
// and saturate at all ones, else their lowest bit is the OR of both lowest
// bits and of the carry out of the channel below.
VORN_WORD_OP uint32_t Add565(uint32_t d, uint32_t a) {
    uint32_t t = (d & 0xF7DFu) + (a & 0xF7DFu);
    uint32_t c = t & 0x10820u;
    return (t | (c - (c >> 5)) | ((d | a) & 0x0820u)) & 0xFFFFu;
}

// The add of a pixel drawn alone by the two-pixel loops: no lowest-bit OR.
VORN_WORD_OP uint32_t LoneAdd565(uint32_t d, uint32_t a) {
    uint32_t t = (d & 0xF7DFu) + (a & 0xF7DFu);
    uint32_t c = t & 0x10820u;
    return (t | (c - (c >> 5))) & 0xFFFFu;
}

// a subtracted from d: blue exactly with a floor at 0; green and red by their
// upper bits with a floor at 0; green's lowest bit cleared, red's set when
// neither red nor green went under 0.
VORN_WORD_OP uint32_t Sub565(uint32_t d, uint32_t a) {
    uint32_t t = (d | 0x08210820u) - (a & 0xF7DFu);
    uint32_t c = t & 0x08210820u;
    return (t & (c - (c >> 5))) & 0xFFFFu;
}

// Two pixels per word, the left one in the low half. The right pixel's
// lowest blue bit takes the left pixel's red overflow.
VORN_WORD_OP uint32_t PairAdd565(uint32_t d, uint32_t a) {
    uint64_t wide = uint64_t(d & 0xF7DEF7DFu) + uint64_t(a & 0xF7DEF7DFu);
    uint32_t k = uint32_t(wide >> 32), t = uint32_t(wide);
    uint32_t c = t & 0x08210820u;
    return t | (c - ((c >> 5) | (k << 27)));
}

VORN_WORD_OP uint32_t PairSub565(uint32_t d, uint32_t a) {
    uint32_t x = d | 0x08210820u, y = a & 0xF7DEF7DFu;
    uint32_t m = x >= y ? 0xF8000000u : 0u;
    uint32_t t = x - y;
    uint32_t c = t & 0x08210820u;
    return t & ((c - (c >> 5)) | m);
}

// Each channel the sum of the two truncated halves; on a word of two pixels
// with both halves masked it gives the two results at once.
VORN_WORD_OP uint32_t Halve565(uint32_t s, uint32_t d) {
    return ((s >> 1) & 0x7BEF7BEFu) + ((d >> 1) & 0x7BEF7BEFu);
}

}  // namespace vorn
