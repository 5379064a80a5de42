// The sound buffer stand-in: circular PCM buffers with a play cursor, played
// once or looping, resampled and mixed into one 16-bit stereo output. The
// mixer knows no device; an AudioDevice (device.h) pulls mixed frames from
// it, either SDL's audio callback or a test advancing it by hand.
#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/rates.h"

namespace vorn::audio {

// Integer PCM: 8-bit unsigned or 16-bit signed little-endian, interleaved.
struct PcmFormat {
    int channels = 2;  // 1 or 2
    int rate = 44100;  // frames per second
    int bits = 16;     // 8 or 16
    int BlockAlign() const { return channels * bits / 8; }
    bool Valid() const;
};

constexpr int kStatusPlaying = 0x1;
constexpr int kStatusLooping = 0x4;
constexpr int kVolumeSilent = -10000;  // hundredths of a decibel

// One lock of a buffer region: the region comes back in two pieces when it
// runs past the buffer's end (the second starts at the buffer start).
struct LockedRegion {
    uint8_t* first = nullptr;
    int firstBytes = 0;
    uint8_t* second = nullptr;
    int secondBytes = 0;
};

// Sound made outside the mixer's buffers (the MIDI synthesizer), added to
// the output of every mixer that serves as the process's sound output.
class OutputSource {
  public:
    virtual ~OutputSource() = default;
    // Adds frames of interleaved stereo at rate to acc (16-bit scale).
    virtual void MixInto(int32_t* acc, int frames, int rate) = 0;
};
void AttachOutputSource(std::shared_ptr<OutputSource> source);
void DetachOutputSource(const OutputSource* source);

class Mixer {
  public:
    explicit Mixer(int outputRate = 44100);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int OutputRate() const { return outputRate_; }

    // Buffer ids are positive; every call answers -1 for an unknown id.
    // A new buffer is silent (zero for 16 bits, 0x80 for 8 bits); its size
    // is rounded down to whole frames and must hold at least one frame.
    int Create(const PcmFormat& format, int bytes);
    // Shares the source's memory; own cursor (at 0), volume and frequency.
    int Duplicate(int source);
    int Release(int id);

    int Play(int id, bool loop);
    int Stop(int id);  // the cursor stays where it stopped
    int Status(int id, int* status);
    int SetPosition(int id, int bytePosition);
    int GetPosition(int id, int* playCursor);
    int SetFrequency(int id, int hz);  // 0: the buffer's own rate
    int GetFrequency(int id, int* hz);
    int SetVolume(int id, int hundredthsDb);  // -10000 .. 0
    int GetVolume(int id, int* hundredthsDb);

    // Locks bytes from offset (both within the buffer); the pieces are a copy
    // that Unlock writes back, so the mixer never reads half-written data. One
    // lock per buffer at a time; Unlock takes the pieces Lock gave.
    int Lock(int id, int offset, int bytes, LockedRegion* region);
    int Unlock(int id, const LockedRegion& region);

    // Mixes frames of interleaved stereo into out (2 * frames samples),
    // advancing every playing buffer. Called by the device.
    void Mix(int16_t* out, int frames);

    int BufferCount();

    // Whether the attached output sources are mixed in too (the devices the
    // library opens as its output do).
    void SetMixesOutputSources(bool on) { mixesOutputSources_ = on; }

  private:
    struct Memory {
        std::vector<uint8_t> bytes;
        PcmFormat format;
    };
    struct Voice {
        std::shared_ptr<Memory> memory;
        uint64_t position = 0;  // frames, 32.32 fixed point
        int frequency = 0;      // 0: the recorded rate
        int volume = 0;
        int32_t gain = 65536;   // 16.16 of the volume
        bool playing = false;
        bool looping = false;
        bool locked = false;
        int lockOffset = 0;
        std::vector<uint8_t> staging;
    };

    Voice* Find(int id);
    void MixVoice(Voice& v, int32_t* acc, int frames);

    const int outputRate_;
    std::atomic<bool> mixesOutputSources_{false};
    std::mutex mutex_;
    std::map<int, Voice> voices_;
    int nextId_ = 1;
    std::vector<int32_t> accumulator_;
};

// 16.16 gain of an attenuation in hundredths of a decibel.
int32_t GainOfVolume(int hundredthsDb);
// The media library's volume scale (0 silent .. 255 full; the game hands
// it an entry's percent as it is) as hundredths of a decibel. Sampled sound
// and the MIDI synthesizer follow this one rule, so that music at one
// volume sounds alike in either.
int AttenuationOfScale(double volume);

}  // namespace vorn::audio
