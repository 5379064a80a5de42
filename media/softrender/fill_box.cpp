#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "media/softrender/box_line.h"
#include "media/softrender/box_rule.h"

namespace vorn {
namespace box {

bool Drawable(const MemImg* m) {
    if (!m || m->Magic != kMemImgMagic || !m->Pixels || !m->Format || m->UsePalette ||
        m->UseAlpha || m->Width < 0 || m->Height < 0)
        return false;
    const int bytes = m->FormatIndex == kMemImgXrgb32 ? 4 : m->FormatIndex == kMemImg565 ? 2 : 0;
    return bytes && m->Format->PixelBytes == bytes &&
           int64_t(m->Pitch) >= int64_t(m->Width) * bytes;
}

Rect AreaIn(const SoftDrawState& state, const MemImg* dest) {
    const Rect& a = state.DrawArea;
    Rect r{std::max(a.left, 0), std::max(a.top, 0), std::min(a.right, int(dest->Width)),
           std::min(a.bottom, int(dest->Height))};
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

}  // namespace box

namespace {

// From this many bytes on, one string store beats the vector loop (it
// writes whole lines without reading them first); below, its start costs more.
constexpr size_t kStringStoreBytes = 4096;

// bytes of a pattern repeating every `period` bytes (2 or 4; the 64-bit
// pattern holds it over), starting at p: the plain loop, or (`vector`) the
// widest stores the run allows. The same bytes either way.
void FillPattern(uint8_t* p, size_t bytes, uint64_t pattern, size_t period, bool vector) {
    size_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (vector && bytes >= kStringStoreBytes) {
        // Eight bytes a step keep the pattern's phase: the period divides 8.
        size_t words = bytes / 8;
        uint8_t* q = p;
        asm volatile("rep stosq" : "+D"(q), "+c"(words) : "a"(pattern) : "memory");
        std::memcpy(q, &pattern, bytes % 8);
        return;
    }
#endif
#if defined(__SSE2__)
    // Aligned stores once the period allows it.
    const size_t head = (16 - reinterpret_cast<uintptr_t>(p) % 16) % 16;
    if (vector && head % period == 0 && head + 64 <= bytes) {
        const uint64_t twice[2] = {pattern, pattern};  // the head is up to 15 bytes
        std::memcpy(p, twice, head);
        i = head;
        const __m128i v = _mm_set1_epi64x((long long)pattern);
        for (; i + 64 <= bytes; i += 64) {
            __m128i* q = reinterpret_cast<__m128i*>(p + i);
            _mm_store_si128(q, v);
            _mm_store_si128(q + 1, v);
            _mm_store_si128(q + 2, v);
            _mm_store_si128(q + 3, v);
        }
    }
#endif
    for (; i + 8 <= bytes; i += 8) std::memcpy(p + i, &pattern, 8);
    std::memcpy(p + i, &pattern, bytes - i);
}

template <class F, box::Rule R>
void FillRows(const box::Colour& k, uint8_t* row, ptrdiff_t pitch, int w, int h, bool vector) {
    if constexpr (R == box::kCopy) {
        // The 16-bit colour doubled into each word, the 32-bit one as it is.
        const uint64_t word = F::kBytes == 2 ? (k.c | k.c << 16) : k.c;
        const uint64_t pattern = word | word << 32;
        const size_t rowBytes = size_t(w) * F::kBytes;
        if (ptrdiff_t(rowBytes) == pitch)  // rows without gaps: one run
            return FillPattern(row, rowBytes * size_t(h), pattern, F::kBytes, vector);
        for (int y = 0; y < h; ++y, row += pitch) FillPattern(row, rowBytes, pattern, F::kBytes, vector);
    } else {
        for (int y = 0; y < h; ++y, row += pitch)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = row + x * F::kBytes;
                box::Store<F>(p, box::Apply<F, R>(k, box::Load<F>(p)));
            }
    }
}

}  // namespace

int FillBoxMemImg(MemImg* dest, const Rect* rect, uint32_t colour) {
    return FillBoxMemImg(SoftRenderDrawState(), dest, rect, colour);
}

int FillBoxMemImg(const SoftDrawState& state, MemImg* dest, const Rect* rect, uint32_t colour) {
    if (dest && dest->Magic == kMemImgMagic && (dest->UsePalette || dest->UseAlpha))
        return kFillSkipped;
    if (!box::Drawable(dest)) return kDrawRefused;
    Rect r{0, 0, dest->Width, dest->Height};
    if (rect)
        r = {std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
             std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)};
    const Rect area = box::AreaIn(state, dest);
    ClipRectangleBody(&r, &area);
    if (r.right <= r.left || r.bottom <= r.top) return kDrawDone;
    const bool vector = GetBlitLevel() > kBlitPlain;
    box::Dispatch(state, dest, [&]<class F, box::Rule R>() {
        const box::Colour k = box::Prepare<F>(state, colour);
        FillRows<F, R>(k, dest->Pixels + ptrdiff_t(r.top) * dest->Pitch + r.left * F::kBytes,
                       dest->Pitch, r.right - r.left, r.bottom - r.top, vector);
    });
    return kDrawDone;
}

}  // namespace vorn
