/*
 * Derives the twelve-byte archive key and applies it as a repeating XOR aligned to the file
 * position. XOR undoes itself, so one routine both enciphers and deciphers, and any stretch can be
 * processed alone if its true file position is given.
 */
#include "media/file/archive_key.h"

#include <cstring>

namespace vorn {
namespace {

// The cast drops bits shifted above the byte: 0x01 rotated by 3 gives 0x20.
constexpr uint8_t RotateRight(uint8_t v, int n) { return uint8_t((v >> n) | (v << (8 - n))); }
constexpr uint8_t SwapNibbles(uint8_t v) { return RotateRight(v, 4); }

}  // namespace

ArcKey ArcMakeKey(const char* keyString) {
    ArcKey key;
    // An empty string has nothing to repeat: it counts as none.
    size_t length = keyString ? std::strlen(keyString) : 0;
    for (int i = 0; i < kArcKeyBytes; ++i)
        key[i] = length == 0 ? kArcKeyFillByte : uint8_t(keyString[size_t(i) % length]);
    // Each step touches only its own byte, after the fill, so their order is free.
    key[0] = uint8_t(~key[0]);
    key[1] = SwapNibbles(key[1]);
    key[2] ^= kArcKeyXorBytes[0];
    key[3] = uint8_t(~SwapNibbles(key[3]));
    key[4] = uint8_t(~key[4]);
    key[5] ^= kArcKeyXorBytes[1];
    key[6] = uint8_t(~key[6]);
    key[7] = uint8_t(~RotateRight(key[7], 3));
    key[8] = RotateRight(key[8], 5);
    key[9] ^= kArcKeyXorBytes[2];
    key[10] = uint8_t(SwapNibbles(key[10]) ^ kArcKeyXorBytes[3]);
    key[11] ^= kArcKeyXorBytes[4];
    return key;
}

ArcKey ArcRetryKey() {
    ArcKey key;
    key.fill(kArcKeyRetryByte);
    return key;
}

int ArcKeyXor(size_t length, void* buffer, uint64_t position, const ArcKey& key) {
    auto* p = static_cast<uint8_t*>(buffer);
    // The key's phase comes from the position: at 30 the first byte takes key[6], and after 50
    // bytes the result is 8.
    const size_t start = size_t(position % kArcKeyBytes);
    // 48 bytes hold a whole number of key periods and of 8-byte words, so
    // the bulk runs word by word with one pattern.
    constexpr size_t kPeriod = 48;
    uint8_t pattern[kPeriod];
    for (size_t i = 0; i < kPeriod; ++i) pattern[i] = key[(start + i) % kArcKeyBytes];
    uint64_t words[kPeriod / 8];
    std::memcpy(words, pattern, kPeriod);
    size_t n = length;
    while (n >= kPeriod) {
        for (size_t w = 0; w < kPeriod / 8; ++w) {
            uint64_t v;
            // Copying through memcpy lets the buffer have any alignment.
            std::memcpy(&v, p + w * 8, 8);
            v ^= words[w];
            std::memcpy(p + w * 8, &v, 8);
        }
        p += kPeriod;
        n -= kPeriod;
    }
    // Whole periods leave the phase unchanged, so the tail, under 48 bytes, restarts at
    // pattern[0].
    for (size_t i = 0; i < n; ++i) p[i] ^= pattern[i];
    return int((start + length) % kArcKeyBytes);
}

}  // namespace vorn
