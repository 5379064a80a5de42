#include "media/sound/ogg_page_runs.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

#include "media/sound/decoder_internal.h"

namespace vorn::sound_detail {

namespace {

constexpr int64_t kHeaderBytes = 27;
// A read this close after a run's end extends the run page by page; one
// further on looks for the page that holds it.
constexpr int64_t kExtendReach = 65536;
// The first window searched back for a page's capture pattern; each next
// one is four times as long, up to a page.
constexpr int64_t kFirstWindow = 4096;

// Whether page b may follow page a in a file vorbisfile reads as it stands:
// the next page of a's stream, or the beginning of the next link's Vorbis
// stream (a second beginning page in a row belongs to another stream).
template <class Page>
bool Follows(const Page& a, const Page& b) {
    if (b.bos) return !a.bos && b.vorbis;
    return b.serial == a.serial && b.number > a.number;
}

bool ReadAt(const SoundSource& source, int64_t at, uint8_t* out, int64_t bytes) {
    return SourceSeek(source, at) == 0 && SourceRead(source, out, size_t(bytes)) == int(bytes);
}

}  // namespace

bool OggBeginsVorbis(const ogg_page& page) {
    return page.body_len >= 7 && page.body[0] == 1 && std::memcmp(page.body + 1, "vorbis", 6) == 0;
}

void OggPageRuns::Reset(int64_t fileSize, vorbis::LinkWeights* weights) {
    size_ = fileSize;
    runs_.clear();
    weights_ = weights;
}

bool OggPageRuns::PageAt(const SoundSource& source, int64_t at, Page* page) {
    return ReadPage(source, at, page) && (!page->vorbis || AdmitLink(source, *page));
}

// The pages vorbisfile could read after the beginning page, as it stands:
// those that follow it in one run.
bool OggPageRuns::AdmitLink(const SoundSource& source, const Page& bos) {
    bool admitted = false;
    if (weights_->Known(bos.at, &admitted)) return admitted;
    VorbisLinkHeaders headers(page_);
    Page last = bos, next;
    while (!headers.Done() && ReadPage(source, last.at + last.length, &next) && !next.bos && Follows(last, next)) {
        headers.Feed(page_);
        last = next;
    }
    return weights_->Admit(bos.at, headers.Weight());
}

bool OggPageRuns::ReadPage(const SoundSource& source, int64_t at, Page* page) {
    if (at < 0 || at + kHeaderBytes > size_) return false;
    bytes_.resize(size_t(kOggMaxPageBytes));
    uint8_t* p = bytes_.data();
    if (!ReadAt(source, at, p, kHeaderBytes) || std::memcmp(p, "OggS", 4) != 0) return false;
    const int64_t headerBytes = kHeaderBytes + p[26];
    if (at + headerBytes > size_ || SourceRead(source, p + kHeaderBytes, size_t(p[26])) != p[26])
        return false;
    int64_t bodyBytes = 0;
    for (int i = 0; i < p[26]; ++i) bodyBytes += p[kHeaderBytes + i];
    if (at + headerBytes + bodyBytes > size_ ||
        SourceRead(source, p + headerBytes, size_t(bodyBytes)) != int(bodyBytes))
        return false;
    // The checksum is taken with its own field zero, as libogg's sync does.
    uint8_t stored[4];
    std::memcpy(stored, p + 22, 4);
    std::memset(p + 22, 0, 4);
    ogg_page& og = page_;
    og = ogg_page{p, long(headerBytes), p + headerBytes, long(bodyBytes)};
    ogg_page_checksum_set(&og);
    if (std::memcmp(stored, p + 22, 4) != 0) return false;
    page->at = at;
    page->length = headerBytes + bodyBytes;
    page->serial = uint32_t(ogg_page_serialno(&og));
    page->number = ogg_page_pageno(&og);
    page->bos = ogg_page_bos(&og) != 0;
    page->vorbis = page->bos && OggBeginsVorbis(og);
    return true;
}

bool OggPageRuns::PageHolding(const SoundSource& source, int64_t pos, Page* page) {
    const int64_t lowest = std::max<int64_t>(0, pos - kOggMaxPageBytes + 1);
    // Candidates from pos down: the nearest good page decides, for pages
    // do not overlap. Windows grow back from pos, each read once.
    int64_t top =
        std::min(pos + 4, size_);  // the window's end: its last capture pattern starts at pos
    for (int64_t window = kFirstWindow; top - 4 >= lowest && top > 0; window *= 4) {
        const int64_t from = std::max(lowest, top - window);
        std::vector<uint8_t> w(size_t(top - from));
        if (!ReadAt(source, from, w.data(), int64_t(w.size()))) return false;
        for (int64_t q = top - 4; q >= from; --q) {
            if (std::memcmp(&w[size_t(q - from)], "OggS", 4) != 0) continue;
            if (!PageAt(source, q, page)) continue;  // in a page's body, or damaged
            return q + page->length > pos;
        }
        top = from + 3;  // a pattern may straddle the windows' border
        if (from == lowest) break;
    }
    return false;
}

OggPageRuns::Runs::iterator OggPageRuns::Insert(const Page& page) {
    const int64_t end = page.at + page.length;
    auto next = runs_.upper_bound(page.at);
    auto prev = next == runs_.begin() ? runs_.end() : std::prev(next);
    // Runs never overlap but where they meet on a page's border.
    if ((next != runs_.end() && next->first < end) ||
        (prev != runs_.end() && prev->second.end > page.at))
        return runs_.end();
    if (page.at == 0 && !page.vorbis) return runs_.end();
    Runs::iterator run;
    if (prev != runs_.end() && prev->second.end == page.at) {
        if (!Follows(prev->second.last, page)) return runs_.end();
        prev->second.end = end;
        prev->second.last = page;
        run = prev;
    } else {
        run = runs_.emplace(page.at, Run{end, page, page}).first;
    }
    // A run that does not follow is left beside it: Extend refuses the join.
    if (next != runs_.end() && next->first == end && Follows(page, next->second.first)) {
        run->second.end = next->second.end;
        run->second.last = next->second.last;
        runs_.erase(next);
    }
    return run;
}

bool OggPageRuns::Extend(const SoundSource& source, Runs::iterator run) {
    auto next = std::next(run);
    if (next != runs_.end() && next->first == run->second.end) {
        if (!Follows(run->second.last, next->second.first)) return false;
        run->second.end = next->second.end;
        run->second.last = next->second.last;
        runs_.erase(next);
        return true;
    }
    Page page;
    return PageAt(source, run->second.end, &page) && Insert(page) == run;
}

OggPageRuns::Runs::iterator OggPageRuns::RunHolding(const SoundSource& source, int64_t pos) {
    auto next = runs_.upper_bound(pos);
    if (next != runs_.begin()) {
        auto run = std::prev(next);
        if (pos < run->second.end) return run;
        if (pos - run->second.end < kExtendReach) {
            while (pos >= run->second.end)
                if (!Extend(source, run)) return runs_.end();
            return run;
        }
    } else if (pos < kExtendReach) {
        // The file's first pages, from its start.
        Page first;
        if (!PageAt(source, 0, &first)) return runs_.end();
        auto run = Insert(first);
        while (run != runs_.end() && pos >= run->second.end)
            if (!Extend(source, run)) return runs_.end();
        return run;
    }
    Page page;
    if (!PageHolding(source, pos, &page)) return runs_.end();
    return Insert(page);
}

bool OggPageRuns::EndsInAnotherStream(const SoundSource& source) {
    Page first, last;
    if (!ReadPage(source, 0, &first) || !first.vorbis) return false;
    return !PageHolding(source, size_ - 1, &last) || last.serial != first.serial;
}

int64_t OggPageRuns::CheckedUpTo(const SoundSource& source, int64_t from, int64_t to) {
    if (from >= to) return from;
    auto run = RunHolding(source, from);
    if (run == runs_.end()) return from;
    while (run->second.end < to)
        if (!Extend(source, run)) return run->second.end;
    return to;
}

}  // namespace vorn::sound_detail
