// Integer arithmetic of the picture code over untrusted event values: 32-bit
// results wrap as the game's arithmetic does, divisions never by zero.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vorn::picture_math {

inline int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// a * b / c truncating toward zero; c below 1 counts as 1.
inline int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
    const __int128 q = static_cast<__int128>(a) * b / std::max<int64_t>(c, 1);
    const __int128 lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(std::clamp(q, lo, hi));
}

// target + (start - target) * remaining / max(total, 1), remaining at least 0.
inline int32_t Glide(int32_t target, int32_t start, int32_t remaining, int32_t total) {
    return Wrap(target + MulDiv(int64_t(start) - target, std::max(remaining, 0), total));
}

// A real value truncated toward zero into the int32 range.
inline int32_t Trunc(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// Percent channel offsets: (percent - 100) * 2.55 truncated, computed exactly.
inline int32_t PercentToOffset(int64_t percent) { return Wrap((percent - 100) * 255 / 100); }

// The three percent channels of a packed colour 0xRRGGBB.
inline std::array<int32_t, 3> PackedChannels(int32_t packed) {
    return {packed / 65536, (packed % 65536) / 256, packed % 256};
}

}  // namespace vorn::picture_math
