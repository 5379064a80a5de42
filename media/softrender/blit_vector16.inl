// The vector loops of the hot 16-bit cases of a 565 colour source with no
// blend graph and bright white: keyed copy, the Blend6Table blend, the
// halving and the pair add and subtract; and the copy of a 565 source with
// alpha byte. Written against `Ops` like blit_vector.inl, which includes
// this file; Ops::N * 2 pixels per vector (Ops::N for the alpha source, one
// per 32-bit lane). Every other 16-bit case runs the plain loop.
//
// Blend6Table[k][s][d] = floor(t / 63) with t = s * k + d * (63 - k) below
// 4096 is ((4 * t) * 4162 >> 16) >> 4, exact for every t below 16384.

template <int Src, int Rule, bool Graph, bool Bright, bool Trans>
struct Vector16Kernel {
    using V = Ops::V;
    using C16 = BlitCase<Src, Rule, Graph, Bright, Trans>;
    using Plain = PlainKernel<Src, Rule, Graph, Bright, Trans>;
    static constexpr int N = Ops::N * 2;
    static constexpr bool kAlphaCopy =
        Src == kSourceAlpha565 && Rule == kRuleCopy && !Graph && !Bright;
    static constexpr bool kVector =
        kAlphaCopy || (Src == kSource565 && !Graph && !Bright &&
                       ((Rule == kRuleCopy && Trans) || Rule == kRuleBlend || Rule == kRuleHalve ||
                        Rule == kRuleAddWhole || Rule == kRuleSubWhole));

    struct Consts {
        V key, k, k63, div, b5, g6, half, pairMask, guards, top5, low16, byte, w256;
        explicit Consts(const BlitJob& j)
            : key(Ops::Set16(uint16_t(j.Key))),
              k(Ops::Set16(uint16_t(j.Param / 4))),
              k63(Ops::Set16(uint16_t(63 - j.Param / 4))),
              div(Ops::Set16(4162)),
              b5(Ops::Set16(0x1F)),
              g6(Ops::Set16(0x3F)),
              half(Ops::Set16(0x7BEF)),
              pairMask(Ops::Set32(0xF7DEF7DFu)),
              guards(Ops::Set32(0x08210820u)),
              top5(Ops::Set32(0xF8000000u)),
              low16(Ops::Set32(0xFFFF)),
              byte(Ops::Set32(0xFF)),
              w256(Ops::Set32(256)) {}
    };

    VORN_VEC_INLINE static V Blend6(const Consts& c, V s, V d) {
        const V t = Ops::Add16(Ops::Mullo16(s, c.k), Ops::Mullo16(d, c.k63));
        return Ops::template Srl16<4>(Ops::Mulhi16(Ops::template Sll16<2>(t), c.div));
    }

    VORN_VEC_INLINE static V Compute(const Consts& c, V s, V d) {
        if constexpr (Rule == kRuleCopy) {
            return s;
        } else if constexpr (Rule == kRuleHalve) {
            return Ops::Add16(Ops::And(Ops::template Srl16<1>(s), c.half),
                              Ops::And(Ops::template Srl16<1>(d), c.half));
        } else if constexpr (Rule == kRuleBlend) {
            const V b = Blend6(c, Ops::And(s, c.b5), Ops::And(d, c.b5));
            const V g = Blend6(c, Ops::And(Ops::template Srl16<5>(s), c.g6),
                               Ops::And(Ops::template Srl16<5>(d), c.g6));
            const V r = Blend6(c, Ops::template Srl16<11>(s), Ops::template Srl16<11>(d));
            return Ops::Or(Ops::Or(Ops::template Sll16<11>(r), Ops::template Sll16<5>(g)), b);
        } else {
            // Pairs of pixels in 32-bit lanes, the left one low.
            const V x = Rule == kRuleAddWhole ? Ops::And(d, c.pairMask) : Ops::Or(d, c.guards);
            const V y = Ops::And(s, c.pairMask);
            if constexpr (Rule == kRuleAddWhole) {
                const V t = Ops::Add32(x, y);
                // carry out of bit 31, moved to bit 27
                const V k = Ops::Or(Ops::And(x, y), Ops::AndNot(t, Ops::Or(x, y)));
                const V carry = Ops::template Sll32<27>(Ops::template Srl32<31>(k));
                const V cc = Ops::And(t, c.guards);
                return Ops::Or(t, Ops::Sub32(cc, Ops::Or(Ops::template Srl32<5>(cc), carry)));
            } else {
                const V t = Ops::Sub32(x, y);
                // borrow out of bit 31: the top five bits kept only without it
                const V b = Ops::Or(Ops::AndNot(x, y), Ops::AndNot(Ops::Xor(x, y), t));
                const V keep =
                    Ops::AndNot(Ops::Sub32(Ops::Zero(), Ops::template Srl32<31>(b)), c.top5);
                const V cc = Ops::And(t, c.guards);
                return Ops::And(t, Ops::Or(Ops::Sub32(cc, Ops::template Srl32<5>(cc)), keep));
            }
        }
    }

    // Ops::N pixels of a source with alpha byte, one per 32-bit lane: with
    // transparency alpha 0 keeps the destination, 255 takes the colour and
    // the rest lerp_8 by alpha; without it the colour is copied.
    VORN_VEC_INLINE static void AlphaChunk(const Consts& c, uint8_t* dp, const uint8_t* sp) {
        const V w = Ops::Load(sp);
        const V s = Ops::And(w, c.low16);
        if constexpr (!Trans) {
            Ops::Store32To16(dp, s);
        } else {
            const V a = Ops::And(Ops::template Srl32<16>(w), c.byte);
            const V clear = Ops::Cmpeq32(a, Ops::Zero()), opaque = Ops::Cmpeq32(a, c.byte);
            if (Ops::MoveMask(clear) == Ops::kAll) return;
            if (Ops::MoveMask(opaque) == Ops::kAll) return Ops::Store32To16(dp, s);
            const V d = Ops::Load16To32(dp), na = Ops::Sub32(c.w256, a);
            auto lerp = [&](V sc, V dc) {
                return Ops::template Srl32<8>(
                    Ops::Add32(Ops::Mullo16(dc, na), Ops::Mullo16(sc, a)));
            };
            const V b = lerp(Ops::And(s, c.b5), Ops::And(d, c.b5));
            const V g = lerp(Ops::And(Ops::template Srl32<5>(s), c.g6),
                             Ops::And(Ops::template Srl32<5>(d), c.g6));
            const V r = lerp(Ops::template Srl32<11>(s), Ops::template Srl32<11>(d));
            V out = Ops::Or(Ops::Or(Ops::template Sll32<11>(r), Ops::template Sll32<5>(g)), b);
            out = Ops::Select(opaque, s, out);
            Ops::Store32To16(dp, Ops::Select(clear, d, out));
        }
    }

    static void Run(const BlitJob& j) {
        if constexpr (!kVector) {
            Plain::Run(j);
        } else if constexpr (kAlphaCopy) {
            const Consts c(j);
            uint8_t* d = j.Dest;
            const uint8_t* s = j.Source;
            const int w = j.Width, wide = w - w % Ops::N;
            for (int y = 0; y < j.Height; ++y) {
                for (int x = 0; x < wide; x += Ops::N) AlphaChunk(c, d + 2 * x, s + 4 * x);
                Plain::Row(j, d, s, nullptr, wide, w);
                d += j.DestPitch;
                s += j.SourcePitch;
            }
        } else {
            const Consts c(j);
            uint8_t* d = j.Dest;
            const uint8_t* s = j.Source;
            const int w = j.Width, wide = w - w % N;
            for (int y = 0; y < j.Height; ++y) {
                for (int x = 0; x < wide; x += N) {
                    uint8_t* dp = d + 2 * x;
                    const V sv = Ops::Load(s + 2 * x);
                    V skip = Ops::Zero();
                    if constexpr (Trans) {
                        skip = Ops::Cmpeq16(sv, c.key);
                        const unsigned m = Ops::MoveMask(skip);
                        if (m == Ops::kAll) continue;
                        if (C16::kPairs && m != 0) {  // lone pixels: the plain row
                            Plain::Row(j, d, s, nullptr, x, x + N);
                            continue;
                        }
                        if (Rule == kRuleCopy && m == 0) {
                            Ops::Store(dp, sv);
                            continue;
                        }
                    }
                    const V dv = Ops::Load(dp);
                    V r = Compute(c, sv, dv);
                    if constexpr (Trans && !C16::kPairs) r = Ops::Select(skip, dv, r);
                    Ops::Store(dp, r);
                }
                Plain::Row(j, d, s, nullptr, wide, w);
                d += j.DestPitch;
                s += j.SourcePitch;
            }
        }
    }
};
