// The public entries of sound handles (see media/system/entries.h for how
// an entry runs).
#pragma once

namespace vorn {

// How the next sounds are loaded: 0 decoded whole, 2 streamed from the file
// bytes in memory, 3 streamed from the source. -1 outside 0..3.
int SetCreateSoundType(int type);
// The sound's samples per second; -1 for a bad handle or without sound.
int GetSoundFrequency(int handle);
// The sound's length in milliseconds, truncated; -1 for a bad handle.
int GetSoundTotalTime(int handle);

}  // namespace vorn
