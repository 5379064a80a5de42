// Playing sound handles: buffer creation, the per-handle operations, stream
// sounds with their refill pump, loading, playing, deleting, and the start-up
// and end of the sound device. Library-internal bodies: callers hold the
// library lock.
#pragma once

#include <memory>
#include <vector>

#include "media/sound/sound_data.h"
#include "platform/audio/pcm_block.h"

namespace vorn {

// Buffers of a whole sound (count copies of size bytes; of the PCM itself,
// taken over, when given) or the six-second buffer of a stream sound. 0, or
// -1 for a bad handle or a refused creation (logged).
int CreateSoundBuffers(const WaveFormat& format, int size, int isStream, int count, int handle,
                       audio::PcmBlock* pcm = nullptr);
// Hundredths of a decibel for a volume of 0..255 (floor -10000).
int SoundVolumeAttenuation(int volume);
int SetSoundVolumeBody(int volume, int handle);        // 0..255
int SetSoundFrequencyBody(int frequency, int handle);  // Hz; -1 the recorded rate
int SetSoundCurrentTimeBody(int milliseconds, int handle);
int StopSoundBody(int handle);
int GetSoundCurrentTimeBody(int handle);
int CheckSoundPlayingBody(int handle);  // 1, 0, or -1 for a bad handle

// Stream sounds. A part reads a source of kind 0 (decoded whole into a WAVE
// image), 2 (the source's bytes kept) or 3 (the source itself, kept open).
int AddSreamSound(const SoundSource& source, int repeat, int handle, int partKind, int* sourceReleased,
                  int ownerHandle);
int AddStreamSoundFile(const char* path, int repeat, int handle, int partKind, int ownerHandle);
int AddStreamSoundMemory(const void* image, int size, int repeat, int handle, int partKind, int ownerHandle);
// As AddStreamSoundMemory, taking the image over: a part of kind 2 keeps
// these very bytes, one of kind 0 frees them once decoded.
int AddStreamSoundImage(std::vector<uint8_t> image, int repeat, int handle, int partKind, int ownerHandle);
// A part of kind 3 read from the feed as the sound plays (the part owns it).
int AddStreamSoundFeed(std::unique_ptr<PcmFeed> feed, int repeat, int handle, int ownerHandle);
int ProcessStreamSound(int handle);  // 0, or -1 when there was no room to write
int ProcessStreamSounds();           // -1 without a device
int PrefillStreamSound(int handle);
int PlayStreamSoundBody(int handle, int playType, int fromTop);
int StopStreamSoundBody(int handle);
int CheckStreamSoundPlaying(int handle);
int GetStreamSoundCurrentTime(int handle);
int SetStreamSoundCurrentTime(int milliseconds, int handle);
int SetStreamSoundLoopPoint(int loopSample, int handle);
int SetSoundLoopTimeBody(int milliseconds, int handle);
// The record that owns the handle's play buffer and that buffer, claimed for
// the handle; with takeOver another sound playing through it is stopped.
int AcquireStreamBuffer(int handle, SoundData** owner, SoundBuffer** buffer, int takeOver);
void UpdateStreamPlayPosition(int handle, int cursor);  // cursor -1: read it

// Loading, playing, deleting.
int LoadSoundFromMemoryImageBody(const void* image, int size, int bufferCount, int ownerHandle);
int LoadSoundFromMemoryImageSingleBody(const void* image, int size, int ownerHandle);
// As LoadSoundFromMemoryImageBody, taking *image over (left empty).
int LoadSoundFromImageHandedOverBody(std::vector<uint8_t>* image, int bufferCount, int ownerHandle);
int LoadSoundFromFileBody(const char* path, int bufferCount, int ownerHandle);
int PlaySoundHandleBody(int handle, int playType, int fromTop);
// Runs message steps (and the stream pump, also without a window) until the
// sound has stopped or the application must end.
void WaitForSoundEnd(int handle);
// trunc(rate x milliseconds / 1000), held inside the int range.
int SamplesOfTime(uint32_t rate, int milliseconds);
int DeleteSoundBody(int handle, int flag);
int DeleteAllSoundsBody(int flag);

// The device's start-up and end (which deletes every sound and MIDI
// handle), and the stop and delete of the library's music handle.
int InitDirectSound();
int EndDirectSound();
int EndMusicPlayback();
// Fills the library's sound slots (start-up, end, message step).
void InstallSoundHooks();

}  // namespace vorn
