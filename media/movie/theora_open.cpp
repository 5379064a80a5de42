// Opening: headers, the page and key-frame index, the image and the stock.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "media/base/load_report.h"
#include "media/base/log.h"
#include "media/image/image_reader.h"
#include "media/movie/theora_internal.h"
#include "media/screen/surface_2d.h"
#include "media/sound/ogg_page_runs.h"
#include "platform/text/text.h"
#include "platform/video/video.h"

namespace vorn {
namespace {

constexpr size_t kTableStep = 1000;

// Takes the next page out of the sync state, feeding it as needed; false at
// the end of the data.
bool NextPage(TheoraMovie* m, ogg_page* page) {
    for (;;) {
        const int r = ogg_sync_pageout(&m->sync, page);
        if (r > 0) return true;
        if (r < 0) continue;  // skipped bytes of a damaged page
        if (FeedTheoraSyncBuffer(m, kFeedBytes) == 0) return false;
    }
}

int ReadTheoraHeaders(TheoraMovie* m) {
    ogg_page page;
    ogg_packet packet;
    // Beginning pages: find the stream whose first packet is a Theora header.
    for (;;) {
        if (!NextPage(m, &page)) return -1;
        if (!ogg_page_bos(&page)) {
            if (!m->streamReady) return -1;
            ogg_stream_pagein(&m->streamState, &page);
            break;
        }
        if (sound_detail::OggBeginsVorbis(page)) m->vorbisBeside = true;
        if (m->streamReady) continue;  // another stream's beginning
        ogg_stream_state candidate;
        if (ogg_stream_init(&candidate, ogg_page_serialno(&page)) != 0) return -1;
        ogg_stream_pagein(&candidate, &page);
        if (ogg_stream_packetout(&candidate, &packet) == 1 &&
            th_decode_headerin(&m->info, &m->comment, &m->setup, &packet) > 0) {
            m->streamState = candidate;
            m->streamReady = true;
            m->serialNumber = ogg_page_serialno(&page);
            m->headerCount = 1;
        } else {
            ogg_stream_clear(&candidate);
        }
    }
    while (m->headerCount < 3) {
        const int r = ogg_stream_packetout(&m->streamState, &packet);
        if (r < 0) return -1;
        if (r == 0) {
            if (!NextPage(m, &page)) return -1;
            ogg_stream_pagein(&m->streamState, &page);
            continue;
        }
        if (th_decode_headerin(&m->info, &m->comment, &m->setup, &packet) <= 0) return -1;
        ++m->headerCount;
    }
    return 1;
}

void IndexTheoraFile(TheoraMovie* m) {
    ogg_page page;
    ogg_packet packet;
    int64_t offset = 0;
    int64_t lastPageOffset = 0;
    bool newPage = false;
    for (;;) {
        while (ogg_stream_packetout(&m->streamState, &packet) != 1) {
            // pageseek, not pageout: it tells how many bytes it skipped
            // while looking for a page, and those move the offsets of the
            // pages after them.
            const long r = ogg_sync_pageseek(&m->sync, &page);
            if (r > 0) {
                lastPageOffset = offset;
                newPage = true;
                offset += r;
                ogg_stream_pagein(&m->streamState, &page);
            } else if (r < 0) {
                offset += -r;
            } else if (FeedTheoraSyncBuffer(m, kFeedBytes) == 0) {
                return;
            }
        }
        const int key = th_packet_iskeyframe(&packet);
        if (key < 0) continue;
        if (m->frameCount >= INT32_MAX) return;
        m->videoBytes += packet.bytes;
        if (newPage) {
            if (m->pageTable.size() == m->pageTable.capacity()) m->pageTable.reserve(m->pageTable.size() + kTableStep);
            m->pageTable.push_back({lastPageOffset, static_cast<int32_t>(m->frameCount), 0, 0});
            newPage = false;
        }
        if (m->pageTable.empty()) continue;
        if (key) m->pageTable.back().keyFrame = 1;
        m->keyFrameTable.push_back(key ? 1 : 0);
        ++m->frameCount;
        ++m->pageTable.back().frameCount;
    }
}

// A plane of a reference frame as libtheora reserves it: with a border of
// 16 pixels on every side, 8 in a halved chroma plane.
uint64_t BorderedPlane(uint64_t width, uint64_t height, int halfWidth, int halfHeight) {
    return ((width + 32) >> halfWidth) * ((height + 32) >> halfHeight);
}

// What libtheora 1.1's decoder allocates as it is made, for frames of the
// stream's size: its reference frames, and nearly as much again in tokens
// and records for each 8x8 block. Measured from 640x480 to 8192x8192 and
// in thin frames, in every pixel format, within twice the reference frames.
uint64_t TheoraDecoderBytes(const th_info& info) {
    return 2 * TheoraReferenceBytes(info);
}

// What a movie of the stream's size holds while it plays: the decoder, the
// RGB image and the stock of decoded frames, each its three planes.
uint64_t TheoraMovieBytes(const th_info& info, int stockCount) {
    const uint64_t width = info.frame_width, height = info.frame_height;
    const int halfWidth = !(info.pixel_fmt & 1), halfHeight = !(info.pixel_fmt & 2);
    const uint64_t frame = width * height + 2 * ((width >> halfWidth) * (height >> halfHeight));
    return TheoraDecoderBytes(info) + width * height * 4 + uint64_t(stockCount) * frame;
}

// A flat frame codes in a few bytes at any size (end-of-block runs cover
// thousands of blocks), so no bound of the format holds: the video's bytes
// are weighed at the ratio every movie is. What they must fill is what the
// decoder reserves for a frame, its border included, which for a thin
// frame is most of it; a frame may leave uncoded as much as a square one
// of as many pixels as a still picture may leave uncoded reserves.
constexpr uint64_t kCodedPixelsPerByte = video::kPixelsPerFileByte;
constexpr uint64_t kUncodedSide = 2048;
static_assert(kUncodedSide * kUncodedSide == uint64_t(video::kUncodedPixels));

bool VideoCouldFill(const TheoraMovie* m) {
    const uint64_t reserved = BorderedPlane(m->info.frame_width, m->info.frame_height, 0, 0);
    const uint64_t uncoded = BorderedPlane(kUncodedSide, kUncodedSide, 0, 0);
    const uint64_t bytes = uint64_t(std::max<int64_t>(m->videoBytes, 0));
    const uint64_t codable = bytes > reserved / kCodedPixelsPerByte ? reserved : bytes * kCodedPixelsPerByte;
    return reserved <= codable || reserved - codable <= uncoded;
}

TheoraMovie* Fail(TheoraMovie* m, const char* message) {
    if (message) LogAdd(text::Sjis(message));
    CloseTheoraMovie(m);
    return nullptr;
}

}  // namespace

uint64_t TheoraReferenceBytes(const th_info& info) {
    const uint64_t width = info.frame_width, height = info.frame_height;
    const int halfWidth = !(info.pixel_fmt & 1), halfHeight = !(info.pixel_fmt & 2);
    return 3 * (BorderedPlane(width, height, 0, 0) + 2 * BorderedPlane(width, height, halfWidth, halfHeight));
}

size_t FeedTheoraSyncBuffer(TheoraMovie* m, size_t n) {
    char* buffer = ogg_sync_buffer(&m->sync, static_cast<long>(n));
    if (!buffer) return 0;
    const size_t got = StreamReadBytes(m->ops, m->stream, buffer, n);
    ogg_sync_wrote(&m->sync, static_cast<long>(got));
    return got;
}

void RewindTheoraStream(TheoraMovie* m, int64_t offset) {
    ogg_sync_reset(&m->sync);
    ogg_stream_reset(&m->streamState);
    m->ops.seek(m->stream, offset, 0);
}

TheoraMovie* OpenTheoraMovie(const StreamOps& ops, StreamHandle stream, int stockCount) {
    char magic[4] = {};
    if (StreamReadBytes(ops, stream, magic, 4) != 4 || std::memcmp(magic, "OggS", 4) != 0) return nullptr;
    ops.seek(stream, 0, 0);
    if (stockCount < 1) stockCount = 1;

    std::unique_ptr<TheoraMovie> owned(new (std::nothrow) TheoraMovie);
    if (!owned) {
        LogAdd(text::Sjis("Theora ムービーデコード処理用のメモリ確保に失敗しました\n"));
        return nullptr;
    }
    TheoraMovie* m = owned.release();
    ogg_sync_init(&m->sync);
    th_info_init(&m->info);
    th_comment_init(&m->comment);
    m->ops = ops;
    m->stream = stream;

    if (ReadTheoraHeaders(m) < 0) return Fail(m, nullptr);
    // A zero rate part would make every frame time a division by zero.
    if (m->info.fps_numerator == 0 || m->info.fps_denominator == 0 || m->info.frame_width == 0 ||
        m->info.frame_height == 0) {
        SetLoadRefusal("a Theora movie without a frame size or rate");
        return Fail(m, "Theora ムービーのフレームレートまたはサイズが不正です\n");
    }
    // No graph holds a side beyond its 16-bit fields.
    if (m->info.frame_width > uint32_t(kMaxSurface2DField) || m->info.frame_height > uint32_t(kMaxSurface2DField)) {
        SetLoadRefusal(SizedFileReason(LoadedKind::kMovie, "Theora", m->info.frame_width, m->info.frame_height,
                                       "wider or taller than the " + std::to_string(kMaxSurface2DField) +
                                           " pixels a graph may be"));
        return Fail(m, "Theora ムービーのフレームレートまたはサイズが不正です\n");
    }

    // A few header bytes state the size: what the movie holds for frames
    // of that size is held to the limit of one picture.
    if (TheoraMovieBytes(m->info, stockCount) > GetImageByteLimit()) {
        SetLoadRefusal(MoreMemoryReason(LoadedKind::kMovie, "Theora", m->info.frame_width, m->info.frame_height));
        return Fail(m, "Theora ムービーのフレームレートまたはサイズが不正です\n");
    }
    RewindTheoraStream(m, 0);
    m->pageTable.reserve(kTableStep);
    m->keyFrameTable.reserve(kTableStep);
    IndexTheoraFile(m);
    // Without a frame there is nothing to seek to or show, nor to decode.
    if (m->frameCount == 0 || m->pageTable.empty()) {
        SetLoadRefusal("a Theora movie without frames");
        return Fail(m, "Theora ムービーにフレームがありません\n");
    }
    if (!VideoCouldFill(m)) {
        SetLoadRefusal(LargerThanDataReason(LoadedKind::kMovie, "Theora", m->info.frame_width, m->info.frame_height));
        return Fail(m, "Theora ムービーのフレームの大きさに比べてデータが少なすぎます\n");
    }
    m->pageTable[0].offset = 0;
    m->decoder = th_decode_alloc(&m->info, m->setup);
    if (!m->decoder) return Fail(m, nullptr);

    if (CreateXRGB32BaseImageBody(static_cast<int>(m->info.frame_width), static_cast<int>(m->info.frame_height),
                                  &m->image) != 0) {
        return Fail(m, "Theora ムービーデコードフレームストック用画像バッファの確保に失敗しました\n");
    }
    m->frameStock.resize(static_cast<size_t>(stockCount));

    try {
        m->thread = std::thread(TheoraDecodeThread, m);
    } catch (...) {
        return Fail(m, "Theora ムービーデコード用スレッドの作成に失敗しました\n");
    }
    SeekTheoraMovieFrame(m, 0);
    ConvertTheoraMovieFrame(m, 1, 1);
    return m;
}

void CloseTheoraMovie(TheoraMovie* m) {
    if (!m) return;
    if (m->thread.joinable()) {
        {
            std::lock_guard<std::mutex> hold(m->lock);
            m->endRequest = 1;
        }
        m->changed.notify_all();
        m->thread.join();
    }
    ReleaseBaseImageBody(&m->image);
    if (m->streamReady) ogg_stream_clear(&m->streamState);
    if (m->decoder) th_decode_free(m->decoder);
    if (m->setup) th_setup_free(m->setup);
    th_comment_clear(&m->comment);
    th_info_clear(&m->info);
    ogg_sync_clear(&m->sync);
    delete m;
}

int GetTheoraMovieInfo(const TheoraMovie* m, TheoraMovieInfo* out) {
    out->fps = static_cast<double>(static_cast<uint32_t>(m->info.fps_numerator)) /
               static_cast<double>(static_cast<uint32_t>(m->info.fps_denominator));
    out->frameCount = static_cast<int32_t>(m->frameCount);
    out->width = static_cast<int32_t>(m->info.frame_width);
    out->height = static_cast<int32_t>(m->info.frame_height);
    return 0;
}

bool TheoraMovieHasVorbis(const TheoraMovie* m) { return m->vorbisBeside; }

int GetTheoraMovieFrame(const TheoraMovie* m) {
    return m->currentFrame.load();
}

const BaseImage* GetTheoraMovieImage(const TheoraMovie* m) {
    return &m->image;
}

void* GetTheoraMovieOverlay(const TheoraMovie*) {
    return nullptr;
}

}  // namespace vorn
