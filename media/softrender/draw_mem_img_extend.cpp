#include <algorithm>
#include <cstdint>

#include "media/softrender/blit_case.h"
#include "media/softrender/extend_case.h"
#include "media/softrender/soft_render.h"

namespace vorn {
namespace {

const ExtendFn* ExtendTableOf(int level) {
    switch (level) {
        case kBlitAvx2:
            return blit::Avx2ExtendTable();
        case kBlitSse2:
            return blit::Sse2ExtendTable();
        default:
            return blit::PlainExtendTable();
    }
}

// One axis of a scaled draw: the ordered edges, the step, and after clipping
// the first visible position, the source position it shows and the error.
struct Axis {
    int64_t low, high;  // ordered, high exclusive
    bool mirrored;
    int64_t step;       // destination pixels per source pixel, 16.16
    int64_t clipLow, clipHigh;
    int64_t sourceStart;  // source position at clipLow, mirroring applied
    int64_t error;        // 1..step

    Axis(int a, int b) : low(std::min(a, b)), high(std::max(a, b)), mirrored(a > b) {}
    int64_t Size() const { return high - low; }

    // False when nothing of the axis is visible inside [areaLow, areaHigh).
    bool Clip(int64_t sourceSize, int64_t areaLow, int64_t areaHigh) {
        step = (Size() << 16) / sourceSize;
        clipLow = std::max(low, areaLow);
        clipHigh = std::min(high, areaHigh);
        if (clipHigh <= clipLow) return false;
        // The clipped-away part decides the first sample and the error, so
        // a clipped pixel shows what it would show unclipped.
        const int64_t skipped = (clipLow - low) << 16;
        const int64_t start = skipped / step;
        error = step - skipped % step;
        sourceStart = mirrored ? sourceSize - 1 - start : start;
        return true;
    }
};

}  // namespace

bool SelectExtendCase(const SoftDrawState& state, const MemImg* source, int trans, bool graph,
                      BlitCaseKey* key) {
    BlitCaseKey k;
    if (!SelectBlitCase(state, source, trans, graph, &k)) return false;
    *key = ExtendKeyOf(k);
    return true;
}

ExtendFn GetExtendFunction(int level, BlitCaseKey key) {
    if (level < kBlitPlain || level > GetBlitMaxLevel() || !IsExtendCaseValid(key)) return nullptr;
    const ExtendFn* table = ExtendTableOf(level);
    return table ? table[BlitCaseIndex(key)] : nullptr;
}

int DrawMemImgExtend(MemImg* dest, const MemImg* source, const Rect* rect, int trans,
                     const MemImg* blendGraph) {
    return DrawMemImgExtend(SoftRenderDrawState(), dest, source, rect, trans, blendGraph);
}

int DrawMemImgExtend(const SoftDrawState& state, MemImg* dest, const MemImg* source,
                     const Rect* rect, int trans, const MemImg* blendGraph) {
    // The same records as the unscaled blit takes, so that a draw of the
    // source's own size is refused or drawn like any other size.
    const int sourceBytes = CheckBlitImages(dest, source, blendGraph);
    if (sourceBytes == 0 || !rect) return kDrawRefused;
    Axis x(rect->left, rect->right), y(rect->top, rect->bottom);
    if (x.Size() == 0 || y.Size() == 0) return kDrawDone;
    if (source->Width == 0 || source->Height == 0) return kDrawDone;
    // The 16.16 steps (held in 64 bits, at any size) shrink to 1/65536 at most.
    if ((x.Size() << 16) < source->Width || (y.Size() << 16) < source->Height)
        return kDrawRefused;
    if (blendGraph && (blendGraph->Width < source->Width || blendGraph->Height < source->Height))
        return kDrawRefused;
    if (!x.mirrored && !y.mirrored && x.Size() == source->Width && y.Size() == source->Height)
        return DrawMemImg(state, dest, source, int(x.low), int(y.low), trans, blendGraph);

    const Rect area = DestDrawArea(state, dest);
    if (!x.Clip(source->Width, area.left, area.right) ||
        !y.Clip(source->Height, area.top, area.bottom))
        return kDrawDone;
    BlitCaseKey key;
    if (!SelectExtendCase(state, source, trans, blendGraph != nullptr, &key)) return kDrawDone;

    const int destBytes = dest->FormatIndex == kMemImgXrgb32 ? 4 : 2;
    ExtendJob job;  // not zeroed first, as in the unscaled blit: every field is set
    BlitJob& pixel = job.Pixel;
    SetBlitJobState(state, source, &pixel);
    pixel.Dest = dest->Pixels + y.clipLow * dest->Pitch + x.clipLow * destBytes;
    pixel.DestPitch = dest->Pitch;
    pixel.Source = source->Pixels + y.sourceStart * source->Pitch + x.sourceStart * sourceBytes;
    pixel.SourcePitch = y.mirrored ? -ptrdiff_t(source->Pitch) : source->Pitch;
    job.SourceStep = x.mirrored ? -sourceBytes : sourceBytes;
    pixel.Graph = nullptr;
    pixel.GraphPitch = 0;
    job.GraphStep = 0;
    if (blendGraph) {
        pixel.Graph = blendGraph->Pixels + y.sourceStart * blendGraph->Pitch + x.sourceStart;
        pixel.GraphPitch = y.mirrored ? -ptrdiff_t(blendGraph->Pitch) : blendGraph->Pitch;
        job.GraphStep = x.mirrored ? -1 : 1;
    }
    pixel.Width = int(x.clipHigh - x.clipLow);
    pixel.Height = int(y.clipHigh - y.clipLow);
    job.XStep = x.step;
    job.YStep = y.step;
    job.ColumnError = x.error;
    job.RowError = y.error;
    ExtendTableOf(GetBlitLevel())[BlitCaseIndex(key)](job);
    return kDrawDone;
}

}  // namespace vorn
