// Data-file scrambling. A span of a file is XORed with up to three byte
// streams of the C runtime generator, each seeded from one header byte, and a
// one-byte sum of the plain bytes in the header detects tampering and damage.
// The passes are their own inverse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "game/core/crt_random.h"

namespace vorn {

// Check modes of ScrambleFileData.
enum ScrambleCheckMode : int {
    kScrambleStoreSum = -3,  // writing: the sum of the plain span goes into the check byte, then the passes
    kScrambleNoCheck = 0,    // the passes only
    kScrambleVerify = 3,     // reading: the passes, then the sum must equal the check byte
};

// The XOR passes alone, over `span` with `generator`: pass i (for each of the
// first three seeds) reseeds it with seed i and XORs every first, second and
// fifth byte respectively with (rand() & 0xFF000) >> 12.
void ScramblePasses(CrtRandom& generator, std::span<uint8_t> span, std::span<const uint8_t> seeds);

// The 8-bit wrapping sum of the bytes.
uint8_t ByteSum(std::span<const uint8_t> bytes);

// True when there are seeds and every one is 0: such a file was never scrambled.
bool SeedsMarkPlainFile(std::span<const uint8_t> seeds);

// Scrambles or unscrambles buffer[start, end) with the shared generator and
// stores or checks the sum by `checkMode` (any value below 0 stores, above 0
// verifies). All-zero seeds (with at least one seed) do nothing at all. A
// verify that fails shows the tamper message naming `fileName` (CP932) in the
// error box and then ends the program with exit code 1. A span outside the
// buffer is cut to it. `checkByte` may be null only for kScrambleNoCheck.
void ScrambleFileData(std::string_view fileName, std::span<uint8_t> buffer, size_t start, size_t end,
                      std::span<const uint8_t> seeds, int checkMode, uint8_t* checkByte);

}  // namespace vorn
