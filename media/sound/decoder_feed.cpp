// Feeds: PCM whose source decodes it itself, read a block at a time as the
// sound plays. A seek back starts the source over and reads on to the place.
#include <algorithm>
#include <climits>

#include "media/sound/decoder_internal.h"

namespace vorn {

namespace {

// A quarter of a second a block.
constexpr int kFeedBlocksPerSecond = 4;

}  // namespace

int OpenFeedDecoder(std::unique_ptr<PcmFeed> feed, SoundDecoder* d) {
    *d = SoundDecoder();
    if (!feed) return -1;
    const WaveFormat f = feed->Format();
    const int align = f.blockAlign;
    const int64_t rate = int64_t(f.samplesPerSec) * align;
    // The play buffer of six seconds counts its bytes in ints.
    if (f.formatTag != 1 || align <= 0 || f.samplesPerSec == 0 || f.avgBytesPerSec != rate || rate * 6 > INT_MAX) {
        return -1;
    }
    d->feed = std::move(feed);
    d->kind = kDecoderFeed;
    d->outputFormat = f;
    d->dataSize = sound_detail::MostTimedBytes(f);
    d->blockSize = std::max<int>(align, int(rate / kFeedBlocksPerSecond / align * align));
    d->block.assign(size_t(d->blockSize), 0);
    d->isOpen = 1;
    return 0;
}

namespace sound_detail {

int DecodeFeedBlock(SoundDecoder* d) {
    // Every byte before the block has been handed out.
    const int room = int(std::min<int64_t>(d->blockSize, d->dataSize - d->outputPosition));
    if (room <= 0) return -1;
    const int align = d->outputFormat.blockAlign;
    const int got = d->feed->Read(d->block.data(), room / align * align);
    if (got <= 0) return -1;
    d->blockValid = std::min(got, room) / align * align;
    return d->blockValid > 0 ? 0 : -1;
}

int SeekFeedDecoder(SoundDecoder* d, int64_t t) {
    d->atEnd = 0;
    if (t < d->outputPosition) {
        d->blockValid = 0;
        d->blockOffset = 0;
        d->outputPosition = 0;
        if (!d->feed->Rewind()) {
            d->atEnd = 1;
            return 0;
        }
    }
    return DecodeOnTo(d, std::min(t, d->dataSize), DecodeFeedBlock);
}

}  // namespace sound_detail

}  // namespace vorn
