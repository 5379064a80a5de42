// One destination pixel of the unscaled blit on 16-bit images (565 colour,
// 565 with alpha byte, palette with 565 entries), and the row of the
// two-pixel add and subtract. Included by blit_pixel.inl after BlitCase.

VORN_PIXEL_INLINE uint32_t Load16(const uint8_t* p) {
    uint16_t v;
    __builtin_memcpy(&v, p, 2);
    return v;
}

VORN_PIXEL_INLINE void Store16(uint8_t* p, uint32_t v) {
    const uint16_t w = uint16_t(v);
    __builtin_memcpy(p, &w, 2);
}

// Channels 0, 1, 2: blue, green, red, as the bright colour orders them.
constexpr int kShift565[3] = {0, 5, 11};
constexpr int kWidth565[3] = {5, 6, 5};

VORN_PIXEL_INLINE uint32_t Channel565(uint32_t v, int c) {
    return (v >> kShift565[c]) & ((1u << kWidth565[c]) - 1);
}

// The colour of a 565 or palette source pixel, or false when the colour key
// makes it transparent.
template <int Src, bool Trans>
VORN_PIXEL_INLINE bool Source565(const BlitJob& j, const uint8_t* sp, uint32_t* s) {
    if constexpr (IsPaletteSource(Src)) {
        const uint32_t index = *sp;
        if (Trans && index == j.Key) return false;
        *s = j.Palette16[index];
    } else {
        *s = Load16(sp);
        if (Trans && *s == j.Key) return false;
    }
    return true;
}

template <int Src, int Rule, bool Graph, bool Bright, bool Trans>
VORN_PIXEL_INLINE void BlitPixel16(const BlitJob& j, uint8_t* dp, const uint8_t* sp,
                                   const uint8_t* gp) {
    using C = BlitCase<Src, Rule, Graph, Bright, Trans>;
    uint32_t s, a = 0;
    if constexpr (C::kAlpha) {
        const uint32_t w = LoadPixel(sp);
        s = w & 0xFFFF;
        a = (w >> 16) & 0xFF;
        if (C::kSkips && a == 0) return;
    } else if (!Source565<Src, Trans>(j, sp, &s)) {
        return;
    }
    const uint32_t d = Load16(dp);

    if constexpr (Rule == kRuleHalve) {
        Store16(dp, Halve565(s, d));
    } else if constexpr (Rule == kRuleAddWhole) {
        Store16(dp, LoneAdd565(d, s));  // pairs are taken by PairRow16
    } else if constexpr (Rule == kRuleSubWhole) {
        Store16(dp, Sub565(d, s));
    } else {
        // With transparency on, alpha 255 drops the alpha factor.
        const bool useAlpha = C::kAlpha && !(Trans && a == 255);
        const uint32_t g = Graph ? j.Border[*gp] : 0;
        uint64_t factor = 1;
        int shift = 0;
        if (useAlpha) factor *= a, shift += 8;
        if (Graph) factor *= g, shift += 8;
        uint32_t out = 0, addend = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t sc = Channel565(s, c), dc = Channel565(d, c);
            const uint32_t s1 = Bright ? uint32_t(j.MulBright[c][sc]) : sc;
            uint32_t r = 0;
            if constexpr (Rule == kRuleCopy) {
                if (C::kAlpha && !Trans && !Graph && !Bright)
                    r = sc;  // alpha ignored
                else
                    r = shift == 0 ? s1 : Lerp(dc, s1, factor, shift);
            } else if constexpr (Rule == kRuleBlend) {
                if (shift != 0)
                    r = Lerp(dc, s1, factor * j.Param, shift + 8);
                else if (!C::kAlpha && !Bright)
                    r = j.Blend6[sc][dc];
                else
                    r = uint32_t(int32_t(dc) + j.SignedMulParam[int32_t(s1) - int32_t(dc)]);
            } else if constexpr (Rule == kRuleAdd || Rule == kRuleSub) {
                // Without a graph the alpha scales the raw channel before bright.
                uint32_t x;
                if (!Graph && useAlpha) {
                    x = (sc * a) >> 8;
                    if (Bright) x = uint32_t(j.MulBright[c][x]);
                } else {
                    x = uint32_t((s1 * factor) >> shift);
                }
                addend |= uint32_t(j.MulParam[x]) << kShift565[c];
            } else {
                r = uint32_t((uint64_t(s1) * dc * factor) >> (kWidth565[c] + shift));
            }
            out |= r << kShift565[c];
        }
        if constexpr (Rule == kRuleAdd)
            out = Add565(d, addend);
        else if constexpr (Rule == kRuleSub)
            out = Sub565(d, addend);
        Store16(dp, out);
    }
}

// The two-pixel add or subtract over pixels from..to of a row; pairs start
// at even offsets from the clipped left edge, and a pair with one
// transparent pixel draws the other alone.
template <int Src, int Rule, bool Trans>
VORN_PIXEL_INLINE void PairRow16(const BlitJob& j, uint8_t* d, const uint8_t* s, int from, int to) {
    using C = BlitCase<Src, Rule, false, false, Trans>;
    int x = from;
    for (; x + 1 < to; x += 2) {
        uint8_t* dp = d + 2 * x;
        const uint8_t* sp = s + C::kSourceBytes * x;
        uint32_t s0 = 0, s1 = 0;
        const bool draw0 = Source565<Src, Trans>(j, sp, &s0);
        const bool draw1 = Source565<Src, Trans>(j, sp + C::kSourceBytes, &s1);
        if (draw0 && draw1) {
            uint32_t w = LoadPixel(dp);
            const uint32_t a = s0 | s1 << 16;
            StorePixel(dp, Rule == kRuleAddWhole ? PairAdd565(w, a) : PairSub565(w, a));
        } else if (draw0) {
            BlitPixel16<Src, Rule, false, false, false>(j, dp, sp, nullptr);
        } else if (draw1) {
            BlitPixel16<Src, Rule, false, false, false>(j, dp + 2, sp + C::kSourceBytes, nullptr);
        }
    }
    if (x < to)
        BlitPixel16<Src, Rule, false, false, Trans>(j, d + 2 * x, s + C::kSourceBytes * x, nullptr);
}
