// The setup header's part of a link's weight, and the sizes of what
// libvorbis 1.3.7 allocates for the records it reads, as measured.
#pragma once

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/vorbis/vorbis_weight.h"

namespace vorn::vorbis::detail {

// What the allocator adds to each block.
constexpr uint64_t kBlockBytes = 16;

// The link's decoder as the identification header states it.
struct LinkShape {
    int channels = 0;
    uint64_t shortBlock = 0, longBlock = 0;
};

// libvorbis's reading of a packet's bits after its type and "vorbis".
class HeaderBits {
  public:
    explicit HeaderBits(std::span<const uint8_t> bytes) {
        oggpack_readinit(&b_, const_cast<unsigned char*>(bytes.data()), long(bytes.size()));
    }
    long Read(int bits) { return oggpack_read(&b_, bits); }
    long BytesLeft() { return b_.storage - oggpack_bytes(&b_); }
    void Skip(uint64_t bits) {
        while (bits > 0) {
            const uint64_t step = std::min(bits, kStep);
            oggpack_adv(&b_, int(step));
            bits -= step;
        }
    }

  private:
    static constexpr uint64_t kStep = uint64_t{1} << 30;  // libogg counts bits in an int
    oggpack_buffer b_{};
};

// Adds the setup header's records, codebooks and lookups to `w`, as far
// as libvorbis would read the header.
void WeighSetup(HeaderBits& b, const LinkShape& shape, HeaderWeight* w);

}  // namespace vorn::vorbis::detail
