// An Ogg file as vorbisfile should see it: without the pages of the streams
// beside the sound that are no Vorbis (a movie's video). vorbisfile takes a
// stream's only data page, when other streams' pages lie before it, for a
// short last page and drops all its packets, and its seek to the start can
// fail there too: a short movie's sound, a second on one page after the
// video's, would play nothing. Without the other pages every layout reads
// as a file of sound alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/sound/decoder.h"

namespace vorn::sound_detail {

class OggVorbisView {
public:
    // Walks the file's pages; false (and no view) when its beginning pages
    // name no stream but Vorbis ones, so that the file reads as it is.
    // Leaves the source at its start.
    bool Map(const SoundSource& source);
    bool Active() const { return !spans_.empty(); }

    // The file operations over the view's own positions.
    size_t Read(const SoundSource& source, void* buffer, size_t bytes);
    int Seek(int64_t offset, int whence);
    int64_t Tell() const { return position_; }

private:
    // Bytes of the view from `at` on lie in the file from `from` on.
    struct Span {
        int64_t at, from, length;
    };
    std::vector<Span> spans_;
    int64_t size_ = 0;
    int64_t position_ = 0;
};

}  // namespace vorn::sound_detail
