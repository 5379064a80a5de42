// Ogg files taken apart and put together again page by page, for layouts
// that an encoder does not write: other streams beside the sound, pages
// repeated, cut short or out of order.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/sound/sound_fixtures.h"

namespace vorn::test {

struct OggPage {
    Bytes bytes;
    bool bos;
    int64_t granule;
};

// The pages of a well-formed file, in order.
std::vector<OggPage> OggPagesOf(const Bytes& file);

// Page `number` of a stream that is no Vorbis (serial 0x7e57, as a movie's
// video): 0 its beginning page, any other a data page of `bytes` bytes (at
// least 41) without the beginning flag.
Bytes OtherStreamPage(int number, int bytes);

// The page with another granule position, its checksum made anew.
Bytes WithGranule(const Bytes& page, int64_t granule);

// A long sound made fast out of a short one: the file's sound played
// `times` over as one stream, its data pages again and again, each numbered
// on in the stream with its granule position moved on (the seams are not
// smooth).
Bytes Repeated(const Bytes& file, int times);

// A chained stream of one-link files, each under a serial number of its
// own (1, 2, ...): a chain of any length made fast from a few links.
Bytes Chained(const std::vector<Bytes>& links);

// The pieces one after the other.
Bytes Joined(const std::vector<Bytes>& pieces);

// A movie's file with another sound beside its video: the sound's
// beginning page after the movie's first page, its others after the last.
Bytes WithSoundBeside(const Bytes& movie, const Bytes& sound);

// Pieces of a Vorbis file (beginning page, one page of the other headers,
// data pages) for damaged layouts. cut: the first data page cut to its
// first 1024 bytes (its header claims all of it); stray: a page of another
// stream whose beginning page is missing.
struct VorbisPieces {
    Bytes begin, headers, first, data, cut, stray;
};
VorbisPieces VorbisPiecesOf(const Bytes& sound);
// The damaged file that crashed libvorbisfile: a stray page and a cut one
// after the headers, then the header page again.
Bytes StrayAndCutPages(const VorbisPieces& p);

}  // namespace vorn::test
