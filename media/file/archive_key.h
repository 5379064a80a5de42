// The archive key: twelve bytes derived from the game's key string, XORed
// over every byte of an archive file by its file position. The constant
// bytes below are ours; archives are readable only with the same values as
// the tool that wrote them, so the reader and tools/mkarc both take them from
// here and nowhere else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorn {

constexpr int kArcKeyBytes = 12;
using ArcKey = std::array<uint8_t, kArcKeyBytes>;

// Fills the key when no key string is set (before the transformation).
constexpr uint8_t kArcKeyFillByte = 0xC3;
// XORed into key bytes 2, 5, 9, 10 and 11 by the transformation.
constexpr uint8_t kArcKeyXorBytes[5] = {0x6B, 0x3D, 0xA7, 0x1E, 0xD4};
// Every byte of the retry key, which is used untransformed when the header
// does not decode with the key of the current setting.
constexpr uint8_t kArcKeyRetryByte = 0x96;
static_assert(kArcKeyRetryByte != kArcKeyFillByte);

// The key of a key string: NULL or an empty string fills it with the fill
// byte; up to 12 bytes repeat over the 12; a longer string gives its first
// 12. Then each byte goes through its own fixed transformation.
ArcKey ArcMakeKey(const char* keyString);
// All twelve bytes the retry byte.
ArcKey ArcRetryKey();

// XORs length bytes that stand at file position `position` with the key;
// the key index that follows the last byte.
int ArcKeyXor(size_t length, void* buffer, uint64_t position, const ArcKey& key);

}  // namespace vorn
