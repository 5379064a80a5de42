// The decoder's record, shared by the opener, the decode thread and the
// conversion.
#pragma once

#include <theora/theoradec.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "media/movie/theora_movie.h"

namespace vorn {

// Bytes of the file fed to the Ogg sync layer at a time.
inline constexpr size_t kFeedBytes = 4096;

enum TheoraThreadState : int32_t {
    kThreadIdle = 0,
    kThreadDecoding = 1,
    kThreadSeeking = 2,
    kThreadEnded = 3,
    kThreadPaused = 4,
};

struct TheoraPageEntry {
    int64_t offset;
    int32_t firstFrame;
    int32_t keyFrame;
    int32_t frameCount;
};

struct MovieFrameStock {
    // Written under TheoraMovie::lock; the planes only while used is 0.
    int32_t used = 0;
    int32_t frame = -1;
    std::vector<uint8_t> y, u, v;
    int32_t yWidth = 0, yHeight = 0, yStride = 0;
    int32_t uvWidth = 0, uvHeight = 0, uvStride = 0;
};

struct TheoraMovie {
    // Requests from the player and the thread's answers. Changes that a
    // waiter waits for are made under `lock` and announced on `changed`.
    std::atomic<int32_t> threadState{kThreadPaused};
    std::atomic<int32_t> pauseRequest{1};
    std::atomic<int32_t> endRequest{0};
    std::atomic<int32_t> seekRequest{0};
    std::atomic<int32_t> seekTarget{0};
    std::atomic<int32_t> endOfStream{0};
    std::atomic<int32_t> currentFrame{-1};
    std::mutex lock;
    std::condition_variable changed;
    std::thread thread;

    StreamOps ops{};
    StreamHandle stream = 0;

    ogg_sync_state sync{};
    ogg_stream_state streamState{};
    bool streamReady = false;
    bool vorbisBeside = false;  // a Vorbis stream begins among the first pages
    th_info info{};
    th_comment comment{};
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    int32_t serialNumber = 0;

    std::vector<TheoraPageEntry> pageTable;
    std::vector<uint8_t> keyFrameTable;
    int64_t frameCount = 0;
    int64_t videoBytes = 0;  // of every video packet, as the index counted them

    int32_t decodedFrame = -1;  // the thread's own
    int32_t headerCount = 0;
    std::vector<MovieFrameStock> frameStock;  // entries guarded by `lock`
    BaseImage image{};
    int32_t imageCurrent = 0;  // the player's own
    int32_t surfaceCurrent = 0;
};

// The one block libtheora's decoder reserves for its three reference
// frames, each plane with a border of 16 pixels (8 in a halved chroma
// plane): for a thin frame the border is most of it.
uint64_t TheoraReferenceBytes(const th_info& info);

// Thread side (theora_thread.cpp).
void TheoraDecodeThread(TheoraMovie* movie);
size_t FeedTheoraSyncBuffer(TheoraMovie* movie, size_t n);
// Decodes n video packets; -1 at the end of the data.
int DecodeTheoraPackets(TheoraMovie* movie, int n);
// Resets the sync and stream states and moves the file to offset.
void RewindTheoraStream(TheoraMovie* movie, int64_t offset);
// Stores a new state and wakes every waiter.
void SetTheoraThreadState(TheoraMovie* movie, int32_t state);

}  // namespace vorn
