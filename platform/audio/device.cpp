/*
 * Chooses and opens the sound output and implements the device that mixes on demand. A mode set by
 * SetManualAudioMode outranks the VORN_AUDIO variable, which is read at each query until then.
 * OpenAudioDevice follows that choice and switches on the attached output sources in the new
 * device's mixer, so a device constructed directly mixes without them.
 */
#include "platform/audio/device.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace vorn::audio {

namespace {
std::atomic<int> gManualMode{-1};  // -1: not chosen, the environment decides
}

DeviceCaps MixerDeviceCaps(const Mixer& mixer, std::string driver) {
    DeviceCaps caps;
    caps.rate = caps.minSecondaryRate = caps.maxSecondaryRate = mixer.OutputRate();
    caps.driver = std::move(driver);
    return caps;
}

const std::vector<int16_t>& ManualAudioDevice::Advance(int frames) {
    // Zero or negative counts leave an empty result and move no cursor.
    output_.assign(frames > 0 ? size_t(frames) * 2 : 0, 0);
    if (frames > 0) mixer_.Mix(output_.data(), frames);
    return output_;
}

void SetManualAudioMode(bool on) { gManualMode = on ? 1 : 0; }

bool ManualAudioMode() {
    int mode = gManualMode;
    if (mode >= 0) return mode == 1;
    const char* env = std::getenv("VORN_AUDIO");
    return env && std::strcmp(env, "manual") == 0;
}

std::unique_ptr<AudioDevice> OpenAudioDevice() {
    std::unique_ptr<AudioDevice> device;
    if (ManualAudioMode()) device = std::make_unique<ManualAudioDevice>();
    else device = OpenSdlAudioDevice();
    // The process's sound output carries the synthesizer's sound too.
    if (device) device->GetMixer().SetMixesOutputSources(true);
    return device;
}

}  // namespace vorn::audio
