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
//
// Nearly every file is that view already. So the view starts as the file
// itself, each page checked only when vorbisfile first reads into it: an
// open reads the pages at the start and near the end, whatever the length.
// Bytes that fail the check are not handed on; the view is then Damaged(),
// and the decoder walks every page once (Map) and opens vorbisfile again
// over the view of the good pages alone.
//
// Each Vorbis link's header packets are weighed as its beginning page is
// first met, in the pages vorbisfile would take after it: a link whose
// codebooks pass a sound's bounds is never handed on, and the view tells
// why (Refusal).
//
// Once bytes were held back, for damage or for a refusal, the view gives
// nothing more and refuses every seek: vorbisfile's searches, finding pages
// missing where the file goes on, would search the same bytes for ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/sound/decoder.h"
#include "media/sound/ogg_page_runs.h"
#include "platform/vorbis/vorbis_weight.h"

namespace vorn::sound_detail {

class OggVorbisView {
public:
    // The file as it is, its pages checked as they are first read; a
    // chain's, walked whole (Map) first.
    void Begin(const SoundSource& source);
    // Walks the file's pages; false (the file as it is, unchecked) when the
    // file is that view already, or is no Ogg Vorbis file at all, so that it
    // reads as it is. Leaves the source at its start.
    bool Map(const SoundSource& source);
    // A read of the file as it is met bytes that are not whole good pages
    // of the sound's stream in order: they were held back, and Map is due.
    bool Damaged() const { return damaged_; }
    // Why the sound's codebooks are refused ("" while they are not): the
    // view then hands on none of a link past its bounds (after Map, nothing).
    const std::string& Refusal() const { return weights_.Refusal(); }

    // The file operations over the view's own positions; a seek outside
    // the view is refused, and so is every one after bytes were held back.
    size_t Read(const SoundSource& source, void* buffer, size_t bytes);
    int Seek(int64_t offset, int whence);
    int64_t Tell() const { return position_; }

private:
    enum class Mode { kPlain, kChecked, kMapped };
    // Bytes of the view from `at` on lie in the file from `from` on.
    struct Span {
        int64_t at, from, length;
    };
    void Keep(int64_t from, int64_t length);
    bool HeldBack() const { return damaged_ || !Refusal().empty(); }
    size_t ReadMapped(const SoundSource& source, uint8_t* out, size_t bytes);

    Mode mode_ = Mode::kPlain;
    bool damaged_ = false;
    vorbis::LinkWeights weights_;
    OggPageRuns checked_;
    std::vector<Span> spans_;
    int64_t size_ = 0;
    int64_t position_ = 0;
};

}  // namespace vorn::sound_detail
