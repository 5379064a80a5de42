// The MIDI player: standard MIDI files registered under list numbers, played
// one at a time from a start time, rendered by FluidSynth with a General MIDI
// SoundFont and mixed into the process's sound output.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/midi/smf.h"

namespace vorn::midi {

// The SoundFont to load: VORN_SOUNDFONT when set (and then only it), else
// FluidSynth's default SoundFont, else a General MIDI SoundFont in the
// system's SoundFont folders. Empty when there is none.
std::string FindSoundFont();

class Player : public audio::OutputSource {
  public:
    // Null, with the reason, when no SoundFont is found or the synthesizer
    // cannot be made.
    static std::shared_ptr<Player> Create(std::string* why);
    ~Player() override;

    // Copies a standard MIDI file under listId; -1 when it is not one.
    int AddList(int listId, std::span<const uint8_t> smf);
    void DeleteList(int listId);
    void ClearLists();
    // Stops what plays and plays the list entry from milliseconds; option
    // bit 0 loops. -1 for an unknown entry.
    int Play(int option, int listId, int milliseconds);
    void Stop();
    void TogglePause();
    void Reset();
    // -2500 (silence) .. 0 (a 100 % entry): (percent - 100) * 25, played as
    // sampled sound of that percent is.
    void SetMasterVolume(int volume);
    // 0 the recorded tempo; +50 twice as fast, -100 half as fast.
    void SetTempoDepth(int depth);
    bool Playing();
    // Called once, on the thread that mixes the output, when a song played
    // without repeat has reached its end (never after Stop or a new Play).
    void SetEndNotice(std::function<void()> notice);

    void MixInto(int32_t* acc, int frames, int rate) override;

    struct Synth;

  private:
    Player() = default;
    void StopLocked();
    void MixLocked(int32_t* acc, int frames, int rate);

    std::mutex mutex_;
    std::unique_ptr<Synth> synth_;
    std::map<int, std::vector<uint8_t>> lists_;
    float gain_ = 1.0f;
    double tempo_ = 1.0;
    bool paused_ = false;
    bool looping_ = false;
    bool endNoticed_ = true;
    std::function<void()> endNotice_;
    std::vector<float> left_, right_;
};

// The tempo factor of a depth.
double TempoOfDepth(int depth);

}  // namespace vorn::midi
