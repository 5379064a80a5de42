#include "tests/support/sound/silent_vorbis.h"

#include <algorithm>
#include <vector>

#include "tests/support/sound/ogg_pages.h"
#include "tests/support/sound/vorbis_headers.h"

namespace vorn::test {

namespace {

// The identification header's byte of the exponents of its two block
// sizes, counted from its page's start: after the page header of 27 bytes
// and one lacing value, at 28 in the packet.
constexpr size_t kBlockSizesAt = 27 + 1 + 28;
constexpr int64_t kSamplesPerPacket = 4096;
// VorbisOfSetup's packets on a page.
constexpr int64_t kPacketsPerPage = 64;

}  // namespace

Bytes SilentVorbis(int channels, int rate, int64_t samples, int64_t statedSamples, int serial) {
    const int64_t stated = statedSamples < 0 ? samples : statedSamples;
    // The first packet only primes the window; each after it gives its
    // samples, the last cut to the length.
    const int64_t packets = (samples + kSamplesPerPacket - 1) / kSamplesPerPacket + 1;
    std::vector<OggPage> pages =
        OggPagesOf(VorbisOfSetup(VorbisSetup{}, channels, rate, int(packets), -1, serial));
    std::vector<Bytes> pieces;
    for (size_t i = 0; i < pages.size(); ++i) {
        Bytes page = pages[i].bytes;
        if (i == 0) page[kBlockSizesAt] = 0xDD;  // blocks of 2^13 both
        // Each page anew (its checksum too) at the position of its last
        // packet, never past the stated length, so the positions only grow.
        int64_t granule = pages[i].granule;
        if (i >= 3) {
            const int64_t last = std::min<int64_t>(int64_t(i - 2) * kPacketsPerPage, packets) - 1;
            granule = i + 1 == pages.size() ? stated : std::min(last * kSamplesPerPacket, stated);
        }
        pieces.push_back(WithGranule(page, granule));
    }
    return Joined(pieces);
}

}  // namespace vorn::test
