// Ogg Vorbis files whose setup header is written field by field from the
// format's tables, apart from any encoder: codebooks of any size an encoder
// would never write, residues that share them, and the least else a header
// needs. The audio is silence: one-byte packets whose channels are all
// unused, each 128 samples of short blocks (of 256).
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/sound/sound_fixtures.h"

namespace vorn::test {

// A codebook of `entries` codewords of ordered lengths that fill the tree
// (unless told otherwise), each standing for `dimensions` values; lookup 0 holds no values, 1 a
// lattice of 1-bit values (as few bytes as the header can state).
struct VorbisCodebook {
    uint32_t entries = 2;
    uint32_t dimensions = 1;
    int lookup = 0;
    // Lengths that make no prefix code: one codeword past a full tree, or
    // a full tree's last codeword left out (entries of 3 or more).
    enum class Tree { kFull, kOverfull, kOpen } tree = Tree::kFull;
};

// Book 0 is the partition book of every residue.
struct VorbisSetup {
    std::vector<VorbisCodebook> books{VorbisCodebook{}};
    int residues = 1;
    int residuePartitions = 1;
};

// `count` codebooks of the size, lookup 1.
VorbisSetup LargeCodebooks(int count, uint32_t entries = 131071, uint32_t dimensions = 127);

struct VorbisHeaders {
    Bytes identification, comment, setup;
};
VorbisHeaders VorbisHeadersOf(const VorbisSetup& setup, int channels, int rate);

// A file of the headers, each on a page of its own, then `packets` packets
// on pages of 64; the last page states `lastGranule` when it is not -1.
Bytes VorbisOfSetup(const VorbisSetup& setup, int channels = 1, int rate = 44100, int packets = 200,
                    int64_t lastGranule = -1, int serial = 0x5e7);

}  // namespace vorn::test
