// What the stream sound files share.
#pragma once

#include "media/sound/sound_data.h"

namespace vorn::stream_detail {

// A part's length in whole milliseconds.
int64_t PartDurationMs(const SoundData& d, int part);

// Puts the decoding back to the byte the play cursor had reached (the last
// cursor seen), so that the next fill starts there; the buffer's content is
// taken as lost.
void RewindStreamToCursor(SoundData& d);

}  // namespace vorn::stream_detail
