/*
 * Produces 32-bit pseudo-random numbers a table at a time. Twist advances the state in place, a
 * tempering routine fills the output table from it, and GetRandomTableValue hands out the entries
 * until Regenerate has to run again. SeedRandomTable must come first, because twisting the initial
 * all-zero state yields only zeros.
 */
#include "media/base/random.h"

#include <emmintrin.h>

#include <mutex>

#include "media/base/cpu.h"

namespace vorn {
namespace {

constexpr int N = 624, M = 397;
constexpr uint32_t kMatrix = 0x9908B0DF, kUpper = 0x80000000, kLower = 0x7FFFFFFF;

struct RandomState {
    std::mutex mutex;
    uint32_t state[N + 1] = {};
    uint32_t table[N] = {};
    int readIndex = 0;
    int seeded = 0;
    // Selects TemperVector, which uses SSE2 intrinsics; the numbers are the same either way.
    int useMmx = 0;
};

RandomState& RandState() {
    static RandomState* s = new RandomState;
    return *s;
}

uint32_t Temper(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680;
    y ^= (y << 15) & 0xEFC60000;
    y ^= y >> 18;
    return y;
}

void Twist(RandomState& s) {
    s.state[N] = s.state[0];
    for (int i = 0; i < N; ++i) {
        uint32_t y = (s.state[i] & kUpper) | (s.state[i + 1] & kLower);
        // Words past the end wrap; word N is the copy of word 0, already
        // twisted when i = N - 1 reads it as i + 1, as in the classic loop.
        uint32_t far = s.state[(i + M) % N];
        // The order matters: from i = 227 on, far is a word already twisted in this pass, starting
        // with word 0.
        s.state[i] = far ^ (y >> 1) ^ ((y & 1) ? kMatrix : 0);
        if (i == 0) s.state[N] = s.state[0];
    }
}

void TemperScalar(RandomState& s) {
    // The state itself stays untempered, as the next Twist needs it.
    for (int i = 0; i < N; ++i) s.table[i] = Temper(s.state[i]);
}

// The vector variant: four words at a time, the same numbers.
void TemperVector(RandomState& s) {
    const __m128i b = _mm_set1_epi32(int(0x9D2C5680)), c = _mm_set1_epi32(int(0xEFC60000));
    // 624 is a multiple of 4, so no words are left over.
    for (int i = 0; i < N; i += 4) {
        __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.state + i));
        y = _mm_xor_si128(y, _mm_srli_epi32(y, 11));
        y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 7), b));
        y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 15), c));
        y = _mm_xor_si128(y, _mm_srli_epi32(y, 18));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s.table + i), y);
    }
}

void Regenerate(RandomState& s) {
    Twist(s);
    if (s.useMmx)
        TemperVector(s);
    else
        TemperScalar(s);
    s.readIndex = 0;
}

}  // namespace

uint32_t SeedRandomTable(uint32_t seed) {
    RandomState& s = RandState();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (int i = 0; i < N; ++i) {
        s.state[i] = (seed & 0xFFFF0000u) | ((seed * 69069u + 1u) >> 16);
        // Two steps of x * 69069 + 1 in one: 69069 squared is 475559465 modulo 2^32, and 69069 + 1
        // is 69070. Each word joins the upper halves of two successive values; seed 0 gives words
        // 0 and 72793.
        seed = seed * 475559465u + 69070u;
    }
    s.useMmx = CheckMmxSupport();
    s.seeded = 1;
    Regenerate(s);
    // Reading restarts at 0, so this value is also the 624th one drawn.
    return s.table[N - 1];
}

void RegenerateRandomTable() {
    RandomState& s = RandState();
    std::lock_guard<std::mutex> lock(s.mutex);
    Regenerate(s);
}

uint32_t GetRandomTableValue() {
    RandomState& s = RandState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.readIndex >= N) Regenerate(s);
    return s.table[s.readIndex++];
}

const uint32_t* GetRandomTable() { return RandState().table; }

}  // namespace vorn
