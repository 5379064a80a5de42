/*
 * Checks the renderer's shared lookup tables, its start-up flag and its packed word operations
 * without drawing anything. Table entries are compared with hand-worked values, and the multiply
 * table also with its defining inequality. The packed add and subtract are run on random words
 * against slow models that take one channel at a time, and a list of fixed words then sets them
 * beside the saturating forms. The start-up test changes process-wide state and has to put it back
 * before it ends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "media/base/cpu.h"
#include "media/softrender/soft_render.h"
#include "media/softrender/word_ops.h"

namespace vorn {
namespace {

TEST(SoftRenderTables, EntriesFollowTheirDefinitions) {
    const SoftRenderTables& t = GetSoftRenderTables();
    EXPECT_EQ(t.Mul[255][255], 255);
    EXPECT_EQ(t.Mul[128][255], 128);
    EXPECT_EQ(t.Mul[254][0x78], 0x77);
    EXPECT_EQ(t.Mul[128][31], 15);
    EXPECT_EQ(t.Mul[0][200], 0);
    // Truncation toward zero for negative differences.
    EXPECT_EQ(t.SignedMul[100][255 - 1], 0);
    // The second index is a signed difference plus 255: 100 * -3 / 255 = -1.17, which truncates to
    // -1, where rounding down would give -2.
    EXPECT_EQ(t.SignedMul[100][255 - 3], -1);
    EXPECT_EQ(t.SignedMul[255][0], -255);
    EXPECT_EQ(t.SignedMul[255][510], 255);
    EXPECT_EQ(t.SignedMul[128][255 + 2], 1);
    // Index 511 would be a difference of 256, which two bytes cannot have. That spare column holds
    // 0, not 7 * 256 / 255 = 7.
    EXPECT_EQ(t.SignedMul[7][511], 0);
    // k = 25 (parameter 100): red 31 over 0 gives 12, blue 0 over 31 gives 18.
    EXPECT_EQ(t.Blend6[25][31][0], 12);
    EXPECT_EQ(t.Blend6[25][0][31], 18);
    EXPECT_EQ(t.Blend6[63][40][3], 40);
    EXPECT_EQ(t.Blend6[0][40][3], 3);
    for (int a = 0; a < 256; a += 5)
        for (int b = 0; b < 256; b += 3) {
            // Together the two bounds allow only the quotient rounded down. Steps of 5 and 3 both
            // divide 255, so the top row and column are included.
            ASSERT_EQ(t.Mul[a][b] * 255 <= a * b, true);
            ASSERT_GT((t.Mul[a][b] + 1) * 255, a * b);
        }
}

TEST(SoftRenderTables, BlendGraphBorderTable) {
    uint8_t table[256];
    BuildBlendGraphBorderTable(table, 128, 255);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], i);
    BuildBlendGraphBorderTable(table, 0, 0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], 255);
    // r1 = 1, a = 65535: only the top entry stays above 0.
    BuildBlendGraphBorderTable(table, 255, 0);
    EXPECT_EQ(table[254], 0);
    EXPECT_EQ(table[255], 1);
    // r1 = 64, a = 320: entry 4i - 64.
    BuildBlendGraphBorderTable(table, 64, 63);
    // 4 * 16 - 64 is exactly 0 and 4 * 79 - 64 is 252; entry 80 would be 256 and is held at 255.
    EXPECT_EQ(table[16], 0);
    EXPECT_EQ(table[20], 16);
    EXPECT_EQ(table[79], 252);
    EXPECT_EQ(table[80], 255);
    // Out-of-range arguments are clamped.
    uint8_t clamped[256];
    BuildBlendGraphBorderTable(table, 300, -5);
    BuildBlendGraphBorderTable(clamped, 255, 0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], clamped[i]);
}

TEST(SoftRenderTables, StartUpTakesTheMmxFlagFromTheProcessorCheck) {
    for (int mmx : {0, 1}) {
        SetMmxOverride(mmx);
        // 7 is neither expected value, so a start-up that left the flag alone would fail.
        SoftRenderDrawState().MmxFlag = 7;
        InitSoftRenderer();
        EXPECT_EQ(SoftRenderDrawState().MmxFlag, mmx);
    }
    // The renderer must start again after the override changes, or the flag would keep the loop's
    // last value, 1, for later tests.
    SetMmxOverride(-1);
    InitSoftRenderer();
}

// The word operations against a channel-by-channel reading of their effect.
uint32_t PackedAddByChannel(uint32_t d, uint32_t a, bool lowBits) {
    uint32_t out = 0, carry = 0;
    for (int c = 0; c < 3; ++c) {
        uint32_t x = (d >> (8 * c)) & 0xFF, y = (a >> (8 * c)) & 0xFF, r;
        if (c == 0) {
            uint32_t sum = x + y;
            carry = sum > 255;
            r = carry ? 255 : sum;
        } else {
            // Above blue the low bits are dropped before adding, so the sum is even and bit 0 is
            // free for the carry from the channel below. 0x00FFFFFF + 0x00010101: blue saturates
            // and carries, green is 0xFE | 1 = 0xFF, red stays 0xFE.
            uint32_t sum = (x & 0xFE) + (y & 0xFE);
            bool over = sum > 255;
            r = over ? 255 : sum | carry | (lowBits ? (x | y) & 1 : 0);
            carry = over;
        }
        out |= r << (8 * c);
    }
    // Red's carry lands in bit 24; the operands' top bytes are never read.
    return out | carry << 24;
}

uint32_t PackedSubByChannel(uint32_t d, uint32_t a) {
    uint32_t out = 0;
    bool belowUnder = false;
    for (int c = 0; c < 3; ++c) {
        int x = (d >> (8 * c)) & 0xFF, y = (a >> (8 * c)) & 0xFF, r;
        bool under;
        if (c == 0) {
            under = x < y;
            r = under ? 0 : x - y;
        } else {
            int diff = (x & 0xFE) - (y & 0xFE);
            under = diff < 0;
            // Bit 0 is set unless the channel below went under, so even 0 - 0 leaves 1 in green
            // and red: 0x00010100.
            r = under ? 0 : diff | (belowUnder ? 0 : 1);
        }
        belowUnder = under;
        out |= uint32_t(r) << (8 * c);
    }
    return out;
}

TEST(WordOps, MatchTheirChannelEffects) {
    std::mt19937 rng(12);
    for (int i = 0; i < 200000; ++i) {
        uint32_t d = rng(), a = rng();
        // Random words seldom have an empty top byte, so every third addend is given one.
        if (i % 3 == 0) a &= 0x00FFFFFF;
        ASSERT_EQ(PackedAdd32(d, a), PackedAddByChannel(d, a, false)) << std::hex << d << " " << a;
        ASSERT_EQ(PackedAddLowBits32(d, a), PackedAddByChannel(d, a, true))
            << std::hex << d << " " << a;
        ASSERT_EQ(PackedSub32(d, a), PackedSubByChannel(d, a)) << std::hex << d << " " << a;
    }
}

// Several operand pairs appear twice, to show where the packed form departs from the exact
// saturating one. Halve32 expects 3 >> 1 = 1, not the average of 3 and 1.
TEST(WordOps, Values) {
    struct Case {
        uint32_t (*op)(uint32_t, uint32_t);
        uint32_t d, a, expected;
    } cases[] = {
        {PackedAdd32, 0x00FFFFFF, 0x00010101, 0x00FEFFFF},
        {SaturatingAdd32, 0x00FFFFFF, 0x00010101, 0x00FFFFFF},
        {PackedAdd32, 0x00000101, 0x00000101, 0x00000002},
        {SaturatingAdd32, 0x00000101, 0x00000101, 0x00000202},
        {PackedAdd32, 0x00FE0000, 0x00020000, 0x01FF0000},
        {PackedAddLowBits32, 0xFF112233, 0x00000000, 0x00112233},
        {PackedSub32, 0x80808080, 0x90101010, 0x00717170},
        {SaturatingSub32, 0x80808080, 0x90101010, 0x00707070},
        {PackedSub32, 0x80808181, 0x00000101, 0x00818180},
        {SaturatingSub32, 0x80808181, 0x00000101, 0x80808080},
        {PackedSub32, 0x00000000, 0x00000000, 0x00010100},
        {Halve32, 0x00030303, 0xFF010101, 0x00010101},
        {SaturatingAdd32, 0xF0F0F0F0, 0x20202020, 0xFFFFFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(c.op(c.d, c.a), c.expected) << std::hex << c.d;
}

}  // namespace
}  // namespace vorn
