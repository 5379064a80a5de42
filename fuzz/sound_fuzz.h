// The sound decoder over arbitrary bytes: open, decode whole, then check
// that a seek back to the start reads the same first bytes again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/base/load_report.h"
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
        audio::PcmBlock pcm;
        TakeLoadRefusal();
        const int decoded = DecodeWholeSound(&d, &format, &pcm);
        // A sound decoded whole is refused only for a bound, which it names.
        if (decoded != 0 && TakeLoadRefusal().empty()) std::abort();
        // Never more than the length its source states, a converter's
        // estimate aside.
        if (!(d.kind == kDecoderAcm && d.totalSamples < 0) && int64_t(pcm.size()) > GetSoundDecoderLength(&d))
            std::abort();
        // A seek of less than 16 bytes is no seek at all.
        const size_t first = pcm.size() < 16 ? 0 : std::min<size_t>(pcm.size(), 4096);
        SeekSoundDecoder(&d, 0);
        std::vector<uint8_t> again(first);
        const int got = ReadSoundDecoder(&d, again.data(), int(again.size()));
        if (got != int(again.size()) || (first && std::memcmp(again.data(), pcm.data(), first) != 0)) std::abort();
        CloseSoundDecoder(&d);
    }
    MemStreamClose(stream);
    return 0;
}

}  // namespace vorn::fuzz
