// The audio output that pulls frames from a Mixer. The real one is SDL2's
// audio callback (SDL's dummy driver serves headless runs); tests select the
// manual device, which has no output at all and mixes only when told to, so
// every cursor is deterministic.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"

namespace vorn::audio {

// What a device says of itself, as a DirectSound device's capabilities do.
struct DeviceCaps {
    int rate = 44100;  // of the output, which is 16-bit stereo
    int channels = 2;
    int bits = 16;
    std::string driver;
    // The rates the device itself plays at. Buffers of any rate the mixer
    // takes (kMinFrequency to kMaxFrequency) are converted to the output's
    // one rate, so the lowest and the highest are that rate.
    int minSecondaryRate = 44100;
    int maxSecondaryRate = 44100;
    // Buffers live in the process's memory: the device has none of its own.
    int64_t totalSoundMemory = 0;
    int64_t freeSoundMemory = 0;
    // Sample widths and channel counts of the output (primary) and of buffers.
    bool primary8 = false, primary16 = true, primaryMono = false, primaryStereo = true;
    bool secondary8 = true, secondary16 = true, secondaryMono = true, secondaryStereo = true;
};
// The caps of a device whose output is the mixer's.
DeviceCaps MixerDeviceCaps(const Mixer& mixer, std::string driver);

// An output the stand-in can play through: its driver and its name.
struct DeviceName {
    std::string module;
    std::string description;  // UTF-8
};

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual Mixer& GetMixer() = 0;
    virtual DeviceCaps Caps() const = 0;
    // The outputs of the driver in use, the one opened among them.
    virtual std::vector<DeviceName> Devices() const = 0;
};

// Mixes on demand: Advance(n) runs the mixer for n output frames and keeps
// what came out.
class ManualAudioDevice : public AudioDevice {
  public:
    explicit ManualAudioDevice(int rate = 44100) : mixer_(rate) {}
    Mixer& GetMixer() override { return mixer_; }
    DeviceCaps Caps() const override { return MixerDeviceCaps(mixer_, "manual"); }
    std::vector<DeviceName> Devices() const override { return {{"manual", "manual mixer (no output)"}}; }
    // The interleaved stereo frames of this step.
    const std::vector<int16_t>& Advance(int frames);
    const std::vector<int16_t>& LastOutput() const { return output_; }

  private:
    Mixer mixer_;
    std::vector<int16_t> output_;
};

// Null when SDL's audio cannot be opened.
std::unique_ptr<AudioDevice> OpenSdlAudioDevice(int rate = 44100);

// The device the library opens: the manual one while manual mode is on (the
// tests' choice, or VORN_AUDIO=manual in the environment), else SDL's.
void SetManualAudioMode(bool on);
bool ManualAudioMode();
std::unique_ptr<AudioDevice> OpenAudioDevice();

}  // namespace vorn::audio
