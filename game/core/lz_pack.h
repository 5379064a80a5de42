// The game core's byte-oriented LZ packer and its unpacker. The runtime
// carries them but reads and writes nothing with them.
//
// A packed block is a 12-byte header (uint32 unpacked length, uint32 packed
// length with the header, uint32 key byte) and then the codes: any byte but
// the key stands for itself; key, key is one key byte; key, d, n copies n
// bytes from d bytes back (d is stored plus 1 when it is the key or above).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorn {

inline constexpr size_t kLzHeaderSize = 12;

// Packs `data`; the result is the packed length. The block is written into
// `out` when it is large enough, else only the length is found. 0 for data
// whose lengths do not fit the header's 32 bits.
size_t PackLz(std::span<const uint8_t> data, std::span<uint8_t> out = {});

// The unpacked length a packed block's header gives; -1 for a header that
// does not fit `packed`.
int64_t UnpackLz(std::span<const uint8_t> packed);
// Unpacks into `out`, which must hold the header's length; the result is
// that length, or -1 for a block that is damaged: a header that does not fit
// `packed`, a code cut off, a copy from before the start, or codes that make
// more or fewer bytes than the header says.
int64_t UnpackLz(std::span<const uint8_t> packed, std::span<uint8_t> out);

}  // namespace vorn
