// What the decoder's openers and block decoders share.
#pragma once

#include <span>

#include "media/sound/decoder.h"

namespace vorn::sound_detail {

// Source access: all bounded by what the stream really holds.
int64_t SourceTell(const SoundSource& s);
int SourceSeek(const SoundSource& s, int64_t offset);
int SourceRead(const SoundSource& s, void* buffer, size_t bytes);  // bytes read
int64_t SourceSize(const SoundSource& s);  // keeps the position

// Bytes of the longest time a sound's milliseconds count, 2^31 - 1 ms (some
// 596 hours) of the format, in whole frames: a stream sound's length ends
// there.
int64_t MostTimedBytes(const WaveFormat& f);

int OpenPcmWaveDecoder(SoundDecoder* d);
int OpenAcmWaveDecoder(SoundDecoder* d);
int OpenMp3Decoder(SoundDecoder* d);
int OpenOggVorbisSound(SoundDecoder* d);

// Converted data: suggestion, both converters and the block sizes from
// sourceFormat and sourceData. blockNumerator / 3 scales the block.
int OpenConverters(SoundDecoder* d, int blockThirds);
int DecodeAcmBlock(SoundDecoder* d);  // 0, or -1 at the end of the data
int SeekAcmDecoder(SoundDecoder* d, int64_t target);
// Decodes blocks from where the decoder stands until output byte target is
// the next to come (atEnd when the data ends first).
int DecodeOnTo(SoundDecoder* d, int64_t target, int (*decodeBlock)(SoundDecoder*));
int DecodeFeedBlock(SoundDecoder* d);
int SeekFeedDecoder(SoundDecoder* d, int64_t target);
int DecodeOggVorbisBlock(SoundDecoder* d);
int SeekOggVorbis(SoundDecoder* d, int64_t sample);
int64_t GetOggVorbisSampleCount(const SoundDecoder* d);
// The most output samples `bytes` of the source could decode to.
int64_t MostOggVorbisFrames(const SoundDecoder* d, int64_t bytes);
void CloseOggVorbis(SoundDecoder* d);

}  // namespace vorn::sound_detail
