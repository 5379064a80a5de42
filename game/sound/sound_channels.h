// The game's sound channels: one current BGM and one current BGS with
// cross-fades, a queue of sound effects, and the per-frame fades. Entries are
// the rows of system database types 1 (BGM), 2 (BGS) and 3 (SE); a MIDI BGM
// plays through the MIDI player binding, everything else through sound
// handles of the media library.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vorn {

inline constexpr int kSoundBgm = 0;
inline constexpr int kSoundBgs = 1;
inline constexpr int kSoundSe = 2;

struct SoundRequest {
    int kind = kSoundBgm;  // 0 BGM, 1 BGS, 2 SE
    int32_t id = -1;       // entry row; -1 or 0xFFFF stop
    int32_t fade = 0;      // cross-fade frames (BGM, BGS), delay frames (SE)
    int32_t start = 0;     // start position in milliseconds
};

// Sound effects kept loaded at most; older idle ones are unloaded past it.
inline constexpr int kMaxLoadedSoundEffects = 30;

struct SoundChannels {
    // Entry id -> sound handle: 0 not loaded, -1 refused (an MP3 file).
    std::array<std::map<int32_t, int32_t>, 3> entryHandles;
    std::array<int32_t, 2> fadingHandle{0, 0};
    std::array<int32_t, 2> currentHandle{0, 0};
    std::array<int32_t, 2> fadeCounter{-1, -1};  // -1 no fade running
    std::array<int32_t, 2> fadeTotal{-1, -1};
    std::array<int32_t, 2> volume{100, 100};
    std::array<int32_t, 2> speed{100, 100};
    std::array<int32_t, 2> previousVolume{0, 0};
    std::array<int32_t, 2> fadingVolume{0, 0};
    // 1 while the fade is a volume change through the system variables: the
    // current sound glides from previousVolume instead of rising from 0.
    std::array<uint8_t, 2> volumeGlide{0, 0};
    // Pending and playing effects: handle (-1 stop all), frames until
    // playing (-1 started), the entry's column 3.
    std::vector<int32_t> seQueueHandles, seQueueDelays, seQueueValues;
    std::vector<int32_t> bgmMidiFlags;  // 1 registered MIDI, 0 not MIDI, -1 missing
    uint8_t bgmIsMidi = 0;
    uint8_t fadingBgmIsMidi = 0;
    int32_t loadedSeCount = 0;
    uint8_t listsPrepared = 0;
    int32_t midiTempoCountdown = -1;
    std::array<std::vector<int32_t>, 2> isOggEntry;
    // Sound-effect ids in the order they were loaded, oldest first.
    std::vector<int32_t> seLoadOrder;

    void PlayGameSound(SoundRequest request);
    void UpdateSoundChannels();
    void LoadSoundEntry(int kind, int32_t id);
    bool UnloadSoundEntry(int kind, int32_t id);
    void ReleaseChannelSound(int kind, int32_t handle);
    void PrepareSoundLists();
    int32_t CountLoadedSounds() const;
    int32_t GetCurrentBgmFlagValue(int channel) const;

    // The handle of an entry; 0 when not loaded.
    int32_t EntryHandle(int kind, int32_t id) const;
    // Volume percent (column 1, 0 -> 100) of an entry; 100 for a bad id.
    int32_t EntryVolume(int kind, int32_t id) const;
    // A volume change through the system variables: glides over two frames.
    void StartVolumeChange(int channel, int32_t newVolume);
    // Cancels a pending delayed tempo change and sets the MIDI tempo.
    void SetMidiTempo(int32_t depth);

private:
    void PlayBgm(const SoundRequest& r);
    void PlayBgs(const SoundRequest& r);
    void PlaySe(const SoundRequest& r);
    void StartWave(int channel, int32_t id, int32_t handle, int32_t fade, int32_t start);
    void FadeOutCurrent(int channel, int32_t fade);
    void UpdateBgm();
    void UpdateBgs();
    void UpdateSeQueue();
    void EraseSe(size_t index);
    void TrimSoundEffects(int32_t keepId);
    bool SeQueued(int32_t handle) const;
};

// The run's one manager.
SoundChannels& GameSoundChannels();

// The title restart: stops all channels at once, deletes every sound, puts
// a fresh manager in place and runs one update.
void RestartSoundChannels();

// The SoundServices seam of the game core, answered by the run's manager.
void InstallGameSound();

// Whether the row's file name (column 0) ends in the extension: ".ogg" or
// ".mid" in either case within its last five characters.
bool NameEndsWith(const std::string& name, const char* lower, const char* upper);

// Frames of a fade: a negative fade counts as 0; one frame more than asked.
int32_t FadeFrames(int32_t fade);

}  // namespace vorn
