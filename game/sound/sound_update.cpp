// One frame of the sound channels: the BGM and BGS fades, the MIDI volume and
// tempo, and the sound-effect queue.
#include <algorithm>
#include <cmath>

#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/sound/midi_library.h"
#include "game/sound/sound_channels.h"
#include "game/sound/sound_entry.h"
#include "media/media.h"

namespace vorn {
namespace {

// a x b / c in floating point, truncated toward zero and held in range.
int32_t Scale(int64_t a, int64_t b, int64_t c) {
    // Without this test 0 / 0 would give NaN, which clamp lets through and which has no valid
    // conversion to int32_t.
    if (c == 0) return 0;
    const double v = std::trunc(double(a) * double(b) / double(c));
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// The MIDI master volume of a fade-out: full at c = T, silent at c = 0.
int32_t MidiFadeOutVolume(int32_t fadingVolume, int32_t c, int32_t t) {
    // Volume 100 maps to 0 and each step below it to -25, with up to 2500 more taken off as the
    // fade runs. Volume 80 at c = 5 of t = 10 gives -500 - 1250 = -1750.
    const int64_t v = (int64_t(fadingVolume) - 100) * 25 - int64_t(Scale(int64_t(t) - c, 2500, t));
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A positive count stops at 0 before it becomes -1, so the final step of a fade is handled by one
// update of its own. With FramesPerTick at 2, a count of 3 goes 1, 0, -1.
int32_t StepCounter(int32_t c) {
    if (c <= 0) return -1;
    return std::max(c - FramesPerTick, 0);
}

}  // namespace

void SoundChannels::UpdateSoundChannels() {
    UpdateBgm();
    UpdateBgs();
    UpdateSeQueue();
}

void SoundChannels::UpdateBgm() {
    // The delayed tempo runs on its own count, fade or not, so a short fade
    // never drops the entry's speed.
    if (bgmIsMidi && midiTempoCountdown >= 0) {
        // The decrement comes before the test: a countdown of 3 fires on the third update, and 0
        // or 1 fires on this one. -1 marks it as idle.
        if (--midiTempoCountdown <= 0) {
            midiTempoCountdown = -1;
            CallGGSTempoDepth(MidiTempoDepth(speed[0]));
        }
    }
    int32_t& c = fadeCounter[0];
    if (c == -1) return;
    const int32_t t = std::max(fadeTotal[0], 1);
    const bool stopping = MainInterpreter().currentBgm == -1;
    // The master volume call takes no handle, so the old and the new song share one level. When
    // one MIDI song follows another, this branch is skipped and the fade-in below sets the level
    // alone.
    if (fadingBgmIsMidi && (stopping || !bgmIsMidi)) {
        CallGGSMasterVolume(MidiFadeOutVolume(fadingVolume[0], c, t));
        if (c <= 0) {
            CallGGSStop();
            fadingBgmIsMidi = 0;
        }
    } else if (fadingHandle[0] != 0) {
        SetSoundVolume(Scale(fadingVolume[0], c, t), fadingHandle[0]);
        if (c <= 0) {
            ReleaseChannelSound(kSoundBgm, fadingHandle[0]);
            fadingHandle[0] = 0;
        }
    }
    if (!stopping) {
        // A new sound rises from silence: volume 80 with t = 10 and c = 4 gives 48, and c = 0
        // gives the full 80.
        int32_t v = Scale(volume[0], int64_t(t) - c, t);
        // A glide starts from the old volume instead: from 100 to 60, halfway through, it gives
        // 100 - 20 = 80.
        if (volumeGlide[0]) v = previousVolume[0] + Scale(int64_t(volume[0]) - previousVolume[0], int64_t(t) - c, t);
        if (bgmIsMidi)
            CallGGSMasterVolume(int32_t(std::clamp<int64_t>((int64_t(v) - 100) * 25, INT32_MIN, INT32_MAX)));
        else if (currentHandle[0] != 0)
            SetSoundVolume(v, currentHandle[0]);
    }
    // c refers to the stored counter, so this saves the step. The glide flag is dropped once the
    // count ends, or the next fade-in would start from a stale volume.
    c = StepCounter(c);
    if (c == -1) volumeGlide[0] = 0;
}

// Follows the same fade steps as UpdateBgm without the MIDI cases; a current handle of 0 is what
// skips the fade-in here.
void SoundChannels::UpdateBgs() {
    int32_t& c = fadeCounter[1];
    if (c == -1) return;
    const int32_t t = std::max(fadeTotal[1], 1);
    if (fadingHandle[1] != 0) {
        SetSoundVolume(Scale(fadingVolume[1], c, t), fadingHandle[1]);
        if (c <= 0) {
            ReleaseChannelSound(kSoundBgs, fadingHandle[1]);
            fadingHandle[1] = 0;
        }
    }
    if (currentHandle[1] != 0) {
        int32_t v = Scale(volume[1], int64_t(t) - c, t);
        if (volumeGlide[1]) v = previousVolume[1] + Scale(int64_t(volume[1]) - previousVolume[1], int64_t(t) - c, t);
        SetSoundVolume(v, currentHandle[1]);
    }
    c = StepCounter(c);
    if (c == -1) volumeGlide[1] = 0;
}

// The three vectors are parallel, one index per queued play, and must shrink together.
void SoundChannels::EraseSe(size_t i) {
    seQueueHandles.erase(seQueueHandles.begin() + ptrdiff_t(i));
    seQueueDelays.erase(seQueueDelays.begin() + ptrdiff_t(i));
    seQueueValues.erase(seQueueValues.begin() + ptrdiff_t(i));
}

// A positive delay is still waiting, 0 starts the sound now, and a negative one marks a started
// sound that is polled until it ends. After an erase the index stays put, because the next entry
// has moved into its place.
void SoundChannels::UpdateSeQueue() {
    size_t i = 0;
    while (i < seQueueHandles.size()) {
        const int32_t handle = seQueueHandles[i];
        const int32_t delay = seQueueDelays[i];
        if (delay == 0) {
            // A due handle of -1 stops every effect and drops the whole queue, later entries
            // included. The sounds stay loaded, and the loop must end because its index no longer
            // fits.
            if (handle == -1) {
                seQueueHandles.clear();
                seQueueDelays.clear();
                seQueueValues.clear();
                for (const auto& [id, h] : entryHandles[kSoundSe])
                    if (h > 0) StopSound(h);
                return;
            }
            PlaySoundHandle(handle, 1, 1);
            // Such an entry is forgotten once started, so its end does not release the sound.
            // Others fall through to StepCounter, which turns delay 0 into -1 and starts the
            // polling.
            if (seQueueValues[i] <= 0) {
                EraseSe(i);
                continue;
            }
        } else if (delay < 0 && CheckSoundPlaying(handle) != 1) {
            EraseSe(i);
            // Another queued play of the same entry keeps its sound.
            if (!SeQueued(handle)) ReleaseChannelSound(kSoundSe, handle);
            continue;
        }
        seQueueDelays[i] = StepCounter(delay);
        ++i;
    }
}

void SoundChannels::StartVolumeChange(int ch, int32_t newVolume) {
    if (ch < 0 || ch > 1) return;
    fadeCounter[size_t(ch)] = fadeTotal[size_t(ch)] = 2;
    // The old volume has to be saved before it is overwritten, as the glide starts from it. With
    // FramesPerTick at 1, going from 100 to 60 sets 100, 80 and 60 over three updates.
    previousVolume[size_t(ch)] = volume[size_t(ch)];
    volume[size_t(ch)] = newVolume;
    volumeGlide[size_t(ch)] = 1;
}

void SoundChannels::SetMidiTempo(int32_t depth) {
    // Drops a delayed tempo still counting down, which would otherwise overwrite this depth a few
    // updates later.
    midiTempoCountdown = -1;
    CallGGSTempoDepth(depth);
}

}  // namespace vorn
