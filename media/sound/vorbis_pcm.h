// Vorbis's decoded float samples as the integer PCM the play buffers take:
// mono and stereo as they are, 3 to 8 channels (Vorbis's own channel
// orders) mixed to stereo.
#pragma once

#include <cstdint>

namespace vorn::sound_detail {

// Vorbis defines where the channels of up to 8 stand; past that it names
// no order to mix by.
constexpr int kMostVorbisChannels = 8;

constexpr bool VorbisChannelsPlay(int channels) {
    return channels >= 1 && channels <= kMostVorbisChannels;
}
// What the decoder delivers for a stream of that many channels.
constexpr int VorbisOutputChannels(int channels) {
    return channels < 2 ? 1 : 2;
}

// frames of pcm (one array a channel, channels playable) into out as
// little-endian samples of width bytes (1: unsigned, 2: signed) and
// outChannels (1 or 2), rounded and clipped as vorbisfile's own reads do.
void PackVorbisPcm(const float* const* pcm, int channels, int frames, int outChannels, int width, uint8_t* out);
// The same frames mixed as PackVorbisPcm mixes them, not yet rounded: into
// outChannels arrays of floats, one a channel.
void MixVorbisPcm(const float* const* pcm, int channels, int frames, int outChannels, float* const* mixed);

}  // namespace vorn::sound_detail
