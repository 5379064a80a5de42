// The decode thread and the player's requests to it.
#include <algorithm>
#include <cstddef>
#include <chrono>

#include "media/movie/theora_internal.h"

namespace vorn {
namespace {

// The next packet of the Theora stream; false at the end of the data.
bool NextPacket(TheoraMovie* m, ogg_packet* packet) {
    for (;;) {
        // Packets already gathered in the stream state go out first; a page is pulled from the
        // sync layer only when no packet is complete, and the file is read only when no whole page
        // is buffered.
        if (ogg_stream_packetout(&m->streamState, packet) == 1) return true;
        ogg_page page;
        const int r = ogg_sync_pageout(&m->sync, &page);
        if (r > 0) {
            ogg_stream_pagein(&m->streamState, &page);
            continue;
        }
        if (r < 0) continue;
        if (m->ops.eof(m->stream)) return false;
        if (FeedTheoraSyncBuffer(m, kFeedBytes) == 0) return false;
    }
}

void SeekInThread(TheoraMovie* m) {
    SetTheoraThreadState(m, kThreadSeeking);
    const int32_t target = m->seekTarget.load();
    const auto& pages = m->pageTable;
    size_t p = 0;
    while (p < pages.size() && static_cast<int64_t>(pages[p].firstFrame) + pages[p].frameCount <= target) ++p;
    if (p >= pages.size()) p = pages.size() - 1;
    // The start lies before the target's page: one page back, on back to a page flagged with a
    // keyframe, then one more. With the target on page 7 and the nearest earlier flag on page 4, p
    // goes 6, 5, 4 and ends at 3.
    if (p > 0) {
        --p;
        while (p > 0 && !pages[p].keyFrame) --p;
        if (p > 0) --p;
    }
    RewindTheoraStream(m, pages[p].offset);
    int32_t first = pages[p].firstFrame;
    if (p > 0) {
        ogg_page page;
        bool got = false;
        for (;;) {
            const int r = ogg_sync_pageout(&m->sync, &page);
            if (r > 0) {
                got = true;
                break;
            }
            if (r == 0 && FeedTheoraSyncBuffer(m, kFeedBytes) == 0) break;
        }
        if (got) {
            // libogg drops the tail of a packet whose beginning it does not hold, so the first
            // packet out is one frame later.
            if (ogg_page_continued(&page)) ++first;  // its first packet began on the page before
            ogg_stream_pagein(&m->streamState, &page);
        }
    }
    // One below the first frame, as DecodeTheoraPackets raises it for each packet: with first 90
    // and target 100 it is 89, and 11 packets bring it to 100.
    m->decodedFrame = first - 1;
    if (target > m->decodedFrame) DecodeTheoraPackets(m, target - m->decodedFrame);
    {
        // The stock is emptied although the target is now decoded; DecodeStep finds it missing
        // there and stores it without reading another packet.
        std::lock_guard<std::mutex> hold(m->lock);
        for (auto& entry : m->frameStock) entry.used = 0;
        m->seekRequest = 0;
        m->endOfStream = 0;
    }
    m->changed.notify_all();
}

// Frees stock entries outside the window of stock-count frames from the
// shown one on, counted through the wrap. Entries ahead of the window are
// freed too, else a full stock after a wrap of the shown frame would hold
// none of the frames wanted and the thread would wait forever.
void FreeOldFrames(TheoraMovie* m) {
    const int64_t c = m->currentFrame.load();
    const int64_t count = m->frameCount;
    const int64_t stock = static_cast<int64_t>(m->frameStock.size());
    std::lock_guard<std::mutex> hold(m->lock);
    for (auto& e : m->frameStock) {
        if (!e.used) continue;
        // With 100 frames, a stock of 4 and frame 98 shown, frame 1 is 3 ahead and stays, while
        // frame 97 is 99 ahead and is freed.
        const int64_t ahead = ((e.frame - c) % count + count) % count;
        if (ahead >= stock) e.used = 0;
    }
}

void CopyPlane(std::vector<uint8_t>& to, const th_img_plane& from) {
    to.resize(static_cast<size_t>(from.width) * static_cast<size_t>(from.height));
    for (int row = 0; row < from.height; ++row) {
        // Decoder rows may lie further apart than the picture is wide. Copying row by row packs
        // them, which is why StoreFrame gives the width as the stride.
        const unsigned char* src = from.data + static_cast<ptrdiff_t>(row) * from.stride;
        std::copy(src, src + from.width, to.begin() + static_cast<ptrdiff_t>(row) * from.width);
    }
}

void StoreFrame(TheoraMovie* m, MovieFrameStock& e) {
    th_ycbcr_buffer planes;
    if (th_decode_ycbcr_out(m->decoder, planes) != 0) return;
    // The entry is free, so the player does not read its planes meanwhile.
    CopyPlane(e.y, planes[0]);
    CopyPlane(e.u, planes[1]);
    CopyPlane(e.v, planes[2]);
    {
        std::lock_guard<std::mutex> hold(m->lock);
        e.yWidth = planes[0].width;
        e.yHeight = planes[0].height;
        e.yStride = planes[0].width;
        e.uvWidth = planes[1].width;
        e.uvHeight = planes[1].height;
        e.uvStride = planes[1].width;
        e.frame = m->decodedFrame;
        e.used = 1;
    }
    m->changed.notify_all();
}

MovieFrameStock* FindStock(TheoraMovie* m, int32_t frame, bool wantFree) {
    std::lock_guard<std::mutex> hold(m->lock);
    for (auto& e : m->frameStock) {
        if (wantFree ? !e.used : (e.used && e.frame == frame)) return &e;
    }
    return nullptr;
}

// Waits until the player asks for something new.
template <class Ready>
void WaitFor(TheoraMovie* m, Ready ready) {
    std::unique_lock<std::mutex> hold(m->lock);
    // A timeout returns as well, so callers go back to the thread's loop and test the flags again
    // instead of relying on ready being true.
    m->changed.wait_for(hold, std::chrono::milliseconds(50), [&] { return m->endRequest.load() || ready(); });
}

void DecodeStep(TheoraMovie* m) {
    FreeOldFrames(m);
    MovieFrameStock* slot = FindStock(m, 0, true);
    const int32_t c = m->currentFrame.load();
    // Every entry holds a frame of the window, so there is nothing to decode until the shown frame
    // moves on.
    if (!slot) {
        SetTheoraThreadState(m, kThreadIdle);
        WaitFor(m, [&] {
            return m->pauseRequest.load() || m->seekRequest.load() || m->currentFrame.load() != c;
        });
        return;
    }
    SetTheoraThreadState(m, kThreadDecoding);
    const int32_t d = m->decodedFrame;
    int64_t n = 1;
    // D is stored only when the window wants it: a picture freed at once
    // would be stored again and again.
    const int64_t count = m->frameCount;
    const int64_t dAhead = ((static_cast<int64_t>(d) - c) % count + count) % count;
    // This is the case after a seek: the decoder holds the target but the stock is empty, so n = 0
    // stores the picture as it is.
    if (d >= 0 && dAhead < static_cast<int64_t>(m->frameStock.size()) && !FindStock(m, d, false)) {
        n = 0;
    } else if (c > d && !FindStock(m, c, false)) {
        // The thread fell behind the shown frame: with d at 10 and c at 15 it moves 5 frames and
        // stores only the last.
        n = static_cast<int64_t>(c) - d;
    }
    if (n > 0) {
        if (d + n < m->frameCount) {
            if (DecodeTheoraPackets(m, static_cast<int>(n)) < 0) {
                {
                    std::lock_guard<std::mutex> hold(m->lock);
                    m->endOfStream = 1;
                }
                m->changed.notify_all();
                return;
            }
        } else {
            // Past the last frame the stream starts over. With 100 frames, d = 99 and n = 1, one
            // packet is decoded after the rewind, which is frame 0.
            RewindTheoraStream(m, m->pageTable[0].offset);
            m->decodedFrame = -1;
            DecodeTheoraPackets(m, static_cast<int>(d + n - m->frameCount + 1));
        }
    }
    StoreFrame(m, *slot);
}

}  // namespace

// Takes the lock itself, so it must not be called with the lock held. Changing the state under it
// keeps a waiting player from missing the notification between its test and its sleep.
void SetTheoraThreadState(TheoraMovie* m, int32_t state) {
    if (m->threadState.load() == state) return;
    {
        std::lock_guard<std::mutex> hold(m->lock);
        m->threadState = state;
    }
    m->changed.notify_all();
}

// Moves on by n frames but decodes only from the last keyframe among them, since no later picture
// depends on earlier ones. From decodedFrame 9 with n = 6 and keyframes at 12 and 14, frames 10 to
// 13 are only counted. Without a keyframe in the range key stays -1 and every frame is decoded.
int DecodeTheoraPackets(TheoraMovie* m, int n) {
    const int64_t from = static_cast<int64_t>(m->decodedFrame) + 1;
    int64_t key = -1;
    for (int64_t f = from + n - 1; f >= from && f >= 0; --f) {
        if (f < static_cast<int64_t>(m->keyFrameTable.size()) && m->keyFrameTable[static_cast<size_t>(f)]) {
            key = f;
            break;
        }
    }
    int counted = 0;
    ogg_packet packet;
    while (counted < n) {
        if (!NextPacket(m, &packet)) return -1;
        // Header packets, met again after a rewind to the start, are not pictures and must not be
        // counted.
        if (th_packet_iskeyframe(&packet) < 0) continue;
        const int64_t frame = static_cast<int64_t>(m->decodedFrame) + 1;
        if (frame >= key) th_decode_packetin(m->decoder, &packet, nullptr);
        ++m->decodedFrame;
        ++counted;
    }
    return 0;
}

void TheoraDecodeThread(TheoraMovie* m) {
    while (!m->endRequest.load()) {
        if (m->pauseRequest.load()) {
            SetTheoraThreadState(m, kThreadPaused);
            WaitFor(m, [&] { return !m->pauseRequest.load(); });
            continue;
        }
        // Tested before the end of the stream, so that a seek can bring a finished stream back to
        // decoding.
        if (m->seekRequest.load()) {
            SeekInThread(m);
            continue;
        }
        if (m->endOfStream.load()) {
            WaitFor(m, [&] { return m->pauseRequest.load() || m->seekRequest.load() || !m->endOfStream.load(); });
            continue;
        }
        DecodeStep(m);
    }
    // This also releases a player waiting in SeekTheoraMovieFrame, which accepts the ended state
    // in place of the paused one.
    SetTheoraThreadState(m, kThreadEnded);
}

int SeekTheoraMovieFrame(TheoraMovie* m, int frame) {
    if (frame == m->currentFrame.load()) return 0;
    m->imageCurrent = 0;
    m->surfaceCurrent = 0;
    std::unique_lock<std::mutex> hold(m->lock);
    m->pauseRequest = 1;
    m->changed.notify_all();
    // The wait gives up the lock, letting the thread finish its step and report itself paused
    // before the frame numbers change.
    m->changed.wait(hold, [&] {
        const int32_t s = m->threadState.load();
        return s == kThreadPaused || s == kThreadEnded;
    });
    frame = static_cast<int>(std::clamp<int64_t>(frame, 0, m->frameCount - 1));
    m->currentFrame = frame;
    m->seekTarget = frame;
    m->seekRequest = 1;
    // Cleared after seekRequest is set: a thread leaving its pause then finds the seek at once and
    // does not decode from the old position first.
    m->pauseRequest = 0;
    hold.unlock();
    m->changed.notify_all();
    return 0;
}

// Steps forward only, through the wrap; a caller goes back by going round. With 100 frames, 5
// steps from frame 98 lead to frame 3.
int AdvanceTheoraMovieFrame(TheoraMovie* m, int n) {
    if (n <= 0) return 0;
    int64_t c = static_cast<int64_t>(m->currentFrame.load()) + n;
    if (c >= m->frameCount) c -= m->frameCount;
    // A step longer than the movie still lands inside it.
    if (c >= m->frameCount) c %= m->frameCount;
    {
        std::lock_guard<std::mutex> hold(m->lock);
        m->currentFrame = static_cast<int32_t>(c);
    }
    m->changed.notify_all();
    m->imageCurrent = 0;
    m->surfaceCurrent = 0;
    return 0;
}

}  // namespace vorn
