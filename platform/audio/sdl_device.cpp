// SDL2's audio output: the callback runs on SDL's audio thread and mixes
// under the mixer's own lock, which every buffer call also takes.
#include <SDL.h>

#include "platform/audio/device.h"

namespace vorn::audio {

namespace {

class SdlAudioDevice : public AudioDevice {
  public:
    explicit SdlAudioDevice(int rate) : mixer_(rate) {}
    ~SdlAudioDevice() override {
        if (id_) SDL_CloseAudioDevice(id_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    Mixer& GetMixer() override { return mixer_; }
    DeviceCaps Caps() const override { return caps_; }
    std::vector<DeviceName> Devices() const override {
        std::vector<DeviceName> names;
        const int count = SDL_GetNumAudioDevices(0);
        for (int i = 0; i < count; ++i) {
            const char* name = SDL_GetAudioDeviceName(i, 0);
            names.push_back({caps_.driver, name ? name : ""});
        }
        return names;
    }

    // The mixer's rate is the one asked for, so SDL converts when the
    // hardware runs at another.
    bool Open() {
        SDL_AudioSpec want{}, have{};
        want.freq = mixer_.OutputRate();
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &Callback;
        want.userdata = this;
        id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id_ == 0) return false;
        const char* driver = SDL_GetCurrentAudioDriver();
        caps_ = MixerDeviceCaps(mixer_, driver ? driver : "");
        SDL_PauseAudioDevice(id_, 0);
        return true;
    }

  private:
    static void Callback(void* self, Uint8* stream, int len) {
        static_cast<SdlAudioDevice*>(self)->mixer_.Mix(reinterpret_cast<int16_t*>(stream), len / 4);
    }

    SDL_AudioDeviceID id_ = 0;
    Mixer mixer_;
    DeviceCaps caps_;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenSdlAudioDevice(int rate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    auto device = std::make_unique<SdlAudioDevice>(rate);
    if (!device->Open()) return nullptr;  // the destructor quits the subsystem
    return device;
}

}  // namespace vorn::audio
