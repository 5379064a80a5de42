// An Ogg file as vorbisfile should see it: only the good pages of the Vorbis
// stream it plays (each link's first), in their order.
//
// libvorbisfile 1.3.7 keeps the last page its seek search took while it
// reads on; when the bytes after that page are no page, its read buffer
// moves under it, and a seek to the start hands libogg a page whose header
// and body are of two different pages. libogg then gives out packets past
// the data it holds and at the next page moves a negative size: a page of
// another stream followed by a cut page crashes it. Damaged bytes, pages of
// other streams and pages that repeat or go back in their stream never reach
// vorbisfile. Other streams' pages go for a second reason too: vorbisfile
// takes a stream's only data page, when other streams' pages lie before it,
// for a short last page and drops all its packets, so a short movie's
// sound, a second on one page after the video's, would play nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/sound/decoder.h"

namespace vorn::sound_detail {

class OggVorbisView {
public:
    // Walks the file's pages; false (and no view) when the file is that view
    // already, or is no Ogg Vorbis file at all, so that it reads as it is.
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
    void Keep(int64_t from, int64_t length);

    std::vector<Span> spans_;
    int64_t size_ = 0;
    int64_t position_ = 0;
};

}  // namespace vorn::sound_detail
