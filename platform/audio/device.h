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

struct DeviceCaps {
    int rate = 44100;
    int channels = 2;
    int bits = 16;
    std::string driver;
};

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual Mixer& GetMixer() = 0;
    virtual DeviceCaps Caps() const = 0;
};

// Mixes on demand: Advance(n) runs the mixer for n output frames and keeps
// what came out.
class ManualAudioDevice : public AudioDevice {
  public:
    explicit ManualAudioDevice(int rate = 44100) : mixer_(rate) {}
    Mixer& GetMixer() override { return mixer_; }
    DeviceCaps Caps() const override { return {mixer_.OutputRate(), 2, 16, "manual"}; }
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
