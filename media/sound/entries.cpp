/*
 * Gives callers outside the library their way to sound handles: each function passes its arguments
 * with a matching Body function to Locked and returns what comes back. No argument is checked or
 * changed here, so ranges and bad handles are left to the bodies. Library code such as
 * EndMusicPlayback calls bodies directly instead.
 */
#include "media/sound/entries.h"

#include "media/base/lock.h"
#include "media/sound/sound_data.h"
#include "media/sound/sound_play.h"

namespace vorn {

int SetCreateSoundType(int type) { return Locked(SetCreateSoundTypeBody, type); }
int GetSoundFrequency(int handle) { return Locked(GetSoundFrequencyBody, handle); }
int GetSoundTotalTime(int handle) { return Locked(GetSoundTotalTimeBody, handle); }
int LoadSoundFromMemoryImage(const void* image, int size, int bufferCount, int ownerHandle) {
    return Locked(LoadSoundFromMemoryImageBody, image, size, bufferCount, ownerHandle);
}
int LoadSoundFromMemoryImageSingle(const void* image, int size, int ownerHandle) {
    return Locked(LoadSoundFromMemoryImageSingleBody, image, size, ownerHandle);
}
int LoadSoundFromImageHandedOver(std::vector<uint8_t> image, int bufferCount, int ownerHandle) {
    // Passes the address of this function's own parameter, so the body can take the bytes over
    // without a copy. The pointer is good only until this call returns.
    return Locked(LoadSoundFromImageHandedOverBody, &image, bufferCount, ownerHandle);
}
int PlaySoundHandle(int handle, int playType, int fromTop) {
    return Locked(PlaySoundHandleBody, handle, playType, fromTop);
}
int StopSound(int handle) { return Locked(StopSoundBody, handle); }
int CheckSoundPlaying(int handle) { return Locked(CheckSoundPlayingBody, handle); }
int DeleteSound(int handle, int flag) { return Locked(DeleteSoundBody, handle, flag); }
int DeleteAllSounds(int flag) { return Locked(DeleteAllSoundsBody, flag); }
// The setters take the value first and the handle last; both are int, so swapped arguments would
// still compile.
int SetSoundVolume(int volume, int handle) { return Locked(SetSoundVolumeBody, volume, handle); }
int SetSoundFrequency(int frequency, int handle) { return Locked(SetSoundFrequencyBody, frequency, handle); }
int SetSoundCurrentTime(int milliseconds, int handle) {
    return Locked(SetSoundCurrentTimeBody, milliseconds, handle);
}
int GetSoundCurrentTime(int handle) { return Locked(GetSoundCurrentTimeBody, handle); }
int SetSoundLoopTime(int milliseconds, int handle) { return Locked(SetSoundLoopTimeBody, milliseconds, handle); }

}  // namespace vorn
