/*
 * Opens a sound by trying each format's opener on the stream, then hands out its PCM through one
 * block buffer. Reads copy from that buffer and call the decoder for the sound's kind when it runs
 * empty; outputPosition counts the bytes handed out, while blockOffset and blockValid mark what is
 * left in the block. Seeks either move the source and drop the block, or decode forward and
 * discard until the target lies in the block. Converted sounds keep a second converter parked
 * shortly before the loop restart, so that a jump back need not decode from the beginning. A
 * decoder has to be opened before it is read or seeked.
 */
#include "media/sound/decoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "media/sound/decoder_internal.h"

namespace vorn {

using namespace sound_detail;

namespace sound_detail {

int64_t SourceTell(const SoundSource& s) { return s.ops.tell(s.stream); }
int SourceSeek(const SoundSource& s, int64_t offset) { return s.ops.seek(s.stream, offset, 0) == 0 ? 0 : -1; }
int SourceRead(const SoundSource& s, void* buffer, size_t bytes) {
    return int(StreamReadBytes(s.ops, s.stream, buffer, bytes));
}
int64_t SourceSize(const SoundSource& s) {
    // Byte positions in a source are ints; only decoded positions pass 2^31.
    return std::clamp<int64_t>(StreamSize(s.ops, s.stream), 0, 0x7FFFFFFF);
}

int64_t MostTimedBytes(const WaveFormat& f) {
    // The floor of 1 keeps a zero blockAlign from dividing by zero.
    const int64_t align = std::max<int>(f.blockAlign, 1);
    // INT_MAX / 1000 is 2147483 whole seconds, and the division and product by align round down to
    // whole frames. At 176400 bytes per second and 4-byte frames this gives 378816001200, far past
    // 32 bits, hence the 64-bit product.
    return int64_t(f.avgBytesPerSec) * (INT_MAX / 1000) / align * align;
}

}  // namespace sound_detail

namespace {

void ClearConverted(SoundDecoder* d) {
    d->sourceFormat.clear();
    d->sourceFormat.shrink_to_fit();
    d->sourceData.clear();
    d->sourceData.shrink_to_fit();
    d->mainConverter.reset();
    d->loopConverter.reset();
    d->loopBlock.clear();
    d->loopBlock.shrink_to_fit();
}

void EmptyBlock(SoundDecoder* d) {
    d->blockValid = 0;
    d->blockOffset = 0;
}

// 0, or -1 at the end of the data.
int DecodeBlock(SoundDecoder* d) {
    d->blockOffset = 0;
    d->blockValid = 0;
    switch (d->kind) {
    case kDecoderPcmWave: {
        // The place comes from the stream itself, so a PCM seek has only to move the stream and
        // empty the block. Positions outside the data chunk end the sound, which keeps chunks
        // after the data from being played.
        const int64_t pos = SourceTell(d->source);
        const int64_t end = int64_t(d->dataStart) + d->dataSize;
        if (pos < d->dataStart || pos >= end) return -1;
        const int want = int(std::min<int64_t>(d->blockSize, end - pos));
        const int got = SourceRead(d->source, d->block.data(), size_t(want));
        if (got <= 0) return -1;
        d->blockValid = got;
        return 0;
    }
    case kDecoderAcm: return DecodeAcmBlock(d);
    case kDecoderFeed: return DecodeFeedBlock(d);
    default: return DecodeOggVorbisBlock(d);
    }
}

int (*const kOpeners[])(SoundDecoder*) = {OpenPcmWaveDecoder, OpenAcmWaveDecoder, OpenOggVorbisSound,
                                           OpenMp3Decoder};

}  // namespace

int OpenSoundDecoder(const SoundSource& source, SoundDecoder* d) {
    *d = SoundDecoder();
    d->source = source;
    d->loopTarget = 0;
    bool opened = false;
    for (auto opener : kOpeners) {
        // Each opener starts at the beginning of the stream, wherever the one before it stopped
        // reading. The first to return 0 wins, so the order of kOpeners decides.
        if (SourceSeek(d->source, 0) != 0) return -1;
        if (opener(d) == 0) {
            opened = true;
            break;
        }
    }
    // The opener must leave a positive blockSize, because the block is allocated from it just
    // below.
    if (!opened || d->blockSize <= 0) {
        CloseSoundDecoder(d);
        return -1;
    }
    d->block.assign(size_t(d->blockSize), 0);
    EmptyBlock(d);
    d->outputPosition = 0;
    d->atEnd = 0;
    d->isOpen = 1;
    return 0;
}

// Releases everything even when the decoder is not open, which lets a failed open use it for
// cleaning up; only the result, -1, tells the difference.
int CloseSoundDecoder(SoundDecoder* d) {
    const int wasOpen = d->isOpen;
    d->block.clear();
    d->block.shrink_to_fit();
    ClearConverted(d);
    CloseOggVorbis(d);
    d->feed.reset();
    d->isOpen = 0;
    return wasOpen ? 0 : -1;
}

int GetSoundDecoderFormat(const SoundDecoder* d, WaveFormat* format) {
    *format = d->outputFormat;
    return 0;
}

int64_t GetSoundDecoderLength(const SoundDecoder* d) {
    switch (d->kind) {
    case kDecoderPcmWave:
    case kDecoderFeed: return d->dataSize;
    case kDecoderAcm:
        // For MP3 the length follows from the counted samples; other converted data has
        // totalSamples at -1 and gets the converter's estimate, so it need not match the bytes
        // actually decoded.
        if (d->totalSamples >= 0) return int64_t(d->totalSamples) * d->outputFormat.blockAlign;
        return d->mainConverter ? int64_t(std::min<size_t>(d->mainConverter->EstimateOutput(size_t(d->dataSize)),
                                                           size_t(INT64_MAX / 2)))
                                : 0;
    default: return (GetOggVorbisSampleCount(d) + 44100) * d->outputFormat.blockAlign;
    }
}

const char* SoundDecoderKindName(const SoundDecoder& d) {
    switch (d.kind) {
    case kDecoderPcmWave: return "PCM WAVE";
    case kDecoderOggVorbis: return "Ogg Vorbis";
    case kDecoderFeed: return "fed PCM";
    // MP3 and compressed WAVE share one kind, and only totalSamples tells them apart.
    default: return d.totalSamples >= 0 ? "MP3" : "compressed WAVE";
    }
}

int ReadSoundDecoder(SoundDecoder* d, void* destination, int bytes) {
    if (!d->isOpen) return -1;
    if (d->atEnd || bytes <= 0) return 0;
    auto* out = static_cast<uint8_t*>(destination);
    int delivered = 0;
    while (delivered < bytes) {
        if (d->blockValid == 0) {
            // A block that decodes to nothing counts as the end too, otherwise this loop would
            // never finish. What was copied before is still reported, and later reads give 0 until
            // a seek clears atEnd.
            if (DecodeBlock(d) != 0 || d->blockValid == 0) {
                d->atEnd = 1;
                return delivered;
            }
        }
        const int n = std::min(bytes - delivered, d->blockValid);
        std::memcpy(out + delivered, d->block.data() + d->blockOffset, size_t(n));
        delivered += n;
        d->outputPosition += n;
        d->blockOffset += n;
        d->blockValid -= n;
    }
    return delivered;
}

int SeekSoundDecoder(SoundDecoder* d, int64_t sample) {
    // The upper bound keeps the byte position below from overflowing for frames of up to 8 bytes.
    if (!d->isOpen || sample < 0 || sample > INT64_MAX / 8) return -1;
    const int64_t t = sample * d->outputFormat.blockAlign;
    // A target less than 16 bytes away counts as reached: nothing moves and atEnd stays as it is.
    // With 4-byte frames that is up to 3 samples either way.
    if (t > d->outputPosition - 16 && t < d->outputPosition + 16) return 0;
    switch (d->kind) {
    case kDecoderPcmWave:
        // A target past the data puts the stream at its end, so the next read finds nothing: with
        // dataStart 44 and 1000 bytes of data, t = 1200 seeks to 1044.
        SourceSeek(d->source, int64_t(d->dataStart) + std::min(t, d->dataSize));
        d->outputPosition = t;
        EmptyBlock(d);
        break;
    case kDecoderAcm: SeekAcmDecoder(d, t); return 0;
    case kDecoderFeed: SeekFeedDecoder(d, t); return 0;
    default:
        SeekOggVorbis(d, sample);
        d->outputPosition = t;
        EmptyBlock(d);
        break;
    }
    // The seeks that decode their way there set atEnd themselves when they
    // ran out; every other seek clears it.
    d->atEnd = 0;
    return 0;
}

// ---- converted data ----

namespace sound_detail {

// Expects sourceFormat and sourceData to be filled already. Both converters read the same data but
// keep their own positions; on failure the data is released along with them.
int OpenConverters(SoundDecoder* d, int blockThirds) {
    WaveFormat pcm;
    d->sourceSize = int(d->sourceData.size());
    d->mainSourcePos = 0;
    d->loopSourcePos = 0;
    d->loopOutputPos = 0;
    if (acm::SuggestPcmFormat(d->sourceFormat, &pcm) != 0) {
        ClearConverted(d);
        return -1;
    }
    d->outputFormat = pcm;
    d->mainConverter = acm::OpenConverter(d->sourceFormat, pcm);
    d->loopConverter = acm::OpenConverter(d->sourceFormat, pcm);
    // The block length is given in thirds of a second: at 176400 bytes per second, blockThirds = 1
    // makes 58800 bytes.
    d->blockSize = int(int64_t(pcm.avgBytesPerSec) * blockThirds / 3);
    // One unit of input must fit in a block.
    if (!d->mainConverter || !d->loopConverter || d->mainConverter->OutputPerUnit() > size_t(d->blockSize)) {
        ClearConverted(d);
        return -1;
    }
    d->loopBlock.assign(size_t(d->blockSize), 0);
    return 0;
}

namespace {

// At most 2048 bytes of input, in whole units (one unit when a unit is larger).
size_t ChunkBytes(const acm::Converter& c, size_t left) {
    const size_t unit = std::max<size_t>(1, c.InputUnit());
    // A unit of 1000 gives 2000 bytes; a unit of 3000 makes the rounded value 0, so the maximum
    // picks one whole unit. The last chunk is whatever is left.
    const size_t chunk = std::max(unit, 2048 / unit * unit);
    return std::min(chunk, left);
}

}  // namespace

int DecodeAcmBlock(SoundDecoder* d) {
    // Keep the loop converter within 10240 bytes before the loop restart.
    if (d->loopTarget > 0 && d->loopOutputPos != d->loopTarget) {
        // A converter cannot step back, so one that is past the target starts over from the first
        // byte.
        if (d->loopOutputPos > d->loopTarget) {
            d->loopConverter->Reset();
            d->loopSourcePos = 0;
            d->loopOutputPos = 0;
        }
        // At most one chunk is converted per call, which spreads the work over playback. With
        // loopTarget at 100000 it stops advancing once loopOutputPos reaches 89760. The output in
        // loopBlock is thrown away; only the converter's state and position matter.
        if (d->loopTarget - 10240 > d->loopOutputPos && d->loopSourcePos < d->sourceSize) {
            const size_t n = ChunkBytes(*d->loopConverter, size_t(d->sourceSize - d->loopSourcePos));
            const size_t room = std::min<size_t>(d->loopBlock.size(), size_t(d->loopTarget - d->loopOutputPos));
            size_t used = 0, produced = 0;
            if (d->loopConverter->Convert(d->sourceData.data() + d->loopSourcePos, n, d->loopBlock.data(), room, &used,
                                          &produced) == 0) {
                d->loopSourcePos += int(used);
                d->loopOutputPos += int(produced);
            }
        }
    }
    // Converters that hold output back (MP3) may take input without giving
    // any yet; go on until something comes out or nothing moves.
    for (;;) {
        size_t used = 0, produced = 0;
        // With the input used up, Convert is still called with 0 bytes, so that output held back
        // can come out.
        const size_t n = d->mainSourcePos < d->sourceSize
                             ? ChunkBytes(*d->mainConverter, size_t(d->sourceSize - d->mainSourcePos))
                             : 0;
        const int r = d->mainConverter->Convert(d->sourceData.data() + d->mainSourcePos, n, d->block.data(),
                                                d->block.size(), &used, &produced);
        d->mainSourcePos += int(used);
        if (r != 0 || (used == 0 && produced == 0)) {
            d->mainSourcePos = d->sourceSize;
            return -1;
        }
        if (produced > 0) {
            d->blockValid = int(produced);
            return 0;
        }
    }
}

int SeekAcmDecoder(SoundDecoder* d, int64_t t) {
    d->atEnd = 0;
    if (t < d->outputPosition) {
        // With the loop converter at 90000, a seek back to 100000 decodes only 10000 bytes on from
        // there, while one to 50000 has to start from 0.
        if (t >= d->loopOutputPos) {
            // Continue from the loop converter, which stands nearer.
            std::swap(d->mainConverter, d->loopConverter);
            d->mainSourcePos = d->loopSourcePos;
            d->outputPosition = d->loopOutputPos;
            // The former main converter now serves the loop and begins again at 0; later block
            // decodes bring it up to the target.
            d->loopConverter->Reset();
            d->loopSourcePos = 0;
            d->loopOutputPos = 0;
        } else {
            d->mainConverter->Reset();
            d->mainSourcePos = 0;
            d->outputPosition = 0;
        }
        EmptyBlock(d);
    }
    return DecodeOnTo(d, t, DecodeAcmBlock);
}

// Requires t at or after outputPosition. From position 1000 with 400 bytes left and blocks of 400,
// t = 1900 drops the blocks at 1000 and 1400, then skips 100 bytes into the one at 1800, leaving
// 300. If the data runs out first, the position stays at the end reached and the result is still
// 0.
int DecodeOnTo(SoundDecoder* d, int64_t t, int (*decodeBlock)(SoundDecoder*)) {
    while (d->outputPosition + d->blockValid < t) {
        d->outputPosition += d->blockValid;
        if (decodeBlock(d) != 0) {
            d->blockValid = 0;
            d->blockOffset = 0;
            d->atEnd = 1;
            return 0;
        }
        // The block decoders called here directly need not reset the offset, which still points
        // into the block just dropped.
        d->blockOffset = 0;
    }
    const int skip = int(t - d->outputPosition);  // within the block
    d->blockOffset += skip;
    d->blockValid -= skip;
    d->outputPosition = t;
    return 0;
}

}  // namespace sound_detail

}  // namespace vorn
