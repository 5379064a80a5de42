// The compression-manager stand-in: a PCM format suggested for a compressed
// WAVE format, and converters from it into that PCM. MP3 goes through
// libmpg123; IMA and Microsoft ADPCM, A-law, mu-law, IEEE float and PCM
// wider than 16 bits are our own code. Other format tags are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vorn::acm {

enum FormatTag : uint16_t {
    kTagPcm = 0x0001,
    kTagMsAdpcm = 0x0002,
    kTagIeeeFloat = 0x0003,
    kTagALaw = 0x0006,
    kTagMuLaw = 0x0007,
    kTagImaAdpcm = 0x0011,
    kTagMpegLayer3 = 0x0055,
    kTagExtensible = 0xFFFE,
};

// The wave format record as stored in a "fmt " chunk (18 bytes with the
// extra size; the extra bytes follow it).
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};
constexpr size_t kWaveFormatBytes = 18;
// The largest source format record any converter reads (MS ADPCM with its
// coefficient table); at least the 30 bytes of an MPEG Layer-3 record.
constexpr size_t kMaxFormatBytes = 1048;

// Missing bytes read as 0.
WaveFormat ReadWaveFormat(std::span<const uint8_t> bytes);
void WriteWaveFormat(const WaveFormat& format, uint8_t out[kWaveFormatBytes]);

// The 16-bit PCM format of the same channels and rate for a source format
// record (fmt chunk bytes, extra bytes included): 0, or -1 when no
// converter takes it.
int SuggestPcmFormat(std::span<const uint8_t> source, WaveFormat* pcm);

class Converter {
  public:
    virtual ~Converter() = default;
    // Converts whole input units from src into dst as far as both allow;
    // *used and *produced say how far. An empty src drains output that the
    // converter still holds. 0, or -1 on a conversion error.
    virtual int Convert(const uint8_t* src, size_t srcBytes, uint8_t* dst, size_t dstBytes, size_t* used,
                        size_t* produced) = 0;
    // Back to the state of a fresh open.
    virtual void Reset() = 0;
    // The PCM bytes srcBytes of input decode to, as far as known.
    virtual size_t EstimateOutput(size_t srcBytes) const = 0;
    // Input bytes that convert as one piece (a block, a sample frame; 1 for
    // MP3), and the output bytes of one such piece (0 when not fixed).
    virtual size_t InputUnit() const = 0;
    virtual size_t OutputPerUnit() const = 0;
};

// Null when the pair is refused.
std::unique_ptr<Converter> OpenConverter(std::span<const uint8_t> source, const WaveFormat& pcm);

}  // namespace vorn::acm
