#include "media/sound/ogg_view.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "media/sound/decoder_internal.h"

namespace vorn::sound_detail {

namespace {

constexpr long kChunkBytes = 16384;

// A beginning page whose first packet is a Vorbis identification header.
bool BeginsVorbis(const ogg_page& page) {
    return page.body_len >= 7 && page.body[0] == 1 && std::memcmp(page.body + 1, "vorbis", 6) == 0;
}

}  // namespace

bool OggVorbisView::Map(const SoundSource& source) {
    spans_.clear();
    size_ = 0;
    position_ = 0;
    std::set<uint32_t> others;  // serials of the streams that begin as no Vorbis
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    SourceSeek(source, 0);
    int64_t offset = 0;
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
        if (r < 0) {  // bytes that are no page: vorbisfile would skip them too
            offset -= r;
            continue;
        }
        const uint32_t serial = uint32_t(ogg_page_serialno(&page));
        if (ogg_page_bos(&page)) {
            if (BeginsVorbis(page)) {
                others.erase(serial);
            } else {
                others.insert(serial);
            }
        } else if (others.empty()) {
            break;  // sound alone: its data begins here
        }
        if (!others.count(serial)) {
            if (!spans_.empty() && spans_.back().from + spans_.back().length == offset) {
                spans_.back().length += r;
            } else {
                spans_.push_back({size_, offset, r});
            }
            size_ += r;
        }
        offset += r;
    }
    ogg_sync_clear(&sync);
    SourceSeek(source, 0);
    if (others.empty()) {
        spans_.clear();
        size_ = 0;
    }
    return Active();
}

size_t OggVorbisView::Read(const SoundSource& source, void* buffer, size_t bytes) {
    auto* out = static_cast<uint8_t*>(buffer);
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
    const int64_t base = whence == SEEK_CUR ? position_ : whence == SEEK_END ? size_ : 0;
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return -1;
    position_ = base + offset;
    return 0;
}

}  // namespace vorn::sound_detail
