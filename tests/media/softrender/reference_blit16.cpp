// The oracle of the 16-bit blit: the 565 rules channel by channel, the add
// and subtract from their per-channel effects, the pair forms from their
// word formulas, and no tables.
#include <cstdint>
#include <optional>

#include "tests/media/softrender/reference_blit.h"

namespace vorn::test {
namespace {

constexpr int kShift[3] = {0, 5, 11};  // blue, green, red
constexpr int kWidth[3] = {5, 6, 5};

uint32_t Ch(uint32_t v, int c) {
    return (v >> kShift[c]) & ((1u << kWidth[c]) - 1);
}

template <class Fn>
uint32_t Pack(Fn fn) {
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) out |= (uint32_t(fn(c)) & ((1u << kWidth[c]) - 1)) << kShift[c];
    return out;
}

}  // namespace

// Green and red are added without their lowest bit; that bit shows the overflow of the channel
// below instead. Blue 20 + 15 = 35 saturates to 31 and sets green's lowest bit. A saturated green
// is 62 and reaches 63 only with that bit.
uint32_t RefAdd565(uint32_t d, uint32_t a, bool lowBits) {
    const uint32_t b = Ch(d, 0) + Ch(a, 0);
    const bool bc = b > 31;
    const uint32_t gs = (Ch(d, 1) >> 1) + (Ch(a, 1) >> 1);
    const bool gc = gs > 31;
    const uint32_t rs = (Ch(d, 2) >> 1) + (Ch(a, 2) >> 1);
    const bool rc = rs > 15;
    const uint32_t gl = (bc || (lowBits && ((Ch(d, 1) | Ch(a, 1)) & 1))) ? 1 : 0;
    const uint32_t rl = (gc || (lowBits && ((Ch(d, 2) | Ch(a, 2)) & 1))) ? 1 : 0;
    const uint32_t blue = bc ? 31 : b;
    const uint32_t green = (gc ? 31 : gs) * 2 + gl;
    const uint32_t red = rc ? 31 : rs * 2 + rl;
    return red << 11 | green << 5 | blue;
}

// Green and red are compared and subtracted without their lowest bit. Red's lowest bit is then set
// when neither green nor red fell below zero, so d = 0 minus a = 0 gives 0x0800, not 0.
uint32_t RefSub565(uint32_t d, uint32_t a) {
    const uint32_t blue = Ch(d, 0) > Ch(a, 0) ? Ch(d, 0) - Ch(a, 0) : 0;
    const bool greenFell = (Ch(d, 1) >> 1) < (Ch(a, 1) >> 1);
    const uint32_t green = greenFell ? 0 : ((Ch(d, 1) >> 1) - (Ch(a, 1) >> 1)) * 2;
    const bool redFell = (Ch(d, 2) >> 1) < (Ch(a, 2) >> 1);
    const uint32_t red = redFell ? 0 : ((Ch(d, 2) >> 1) - (Ch(a, 2) >> 1)) * 2 + !greenFell;
    return red << 11 | green << 5 | blue;
}

uint32_t RefPairAdd565(uint32_t wd, uint32_t wa) {
    // The mask clears bits 5, 11, 16, 21 and 27 so that each can catch the carry of the field
    // beneath it. Bit 16 is the right pixel's lowest blue bit, so that blue loses a bit which
    // RefAdd565 keeps.
    const uint64_t t = uint64_t(wd & 0xF7DEF7DFu) + uint64_t(wa & 0xF7DEF7DFu);
    // The topmost red has no spare bit above it inside the word; its carry is bit 32 of the sum.
    const uint32_t k = uint32_t(t >> 32) & 1, low = uint32_t(t);
    const uint32_t c = low & 0x08210820u;
    // Each carry minus the same bit five places down becomes ones over the field below: 0x20 -
    // 0x01 = 0x1F fills blue.
    return low | uint32_t(uint64_t(c) - ((c >> 5) | (k << 27)));
}

uint32_t RefPairSub565(uint32_t wd, uint32_t wa) {
    // The guard bits set here are used up when the field beneath borrows. Left blue 10 - 20
    // becomes 42 - 20 = 22 with the guard gone, and the final mask clears that field to 0. The
    // topmost red has no guard, so the sign of the 64-bit difference stands in for one.
    const int64_t t = int64_t(wd | 0x08210820u) - int64_t(wa & 0xF7DEF7DFu);
    const uint32_t m = t >= 0 ? 0xF8000000u : 0u;
    const uint32_t low = uint32_t(t);
    const uint32_t c = low & 0x08210820u;
    return low & (uint32_t(c - (c >> 5)) | m);
}

std::optional<uint32_t> ReferencePixel16(const RefPixelCase& k, uint32_t s, uint32_t a,
                                         uint32_t index, uint32_t d, uint32_t g) {
    const bool alpha = k.alpha && !k.palette;
    if (k.trans) {
        if (k.palette && index == k.key) return std::nullopt;
        if (!k.palette && !alpha && s == k.key) return std::nullopt;
        if (alpha && a == 0 && k.mode != 4) return std::nullopt;
    }
    int mode = k.mode;
    const uint32_t p = uint32_t(k.param);
    if (mode < 0 || mode > 4) return std::nullopt;
    if (mode >= 1 && mode <= 3 && p == 0) return std::nullopt;
    if (mode == 1 && p == 255) mode = 0;
    const bool white = (k.bright & 0xFFFFFF) == 0xFFFFFF;
    auto brightC = [&](int c, uint32_t x) {
        return white ? x : ((k.bright >> (8 * c)) & 0xFF) * x / 255;
    };
    auto s1 = [&](int c) { return brightC(c, Ch(s, c)); };
    auto dc = [&](int c) { return Ch(d, c); };
    const bool opaque = k.trans && a == 255;  // the alpha-255 shortcut
    auto lerp = [&](uint64_t f, int n) {
        return Pack([&](int c) { return LerpN(dc(c), s1(c), f, n); });
    };
    // Integer division truncates toward zero where lerp floors: from 20 to 10 at p = 100, -1000 /
    // 255 is -3 and gives 17, not 16.
    auto signedMul = [&]() {
        return Pack([&](int c) {
            const int e = int(s1(c)) - int(dc(c));
            return uint32_t(int(dc(c)) + int(p) * e / 255);
        });
    };

    if (mode == 0) {
        if (!k.graph) {
            if (!alpha || opaque) return Pack(s1);
            if (k.trans) return lerp(a, 8);
            return white ? s : lerp(a, 8);
        }
        if (!alpha || opaque) return lerp(g, 8);
        return lerp(a * g, 16);
    }
    if (mode == 1) {
        if (!k.graph) {
            if (!alpha) {
                if (!white) return signedMul();
                // The mask drops the bits that the shift moves into a neighbouring channel. Both
                // sides lose their lowest bit before the sum, so 31 and 31 give 30.
                if (p == 128) return ((s >> 1) & 0x7BEF) + ((d >> 1) & 0x7BEF);
                // Strength moves in steps of four: p = 1 to 3 leaves d unchanged, and p = 254
                // already gives the full source.
                const uint32_t q = p / 4;
                return Pack([&](int c) { return (Ch(s, c) * q + dc(c) * (63 - q)) / 63; });
            }
            if (opaque) return signedMul();
            return lerp(a * p, 16);
        }
        if (!alpha || opaque) return lerp(g * p, 16);
        return lerp(uint64_t(a) * g * p, 24);
    }
    if (mode == 2 || mode == 3) {
        if (!k.graph && !alpha && white && p == 255)  // a pixel drawn alone
            return mode == 2 ? RefAdd565(d, s, false) : RefSub565(d, s);
        // Alpha or coverage is applied and truncated first, p after it: 31 at a = 128 is 15, then
        // p = 128 gives 1920 / 255 = 7. Without a graph, alpha also comes before brightness.
        const uint32_t addend = Pack([&](int c) -> uint32_t {
            uint64_t x;
            if (!k.graph)
                x = (!alpha || opaque) ? s1(c) : brightC(c, (Ch(s, c) * a) >> 8);
            else
                x = (!alpha || opaque) ? (s1(c) * g) >> 8 : (uint64_t(s1(c)) * a * g) >> 16;
            return uint32_t(p * x / 255);
        });
        return mode == 2 ? RefAdd565(d, addend, true) : RefSub565(d, addend);
    }
    return Pack([&](int c) -> uint32_t {
        const uint64_t x = s1(c), y = dc(c);
        // The shift follows the channel's depth: 31 * 31 >> 5 = 30 and 63 * 63 >> 6 = 62.
        const int w = kWidth[c];
        if (!k.graph) return uint32_t((!alpha || opaque) ? (x * y) >> w : (x * y * a) >> (w + 8));
        if (!alpha || opaque) return uint32_t((x * y * g) >> (w + 8));
        return uint32_t((x * y * a * g) >> (w + 16));
    });
}

}  // namespace vorn::test
