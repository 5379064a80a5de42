// The vector loops of the unscaled blit on 32-bit images: one template over
// the case key, written against `Ops`, the instruction-set layer that the
// including file defines (Ops::N pixels per vector). Included inside an
// anonymous namespace after blit_pixel.inl, which ends each row.
//
// Channels are worked on as 16-bit lanes, two pixels per 128 bits. Every
// product stays below 2^16, so each rule is exact:
//   floor(t / 255) for t <= 255 * 255  is  ((t + 1) * 257) >> 16;
//   alpha 255 under transparency counts as 256, which turns each weighted
//   rule into its alpha-255 shortcut (lerp_16 by 256 * g is lerp_8 by g);
//   lerp_16 takes the unsigned high half of (s - d) times the weight and
//   takes the weight off again where s < d; lerp_24 takes |s - d| times the
//   weight as a high and a low half and rounds toward minus infinity by
//   hand when s < d.

#define VORN_VEC_INLINE [[gnu::always_inline]] inline

#include "media/softrender/blit_vector16.inl"

struct VecConsts {
    using V = Ops::V;
    V key, alphaByte, colourBytes, half7f, packMask, carries, lowBits;
    V param, w255, w256, one, k257, bright, lowByte;
    const uint32_t* palette;
    const uint8_t* border;
    explicit VecConsts(const BlitJob& j)
        : key(Ops::Set32(j.Key)),
          alphaByte(Ops::Set32(0xFF000000u)),
          colourBytes(Ops::Set32(0x00FFFFFFu)),
          half7f(Ops::Set32(0x007F7F7Fu)),
          packMask(Ops::Set32(0x00FEFEFFu)),
          carries(Ops::Set32(0x01010100u)),
          lowBits(Ops::Set32(0x00010100u)),
          param(Ops::Set16(uint16_t(j.Param))),
          w255(Ops::Set16(255)),
          w256(Ops::Set16(256)),
          one(Ops::Set16(1)),
          k257(Ops::Set16(257)),
          bright(Ops::Set64(uint64_t(j.Bright & 0xFF) | uint64_t((j.Bright >> 8) & 0xFF) << 16 |
                            uint64_t((j.Bright >> 16) & 0xFF) << 32)),
          lowByte(Ops::Set16(0xFF)),
          palette(j.Palette),
          border(j.Border) {}
};

// A row of n to 2n bytes: n from its start, n to its end.
template <size_t n>
VORN_VEC_INLINE void MoveEnds(uint8_t* d, const uint8_t* s, size_t row) {
    __builtin_memcpy(d, s, n);
    __builtin_memcpy(d + row - n, s + row - n, n);
}

// The rows of a copy moved by vectors in the loop, not by a call per row,
// which cost a map tile more than its rows: a row's last vector ends at its
// end, a row narrower than a vector goes by two smaller moves. Only for a
// source apart from the destination; one run of bytes, or a source sharing
// bytes with the destination, goes as the plain loop moves it.
VORN_VEC_INLINE void MoveRows(const BlitJob& j, int bytes) {
    constexpr size_t kVec = sizeof(Ops::V);
    const size_t row = size_t(j.Width) * size_t(bytes);
    if (RowsContiguous(j, row) || !RowsApart(j, row)) return CopyRows(j, bytes);
    uint8_t* d = j.Dest;
    const uint8_t* s = j.Source;
    // Apart from the job, which the stores could otherwise alias.
    const ptrdiff_t destPitch = j.DestPitch, sourcePitch = j.SourcePitch;
    for (int y = j.Height; y > 0; --y, d += destPitch, s += sourcePitch) {
        if (row >= kVec) {
            size_t x = 0;
            for (; x + kVec <= row; x += kVec) Ops::Store(d + x, Ops::Load(s + x));
            if (x < row) Ops::Store(d + row - kVec, Ops::Load(s + row - kVec));
        } else if (row >= 16) {
            MoveEnds<16>(d, s, row);
        } else if (row >= 8) {
            MoveEnds<8>(d, s, row);
        } else if (row >= 4) {
            MoveEnds<4>(d, s, row);
        } else {
            MoveEnds<2>(d, s, row);
        }
    }
}

template <int Src, int Rule, bool Graph, bool Bright, bool Trans>
struct VectorKernel {
    using V = Ops::V;
    using C = BlitCase<Src, Rule, Graph, Bright, Trans>;
    static constexpr int N = Ops::N;

    VORN_VEC_INLINE static V Div255(const VecConsts& c, V t) {
        return Ops::Mulhi16(Ops::Add16(t, c.one), c.k257);
    }

    // lerp_8 with a weight 0..256.
    VORN_VEC_INLINE static V Lerp8(const VecConsts& c, V d, V s, V w) {
        return Ops::template Srl16<8>(
            Ops::Add16(Ops::Mullo16(d, Ops::Sub16(c.w256, w)), Ops::Mullo16(s, w)));
    }

    // d + floor((s - d) * w / 2^16), w below 2^16: the high half of the
    // product taken unsigned, with s - d as a 16-bit two's complement, is
    // the floor, plus w where s < d.
    VORN_VEC_INLINE static V Lerp16(const VecConsts&, V d, V s, V w) {
        const V hi = Ops::Mulhi16(Ops::Sub16(s, d), w);
        return Ops::Sub16(Ops::Add16(d, hi), Ops::And(Ops::Cmpgt16(d, s), w));
    }

    // d + floor((s - d) * a * w / 2^24), a <= 256, w below 2^16.
    VORN_VEC_INLINE static V Lerp24(const VecConsts& c, V d, V s, V a, V w) {
        const V below = Ops::Cmpgt16(d, s);
        const V diff = Ops::Mullo16(Ops::Or(Ops::SubsU16(s, d), Ops::SubsU16(d, s)), a);
        const V hi = Ops::Mulhi16(diff, w), lo = Ops::Mullo16(diff, w);
        const V q = Ops::template Srl16<8>(hi);
        const V rest = Ops::Or(Ops::And(hi, c.lowByte), lo);
        const V up = Ops::Add16(d, q);
        const V down = Ops::Sub16(Ops::Sub16(Ops::Sub16(d, q), c.one),
                                  Ops::Cmpeq16(rest, Ops::Zero()));
        return Ops::Select(below, down, up);
    }

    // The rule on two pixels' channels as 16-bit lanes; g holds each pixel's
    // coverage in all four lanes.
    VORN_VEC_INLINE static V Channels(const VecConsts& c, V s, [[maybe_unused]] V d,
                                      [[maybe_unused]] V g) {
        V s1 = s;
        if constexpr (Bright) s1 = Div255(c, Ops::Mullo16(s, c.bright));
        [[maybe_unused]] V a = Ops::Zero(), aw = Ops::Zero();
        if constexpr (C::kAlpha) {
            a = Ops::Spread3(s);
            aw = Trans ? Ops::Sub16(a, Ops::Cmpeq16(a, c.w255)) : a;
        }
        constexpr int kFactors = int(C::kAlpha) + int(Graph);
        if constexpr (Rule == kRuleCopy || Rule == kRuleBlend) {
            constexpr bool kParam = Rule == kRuleBlend;
            constexpr int k = kFactors + int(kParam);
            if constexpr (k == 0) {
                return s1;
            } else if constexpr (k == 1) {
                return Lerp8(c, d, s1, C::kAlpha ? aw : Graph ? g : c.param);
            } else if constexpr (k == 2) {
                const V w = C::kAlpha ? Ops::Mullo16(aw, Graph ? g : c.param)
                                      : Ops::Mullo16(g, c.param);
                return Lerp16(c, d, s1, w);
            } else {
                return Lerp24(c, d, s1, aw, Ops::Mullo16(g, c.param));
            }
        } else if constexpr (Rule == kRuleAdd || Rule == kRuleSub) {
            if constexpr (kFactors == 0) {
                return Div255(c, Ops::Mullo16(s1, c.param));
            } else if constexpr (kFactors == 1 && C::kAlpha) {
                const V x = Ops::Mulhi16(s1, Ops::Mullo16(a, c.param));
                if constexpr (!Trans) return x;
                // alpha 255 takes the table product, not the shifted one
                return Ops::Select(Ops::Cmpeq16(a, c.w255),
                                   Div255(c, Ops::Mullo16(s1, c.param)), x);
            } else if constexpr (kFactors == 1) {
                return Ops::Mulhi16(s1, Ops::Mullo16(g, c.param));
            } else {
                return Ops::template Srl16<8>(
                    Ops::Mulhi16(Ops::Mullo16(s1, aw), Ops::Mullo16(g, c.param)));
            }
        } else {
            const V sd = Ops::Mullo16(s1, d);
            if constexpr (kFactors == 0)
                return Ops::template Srl16<8>(sd);
            else if constexpr (kFactors == 1)
                return Ops::Mulhi16(sd, C::kAlpha ? aw : g);
            else
                return Ops::template Srl16<8>(Ops::Mulhi16(sd, Ops::Mullo16(aw, g)));
        }
    }

    VORN_VEC_INLINE static V PackedAdd(const VecConsts& c, V d, V a) {
        const V t = Ops::Add32(Ops::And(d, c.packMask), Ops::And(a, c.packMask));
        const V carry = Ops::And(t, c.carries);
        return Ops::Or(t, Ops::Sub32(carry, Ops::template Srl32<8>(carry)));
    }

    VORN_VEC_INLINE static V PackedSub(const VecConsts& c, V d, V a) {
        const V t = Ops::Sub32(Ops::Or(d, c.carries), Ops::And(a, c.packMask));
        const V carry = Ops::And(t, c.carries);
        return Ops::And(t, Ops::Sub32(carry, Ops::template Srl32<8>(carry)));
    }

    VORN_VEC_INLINE static V Compute(const VecConsts& c, V s, V d,
                                     [[maybe_unused]] const uint8_t* gp) {
        if constexpr (Rule == kRuleHalve) {
            return Ops::Add32(Ops::And(Ops::template Srl32<1>(s), c.half7f),
                              Ops::And(Ops::template Srl32<1>(d), c.half7f));
        } else if constexpr (Rule == kRuleAddSat) {
            return Ops::AddsU8(d, s);
        } else if constexpr (Rule == kRuleSubSat) {
            return Ops::SubsU8(d, s);
        } else if constexpr (Rule == kRuleAddWhole) {
            return PackedAdd(c, d, s);
        } else if constexpr (Rule == kRuleSubWhole) {
            return PackedSub(c, d, s);
        } else if constexpr (Rule == kRuleCopy && !Graph && !Bright &&
                             (!C::kAlpha || !Trans)) {
            return s;
        } else {
            V gLow = Ops::Zero(), gHigh = Ops::Zero();
            if constexpr (Graph) {
                const V g = Ops::Coverage(c.border, gp);
                gLow = Ops::UnpackLo32(g, g);
                gHigh = Ops::UnpackHi32(g, g);
            }
            V r = Ops::Pack16(Channels(c, Ops::UnpackLo8(s), Ops::UnpackLo8(d), gLow),
                              Channels(c, Ops::UnpackHi8(s), Ops::UnpackHi8(d), gHigh));
            if constexpr (Rule == kRuleAdd) {
                return Ops::Or(PackedAdd(c, d, Ops::And(r, c.colourBytes)),
                               Ops::And(Ops::Or(d, r), c.lowBits));
            } else if constexpr (Rule == kRuleSub) {
                return PackedSub(c, d, Ops::And(r, c.colourBytes));
            } else {
                r = Ops::Select(c.alphaByte, d, r);  // the fourth byte stays
                if constexpr (Rule == kRuleCopy && !Graph && !Bright && C::kAlpha)
                    r = Ops::Select(Ops::Cmpeq32(Ops::And(s, c.alphaByte), c.alphaByte), s, r);
                return r;
            }
        }
    }

    // N pixels of a source row onto `rows` destination rows `pitch` apart
    // (the scaled blit draws one resampled row on several), deciding the
    // transparency once (Many: rows is read; else one row, at no cost to the
    // unscaled loops). Doubled: N/2 colour pixels, each shown twice.
    template <bool Doubled = false, bool Many = false>
    VORN_VEC_INLINE static void Chunk(const VecConsts& c, uint8_t* dp, const uint8_t* sp,
                                      const uint8_t* gp, int rows = 1, ptrdiff_t pitch = 0) {
        if constexpr (!Many) rows = 1, pitch = 0;
        V s, skip = Ops::Zero();
        auto storeAll = [&](V v) {
            for (int y = 0; y < rows; ++y) Ops::Store(dp + y * pitch, v);
        };
        if constexpr (C::kPalette) {
            if constexpr (Trans) {
                skip = Ops::Cmpeq32(Ops::Indices(sp), c.key);
                if (Ops::MoveMask(skip) == Ops::kAll) return;
            }
            s = Ops::Palette(c.palette, sp);
        } else {
            s = Doubled ? Ops::Load2x(sp) : Ops::Load(sp);
            if constexpr (C::kSkips) {
                skip = C::kAlpha ? Ops::Cmpeq32(Ops::And(s, c.alphaByte), Ops::Zero())
                                 : Ops::Cmpeq32(s, c.key);
                const unsigned m = Ops::MoveMask(skip);
                if (m == Ops::kAll) return;
                constexpr bool kPlainCopy = Rule == kRuleCopy && !Graph && !Bright && !C::kAlpha;
                if (kPlainCopy && m == 0) return storeAll(s);
            }
            if constexpr (Rule == kRuleCopy && !Graph && !Bright && C::kAlpha && Trans) {
                const V opaque = Ops::Cmpeq32(Ops::And(s, c.alphaByte), c.alphaByte);
                if (Ops::MoveMask(opaque) == Ops::kAll) return storeAll(s);
            }
        }
        for (int y = 0; y < rows; ++y) {
            uint8_t* p = dp + y * pitch;
            const V d = Ops::Load(p);
            V r = Compute(c, s, d, gp);
            // A copy or blend weighted by alpha 0 gives d already.
            constexpr bool kWeighedOut = C::kAlpha && (Rule == kRuleCopy || Rule == kRuleBlend);
            if constexpr (C::kSkips && !kWeighedOut) r = Ops::Select(skip, d, r);
            Ops::Store(p, r);
        }
    }

    static void Run(const BlitJob& j) {
        if constexpr (C::kRowCopy) {
            MoveRows(j, C::kDestBytes);
        } else if constexpr (C::k16) {
            Vector16Kernel<Src, Rule, Graph, Bright, Trans>::Run(j);
        } else {
            const VecConsts c(j);
            uint8_t* d = j.Dest;
            const uint8_t* s = j.Source;
            const uint8_t* g = j.Graph;
            const int w = j.Width, wide = w - w % N;
            for (int y = 0; y < j.Height; ++y) {
                for (int x = 0; x < wide; x += N)
                    Chunk(c, d + 4 * x, s + C::kSourceBytes * x, Graph ? g + x : nullptr);
                PlainKernel<Src, Rule, Graph, Bright, Trans>::Row(j, d, s, g, wide, w);
                d += j.DestPitch;
                s += j.SourcePitch;
                if (Graph) g += j.GraphPitch;
            }
        }
    }
};
