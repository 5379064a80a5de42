// Movie files of a small MPEG-4 picture beside a Vorbis sound outside Ogg,
// written by FFmpeg's muxers: the sound's three headers, written field by
// field (tests/support/sound/vorbis_headers.h), become the stream's
// extradata, Xiph-laced, and its packets are silent.
#pragma once

#include <string>

#include "tests/support/sound/vorbis_headers.h"

namespace vorn::test {

enum class VorbisContainer { kMp4, kAsf, kAvi };

// The extradata FFmpeg keeps for a Vorbis stream: the packet count less
// one, the Xiph lacing of the first two packets' sizes, then the three.
Bytes XiphLaced(const VorbisHeaders& headers);

// Twelve 64 x 64 frames beside a second of the setup's silent mono sound at
// 44100 Hz, written at path.
void EncodeVorbisBesideMpeg4(VorbisContainer container, const VorbisSetup& setup,
                             const std::string& path);

}  // namespace vorn::test
