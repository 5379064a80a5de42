// The sound decoder over arbitrary bytes: open, decode whole, then check
// that a seek back to the start reads the same first bytes again.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/sound/decoder.h"

// libvorbisfile 1.3.7 loses a serial-number list of a few bytes, and on a
// chain of links that fails to open a link's stream information with its
// codebooks, inside ov_open_callbacks on some damaged streams; that leak is
// not ours to mend. libvorbis makes those blocks, and the unwinder often
// stops in it before libvorbisfile's frames, so both libraries name it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\nleak:libvorbis.so"; }

namespace vorn::fuzz {

inline int FuzzSoundDecoder(const uint8_t* data, size_t size) {
    const StreamHandle stream = MemStreamOpen(data, size);
    if (!stream) return 0;
    SoundDecoder d;
    if (OpenSoundDecoder(SoundSource{*GetMemStreamOps(), stream}, &d) == 0) {
        if (d.outputFormat.blockAlign == 0 || d.blockSize <= 0) std::abort();
        WaveFormat format;
        std::vector<uint8_t> pcm;
        if (DecodeWholeSound(&d, &format, &pcm) != 0) std::abort();
        // Whole WAVE data never decodes to more than its claimed length.
        if (d.kind == kDecoderPcmWave && pcm.size() > size_t(GetSoundDecoderLength(&d))) std::abort();
        // A seek of less than 16 bytes is no seek at all.
        if (pcm.size() < 16) pcm.clear();
        SeekSoundDecoder(&d, 0);
        std::vector<uint8_t> again(std::min<size_t>(pcm.size(), 4096));
        const int got = ReadSoundDecoder(&d, again.data(), int(again.size()));
        if (got != int(again.size()) || (!again.empty() && std::memcmp(again.data(), pcm.data(), again.size()) != 0))
            std::abort();
        CloseSoundDecoder(&d);
    }
    MemStreamClose(stream);
    return 0;
}

}  // namespace vorn::fuzz
