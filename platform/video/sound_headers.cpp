// The headers a movie's sound states in its extradata, weighed before
// FFmpeg's decoder builds its tables from them. Of the sound decoders
// FFmpeg carries, Vorbis's alone builds tables that grow with what its
// header states rather than with its channels and blocks: a codebook of a
// few bytes may state 2^24 entries, each of its dimensions a float.
#include <span>
#include <string>

#include "platform/video/ffmpeg_bounds.h"
#include "platform/vorbis/vorbis_weight.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vorn::video {

std::string StatedHeaderRefusal(const AVCodecParameters& sound) {
    if (sound.codec_id != AV_CODEC_ID_VORBIS || !sound.extradata || sound.extradata_size <= 0)
        return "";
    std::span<const uint8_t> headers[3];
    if (!vorbis::SplitHeaders({sound.extradata, size_t(sound.extradata_size)}, headers)) return "";
    vorbis::LinkWeights weights;
    weights.Admit(0, vorbis::WeighHeaders(headers[0], headers[1], headers[2]));
    return weights.Refusal();
}

}  // namespace vorn::video
