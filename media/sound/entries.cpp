#include "media/sound/entries.h"

#include "media/base/lock.h"
#include "media/sound/sound_data.h"

namespace vorn {

int SetCreateSoundType(int type) { return Locked(SetCreateSoundTypeBody, type); }
int GetSoundFrequency(int handle) { return Locked(GetSoundFrequencyBody, handle); }
int GetSoundTotalTime(int handle) { return Locked(GetSoundTotalTimeBody, handle); }

}  // namespace vorn
