// The shown frame into the movie's RGB image.
#include "media/movie/theora_internal.h"
#include "media/movie/yuv_tables.h"

namespace vorn {

int ConvertTheoraMovieFrame(TheoraMovie* m, int toImage, int toSurface) {
    // No YUV surface exists on this system, so only the image can be asked for.
    (void)toSurface;
    if (!toImage || m->imageCurrent) return 0;
    std::unique_lock<std::mutex> hold(m->lock);
    const MovieFrameStock* found = nullptr;
    m->changed.wait(hold, [&] {
        const int32_t state = m->threadState.load();
        if (state == kThreadEnded) return true;
        if (state == kThreadSeeking || m->seekRequest.load()) return false;
        const int32_t c = m->currentFrame.load();
        for (const auto& e : m->frameStock) {
            if (e.used && e.frame == c) {
                found = &e;
                return true;
            }
        }
        return m->endOfStream.load() != 0;
    });
    if (!found) return 0;
    const YuvPlanes planes{found->y.data(), found->u.data(), found->v.data(), found->yWidth, found->yHeight,
                           found->yStride, found->uvWidth, found->uvHeight, found->uvStride};
    // The entry stays ours while the lock is held: the thread frees entries under it.
    ConvertYuvToXrgb(planes, m->image.Pixels.get(), m->image.Width, m->image.Height, m->image.Pitch);
    m->imageCurrent = 1;
    return 1;
}

}  // namespace vorn
