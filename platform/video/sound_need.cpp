// What a movie's sound decoder holds for what its stream states, read from
// the stream's parameters and its codec's configuration before a decoder
// is made.
#include <algorithm>
#include <string_view>

#include "platform/video/ffmpeg_bounds.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vorn::video {
namespace {

constexpr int64_t kUncodedSoundSamples = int64_t{1} << 20;

int Be16(const uint8_t* p) { return p[0] << 8 | p[1]; }

std::string_view Extradata(const AVCodecParameters& p) {
    if (!p.extradata || p.extradata_size <= 0) return {};
    return {reinterpret_cast<const char*>(p.extradata), size_t(p.extradata_size)};
}

// An ALS configuration after the MPEG-4 audio header: "ALS\0", the rate,
// the samples, channels - 1 (16 bits), a byte of sample format, frame
// length - 1 (16 bits), the random access distance, then two bytes whose
// last 10 bits are the predictor's largest order. The decoder keeps frame
// length + order samples of every channel.
void AlsNeed(std::string_view config, SoundNeed* need) {
    const size_t at = config.find(std::string_view("ALS\0", 4));
    if (at == std::string_view::npos || config.size() - at < 20) return;
    const auto* p = reinterpret_cast<const uint8_t*>(config.data() + at);
    need->channels = std::max(need->channels, Be16(p + 12) + 1);
    need->blockSamples = int64_t{Be16(p + 15)} + 1 + ((p[18] & 3) << 8 | p[19]);
}

// FLAC's stream header, bare or after "fLaC" and its block header: the
// smallest and the largest block (16 bits each), then frame sizes, the rate
// (20 bits) and channels - 1 (3 bits).
void FlacNeed(std::string_view header, SoundNeed* need) {
    if (header.substr(0, 4) == "fLaC") header.remove_prefix(8);
    if (header.size() < 34) return;
    const auto* p = reinterpret_cast<const uint8_t*>(header.data());
    need->channels = std::max(need->channels, (p[12] >> 1 & 7) + 1);
    need->blockSamples = Be16(p + 2);
}

}  // namespace

SoundNeed StatedSoundNeed(const AVCodecParameters& sound) {
    SoundNeed need;
    need.channels = std::max(sound.ch_layout.nb_channels, 0);
    need.blockSamples = std::max<int64_t>({sound.frame_size, sound.sample_rate, 0});
    if (sound.codec_id == AV_CODEC_ID_MP4ALS) AlsNeed(Extradata(sound), &need);
    if (sound.codec_id == AV_CODEC_ID_FLAC) FlacNeed(Extradata(sound), &need);
    return need;
}

int64_t SoundSamplesFor(int64_t fileBytes) {
    const int64_t coded = std::clamp<int64_t>(fileBytes, 0, kMaxSoundSamples / kSoundSamplesPerFileByte) *
                          kSoundSamplesPerFileByte;
    return std::min(kMaxSoundSamples, kUncodedSoundSamples + coded);
}

std::string SoundNeedText(const SoundNeed& need) {
    return std::to_string(need.channels) + (need.channels == 1 ? " channel of " : " channels of ") +
           std::to_string(need.blockSamples) + " samples";
}

std::string SoundBoundText(const SoundNeed& need, size_t blockBytes) {
    // Tenths of a MB, rounded up, so that the bound said is never below the one met.
    const size_t tenths = (blockBytes * 10 + (size_t(1) << 20) - 1) >> 20;
    const std::string mb = std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
    return "its decoder asked for more than the " + mb + " MB a block of " + SoundNeedText(need) + " may take";
}

}  // namespace vorn::video
