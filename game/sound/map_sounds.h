// The release of loaded sounds at a map change.
#pragma once

namespace vorn {

struct SoundChannels;

// Deletes every loaded BGM, BGS and SE that no longer plays; the current
// and fading BGM and BGS and the queued sound effects stay loaded.
void StopMapSounds(SoundChannels& channels);

}  // namespace vorn
