/*
 * Cuts Ogg files into pages, changes single header fields and puts the pages together again,
 * without decoding the sound. The splitter finds each page's end from its own length table, and
 * the other functions work on the copies it returns. Edits to a page's serial, number or flags
 * must come before the granule is set, since that step also makes the checksum over the whole
 * page.
 */
#include "tests/support/sound/ogg_pages.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

namespace vorn::test {

std::vector<OggPage> OggPagesOf(const Bytes& file) {
    std::vector<OggPage> pages;
    for (size_t at = 0; at + 27 <= file.size();) {
        const size_t segments = file[at + 26];
        // A page is 27 fixed bytes, a table of segment lengths and the segments: a table of 255
        // and 10 gives 27 + 2 + 265 = 294 bytes.
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i) length += file[at + 27 + i];
        OggPage p{Bytes(file.begin() + ptrdiff_t(at), file.begin() + ptrdiff_t(at + length)), (file[at + 5] & 2) != 0,
                  0};
        std::memcpy(&p.granule, &file[at + 6], 8);
        pages.push_back(std::move(p));
        at += length;
    }
    return pages;
}

Bytes OtherStreamPage(int number, int bytes) {
    Bytes body{0x80, 'v', 'i', 'd', 'e', 'o'};
    if (number != 0) {
        body.assign(size_t(bytes) - 40, 0);
        for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(i * 131 + size_t(number));
    }
    ogg_stream_state os;
    ogg_stream_init(&os, 0x7e57);
    // A new stream state flags its first page as a beginning page.
    os.pageno = number;
    // Set, this tells libogg that the beginning page is already out, so a data page goes without
    // the flag.
    os.b_o_s = number != 0;
    ogg_packet p{};
    p.packet = body.data();
    p.bytes = long(body.size());
    p.b_o_s = number == 0;
    p.granulepos = number;
    ogg_stream_packetin(&os, &p);
    Bytes out;
    ogg_page page;
    // Flush, since pageout would hold back a page this small.
    while (ogg_stream_flush(&os, &page)) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
    ogg_stream_clear(&os);
    return out;
}

Bytes WithGranule(const Bytes& page, int64_t granule) {
    Bytes out = page;
    std::memcpy(&out[6], &granule, 8);
    const long header = 27 + long(out[26]);
    ogg_page og{out.data(), header, out.data() + header, long(out.size()) - header};
    ogg_page_checksum_set(&og);
    return out;
}

Bytes Chained(const std::vector<Bytes>& links) {
    Bytes out;
    uint32_t serial = 0;
    for (const Bytes& link : links) {
        ++serial;
        for (const OggPage& p : OggPagesOf(link)) {
            Bytes page = p.bytes;
            std::memcpy(&page[14], &serial, 4);
            page = WithGranule(page, p.granule);  // the checksum made anew
            out.insert(out.end(), page.begin(), page.end());
        }
    }
    return out;
}

Bytes Repeated(const Bytes& file, int times) {
    const std::vector<OggPage> pages = OggPagesOf(file);
    // The first two pages are taken as the headers and kept once; without a page after them there
    // is nothing to repeat.
    if (pages.size() < 3) return file;
    Bytes out = Joined({pages[0].bytes, pages[1].bytes});
    const int64_t length = pages.back().granule;
    uint32_t number = 2;
    for (int k = 0; k < times; ++k) {
        for (size_t i = 2; i < pages.size(); ++i) {
            Bytes page = pages[i].bytes;
            std::memcpy(&page[18], &number, 4);
            ++number;
            page[5] = uint8_t(page[5] & ~4);  // only the last page ends the stream
            if (k + 1 == times && i + 1 == pages.size()) page[5] = uint8_t(page[5] | 4);
            // A granule of -1 marks a page on which no packet ends and must stay so. Others move
            // on by whole lengths: with a length of 1000, a page at 400 stands at 2400 in the
            // third round.
            const int64_t granule = pages[i].granule == -1 ? -1 : pages[i].granule + k * length;
            page = WithGranule(page, granule);
            out.insert(out.end(), page.begin(), page.end());
        }
    }
    return out;
}

Bytes Joined(const std::vector<Bytes>& pieces) {
    Bytes out;
    for (const Bytes& p : pieces) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes WithSoundBeside(const Bytes& movie, const Bytes& sound) {
    const std::vector<OggPage> video = OggPagesOf(movie), audio = OggPagesOf(sound);
    std::vector<Bytes> pieces;
    // Ogg wants the beginning pages of all streams before the first data page, so the sound's goes
    // in right after the movie's.
    for (size_t i = 0; i < video.size(); ++i) {
        pieces.push_back(video[i].bytes);
        if (i == 0 && !audio.empty()) pieces.push_back(audio[0].bytes);
    }
    for (size_t i = 1; i < audio.size(); ++i) pieces.push_back(audio[i].bytes);
    return Joined(pieces);
}

VorbisPieces VorbisPiecesOf(const Bytes& sound) {
    const std::vector<OggPage> pages = OggPagesOf(sound);
    VorbisPieces p;
    // With too few pages every piece stays empty.
    if (pages.size() < 3) return p;
    p.begin = pages[0].bytes;
    p.headers = pages[1].bytes;
    p.first = pages[2].bytes;
    // Runs from the third page to the end, so it holds the page in first as well.
    p.data.assign(sound.begin() + ptrdiff_t(p.begin.size() + p.headers.size()), sound.end());
    p.cut.assign(p.first.begin(), p.first.begin() + ptrdiff_t(std::min<size_t>(p.first.size(), 1024)));
    p.stray = OtherStreamPage(2, 171);
    return p;
}

Bytes StrayAndCutPages(const VorbisPieces& p) { return Joined({p.begin, p.headers, p.stray, p.cut, p.headers}); }

}  // namespace vorn::test
