// The game core's sound seam, answered by the run's sound channels, and the
// title restart of the channels.
#include <algorithm>
#include <memory>

#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/sound/sound_channels.h"
#include "media/media.h"

namespace vorn {
namespace {

// Holds no state of its own: each call asks GameSoundChannels again, so the service stays right
// after a restart. Only kinds 0 and 1 have a stored volume, speed and handle here; for other kinds
// the queries of these answer a neutral value and the setters do nothing.
class ChannelSoundServices final : public SoundServices {
public:
    int32_t CurrentVolume(int kind) const override { return Ch(kind) < 0 ? 0 : S().volume[size_t(kind)]; }
    void StartVolumeChange(int kind, int32_t volume) override { S().StartVolumeChange(kind, volume); }
    int32_t PlayingEntryVolume(int kind) const override {
        if (Ch(kind) < 0) return 100;
        // An id below 0 means that nothing is current, and the answer is then 100.
        const int32_t id = kind == 0 ? MainInterpreter().currentBgm : MainInterpreter().currentBgs;
        return id < 0 ? 100 : S().EntryVolume(kind, id);
    }
    int32_t CurrentSpeed(int kind) const override { return Ch(kind) < 0 ? 100 : S().speed[size_t(kind)]; }
    void StoreSpeed(int kind, int32_t percent) override {
        if (Ch(kind) >= 0) S().speed[size_t(kind)] = percent;
    }
    bool CurrentBgmIsMidi() const override { return S().bgmIsMidi != 0; }
    void SetMidiTempo(int32_t depth) override { S().SetMidiTempo(depth); }
    int32_t LoadedFrequency(int kind) const override {
        // Handle 0 means no sound is loaded. A negative frequency from the media call also becomes
        // 0, so callers see one value for unknown.
        if (Ch(kind) < 0 || S().currentHandle[size_t(kind)] == 0) return 0;
        return std::max(GetSoundFrequency(S().currentHandle[size_t(kind)]), 0);
    }
    void SetFrequency(int kind, int32_t hz) override {
        if (Ch(kind) >= 0 && S().currentHandle[size_t(kind)] != 0) SetSoundFrequency(hz, S().currentHandle[size_t(kind)]);
    }
    void PlayGameSound(int kind, int32_t id, int32_t fade, int32_t start) override {
        S().PlayGameSound({kind, id, fade, start});
    }
    void LoadSoundEntry(int kind, int32_t id) override { S().LoadSoundEntry(kind, id); }
    bool UnloadSoundEntry(int kind, int32_t id) override { return S().UnloadSoundEntry(kind, id); }
    void UpdateSoundChannels() override { S().UpdateSoundChannels(); }
    // The qualified name is needed: without it the call would find this member and recurse
    // forever.
    void RestartSoundChannels() override { vorn::RestartSoundChannels(); }
    int32_t CountLoadedSounds() const override { return S().CountLoadedSounds(); }
    int32_t CurrentBgmFlagValue(int kind) const override { return S().GetCurrentBgmFlagValue(kind); }
    // A MIDI BGM has no sound handle and answers 0.
    int32_t CurrentSoundTime(int kind) const override {
        return Ch(kind) < 0 || S().currentHandle[size_t(kind)] == 0
                   ? 0
                   : std::max(GetSoundCurrentTime(S().currentHandle[size_t(kind)]), 0);
    }
    int32_t SoundTotalTime(int kind) const override {
        return Ch(kind) < 0 || S().currentHandle[size_t(kind)] == 0
                   ? 0
                   : std::max(GetSoundTotalTime(S().currentHandle[size_t(kind)]), 0);
    }

private:
    static SoundChannels& S() { return GameSoundChannels(); }
    // Folds every kind without a channel to -1, so one test guards each array index.
    static int Ch(int kind) { return kind == 0 || kind == 1 ? kind : -1; }
};

}  // namespace

void RestartSoundChannels() {
    SoundChannels& s = GameSoundChannels();
    for (int kind = 0; kind < 3; ++kind) s.PlayGameSound({kind, -1, 0, 0});
    // The updates let a short fade run out before the sounds are deleted. With FramesPerTick at 1,
    // a counter of 2 needs all three: it is handled at 2, at 1 and at 0, where the fading sound is
    // released.
    for (int i = 0; i < 3; ++i) s.UpdateSoundChannels();
    DeleteAllSounds(0);
    // Replacing the state right after the deletion keeps old handles from reaching the next
    // update. The assignment goes through the reference, so the object that GameSoundChannels
    // returns stays the same one.
    s = SoundChannels();
    s.UpdateSoundChannels();
}

void InstallGameSound() { Services().sound = std::make_unique<ChannelSoundServices>(); }

}  // namespace vorn
