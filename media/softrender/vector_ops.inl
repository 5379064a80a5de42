// The vector operations both instruction sets name alike, generated from
// the intrinsic names. The including file defines VecType, VORN_MM(op) (op
// with the prefix of its intrinsics) and VORN_SI(op) (op with the suffix of
// its whole-register ones), both through VORN_CAT, then derives its Ops from
// CommonOps.

#define VORN_CAT2(a, b) a##b
#define VORN_CAT(a, b) VORN_CAT2(a, b)
#define VORN_OP [[gnu::always_inline]] static inline
#define VORN_OP2(Name, intrinsic) \
    VORN_OP V Name(V a, V b) { return VORN_MM(intrinsic)(a, b); }

struct CommonOps {
    using V = VecType;
    VORN_OP V Load(const uint8_t* p) {
        return VORN_MM(VORN_SI(loadu_))(reinterpret_cast<const V*>(p));
    }
    VORN_OP void Store(uint8_t* p, V v) { VORN_MM(VORN_SI(storeu_))(reinterpret_cast<V*>(p), v); }
    VORN_OP V Zero() { return VORN_MM(VORN_SI(setzero_))(); }
    VORN_OP V Set32(uint32_t x) { return VORN_MM(set1_epi32)(int(x)); }
    VORN_OP V Set16(uint16_t x) { return VORN_MM(set1_epi16)(short(x)); }
    VORN_OP V Set64(uint64_t x) { return VORN_MM(set1_epi64x)((long long)(x)); }
    VORN_OP2(And, VORN_SI(and_))
    VORN_OP2(Or, VORN_SI(or_))
    VORN_OP2(AndNot, VORN_SI(andnot_))  // ~a & b
    VORN_OP2(Xor, VORN_SI(xor_))
    VORN_OP2(Add32, add_epi32)
    VORN_OP2(Sub32, sub_epi32)
    VORN_OP2(Add16, add_epi16)
    VORN_OP2(Sub16, sub_epi16)
    VORN_OP2(SubsU16, subs_epu16)
    VORN_OP2(Mullo16, mullo_epi16)
    VORN_OP2(Mulhi16, mulhi_epu16)
    VORN_OP2(Cmpeq32, cmpeq_epi32)
    VORN_OP2(Cmpeq16, cmpeq_epi16)
    VORN_OP2(Cmpgt16, cmpgt_epi16)
    VORN_OP2(AddsU8, adds_epu8)
    VORN_OP2(SubsU8, subs_epu8)
    VORN_OP2(Pack16, packus_epi16)
    VORN_OP2(UnpackLo32, unpacklo_epi32)
    VORN_OP2(UnpackHi32, unpackhi_epi32)
    template <int n>
    VORN_OP V Srl32(V a) { return VORN_MM(srli_epi32)(a, n); }
    template <int n>
    VORN_OP V Srl16(V a) { return VORN_MM(srli_epi16)(a, n); }
    template <int n>
    VORN_OP V Sll32(V a) { return VORN_MM(slli_epi32)(a, n); }
    template <int n>
    VORN_OP V Sll16(V a) { return VORN_MM(slli_epi16)(a, n); }
    // Bytes to 16-bit lanes: pixels 0 and 1 of each 128-bit half, then 2 and 3.
    VORN_OP V UnpackLo8(V a) { return VORN_MM(unpacklo_epi8)(a, Zero()); }
    VORN_OP V UnpackHi8(V a) { return VORN_MM(unpackhi_epi8)(a, Zero()); }
    // Lane 3 of each pixel (its fourth byte) into all four of its lanes.
    VORN_OP V Spread3(V a) {
        return VORN_MM(shufflehi_epi16)(VORN_MM(shufflelo_epi16)(a, 0xFF), 0xFF);
    }
    VORN_OP unsigned MoveMask(V a) { return unsigned(VORN_MM(movemask_epi8)(a)); }
};

#undef VORN_OP2
