// The stretches of an Ogg file found, so far, to be what vorbisfile may read
// as it stands: whole pages with a right checksum, the file opening on a
// Vorbis stream's beginning page, and each page fit to follow the one before
// it (a data page of the same stream with a higher number, or the beginning
// page of the next link's Vorbis stream), each link's header packets within
// the bounds of a sound's codebooks. Pages are checked where they are
// asked for, so a read near the end of a long file costs the pages there,
// not the pages before them.
#pragma once

#include <ogg/ogg.h>

#include <cstdint>
#include <map>
#include <vector>

#include "media/sound/decoder.h"
#include "media/sound/vorbis_link_headers.h"
#include "platform/vorbis/vorbis_weight.h"

namespace vorn::sound_detail {

// A beginning page whose first packet is a Vorbis identification header.
bool OggBeginsVorbis(const ogg_page& page);

// The longest page: its header, 255 lacing values and 255 segments of 255.
constexpr int64_t kOggMaxPageBytes = 27 + 255 + 255 * 255;

class OggPageRuns {
  public:
    // Links are weighed into `weights`, which outlive the runs.
    void Reset(int64_t fileSize, vorbis::LinkWeights* weights);
    // How far from `from` on, up to `to`, the bytes are found fit to read:
    // `to`, or short of it where they are not (`from` when not even the
    // byte at `from` is).
    int64_t CheckedUpTo(const SoundSource& source, int64_t from, int64_t to);
    // Whether a file that opens on a Vorbis stream's beginning page ends in
    // a page of another stream, or in no good page: a chain whose links
    // vorbisfile searches for as it opens (or a stream beside another).
    bool EndsInAnotherStream(const SoundSource& source);

  private:
    struct Page {
        int64_t at = 0, length = 0;
        uint32_t serial = 0;
        long number = 0;
        bool bos = false;     // a beginning page
        bool vorbis = false;  // ... whose first packet is a Vorbis identification header
    };
    struct Run {  // keyed by its start
        int64_t end;
        Page first, last;
    };
    using Runs = std::map<int64_t, Run>;

    // A good page at `at`, whole within the file; false when there is none.
    // It stays in page_ until the next page is read.
    bool ReadPage(const SoundSource& source, int64_t at, Page* page);
    // ReadPage, and for a Vorbis beginning page the link's headers weighed
    // from the pages that follow it: false for a link past the bounds.
    bool PageAt(const SoundSource& source, int64_t at, Page* page);
    bool AdmitLink(const SoundSource& source, const Page& bos);
    // The good page that holds `pos`, found by its capture pattern at most a
    // page before; false when `pos` lies in no good page.
    bool PageHolding(const SoundSource& source, int64_t pos, Page* page);
    // The run that holds `pos`, made (from the page that holds it, or by
    // extending a run that ends a little before) when there is none yet;
    // runs_.end() when `pos` lies in no page fit to read.
    Runs::iterator RunHolding(const SoundSource& source, int64_t pos);
    // Adds the page after the run, or joins the run that starts there.
    bool Extend(const SoundSource& source, Runs::iterator run);
    // A run of one page, joined with the runs it touches.
    Runs::iterator Insert(const Page& page);

    int64_t size_ = 0;
    Runs runs_;
    vorbis::LinkWeights* weights_ = nullptr;
    std::vector<uint8_t> bytes_;  // the page or window being looked at
    ogg_page page_{};             // the page read last, in bytes_
};

}  // namespace vorn::sound_detail
