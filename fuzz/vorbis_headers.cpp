// A Vorbis stream's three headers as FFmpeg keeps them in a stream's
// extradata, weighed as the player weighs them before a decoder reads
// them. Headers the weighing admits are read by libvorbis, which makes
// their decoder and decodes a packet of silence, as a link starts to play:
// what it holds is within the weight at each step, or the weighing missed
// something libvorbis holds.
#include <vorbis/codec.h>

#include <cstdlib>
#include <span>

#include "platform/vorbis/vorbis_weight.h"

extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

// What the heap holds now; 0 in a build without a sanitizer runtime, where
// nothing is weighed against it.
size_t HeapHeld() {
    return __sanitizer_get_current_allocated_bytes ? __sanitizer_get_current_allocated_bytes() : 0;
}

void Within(size_t before, uint64_t weight) {
    const size_t now = HeapHeld();
    if (now > before && now - before > weight) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    std::span<const uint8_t> headers[3];
    if (!vorbis::SplitHeaders({data, size}, headers)) return 0;
    const vorbis::HeaderWeight weight = vorbis::WeighHeaders(headers[0], headers[1], headers[2]);
    vorbis::LinkWeights weights;
    if (!weights.Admit(0, weight)) return 0;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    // The setup record libvorbis makes before it reads a header is weighed
    // with the identification header, which may be no Vorbis one here.
    const size_t before = HeapHeld();
    bool read = true;
    for (int i = 0; i < 3 && read; ++i) {
        ogg_packet p{};
        p.packet = const_cast<unsigned char*>(headers[i].data());
        p.bytes = long(headers[i].size());
        p.b_o_s = i == 0;
        p.packetno = i;
        read = vorbis_synthesis_headerin(&info, &comment, &p) == 0;
    }
    Within(before, weight.held);
    vorbis_dsp_state dsp;
    if (read && vorbis_synthesis_init(&dsp, &info) == 0) {
        vorbis_block block;
        vorbis_block_init(&dsp, &block);
        unsigned char silence[2] = {0, 0};
        ogg_packet p{};
        p.packet = silence;
        p.bytes = 2;
        p.packetno = 3;
        if (vorbis_synthesis(&block, &p) == 0) vorbis_synthesis_blockin(&dsp, &block);
        Within(before, weight.held + weight.playing);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        Within(before, weight.held);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return 0;
}
