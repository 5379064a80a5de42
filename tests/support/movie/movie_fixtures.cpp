/*
 * Builds Ogg files in memory, with Theora video painted frame by frame and, if asked, a Vorbis
 * tone. Each encoder's packets go through an Ogg stream of their own and come out as pages tagged
 * with an end time. EncodeTheora then joins the pages: the first page of each stream, the
 * remaining headers, and the data either merged by time or with the sound after the video. A
 * frame's number is turned into a colour by FrameYuv and read back from a decoded pixel by
 * FrameNumberOfRgb, so these two must change together.
 */
#include "tests/support/movie/movie_fixtures.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

namespace vorn::test {
namespace {

// The page points into memory of the Ogg stream that later calls reuse, so its bytes are copied
// out at once.
void Append(MovieBytes& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// An Ogg page and the time (in seconds) at which its last packet ends.
struct TimedPage {
    MovieBytes bytes;
    double end = 0;
};

MovieBytes PageBytes(const ogg_page& page) {
    MovieBytes out;
    Append(out, page);
    return out;
}

// A 44100 Hz mono tone as a second logical stream: its beginning page, its
// other header pages and its data pages. At the encoder's top quality a
// second of it takes some 3.6 KB on a page: like real sound, more than
// vorbisfile reads at a time (2 KB).
struct VorbisPart {
    MovieBytes firstPage, headers;
    std::vector<TimedPage> data;
};

constexpr int kToneRate = 44100;

// Pages out of the stream: all it holds at the end, else (muxed) a page
// once it holds a second of sound.
void TonePages(ogg_stream_state* os, SoundLayout layout, bool last, int64_t* pageStart, VorbisPart* part) {
    ogg_page page;
    // These pages get the time 0 because EncodeTheora appends them in order and does not compare
    // times in this layout.
    if (layout == SoundLayout::kAtEnd) {
        if (last)
            while (ogg_stream_flush(os, &page)) part->data.push_back({PageBytes(page), 0});
        return;
    }
    // For Vorbis the granule position counts samples, so this is how far the packets put in so far
    // reach.
    const int64_t granule = os->granulepos;
    if (!last && granule - *pageStart < kToneRate) return;
    // Fill as much as a page takes, so that a second fits on one.
    while (ogg_stream_flush_fill(os, &page, 1 << 16)) {
        // A page on which no packet ends has the granule position -1. It is given the time of the
        // latest packet instead.
        const int64_t end = ogg_page_granulepos(&page);
        part->data.push_back({PageBytes(page), double(end >= 0 ? end : granule) / kToneRate});
    }
    *pageStart = granule;
}

VorbisPart EncodeTone(int milliseconds, SoundLayout layout) {
    VorbisPart part;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kToneRate, 1.0f) != 0) throw std::runtime_error("vorbis encoder refused");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // The serial number must differ from the one EncodeTheora gives the video, as it is all that
    // tells the two streams' pages apart.
    ogg_stream_init(&os, 0x50d);
    ogg_packet h0, h1, h2;
    vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
    ogg_page page;
    // The identification header is flushed before the other two go in, because Ogg wants it alone
    // on the stream's first page.
    ogg_stream_packetin(&os, &h0);
    while (ogg_stream_flush(&os, &page)) Append(part.firstPage, page);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    while (ogg_stream_flush(&os, &page)) Append(part.headers, page);
    int64_t pageStart = 0;
    // Takes every block the analysis has ready, encodes it and passes its packets on. In the muxed
    // layout TonePages is asked after each packet, so a page can be cut as soon as a second has
    // gathered.
    auto blocksOut = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                TonePages(&os, layout, false, &pageStart, &part);
            }
        }
    };
    const int total = kToneRate * milliseconds / 1000;
    for (int done = 0; done < total;) {
        const int n = std::min(1024, total - done);
        float** buf = vorbis_analysis_buffer(&vd, n);
        // The phase runs on over the buffers through done + i, so there is no click between them.
        // A step of 0.05 radians at 44100 Hz is a tone of about 351 Hz.
        for (int i = 0; i < n; ++i) buf[0][i] = 0.3f * std::sin(0.05f * float(done + i));
        vorbis_analysis_wrote(&vd, n);
        done += n;
        blocksOut();
    }
    // Writing 0 samples tells the encoder that the sound has ended. The blocks it still held then
    // come out, the last marked as the end of the stream, so blocksOut has to run once more before
    // the final pages are cut.
    vorbis_analysis_wrote(&vd, 0);
    blocksOut();
    TonePages(&os, layout, true, &pageStart, &part);
    ogg_stream_clear(&os);
    // The block goes before the analysis state it was made from, and the info goes last because
    // that state refers to it.
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return part;
}

// A copy of the identification header stating the clip's claimed size:
// frame width and height in macroblocks, then the picture's in pixels at
// offset 0.
unsigned char* StateSize(const ogg_packet& header, const TheoraClip& clip, MovieBytes* copy) {
    // The encoder owns the packet's bytes, so the changes are made in a copy. The pointer returned
    // leads into that copy, which must live until the packet has been put into the stream.
    copy->assign(header.packet, header.packet + header.bytes);
    auto put = [&](size_t at, uint32_t v, int bytes) {
        // Theora's header is big-endian. A claimed width of 4096 gives 256 macroblocks, stored as
        // 01 00 at byte 10, and the pixels 00 10 00 at byte 14.
        for (int i = 0; i < bytes; ++i) (*copy)[at + size_t(i)] = uint8_t(v >> (8 * (bytes - 1 - i)));
    };
    put(10, uint32_t(clip.claimedWidth / 16), 2);
    put(12, uint32_t(clip.claimedHeight / 16), 2);
    put(14, uint32_t(clip.claimedWidth), 3);
    put(17, uint32_t(clip.claimedHeight), 3);
    put(20, 0, 2);
    return copy->data();
}

}  // namespace

// Units digit in Y (steps of 16), tens digit in V (steps of 8); U stays at
// 128 so that blue carries Y alone and green carries V.
void FrameYuv(int n, int* y, int* u, int* v) {
    *y = 50 + 16 * (n % 10);
    *u = 128;
    *v = 128 + 8 * (n / 10 - 5);
}

// Undoes FrameYuv after a BT.601 conversion to RGB. Frame 37 has Y 162 and V 112, which decode to
// about blue 170 and green 183. Blue gives Y back as 162, so the units are 112 / 16 = 7. Blue
// minus green is -13, so V is 16 below 128 and the tens are -2 + 5 = 3. Red is not used: for frame
// 99 it would exceed 255 and be clipped.
int FrameNumberOfRgb(int red, int green, int blue) {
    (void)red;
    const double e = blue;
    const double yv = e / 1.164 + 16;
    // Rounding absorbs coding loss. One unit is some 18 levels of blue but one ten only about 6.5
    // of green, so the tens tolerate an error of about 3 levels.
    const int units = static_cast<int>(std::lround((yv - 50) / 16));
    const double vOff = (e - green) / 0.813;
    const int tens = static_cast<int>(std::lround(vOff / 8)) + 5;
    if (units < 0 || units > 9 || tens < 0 || tens > 9) return -1;
    return tens * 10 + units;
}

namespace {

th_pixel_fmt PixelFormatOf(Chroma chroma) {
    switch (chroma) {
        case Chroma::k422: return TH_PF_422;
        case Chroma::k444: return TH_PF_444;
        case Chroma::k420: break;
    }
    return TH_PF_420;
}

// Frame n's three planes, chroma planes of cw by ch samples.
void PaintFrame(const TheoraClip& clip, int n, int cw, int ch, std::vector<unsigned char>* yp,
                std::vector<unsigned char>* up, std::vector<unsigned char>* vp) {
    auto colour = [&](int x, int y) {
        if (clip.picture) return clip.picture(n, x, y);
        Yuv c{};
        FrameYuv(n, &c.y, &c.u, &c.v);
        return c;
    };
    for (int row = 0; row < clip.height; ++row)
        for (int col = 0; col < clip.width; ++col) {
            int y = colour(col, row).y;
            // The pattern adds -32 to 31 and shifts with n, so each frame differs from the last.
            // Numbered colours have Y from 50 to 194, so the sum stays within 18 to 225 and fits a
            // byte.
            if (clip.textured) y = y - 32 + (((col + 3 * n) ^ (row * 3 + n)) & 63);
            (*yp)[static_cast<size_t>(row * clip.width + col)] = static_cast<unsigned char>(y);
        }
    for (int row = 0; row < ch; ++row)
        for (int col = 0; col < cw; ++col) {
            // Maps a chroma sample to the first pixel it covers: at half width, column 5 of 16
            // takes its colour from pixel 10 of 32.
            const Yuv c = colour(col * clip.width / cw, row * clip.height / ch);
            (*up)[static_cast<size_t>(row * cw + col)] = static_cast<unsigned char>(c.u);
            (*vp)[static_cast<size_t>(row * cw + col)] = static_cast<unsigned char>(c.v);
        }
}

}  // namespace

MovieBytes EncodeTheora(const TheoraClip& clip) {
    th_info info;
    th_info_init(&info);
    info.frame_width = static_cast<ogg_uint32_t>(clip.width);
    info.frame_height = static_cast<ogg_uint32_t>(clip.height);
    info.pic_width = info.frame_width;
    info.pic_height = info.frame_height;
    info.fps_numerator = clip.fpsNumerator;
    info.fps_denominator = clip.fpsDenominator;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = PixelFormatOf(clip.chroma);
    info.quality = clip.quality;
    // The low 6 bits of a granule position count the frames since the last key frame, which limits
    // key frames to at most 64 frames apart.
    info.keyframe_granule_shift = 6;
    th_enc_ctx* enc = th_encode_alloc(&info);
    th_info_clear(&info);
    if (!enc) throw std::runtime_error("theora encoder refused the settings");
    ogg_uint32_t keyEvery = static_cast<ogg_uint32_t>(clip.keyEvery);
    th_encode_ctl(enc, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &keyEvery, sizeof(keyEvery));

    ogg_stream_state os;
    ogg_stream_init(&os, 0x5eed);
    MovieBytes beginning, headers;
    ogg_page page;
    ogg_packet packet;
    th_comment comment;
    th_comment_init(&comment);
    bool first = true;
    while (th_encode_flushheader(enc, &comment, &packet) > 0) {
        // Declared inside the loop but outside the if, so that the altered header is still alive
        // when ogg_stream_packetin copies it.
        MovieBytes stated;
        if (first && clip.claimedWidth > 0) packet.packet = StateSize(packet, clip, &stated);
        ogg_stream_packetin(&os, &packet);
        if (first) {
            while (ogg_stream_flush(&os, &page)) Append(beginning, page);  // the beginning page alone
            first = false;
        }
    }
    while (ogg_stream_flush(&os, &page)) Append(headers, page);
    th_comment_clear(&comment);

    // Only 4:4:4 keeps the full chroma width, and only 4:2:0 halves the height.
    const int cw = clip.chroma == Chroma::k444 ? clip.width : clip.width / 2;
    const int ch = clip.chroma == Chroma::k420 ? clip.height / 2 : clip.height;
    std::vector<unsigned char> yp(static_cast<size_t>(clip.width * clip.height));
    std::vector<unsigned char> up(static_cast<size_t>(cw * ch)), vp(up.size());
    std::vector<TimedPage> video;
    for (int n = 0; n < clip.frames; ++n) {
        PaintFrame(clip, n, cw, ch, &yp, &up, &vp);
        th_ycbcr_buffer buf;
        buf[0] = {clip.width, clip.height, clip.width, yp.data()};
        buf[1] = {cw, ch, cw, up.data()};
        buf[2] = {cw, ch, cw, vp.data()};
        // The flag on the last frame makes the encoder mark its packet as the end of the stream.
        if (th_encode_ycbcr_in(enc, buf) != 0) throw std::runtime_error("theora encoder refused a frame");
        while (th_encode_packetout(enc, n + 1 == clip.frames, &packet) > 0) ogg_stream_packetin(&os, &packet);
        // Frame n ends when frame n + 1 would start: at 30 fps frame 2 ends at 0.1 s. The max
        // keeps a rate of 0 from making the time infinite.
        const double end = double(n + 1) * clip.fpsDenominator / std::max<uint32_t>(clip.fpsNumerator, 1);
        if ((n + 1) % clip.packetsPerPage == 0)
            while (ogg_stream_flush(&os, &page)) video.push_back({PageBytes(page), end});
    }
    // Frames that do not fill a last page are flushed after the loop. With 14 frames at 3 a page,
    // the final 2 come out here.
    const double videoEnd = double(clip.frames) * clip.fpsDenominator / std::max<uint32_t>(clip.fpsNumerator, 1);
    while (ogg_stream_flush(&os, &page)) video.push_back({PageBytes(page), videoEnd});
    ogg_stream_clear(&os);
    th_encode_free(enc);

    VorbisPart sound;
    if (clip.soundMilliseconds > 0) sound = EncodeTone(clip.soundMilliseconds, clip.soundLayout);
    MovieBytes out = beginning;
    // Ogg wants the first page of every stream ahead of any other page. Without sound these parts
    // are empty and add nothing.
    out.insert(out.end(), sound.firstPage.begin(), sound.firstPage.end());
    out.insert(out.end(), headers.begin(), headers.end());
    std::vector<TimedPage> data;
    if (clip.soundLayout == SoundLayout::kMuxed) {
        out.insert(out.end(), sound.headers.begin(), sound.headers.end());
        // The merge relies on both lists already being in order of time. When two pages end
        // together, the video's comes first.
        std::merge(video.begin(), video.end(), sound.data.begin(), sound.data.end(), std::back_inserter(data),
                   [](const TimedPage& a, const TimedPage& b) { return a.end < b.end; });
    } else {
        data = video;
        // The sound's remaining headers travel as a page of their own after the last video page,
        // so a reader meets them only once it has passed all the pictures.
        data.push_back({sound.headers, 0});
        data.insert(data.end(), sound.data.begin(), sound.data.end());
    }
    for (const TimedPage& p : data) out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    return out;
}

}  // namespace vorn::test
