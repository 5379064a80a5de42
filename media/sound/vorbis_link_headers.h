// The header packets of one Vorbis link, gathered from its pages as
// vorbisfile would take them, and weighed before libvorbis reads them.
#pragma once

#include <ogg/ogg.h>

#include "platform/vorbis/vorbis_weight.h"

namespace vorn::sound_detail {

class VorbisLinkHeaders {
  public:
    // From the link's beginning page on.
    explicit VorbisLinkHeaders(const ogg_page& bos);
    ~VorbisLinkHeaders();
    VorbisLinkHeaders(const VorbisLinkHeaders&) = delete;
    VorbisLinkHeaders& operator=(const VorbisLinkHeaders&) = delete;

    // Takes the link's next page (other streams' pages are passed over);
    // true once later pages can no longer change the weight.
    bool Feed(const ogg_page& page);
    bool Done() const { return done_; }
    const vorbis::HeaderWeight& Weight() const { return weigher_.Weight(); }

  private:
    void TakePackets();

    ogg_stream_state stream_{};
    int packets_ = 0;
    bool done_ = false;
    vorbis::HeaderWeigher weigher_;
};

}  // namespace vorn::sound_detail
