/*
 * Pins the exact results of the arithmetic behind variable commands. Apart from the clamps, the
 * tests walk tables whose rows hold the operands and the expected result, most with an operation
 * number in front. The functions are called directly, so rows share no state and their order is
 * free. The calculations make a result from two operands; the assignments combine the current
 * value with an operand and give the value to store, or none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/commands/variable_math.h"

namespace vorn {
namespace {

constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

TEST(VariableMathTest, Clamps) {
    EXPECT_EQ(ClampToTwoBillion(2000000001), 2000000000);
    EXPECT_EQ(ClampToTwoBillion(-2000000001), -2000000000);
    // The low 32 bits of 2^62 are all zero, so a value narrowed before the clamp would come out as
    // 0 here.
    EXPECT_EQ(ClampToTwoBillion(int64_t(1) << 62), 2000000000);
    EXPECT_EQ(ClampToTwoBillion(-5), -5);
    EXPECT_EQ(ClampToMillion(true, 1000000), 999999);
    EXPECT_EQ(ClampToMillion(true, kInt32Min), -999999);
    EXPECT_EQ(ClampToMillion(false, 1000000), 1000000);
    // A C++ cast of a double outside the target range is undefined, so the conversion must settle
    // these cases itself: too large or too small saturates, and NaN gives 0. A value in range
    // loses its fraction toward zero, -2.9 giving -2 and not -3.
    EXPECT_EQ(DoubleToInt64(1e30), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(DoubleToInt64(-1e30), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(DoubleToInt64(std::nan("")), 0);
    EXPECT_EQ(DoubleToInt64(-2.9), -2);
}

TEST(VariableMathTest, IntegerCalculation) {
    struct Case {
        int op;
        int32_t a, b;
        // Matters for operation 6, which adds random modulo the range to the lower operand. For 5
        // and 3 the range is 3, so random 2 gives 3 + 2 = 5 and random 3 starts again at 3.
        uint32_t random;
        int32_t r;
    } cases[] = {
        {0, 2000000000, 1, 0, 2000000000},
        {0, kInt32Max, kInt32Max, 0, 2000000000},
        {1, kInt32Min, kInt32Max, 0, -2000000000},
        {2, 100000, 100000, 0, 2000000000},
        {2, -100000, 100000, 0, -2000000000},
        {3, 7, 2, 0, 3},
        {3, -7, 2, 0, -3},
        {3, 7, 0, 0, 7},                   // divisor 0 taken as 1
        {3, kInt32Min, -1, 0, kInt32Max},  // no trap: saturated
        {4, -7, 3, 0, -1},                 // the sign of A
        {4, 7, 0, 0, 0},
        {4, kInt32Min, -1, 0, 0},
        {5, 0x0F0, 0x3C, 0, 0x30},
        {6, 5, 3, 0, 3},
        {6, 5, 3, 1, 4},
        {6, 5, 3, 2, 5},
        {6, 5, 3, 3, 3},  // range |A - B| + 1 = 3
        {6, kInt32Min, kInt32Max, 0xFFFFFFF,
         kInt32Min + 0xFFFFFFF},  // a range of 2^32 does not wrap
        {6, 4, 4, 12345, 4},
        {7, 3, 4, 0, 0},
        {15, 3, 4, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntegerCalculation(c.op, c.a, c.b, c.random), c.r) << c.op << " " << c.a << " " << c.b;
}

TEST(VariableMathTest, IntegerAssignment) {
    struct Case {
        int op;
        int32_t c, r;
        // Empty means that nothing is to be stored, which differs from storing 0, as operation 5
        // does for 9 and 0, where the divisor counts as 1.
        std::optional<int32_t> stored;
    } cases[] = {
        {0, 9, -4, -4},
        {1, 2000000000, 1, 2000000000},
        {2, -2000000000, 5, -2000000000},
        {3, 70000, 70000, 2000000000},
        {4, 9, 0, 9},
        {4, kInt32Min, -1, kInt32Max},
        {5, 9, 0, 0},
        {5, -9, 4, -1},
        {5, kInt32Min, -1, 0},
        {6, 3, 8, 8},
        {7, 3, 8, 3},
        {8, 77, -5, 5},
        {8, 0, kInt32Min, kInt32Max},
        {9, 1, 1, std::nullopt},
        {15, 1, 1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(IntegerAssignment(c.op, c.c, c.r), c.stored) << c.op << " " << c.c;
}

// A calculation keeps the fraction (7 / 2 = 3.5), while an assignment works with it and then drops
// it on storing: 10 - 0.5 = 9.5 is stored as 9.
TEST(VariableMathTest, RealMode) {
    EXPECT_EQ(RealCalculation(2, 100000, 100000), 2000000000.0);
    EXPECT_EQ(RealCalculation(2, -100000, 100000), -2000000000.0);
    EXPECT_EQ(RealCalculation(2, 3, 5), 15.0);
    EXPECT_EQ(RealCalculation(3, 7, 2), 3.5);
    EXPECT_EQ(RealCalculation(3, 7, 0), 7.0);
    EXPECT_EQ(RealCalculation(4, kInt32Min, -1), 0.0);
    EXPECT_EQ(RealCalculation(4, 7, 0), 0.0);
    EXPECT_EQ(RealCalculation(5, 6, 3), 2.0);
    EXPECT_EQ(RealCalculation(6, 5, 3), 0.0);  // no random in real mode
    EXPECT_EQ(RealCalculation(9, 5, 3), 0.0);

    struct Case {
        int op;
        int32_t c;
        double r;
        std::optional<int32_t> stored;
    } cases[] = {
        {0, 0, 3.5, 3},
        {0, 0, -3.5, -3},
        {0, 0, 4294967297.0, 1},  // the low 32 bits
        {0, 0, 1e300, -1},        // saturated to int64, low 32 bits
        {1, 2000000000, 0.5, 2000000000},
        {2, 10, 0.5, 9},
        {3, 3, 2.5, 7},
        {3, 1000000, 1e12, 2000000000},  // the integer product saturates: R becomes 1
        {3, -1000000, 1e300, -2000000000},
        {4, 7, 2.0, 3},
        {4, 7, 0.0, 7},
        {5, 7, 0.5, 0},  // a divisor truncating to 0 counts as 1
        {5, 7, 0.0, 0},
        {5, -7, 4.9, -3},
        {5, kInt32Min, -1.0, 0},
        {6, 3, 3.5, 3},
        {6, 3, 2.5, 3},
        {7, 3, 2.5, 2},
        {7, 3, 3.0, 3},
        {8, 99, -7.9, 7},
        {9, 1, 1.0, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(RealAssignment(c.op, c.c, c.r), c.stored) << c.op << " " << c.c << " " << c.r;
}

// Blanks, a sign and then digits are read up to the first other character. Without a digit the
// value is 0, and a number too large for 32 bits saturates by its sign.
TEST(VariableMathTest, LeadingNumber) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"12abc", 12},
        {"abc", 0},
        {"  -34", -34},
        {"\t+7x", 7},
        {"", 0},
        {"-", 0},
        {"99999999999", kInt32Max},
        {"-99999999999", kInt32Min},
        {"2147483648", kInt32Max},
        {"-2147483648", kInt32Min},
        {"000042", 42},
        {"\r\n 5", 5},
        {"1 2", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace vorn
