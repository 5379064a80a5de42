#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/core/crt_random.h"
#include "game/core/game_random.h"
#include "platform/clock/clock.h"
#include "tests/support/byte_writer.h"

namespace vorn {
namespace {

TEST(CrtRandom, FirstDrawsAfterSeedOneMatchTheRuntimeSequence) {
    // Worked by hand from state = state * 214013 + 2531011, result bits 16 to 30.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    CrtRandom generator;
    generator.Seed(1);
    for (int e : expected) EXPECT_EQ(generator.Next(), e);
    // An unseeded generator starts as if seeded with 1.
    CrtRandom fresh;
    EXPECT_EQ(fresh.Next(), 41);
}

TEST(CrtRandom, FollowsTheFormulaForManySeeds) {
    for (uint32_t seed : {0u, 2u, 255u, 0x7FFFu, 0x12345678u, 0xFFFFFFFFu}) {
        CrtRandom generator;
        generator.Seed(seed);
        test::ReferenceCrtRandom reference(seed);
        uint64_t state = seed;
        for (int i = 0; i < 1000; ++i) {
            state = (state * 214013 + 2531011) % (uint64_t{1} << 32);
            int value = generator.Next();
            ASSERT_EQ(value, static_cast<int>((state >> 16) & 0x7FFF)) << "seed " << seed << " draw " << i;
            ASSERT_EQ(value, reference.Next());
        }
    }
}

TEST(CrtRandom, IsOneSharedObject) {
    CrtSrand(77);
    int first = CrtRand();
    CrtRandom& shared = SharedCrtRandom();
    shared.Seed(77);
    EXPECT_EQ(CrtRand(), first);
}

TEST(GameRandom, StepsByTheFormula) {
    auto step = [](uint32_t s) {
        return static_cast<uint32_t>(((uint64_t{s} * 1103515245 + 94123) % (uint64_t{1} << 32)) >> 4);
    };
    EXPECT_EQ(GameRandom(kGameRandomSet, 5), 5u);
    EXPECT_EQ(GameRandom(kGameRandomNext, 0), 76418940u);  // ((5 * 1103515245 + 94123) mod 2^32) >> 4
    uint32_t expected = 76418940u;
    for (int i = 0; i < 100; ++i) {
        expected = step(expected);
        uint32_t got = GameRandom(kGameRandomNext, 12345);
        ASSERT_EQ(got, expected);
        ASSERT_LT(got, 1u << 28);
    }
    // Reading and unknown modes leave the state alone.
    EXPECT_EQ(GameRandom(kGameRandomRead, 999), expected);
    EXPECT_EQ(GameRandom(7, 999), expected);
    EXPECT_EQ(GameRandom(-1, 999), expected);
    // Setting the same state again repeats the same numbers, as a replay does.
    GameRandom(kGameRandomSet, 5);
    EXPECT_EQ(GameRandom(kGameRandomNext, 0), 76418940u);
}

TEST(GameRandom, FirstUseTakesTheTickCount) {
    // The tick count is a 32-bit millisecond counter: it wraps.
    clock::FakeClock fake((int64_t{1} << 32) * 1000 + 7'000);
    clock::ScopedClock installed(fake);
    GameRandomGenerator generator;
    EXPECT_EQ(generator.Call(kGameRandomRead, 0), 7u);
    fake.AdvanceMilliseconds(100);
    EXPECT_EQ(generator.Call(kGameRandomRead, 0), 7u);  // only the first use reads the clock

    GameRandomGenerator other;
    EXPECT_EQ(other.Call(kGameRandomNext, 0), GameRandomGenerator::Step(107));
}

}  // namespace
}  // namespace vorn
