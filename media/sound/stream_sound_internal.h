// What the stream sound files share.
#pragma once

#include "media/sound/sound_data.h"

namespace vorn::stream_detail {

// A part's length in whole milliseconds.
int PartDurationMs(const SoundData& d, int part);

}  // namespace vorn::stream_detail
