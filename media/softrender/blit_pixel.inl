// One destination pixel of the unscaled blit on 32-bit images, per case key,
// and the plain loops built from it and from the 16-bit pixel. Included inside an anonymous namespace
// by each kernel translation unit (after <cstdint>, <cstring>, <utility>,
// blit_case.h and word_ops.h), so that copies compiled for different
// instruction sets never merge.

#define VORN_PIXEL_INLINE [[gnu::always_inline]] inline

VORN_PIXEL_INLINE uint32_t LoadPixel(const uint8_t* p) {
    uint32_t v;
    __builtin_memcpy(&v, p, 4);
    return v;
}

VORN_PIXEL_INLINE void StorePixel(uint8_t* p, uint32_t v) {
    __builtin_memcpy(p, &v, 4);
}

// lerp_n(d, s, w) = (d * 2^n + (s - d) * w) >> n with floor division.
VORN_PIXEL_INLINE uint32_t Lerp(uint32_t d, uint32_t s, uint64_t w, int n) {
    int64_t v = (int64_t(d) << n) + (int64_t(s) - int64_t(d)) * int64_t(w);
    return uint32_t(v >> n);
}

template <int Src, int Rule, bool Graph, bool Bright, bool Trans>
struct BlitCase {
    static constexpr bool kAlpha = IsAlphaSource(Src);
    static constexpr bool kPalette = IsPaletteSource(Src);
    static constexpr bool k16 = Is16BitSource(Src);
    static constexpr int kSourceBytes = kPalette ? 1 : (k16 && !kAlpha) ? 2 : 4;
    static constexpr int kDestBytes = k16 ? 2 : 4;
    // Rows are moved whole: the copy of a colour source with bright white,
    // and of a 32-bit alpha source whose alpha is then ignored.
    static constexpr bool kRowCopy = Rule == kRuleCopy && !Graph && !Bright && !Trans &&
                                     !kPalette && kSourceBytes == kDestBytes;
    // The 565 add and subtract of whole pixels go by pairs.
    static constexpr bool kPairs = k16 && (Rule == kRuleAddWhole || Rule == kRuleSubWhole);
    // Transparency can skip a pixel (mode 4 has no alpha-0 skip).
    static constexpr bool kSkips = Trans && !(kAlpha && Rule == kRuleMul);
};

template <int Src, int Rule, bool Graph, bool Bright, bool Trans>
VORN_PIXEL_INLINE void BlitPixel(const BlitJob& j, uint8_t* dp, const uint8_t* sp,
                                 const uint8_t* gp) {
    using C = BlitCase<Src, Rule, Graph, Bright, Trans>;
    uint32_t s;
    if constexpr (C::kPalette) {
        const uint32_t index = *sp;
        if (Trans && index == j.Key) return;
        s = j.Palette[index];
    } else {
        s = LoadPixel(sp);
        if (Trans && !C::kAlpha && s == j.Key) return;
    }
    const uint32_t a = s >> 24;
    if (C::kSkips && C::kAlpha && a == 0) return;
    const uint32_t d = LoadPixel(dp);

    if constexpr (Rule == kRuleHalve) {
        StorePixel(dp, Halve32(s, d));
    } else if constexpr (Rule == kRuleAddWhole) {
        StorePixel(dp, PackedAdd32(d, s));
    } else if constexpr (Rule == kRuleAddSat) {
        StorePixel(dp, SaturatingAdd32(d, s));
    } else if constexpr (Rule == kRuleSubWhole) {
        StorePixel(dp, PackedSub32(d, s));
    } else if constexpr (Rule == kRuleSubSat) {
        StorePixel(dp, SaturatingSub32(d, s));
    } else {
        // With transparency on, alpha 255 drops the alpha factor.
        const bool useAlpha = C::kAlpha && !(Trans && a == 255);
        if (Rule == kRuleCopy && !Graph && !Bright && !useAlpha) {
            StorePixel(dp, s);
            return;
        }
        if (Rule == kRuleCopy && !Graph && !Bright && C::kAlpha && !Trans) {
            StorePixel(dp, s);  // alpha ignored
            return;
        }
        const uint32_t g = Graph ? j.Border[*gp] : 0;
        uint64_t factor = 1;
        int shift = 0;
        if (useAlpha) factor *= a, shift += 8;
        if (Graph) factor *= g, shift += 8;
        uint32_t out = d & 0xFF000000u, addend = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t sc = (s >> (8 * c)) & 0xFF, dc = (d >> (8 * c)) & 0xFF;
            const uint32_t s1 = Bright ? uint32_t(j.MulBright[c][sc]) : sc;
            uint32_t r = 0;
            if constexpr (Rule == kRuleCopy) {
                r = shift == 0 ? s1 : Lerp(dc, s1, factor, shift);
            } else if constexpr (Rule == kRuleBlend) {
                r = Lerp(dc, s1, factor * j.Param, shift + 8);
            } else if constexpr (Rule == kRuleAdd || Rule == kRuleSub) {
                addend |= (shift == 0 ? uint32_t(j.MulParam[s1])
                                      : uint32_t((s1 * factor * j.Param) >> (shift + 8)))
                          << (8 * c);
            } else {
                r = uint32_t((uint64_t(s1) * dc * factor) >> (shift + 8));
            }
            out |= r << (8 * c);
        }
        if constexpr (Rule == kRuleAdd)
            out = PackedAddLowBits32(d, addend);
        else if constexpr (Rule == kRuleSub)
            out = PackedSub32(d, addend);
        StorePixel(dp, out);
    }
}

#include "media/softrender/blit_pixel16.inl"

// True when the rows of source and destination share no byte.
VORN_PIXEL_INLINE bool RowsApart(const BlitJob& j, size_t row) {
    const uintptr_t d = uintptr_t(j.Dest), s = uintptr_t(j.Source);
    const size_t last = size_t(j.Height - 1);
    return d + last * size_t(j.DestPitch) + row <= s || s + last * size_t(j.SourcePitch) + row <= d;
}

// Rows without gaps on both sides: one run of bytes.
VORN_PIXEL_INLINE bool RowsContiguous(const BlitJob& j, size_t row) {
    return j.DestPitch == ptrdiff_t(row) && j.SourcePitch == ptrdiff_t(row);
}

// Moves w whole pixels of each row; a source sharing pixels with the
// destination is read before it is overwritten, row by row.
VORN_PIXEL_INLINE void CopyRows(const BlitJob& j, int bytes) {
    uint8_t* d = j.Dest;
    const uint8_t* s = j.Source;
    const size_t row = size_t(j.Width) * size_t(bytes);
    if (RowsContiguous(j, row) && RowsApart(j, row))
        return (void)__builtin_memcpy(d, s, row * size_t(j.Height));
    for (int y = 0; y < j.Height; ++y, d += j.DestPitch, s += j.SourcePitch)
        __builtin_memmove(d, s, row);
}

// The plain loop: pixel by pixel from BlitPixel. Other loops end their rows
// with it.
template <int Src, int Rule, bool Graph, bool Bright, bool Trans>
struct PlainKernel {
    using C = BlitCase<Src, Rule, Graph, Bright, Trans>;
    // from is even where pairs are formed.
    VORN_PIXEL_INLINE static void Row(const BlitJob& j, uint8_t* d, const uint8_t* s,
                                      const uint8_t* g, int from, int to) {
        if constexpr (C::kPairs) {
            PairRow16<Src, Rule, Trans>(j, d, s, from, to);
        } else {
            for (int x = from; x < to; ++x) {
                uint8_t* dp = d + C::kDestBytes * x;
                const uint8_t* sp = s + C::kSourceBytes * x;
                if constexpr (C::k16)
                    BlitPixel16<Src, Rule, Graph, Bright, Trans>(j, dp, sp, Graph ? g + x : nullptr);
                else
                    BlitPixel<Src, Rule, Graph, Bright, Trans>(j, dp, sp, Graph ? g + x : nullptr);
            }
        }
    }
    static void Run(const BlitJob& j) {
        if constexpr (C::kRowCopy) {
            CopyRows(j, C::kDestBytes);
        } else {
            uint8_t* d = j.Dest;
            const uint8_t* s = j.Source;
            const uint8_t* g = j.Graph;
            for (int y = 0; y < j.Height; ++y) {
                Row(j, d, s, g, 0, j.Width);
                d += j.DestPitch;
                s += j.SourcePitch;
                if (Graph) g += j.GraphPitch;
            }
        }
    }
};

// A loop per case key, NULL for the keys Valid rejects.
template <class Fn>
struct CaseTable {
    Fn fn[kBlitCaseCount];
};
using BlitTable = CaseTable<BlitFn>;

template <class Fn, bool (*Valid)(BlitCaseKey), template <int, int, bool, bool, bool> class Kernel,
          int I>
constexpr Fn CaseTableEntry() {
    constexpr BlitCaseKey k = BlitCaseFromIndex(I);
    if constexpr (Valid(k))
        return &Kernel<k.Source, k.Rule, k.Graph, k.Bright, k.Trans>::Run;
    else
        return nullptr;
}

template <class Fn, bool (*Valid)(BlitCaseKey), template <int, int, bool, bool, bool> class Kernel,
          size_t... I>
constexpr CaseTable<Fn> MakeCaseTable(std::index_sequence<I...>) {
    return CaseTable<Fn>{{CaseTableEntry<Fn, Valid, Kernel, int(I)>()...}};
}

template <template <int, int, bool, bool, bool> class Kernel, class Fn = BlitFn,
          bool (*Valid)(BlitCaseKey) = IsBlitCaseValid>
constexpr CaseTable<Fn> MakeBlitTable() {
    return MakeCaseTable<Fn, Valid, Kernel>(std::make_index_sequence<kBlitCaseCount>());
}
