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

// A usable record of an image whose pixels take `bytes` bytes.
bool Usable(const MemImg* m, int bytes) {
    return m && m->Magic == kMemImgMagic && m->Pixels && m->Format &&
           m->Format->PixelBytes == bytes && m->Width >= 0 && m->Height >= 0 &&
           int64_t(m->Pitch) >= int64_t(m->Width) * bytes;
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

bool SelectBlitCase(const SoftDrawState& state, const MemImg* source, int trans, bool graph,
                    BlitCaseKey* key) {
    const uint32_t mode = uint32_t(state.BlendMode);
    const int p = std::clamp(state.BlendParam, 0, 255);
    BlitCaseKey k;
    // The 16-bit kinds follow the 32-bit ones in the same order.
    const int base = source->FormatIndex == kMemImg565 ? kSource565 : kSourceColor32;
    k.Source = uint8_t(base + (source->UsePalette ? 2 : source->UseAlpha ? 1 : 0));
    switch (mode) {
        case kBlendNone:
            k.Rule = kRuleCopy;
            break;
        case kBlendAlpha:
            if (p == 0) return false;
            k.Rule = p == 255 ? kRuleCopy : kRuleBlend;
            break;
        case kBlendAdd:
        case kBlendSub:
            if (p == 0) return false;
            k.Rule = mode == kBlendAdd ? kRuleAdd : kRuleSub;
            break;
        case kBlendMul:
            k.Rule = kRuleMul;
            break;
        default:
            return false;
    }
    k.Graph = graph;
    k.Bright = (state.Bright & 0xFFFFFF) != 0xFFFFFF;
    k.Trans = trans != 0;
    if (!k.Graph && !k.Bright && !IsAlphaSource(k.Source)) {
        // The MMX flag has no say over the 565 pair add and subtract.
        const bool saturate = state.MmxFlag && !Is16BitSource(k.Source);
        if (k.Rule == kRuleBlend && p == 128) k.Rule = kRuleHalve;
        if (k.Rule == kRuleAdd && p == 255) k.Rule = saturate ? kRuleAddSat : kRuleAddWhole;
        if (k.Rule == kRuleSub && p == 255) k.Rule = saturate ? kRuleSubSat : kRuleSubWhole;
    }
    *key = k;
    return true;
}

int CheckBlitImages(const MemImg* dest, const MemImg* source, const MemImg* blendGraph) {
    if (!dest || !source || source->Magic != kMemImgMagic) return 0;
    // 32-bit or 565 images of one format, onto a destination without palette
    // or alpha.
    const bool wide = dest->FormatIndex == kMemImgXrgb32;
    if ((!wide && dest->FormatIndex != kMemImg565) || dest->UsePalette || dest->UseAlpha ||
        source->FormatIndex != dest->FormatIndex)
        return 0;
    if (!Usable(dest, wide ? 4 : 2)) return 0;
    const bool palette = source->UsePalette != 0;
    const int sourceBytes = palette ? 1 : (wide || source->UseAlpha) ? 4 : 2;
    if (!Usable(source, sourceBytes) || (palette && !source->Palette)) return 0;
    if (blendGraph && (!Usable(blendGraph, 1) || blendGraph->FormatIndex != kMemImgByte)) return 0;
    return sourceBytes;
}

Rect DestDrawArea(const SoftDrawState& state, const MemImg* dest) {
    const Rect& area = state.DrawArea;
    Rect r;
    r.left = std::clamp(area.left, 0, dest->Width);
    r.top = std::clamp(area.top, 0, dest->Height);
    r.right = std::clamp(area.right, r.left, dest->Width);
    r.bottom = std::clamp(area.bottom, r.top, dest->Height);
    return r;
}

void SetBlitJobState(const SoftDrawState& state, const MemImg* source, BlitJob* job) {
    const SoftRenderTables& tables = GetSoftRenderTables();
    const int p = std::clamp(state.BlendParam, 0, 255);
    const bool palette = source->UsePalette != 0, wide = source->FormatIndex == kMemImgXrgb32;
    job->Key = palette ? (source->TransColor & 0xFF)
               : wide  ? source->TransColor
                       : (source->TransColor & 0xFFFF);
    job->Param = uint32_t(p);
    job->Bright = state.Bright & 0xFFFFFF;
    job->Palette = palette && wide ? MemImgPalette32(source) : nullptr;
    job->Palette16 = palette && !wide ? MemImgPalette16(source) : nullptr;
    job->Border = state.BlendGraphBorder;
    job->MulParam = tables.Mul[p];
    job->SignedMulParam = tables.SignedMul[p] + 255;
    job->Blend6 = tables.Blend6[p / 4];
    for (int c = 0; c < 3; ++c) job->MulBright[c] = tables.Mul[(job->Bright >> (8 * c)) & 0xFF];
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

    BlitJob job{};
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
