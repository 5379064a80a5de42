// The counts of an ISO/QuickTime file's tables, weighed against the bytes
// that hold them before FFmpeg's mov demuxer reads the file: it reserves
// what a sample table, a trun or a compressed header claims before it reads
// a byte of it, bounded by nothing the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vorn::video {

// The walk's own bounds, so that no file can make it slow: atoms nested
// deeper (FFmpeg gives up past 10 levels) are refused, and so is a
// compressed movie header that inflates to more. The atoms it reads are
// bounded by the bytes that hold them: an atom's header takes 8 bytes of the
// file or of a header it inflated, and one of those a scan finds may start 4
// bytes after another; more atoms than a quarter of those bytes are refused.
constexpr int kMaxAtomDepth = 16;
constexpr uint64_t kBytesPerAtom = 4;
constexpr size_t kMaxInflatedHeader = size_t{64} << 20;

// Reads the atoms of a file as the mov demuxer does, into every atom it
// reads tables from, and checks each count-driven table against its atom:
// its entries times their smallest size must fit in the atom's payload
// after the fields before them. Entries that own no bytes there (samples
// of a constant size, a trun without per-sample fields) must fit in the
// file's bytes. false with the reason in *reason when one does not, or when
// the atoms are nested too deeply or are more than their bytes could hold.
// Descriptor lengths are weighed alike: a decoder-specific descriptor in an
// esds must fit in its atom.
//
// What FFmpeg holds of a file that fits besides blocks of the file's size
// goes to *holds: its compressed movie headers inflated, and an index entry
// for every sample and chunk its tables claim.
struct MovHolds {
    uint64_t inflatedBytes = 0;
    uint64_t indexEntries = 0;
};
bool MovTablesFit(int fd, std::string* reason, MovHolds* holds = nullptr);
bool MovTablesFit(std::span<const uint8_t> file, std::string* reason, MovHolds* holds = nullptr);

}  // namespace vorn::video
