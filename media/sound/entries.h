// The public entries of sound handles (see media/system/entries.h for how
// an entry runs). Without a sound device every entry answers -1.
#pragma once

#include <cstdint>
#include <vector>

namespace vorn {

// How the next sounds are loaded: 0 decoded whole, 2 streamed from the file
// bytes in memory, 3 streamed from the source. -1 outside 0..3.
int SetCreateSoundType(int type);
// The sound's samples per second; -1 for a bad handle or without sound.
int GetSoundFrequency(int handle);
// The sound's length in milliseconds, truncated; -1 for a bad handle.
int GetSoundTotalTime(int handle);

// A sound from a whole file image (WAVE, MP3 or Ogg Vorbis) that stays the
// caller's, with 1..10 play buffers; the handle or -1. ownerHandle: a stream
// sound whose play buffer a new stream sound of the same format may share.
int LoadSoundFromMemoryImage(const void* image, int size, int bufferCount, int ownerHandle);
int LoadSoundFromMemoryImageSingle(const void* image, int size, int ownerHandle);
// The same from an image handed over: a stream sound holds these very bytes
// (the file held once, not copied), a whole sound frees them once decoded.
int LoadSoundFromImageHandedOver(std::vector<uint8_t> image, int bufferCount, int ownerHandle);
// Play types: 0 plays and waits for the end, 1 in the background, 3 looping.
// fromTop 0 leaves a playing sound alone and resumes a stopped one.
int PlaySoundHandle(int handle, int playType, int fromTop);
int StopSound(int handle);
int CheckSoundPlaying(int handle);  // 1, 0, or -1 for a bad handle
int DeleteSound(int handle, int flag);
int DeleteAllSounds(int flag);
int SetSoundVolume(int volume, int handle);        // 0..255
int SetSoundFrequency(int frequency, int handle);  // Hz; -1 the recorded rate
int SetSoundCurrentTime(int milliseconds, int handle);
int GetSoundCurrentTime(int handle);
// Where a stream sound restarts when it loops; a whole sound becomes a
// stream sound under the same handle.
int SetSoundLoopTime(int milliseconds, int handle);

}  // namespace vorn
