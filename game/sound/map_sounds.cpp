/*
 * Frees idle sounds by walking the handle maps of all three kinds, skipping whatever a channel or
 * the effect queue still refers to.
 */
#include "game/sound/map_sounds.h"

#include <algorithm>

#include "game/sound/sound_channels.h"
#include "game/sound/sound_entry.h"
#include "media/media.h"

namespace vorn {

void StopMapSounds(SoundChannels& channels) {
    for (int kind = kSoundBgm; kind <= kSoundSe; ++kind) {
        const int32_t rows = SoundEntryCount(kind);
        auto& handles = channels.entryHandles[size_t(kind)];
        for (auto& [id, handle] : handles) {
            // Handles of 0 (not loaded) and -1 (refused) have nothing to delete, and a refusal
            // stays on record.
            if (id < 0 || id >= rows || handle <= 0) continue;
            if (CheckSoundPlaying(handle) == 1) continue;
            // A channel still holding the handle would play a deleted sound.
            if (kind != kSoundSe && (handle == channels.currentHandle[size_t(kind)] ||
                                     handle == channels.fadingHandle[size_t(kind)]))
                continue;
            if (kind == kSoundSe) {
                const auto& queue = channels.seQueueHandles;
                if (std::find(queue.begin(), queue.end(), handle) != queue.end()) continue;
                auto& order = channels.seLoadOrder;
                // The load order and the count must follow the deletion, as TrimSoundEffects works
                // from both.
                order.erase(std::remove(order.begin(), order.end(), id), order.end());
                if (channels.loadedSeCount > 0) --channels.loadedSeCount;
            }
            DeleteSound(handle, 0);
            // LoadSoundEntry returns early on any handle but 0, so without this the entry could
            // not be loaded again.
            handle = 0;
        }
    }
}

}  // namespace vorn
