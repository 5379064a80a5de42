// Narrowing that stops at the target type's limits instead of wrapping:
// game data and event arguments may ask for any int32, and the map's
// arithmetic runs wider than the fields it stores into.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vorn {

template <class T>
constexpr T SaturateTo(int64_t v) {
    return static_cast<T>(
        std::clamp<int64_t>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// A double truncated toward zero; NaN counts as the minimum.
template <class T>
constexpr T SaturateTo(double v) {
    if (!(v > static_cast<double>(std::numeric_limits<T>::min())))
        return std::numeric_limits<T>::min();
    if (v >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

}  // namespace vorn
