// vorbisfile straight over bytes in memory: the peer side of the sound
// benchmarks, with no stream layer of ours in between.
#pragma once

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tests/support/sound/sound_fixtures.h"

namespace vorn::bench {

struct OggMemoryFile {
    const test::Bytes* bytes;
    size_t pos = 0;
};

inline size_t OggMemoryRead(void* p, size_t size, size_t count, void* f) {
    auto* m = static_cast<OggMemoryFile*>(f);
    const size_t n = std::min(size * count, m->bytes->size() - m->pos) / size;
    std::memcpy(p, m->bytes->data() + m->pos, n * size);
    m->pos += n * size;
    return n;
}

inline int OggMemorySeek(void* f, ogg_int64_t offset, int whence) {
    auto* m = static_cast<OggMemoryFile*>(f);
    const int64_t base = whence == 0 ? 0 : whence == 1 ? int64_t(m->pos) : int64_t(m->bytes->size());
    m->pos = size_t(std::clamp<int64_t>(base + offset, 0, int64_t(m->bytes->size())));
    return 0;
}

inline long OggMemoryTell(void* f) { return long(static_cast<OggMemoryFile*>(f)->pos); }

// Opens vf over the file's bytes; ov_open_callbacks's result.
inline int OpenOggInMemory(OggMemoryFile* file, OggVorbis_File* vf) {
    return ov_open_callbacks(file, vf, nullptr, 0,
                             ov_callbacks{OggMemoryRead, OggMemorySeek, nullptr, OggMemoryTell});
}

}  // namespace vorn::bench
