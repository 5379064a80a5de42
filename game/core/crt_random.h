// The Windows C runtime's rand() generator, kept as our own object: every
// data file's scrambling depends on its exact sequence, so the host C
// library's rand() is never called.
#pragma once

#include <cstdint>

namespace vorn {

class CrtRandom {
public:
    // Like srand(seed).
    void Seed(uint32_t seed) { state_ = seed; }
    // Like rand(): a value from 0 to 0x7FFF.
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }
    uint32_t state() const { return state_; }

private:
    uint32_t state_ = 1;  // the C runtime starts as if seeded with 1
};

// The one generator the whole program shares, as the C runtime's state was
// shared: the scrambling reseeds it, and whoever draws next continues from
// where the scrambling left it. Window thread only.
CrtRandom& SharedCrtRandom();

inline void CrtSrand(uint32_t seed) { SharedCrtRandom().Seed(seed); }
inline int CrtRand() { return SharedCrtRandom().Next(); }

}  // namespace vorn
