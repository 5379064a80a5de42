/*
 * Packs bytes into literals and back-references marked by a key byte, and unpacks them again.
 * PackLz picks the key from the data, builds the whole block in memory and copies it out only if
 * it fits. The one-argument UnpackLz checks the header, and the two-argument one relies on that
 * check before decoding. For example, "ABCDABCD" packs with key 0 to a 12-byte header, four
 * literals and the codes 0, 5, 4, which is 19 bytes.
 */
#include "game/core/lz_pack.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace vorn {
namespace {

constexpr size_t kMaxDistance = 254;
constexpr size_t kMinMatch = 4;  // a match must be longer than 3 bytes

// The shifts fix the byte order as low byte first, whatever the host's own order is.
void PutUint32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

uint32_t GetUint32(std::span<const uint8_t> bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t(bytes[at + size_t(i)]) << (8 * i);
    return value;
}

// The byte value that occurs least often, the lowest one on a tie.
uint8_t LeastFrequentByte(std::span<const uint8_t> data) {
    std::array<size_t, 256> counts{};
    for (uint8_t b : data) ++counts[b];
    // A rare key keeps the doubling of literal key bytes cheap. Empty data leaves all counts at
    // zero and gives key 0.
    return uint8_t(std::min_element(counts.begin(), counts.end()) - counts.begin());
}

}  // namespace

size_t PackLz(std::span<const uint8_t> data, std::span<uint8_t> out) {
    constexpr size_t kMax32 = std::numeric_limits<uint32_t>::max();
    if (data.size() > kMax32) return 0;
    const uint8_t key = LeastFrequentByte(data);
    std::vector<uint8_t> block(kLzHeaderSize);
    size_t p = 0;
    while (p < data.size()) {
        size_t bestLength = 0, bestDistance = 0;
        for (size_t d = 1; d <= kMaxDistance && d <= p; ++d) {
            // A match reaches no further than its own distance.
            const size_t limit = std::min(d, data.size() - p);
            size_t length = 0;
            while (length < limit && data[p + length] == data[p - d + length]) ++length;
            // The strict comparison keeps the nearest distance among equally long matches.
            if (length > bestLength) {
                bestLength = length;
                bestDistance = d;
            }
        }
        // A reference takes three bytes, so only matches of four or more save space. The length is
        // at most the distance, hence at most 254, and fits its byte.
        if (bestLength >= kMinMatch) {
            block.push_back(key);
            // Skipping the key's value keeps a distance from reading as a doubled key. With key 5,
            // distance 4 stays 4 and 5 becomes 6; the largest, 254, still fits as 255.
            block.push_back(uint8_t(bestDistance >= key ? bestDistance + 1 : bestDistance));
            block.push_back(uint8_t(bestLength));
            p += bestLength;
            continue;
        }
        block.push_back(data[p]);
        if (data[p] == key) block.push_back(key);
        ++p;
    }
    if (block.size() > kMax32) return 0;
    PutUint32(block, 0, uint32_t(data.size()));
    PutUint32(block, 4, uint32_t(block.size()));
    PutUint32(block, 8, key);
    if (out.size() >= block.size()) std::memcpy(out.data(), block.data(), block.size());
    return block.size();
}

int64_t UnpackLz(std::span<const uint8_t> packed) {
    if (packed.size() < kLzHeaderSize) return -1;
    const uint32_t packedLength = GetUint32(packed, 4);
    // Bytes after packedLength are allowed, and the decoder does not read them.
    if (packedLength < kLzHeaderSize || packedLength > packed.size() || GetUint32(packed, 8) > 0xFF) return -1;
    return GetUint32(packed, 0);
}

int64_t UnpackLz(std::span<const uint8_t> packed, std::span<uint8_t> out) {
    if (UnpackLz(packed) < 0) return -1;
    const uint32_t unpacked = GetUint32(packed, 0);
    const uint32_t packedLength = GetUint32(packed, 4);
    if (out.size() < unpacked) return -1;
    const uint8_t key = uint8_t(GetUint32(packed, 8));
    size_t written = 0;
    size_t i = kLzHeaderSize;
    while (i < packedLength) {
        const uint8_t b = packed[i++];
        if (b != key) {
            if (written >= unpacked) return -1;
            out[written++] = b;
            continue;
        }
        if (i >= packedLength) return -1;
        const uint8_t second = packed[i++];
        if (second == key) {
            if (written >= unpacked) return -1;
            out[written++] = key;
            continue;
        }
        if (i >= packedLength) return -1;
        const size_t distance = second > key ? size_t(second) - 1 : second;
        const size_t length = packed[i++];
        // written never exceeds unpacked, so the subtraction cannot wrap, and the distance test
        // keeps the copy from reading before the start of out.
        if (distance == 0 || distance > written || length > unpacked - written) return -1;
        // Byte by byte: a copy may overlap the bytes it makes.
        for (size_t k = 0; k < length; ++k, ++written) out[written] = out[written - distance];
    }
    return written == unpacked ? int64_t(unpacked) : -1;
}

}  // namespace vorn
