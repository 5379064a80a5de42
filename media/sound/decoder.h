// The sound decoder: one interface over every sound source the library
// plays (RIFF/WAVE with PCM data, WAVE of other format tags and MP3 through
// the converters of platform/acm, Ogg Vorbis through vorbisfile), read
// through StreamOps. Results 0 / -1 unless said otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/file/stream.h"
#include "platform/acm/acm.h"

namespace vorn {

using WaveFormat = acm::WaveFormat;

enum SoundDecoderKind { kDecoderPcmWave = 0, kDecoderAcm = 1, kDecoderOggVorbis = 2, kDecoderFeed = 3 };

// PCM that its source decodes itself as it is read (a movie's sound track,
// say), handed on by a decoder of its own kind as the sound plays.
class PcmFeed {
public:
    virtual ~PcmFeed() = default;
    // Its samples' format: PCM.
    virtual WaveFormat Format() const = 0;
    // Up to bytes bytes of whole sample frames into out: the number given,
    // fewer only at the end of the data, then 0.
    virtual int Read(uint8_t* out, int bytes) = 0;
    // Back to the first sample; false when the source cannot go back.
    virtual bool Rewind() = 0;
};

// The stream operations and the stream they work on; the stream stays the
// caller's.
struct SoundSource {
    StreamOps ops{};
    StreamHandle stream = 0;
};

struct OggState;
struct OggStateDeleter {
    void operator()(OggState* state) const;
};

struct SoundDecoder {
    int isOpen = 0;
    int atEnd = 0;
    int kind = 0;
    SoundSource source;
    int fmtPosition = 0, fmtSize = 0;
    int dataStart = 0;
    int64_t dataSize = 0;
    WaveFormat outputFormat{};
    // Converted data (compressed WAVE, MP3).
    std::vector<uint8_t> sourceFormat;
    std::unique_ptr<acm::Converter> mainConverter, loopConverter;
    std::vector<uint8_t> sourceData;
    int sourceSize = 0;
    int mainSourcePos = 0;
    int totalSamples = -1;  // MP3: the frames' sum
    int loopSourcePos = 0, loopOutputPos = 0;
    std::vector<uint8_t> loopBlock;
    // Ogg Vorbis.
    std::unique_ptr<OggState, OggStateDeleter> ogg;
    // A feed, whose length is unknown until its end: dataSize stands for it.
    std::unique_ptr<PcmFeed> feed;
    int oggBytesPerSample = 2;
    // Decoded PCM not yet handed out.
    std::vector<uint8_t> block;
    int blockSize = 0;
    int blockValid = 0;
    int blockOffset = 0;
    // Output bytes: a fed sound's pass 2^31.
    int64_t outputPosition = 0;
    int64_t loopTarget = 0;
};

int OpenSoundDecoder(const SoundSource& source, SoundDecoder* decoder);
// A decoder that reads the feed (and owns it). Its length, unknown until
// the feed ends, is stated as the longest time a sound's millisecond times
// count, 2^31 - 1 ms (some 596 hours): the feed ends there at the latest.
int OpenFeedDecoder(std::unique_ptr<PcmFeed> feed, SoundDecoder* decoder);
int CloseSoundDecoder(SoundDecoder* decoder);
int GetSoundDecoderFormat(const SoundDecoder* decoder, WaveFormat* format);
// Decoded length in bytes (Ogg Vorbis: 44100 samples more than the stream).
int64_t GetSoundDecoderLength(const SoundDecoder* decoder);
// To a sample of the output; past 2^31 bytes for a feed only.
int SeekSoundDecoder(SoundDecoder* decoder, int64_t sample);
// Bytes delivered: fewer at the end of the data, then 0 until a seek; -1
// when not open.
int ReadSoundDecoder(SoundDecoder* decoder, void* destination, int bytes);
// The whole sound from its start: data gets exactly the bytes obtained.
int DecodeWholeSound(SoundDecoder* decoder, WaveFormat* format, std::vector<uint8_t>* data);

// A RIFF/WAVE file image of formatSize format bytes and the PCM.
int BuildWaveFileImage(std::vector<uint8_t>* image, const void* format, int formatSize, const void* pcm,
                       int pcmSize);
// The whole file through the installed file table (archives too), or the
// whole stream: one larger than fs::kWholeFileCap is refused before it is
// read, leaving the cap as the load's refusal (-1).
int ReadWholeSoundFile(const char* path, std::vector<uint8_t>* data);
int ReadWholeStream(const SoundSource& source, std::vector<uint8_t>* data);

// One MPEG audio frame header.
struct MpegAudioHeader {
    int mpeg1 = 0;
    int layer = 0;  // 0 Layer I, 1 Layer II, 2 Layer III
    int bitrate = 0;  // kbps
    int rate = 0;
    int padding = 0;
    int channels = 0;
    int frameBytes = 0;
    int samples = 0;
};
// 0, or -1 when the four bytes are no header we can step over.
int ParseMpegAudioHeader(const uint8_t* h, MpegAudioHeader* header);

}  // namespace vorn
