/*
 * Carries out the operators of the variable commands as switches over an operator number. Sums,
 * differences and products are formed in 64 bits or in double; an integer result is then narrowed
 * by a clamp at two billion, by saturation at the int32 limits, or by keeping the low 32 bits. The
 * rule depends on the operator, so results near the limits differ: in integer mode 2147483647 plus
 * 0 gives 2000000000, while 2147483647 divided by 1 stays as it is.
 */
#include "game/commands/variable_math.h"

#include <cmath>
#include <limits>

namespace vorn {
namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

int64_t SaturatingMul(int64_t a, int64_t b) {
    int64_t out = 0;
    if (!__builtin_mul_overflow(a, b, &out)) return out;
    // An overflowing product has no zero operand, so the two signs alone tell which limit it
    // passed.
    return (a < 0) != (b < 0) ? kInt64Min : kInt64Max;
}

// Division and remainder in 64 bits, a divisor of 0 taken as 1; the one
// quotient that does not fit (INT64_MIN / -1) saturates.
int64_t Divide(int64_t a, int64_t b) {
    if (b == 0) b = 1;
    if (a == kInt64Min && b == -1) return kInt64Max;
    return a / b;
}

int64_t Remainder(int64_t a, int64_t b) {
    // INT64_MIN % -1 overflows in C++, though any remainder by -1 is 0; a divisor of 0 counts as 1
    // and leaves 0 as well.
    if (b == 0 || b == -1) return 0;
    return a % b;
}

}  // namespace

int32_t ClampToTwoBillion(int64_t v) {
    if (v > kTwoBillion) return kTwoBillion;
    if (v < -kTwoBillion) return -kTwoBillion;
    return int32_t(v);
}

int32_t ClampToMillion(bool flag, int32_t v) {
    if (!flag) return v;
    if (v > kMillionLimit) return kMillionLimit;
    if (v < -kMillionLimit) return -kMillionLimit;
    return v;
}

int32_t SaturateToInt32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

int64_t DoubleToInt64(double v) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    // 2^63 is exactly representable; everything at or above it saturates.
    if (v >= 9223372036854775808.0) return kInt64Max;
    if (v <= -9223372036854775808.0) return kInt64Min;
    return int64_t(v);
}

int32_t IntegerCalculation(int op, int32_t a, int32_t b, uint32_t random) {
    switch (op) {
        case 0: return ClampToTwoBillion(int64_t(a) + b);
        case 1: return ClampToTwoBillion(int64_t(a) - b);
        case 2: return ClampToTwoBillion(int64_t(a) * b);
        // Saturates instead of clamping at two billion: INT32_MIN / -1 is 2147483648 and becomes
        // 2147483647.
        case 3: return SaturateToInt32(Divide(a, b));
        case 4: return int32_t(Remainder(a, b));
        case 5: return a & b;
        case 6: {
            const int64_t low = a < b ? a : b;
            // The span runs from 1 to 2^32, which needs 64 bits. With a = 5 and b = 2, low is 2
            // and span 4, so a random value of 7 gives 2 + 3 = 5.
            const int64_t span = (a < b ? int64_t(b) - a : int64_t(a) - b) + 1;
            return int32_t(low + int64_t(random % uint64_t(span)));
        }
        default: return 0;
    }
}

double RealCalculation(int op, int32_t a, int32_t b) {
    switch (op) {
        case 0: return double(a) + double(b);
        case 1: return double(a) - double(b);
        case 2: {
            // Only the product is limited in real mode; the sum and difference of two int32 values
            // are returned as they are.
            const int64_t product = int64_t(a) * b;
            if (product > kTwoBillion) return double(kTwoBillion);
            if (product < -kTwoBillion) return -double(kTwoBillion);
            return double(a) * double(b);
        }
        case 3: return double(a) / double(b == 0 ? 1 : b);
        case 4: return double(Remainder(a, b));
        case 5: return double(a & b);
        default: return 0.0;
    }
}

std::optional<int32_t> IntegerAssignment(int op, int32_t c, int32_t r) {
    switch (op) {
        case 0: return r;
        case 1: return ClampToTwoBillion(int64_t(c) + r);
        case 2: return ClampToTwoBillion(int64_t(c) - r);
        case 3: return ClampToTwoBillion(int64_t(c) * r);
        case 4: return SaturateToInt32(Divide(c, r));
        case 5: return int32_t(Remainder(c, r));
        case 6: return c > r ? c : r;
        case 7: return c < r ? c : r;
        // Negated in 64 bits, since -INT32_MIN does not fit in int32; it saturates to 2147483647.
        case 8: return SaturateToInt32(r < 0 ? -int64_t(r) : int64_t(r));
        default: return std::nullopt;
    }
}

std::optional<int32_t> RealAssignment(int op, int32_t c, double r) {
    switch (op) {
        case 0: return Low32(DoubleToInt64(r));
        case 1: return ClampToTwoBillion(DoubleToInt64(double(c) + r));
        case 2: return ClampToTwoBillion(DoubleToInt64(double(c) - r));
        case 3: {
            double left = double(c);
            // The limit is tested with r truncated, but the result uses the full r: 3 times 2.5
            // tests 6, then gives 7 from 7.5. When the test reaches a limit, that limit replaces
            // the product.
            const int32_t p = ClampToTwoBillion(SaturatingMul(c, DoubleToInt64(r)));
            if (p == kTwoBillion || p == -kTwoBillion) {
                left = double(p);
                r = 1.0;
            }
            return ClampToTwoBillion(DoubleToInt64(left * r));
        }
        // A quotient too large for int32 wraps instead of clamping: 2000000000 / 0.25 is
        // 8000000000 and is stored as -589934592.
        case 4: return Low32(DoubleToInt64(double(c) / (r == 0.0 ? 1.0 : r)));
        case 5: {
            // A divisor that truncates to 0 counts as 1.
            const int64_t d = DoubleToInt64(r == 0.0 ? 1.0 : r);
            return Low32(Remainder(c, d == 0 ? 1 : d));
        }
        // The comparison uses the untruncated r. A NaN keeps c here but gives 0 in operator 7,
        // because both comparisons are false.
        case 6: return double(c) < r ? Low32(DoubleToInt64(r)) : c;
        case 7: return double(c) <= r ? c : Low32(DoubleToInt64(r));
        case 8: return Low32(DoubleToInt64(std::fabs(r)));
        default: return std::nullopt;
    }
}

int32_t LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap keeps a long run of digits from overflowing int64 and still lies beyond int32,
        // so the final saturation gives the right limit.
        if (value > int64_t(1) << 32) value = int64_t(1) << 32;  // saturated below
    }
    return SaturateToInt32(negative ? -value : value);
}

}  // namespace vorn
