#include "media/sound/vorbis_link_headers.h"

#include <cstddef>
#include <span>

namespace vorn::sound_detail {

VorbisLinkHeaders::VorbisLinkHeaders(const ogg_page& bos) {
    ogg_stream_init(&stream_, ogg_page_serialno(&bos));
    Feed(bos);
}

VorbisLinkHeaders::~VorbisLinkHeaders() {
    ogg_stream_clear(&stream_);
}

bool VorbisLinkHeaders::Feed(const ogg_page& page) {
    if (done_ || ogg_page_serialno(&page) != stream_.serialno) return done_;
    ogg_stream_pagein(&stream_, const_cast<ogg_page*>(&page));
    TakePackets();
    return done_;
}

// vorbisfile reads the identification header and the two packets after it
// as the comment and the setup header, and gives up at a hole; each is
// weighed for what its type byte says it is.
void VorbisLinkHeaders::TakePackets() {
    ogg_packet p;
    while (!done_) {
        const int r = ogg_stream_packetout(&stream_, &p);
        if (r == 0) return;
        if (r < 0) {
            done_ = true;
            return;
        }
        weigher_.Take(std::span<const uint8_t>(p.packet, size_t(p.bytes)));
        done_ = ++packets_ == 3;
    }
}

}  // namespace vorn::sound_detail
