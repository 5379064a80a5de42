#include <algorithm>
#include <atomic>
#include <cstdint>

#include "media/softrender/blit_case.h"
#include "media/softrender/blit_tables.h"
#include "media/softrender/soft_render.h"

namespace vorn {
namespace {

std::atomic<int> blitLevel{-1};  // -1: the best available
// The table of the level in force; NULL until the first draw.
std::atomic<const BlitFn*> currentTable{nullptr};

bool Avx2Usable() {
#if defined(__x86_64__) || defined(__i386__)
    // The compiler's check also asks whether the system saves the wide
    // registers; nothing built for AVX2 runs before it says yes.
    return __builtin_cpu_supports("avx2") && blit::Avx2Table();
#else
    return false;
#endif
}

const BlitFn* TableOf(int level) {
    switch (level) {
        case kBlitAvx2:
            return blit::Avx2Table();
        case kBlitSse2:
            return blit::Sse2Table();
        default:
            return blit::PlainTable();
    }
}

const BlitFn* CurrentTable() {
    const BlitFn* table = currentTable.load(std::memory_order_relaxed);
    if (!table) {
        table = TableOf(GetBlitLevel());
        currentTable.store(table, std::memory_order_relaxed);
    }
    return table;
}

}  // namespace

int GetBlitMaxLevel() {
    static const int level = Avx2Usable() ? kBlitAvx2 : blit::Sse2Table() ? kBlitSse2 : kBlitPlain;
    return level;
}

int SetBlitLevel(int level) {
    level = std::clamp(level, int(kBlitPlain), GetBlitMaxLevel());
    blitLevel.store(level);
    currentTable.store(TableOf(level), std::memory_order_relaxed);
    return level;
}

int GetBlitLevel() {
    int level = blitLevel.load();
    return level < 0 ? GetBlitMaxLevel() : level;
}

BlitFn GetBlitFunction(int level, BlitCaseKey key) {
    if (level < kBlitPlain || level > GetBlitMaxLevel() || !IsBlitCaseValid(key)) return nullptr;
    const BlitFn* table = TableOf(level);
    return table ? table[BlitCaseIndex(key)] : nullptr;
}

int DrawMemImg(MemImg* dest, const MemImg* source, int x, int y, int trans,
               const MemImg* blendGraph) {
    return DrawMemImg(SoftRenderDrawState(), dest, source, x, y, trans, blendGraph);
}

int DrawMemImg(const SoftDrawState& state, MemImg* dest, const MemImg* source, int x, int y,
               int trans, const MemImg* blendGraph) {
    const int sourceBytes = CheckBlitImages(dest, source, blendGraph);
    if (sourceBytes == 0) return kDrawRefused;
    const bool wide = dest->FormatIndex == kMemImgXrgb32;
    const int destBytes = wide ? 4 : 2;

    // The draw area, kept inside the destination, clips the source's place.
    const Rect area = DestDrawArea(state, dest);
    const int64_t left = std::max<int64_t>(x, area.left), top = std::max<int64_t>(y, area.top),
                  right = std::min<int64_t>(int64_t(x) + source->Width, area.right),
                  bottom = std::min<int64_t>(int64_t(y) + source->Height, area.bottom);
    if (right <= left || bottom <= top) return kDrawDone;

    BlitCaseKey key;
    if (!SelectBlitCase(state, source, trans, blendGraph != nullptr, &key)) return kDrawDone;

    const int64_t ox = left - x, oy = top - y, w = right - left, h = bottom - top;
    if (blendGraph && (ox + w > blendGraph->Width || oy + h > blendGraph->Height))
        return kDrawRefused;

    // Not zeroed first: every field is set below, and the zeroing took a
    // sixth of the time of a map tile's blit.
    BlitJob job;
    SetBlitJobState(state, source, &job);
    job.Dest = dest->Pixels + top * dest->Pitch + left * destBytes;
    job.Source = source->Pixels + oy * source->Pitch + ox * sourceBytes;
    job.Graph = blendGraph ? blendGraph->Pixels + oy * blendGraph->Pitch + ox : nullptr;
    job.DestPitch = dest->Pitch;
    job.SourcePitch = source->Pitch;
    job.GraphPitch = blendGraph ? blendGraph->Pitch : 0;
    job.Width = int(w);
    job.Height = int(h);

    CurrentTable()[BlitCaseIndex(key)](job);
    return kDrawDone;
}

}  // namespace vorn
