// The arithmetic of the variable commands: saturation, the calculation and
// assignment operators in integer and real mode, and the number a text
// begins with. Every operation is defined for every input (no trap, no
// undefined conversion).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorn {

inline constexpr int32_t kTwoBillion = 2000000000;
inline constexpr int32_t kMillionLimit = 999999;

int32_t ClampToTwoBillion(int64_t v);
int32_t ClampToMillion(bool flag, int32_t v);
int32_t SaturateToInt32(int64_t v);
// Truncation toward zero, saturated beyond int64; NaN gives 0.
int64_t DoubleToInt64(double v);
// The low 32 bits.
inline int32_t Low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// A op B in integer mode; `random` is the next generator value, read only by
// operator 6. Operators 7 to 15 give 0.
int32_t IntegerCalculation(int op, int32_t a, int32_t b, uint32_t random);
// A op B in real mode.
double RealCalculation(int op, int32_t a, int32_t b);
// The value an assignment stores into a target holding `current`; none for
// operators 9 to 15.
std::optional<int32_t> IntegerAssignment(int op, int32_t current, int32_t r);
std::optional<int32_t> RealAssignment(int op, int32_t current, double r);

// The decimal number a text begins with (leading white space and a sign
// accepted), saturated at int32; 0 when there is none.
int32_t LeadingNumber(std::string_view text);

}  // namespace vorn
