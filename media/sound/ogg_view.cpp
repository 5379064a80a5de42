#include "media/sound/ogg_view.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "media/sound/decoder_internal.h"

namespace vorn::sound_detail {

namespace {

constexpr long kChunkBytes = 16384;
// How far vorbisfile looks into a file for its first page.
constexpr int64_t kFirstPageReach = 65536;

}  // namespace

void OggVorbisView::Begin(const SoundSource& source) {
    mode_ = Mode::kChecked;
    damaged_ = false;
    spans_.clear();
    size_ = SourceSize(source);
    position_ = 0;
    weights_.Reset();
    checked_.Reset(size_, &weights_);
    // vorbisfile finds a chain's links as it opens, reading each one's
    // headers deep in a search that, failing at a link past the bounds,
    // loses the links it had read: a chain is walked and weighed whole
    // before vorbisfile reads any of it.
    if (checked_.EndsInAnotherStream(source)) Map(source);
    SourceSeek(source, 0);
}

bool OggVorbisView::Map(const SoundSource& source) {
    mode_ = Mode::kPlain;
    damaged_ = false;
    weights_.Reset();
    checked_.Reset(0, &weights_);
    spans_.clear();
    size_ = 0;
    position_ = 0;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    SourceSeek(source, 0);
    int64_t offset = 0;
    bool found = false;      // a page seen
    bool beginning = false;  // among a link's beginning pages
    bool playing = false;    // the link's Vorbis stream has begun
    uint32_t serial = 0;
    long lastNumber = 0;
    // The header packets of the link being kept, weighed as they complete.
    std::optional<VorbisLinkHeaders> headers;
    int64_t headersAt = 0;
    const auto weigh = [&] {
        if (headers) weights_.Admit(headersAt, headers->Weight());
        headers.reset();
    };
    for (;;) {
        ogg_page page;
        const long r = ogg_sync_pageseek(&sync, &page);
        if (r == 0) {
            char* buffer = ogg_sync_buffer(&sync, kChunkBytes);
            const int got = buffer ? SourceRead(source, buffer, size_t(kChunkBytes)) : 0;
            if (got <= 0) break;
            ogg_sync_wrote(&sync, got);
            continue;
        }
        if (!found && offset >= kFirstPageReach) break;  // vorbisfile finds no page either
        if (r < 0) {
            offset -= r;
            continue;
        }
        found = true;
        const uint32_t pageSerial = uint32_t(ogg_page_serialno(&page));
        const long number = ogg_page_pageno(&page);
        bool keep = false;
        if (ogg_page_bos(&page)) {
            if (!beginning) playing = false;  // the next link of a chain
            beginning = true;
            if (!playing && OggBeginsVorbis(page)) {
                playing = keep = true;
                serial = pageSerial;
                lastNumber = number;
            }
        } else {
            // A file whose first link holds no Vorbis stream is none that
            // vorbisfile opens: it reads as it is, and is refused.
            if (!playing && spans_.empty()) break;
            beginning = false;
            keep = playing && pageSerial == serial && number > lastNumber;
            if (keep) lastNumber = number;
        }
        if (keep && ogg_page_bos(&page)) {
            weigh();
            headers.emplace(page);
            headersAt = offset;
        } else if (keep && headers) {
            headers->Feed(page);
        }
        if (headers && headers->Done()) weigh();
        if (keep) Keep(offset, r);
        offset += r;
    }
    weigh();
    ogg_sync_clear(&sync);
    if (!weights_.Refusal().empty()) {
        // Not one page of a sound refused for its codebooks is handed on.
        spans_.clear();
        size_ = 0;
        mode_ = Mode::kMapped;
        return true;
    }
    const int64_t fileSize = SourceSize(source);
    SourceSeek(source, 0);
    if (spans_.size() == 1 && spans_[0].from == 0 && spans_[0].length == fileSize) spans_.clear();
    if (spans_.empty()) {
        size_ = fileSize;
        return false;
    }
    mode_ = Mode::kMapped;
    return true;
}

void OggVorbisView::Keep(int64_t from, int64_t length) {
    if (!spans_.empty() && spans_.back().from + spans_.back().length == from) {
        spans_.back().length += length;
    } else {
        spans_.push_back({size_, from, length});
    }
    size_ += length;
}

size_t OggVorbisView::Read(const SoundSource& source, void* buffer, size_t bytes) {
    auto* out = static_cast<uint8_t*>(buffer);
    if (HeldBack() || position_ < 0 || position_ >= size_) return 0;
    if (mode_ == Mode::kMapped) return ReadMapped(source, out, bytes);
    int64_t want = std::min<int64_t>(int64_t(bytes), size_ - position_);
    if (mode_ == Mode::kChecked) {
        const int64_t fit = checked_.CheckedUpTo(source, position_, position_ + want) - position_;
        if (fit < want) damaged_ = true;
        want = fit;
    }
    if (want <= 0 || SourceSeek(source, position_) != 0) return 0;
    const int got = SourceRead(source, out, size_t(want));
    if (got <= 0) return 0;
    position_ += got;
    return size_t(got);
}

size_t OggVorbisView::ReadMapped(const SoundSource& source, uint8_t* out, size_t bytes) {
    size_t done = 0;
    while (done < bytes && position_ >= 0 && position_ < size_) {
        auto span = std::upper_bound(spans_.begin(), spans_.end(), position_,
                                     [](int64_t at, const Span& s) { return at < s.at; });
        --span;  // the first span starts at 0, so one starts at or before the position
        const int64_t into = position_ - span->at;
        const size_t want = size_t(std::min<int64_t>(int64_t(bytes - done), span->length - into));
        if (SourceSeek(source, span->from + into) != 0) break;
        const int got = SourceRead(source, out + done, want);
        if (got <= 0) break;
        done += size_t(got);
        position_ += got;
        if (size_t(got) < want) break;
    }
    return done;
}

int OggVorbisView::Seek(int64_t offset, int whence) {
    if (HeldBack()) return -1;
    const int64_t base = whence == SEEK_CUR ? position_ : whence == SEEK_END ? size_ : 0;
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return -1;
    // vorbisfile's own seeks stay within the file; its seek search, led
    // astray by damaged granule positions, asks for places far past the end
    // and would step back from there a chunk at a time, for ever.
    if (base + offset > size_) return -1;
    position_ = base + offset;
    return 0;
}

}  // namespace vorn::sound_detail
