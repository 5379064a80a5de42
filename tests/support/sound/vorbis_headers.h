// Ogg Vorbis files whose setup header is written field by field from the
// format's tables, apart from any encoder: codebooks of any size an encoder
// would never write, residues that share them, and the least else a header
// needs. The audio is silence: one-byte packets whose channels are all
// unused, each half a short block of samples (128 of the usual 256).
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

// Book 0 is the partition book of every residue. Each floor is of type 1
// without partitions, each mapping of one submap with floor 0 and residue 0,
// each mode of short blocks with mapping 0: records libvorbis keeps at their
// full size, stated in a few bits each.
struct VorbisSetup {
    std::vector<VorbisCodebook> books{VorbisCodebook{}};
    int residues = 1;
    int residuePartitions = 1;
    int floors = 1;
    int mappings = 1;
    int modes = 1;
    // The identification header's block sizes, as powers of two (6 to 13).
    int shortBlockBits = 8, longBlockBits = 8;
    // Comments of the comment header after its vendor, each of this many bytes.
    int comments = 0;
    int commentBytes = 0;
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
