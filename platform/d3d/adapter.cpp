/*
 * Holds the pointer to the adapter in use and the pixel, rectangle and vertex helpers that do not
 * depend on a backend. Current falls back to the OpenGL adapter while nothing is installed. The
 * pixel helpers work in two steps: raw bytes to a 32-bit value, then that value to or from ARGB
 * through the format's channel masks.
 */
#include "platform/d3d/adapter.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/d3d/gl_adapter.h"

namespace vorn::d3d {
namespace {

std::atomic<Adapter*> installed{nullptr};

// One channel of a raw pixel widened to 8 bits (rounded), and back.
uint32_t Widen(uint32_t raw, uint32_t mask) {
    if (mask == 0) return 255;
    int shift = std::countr_zero(mask);
    uint32_t max = mask >> shift;
    uint32_t v = (raw & mask) >> shift;
    // Adding half of max rounds to nearest. With a 5-bit mask, 16 gives (16 * 255 + 15) / 31 =
    // 132, and Narrow takes 132 back to (132 * 31 + 127) / 255 = 16.
    return uint32_t((uint64_t(v) * 255 + max / 2) / max);
}

uint32_t Narrow(uint32_t v8, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = std::countr_zero(mask);
    uint32_t max = mask >> shift;
    return ((uint32_t((uint64_t(v8) * max + 127) / 255)) << shift) & mask;
}

}  // namespace

bool IsSoftwareRasteriser(const char* renderer) {
    if (!renderer) return false;
    std::string name(renderer);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(word) != std::string::npos) return true;
    return false;
}

bool SoftwareRasteriserAccepted() {
    const char* value = std::getenv("VORN_SOFTWARE_GL");
    return value && std::strcmp(value, "1") == 0;
}

Adapter& Current() {
    Adapter* a = installed.load(std::memory_order_acquire);
    return a ? *a : GlAdapter();
}

void Install(Adapter* adapter) {
    installed.store(adapter, std::memory_order_release);
}

int BytesPerPixel(const PixelFormat& format) {
    return format.bits <= 8 ? 1 : format.bits <= 16 ? 2 : format.bits <= 24 ? 3 : 4;
}

uint32_t PixelToArgb(const PixelFormat& f, uint32_t raw) {
    return Widen(raw, f.alpha) << 24 | Widen(raw, f.red) << 16 | Widen(raw, f.green) << 8 |
           Widen(raw, f.blue);
}

uint32_t ArgbToPixel(const PixelFormat& f, uint32_t argb) {
    return Narrow(argb >> 24, f.alpha) | Narrow((argb >> 16) & 0xFF, f.red) |
           Narrow((argb >> 8) & 0xFF, f.green) | Narrow(argb & 0xFF, f.blue);
}

uint32_t ReadPixel(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    // Bytes must be 1 to 4; those not copied stay zero, so on a little-endian machine a 16-bit
    // pixel arrives as its plain value.
    std::memcpy(&v, p, size_t(bytes));
    return v;
}

void WritePixel(uint8_t* p, int bytes, uint32_t value) {
    std::memcpy(p, &value, size_t(bytes));
}

bool RectInside(const Rect& r, int w, int h) {
    // Right and bottom are exclusive: {0, 0, w, h} is the largest rectangle that passes.
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= w &&
           r.bottom <= h;
}

bool VerticesFinite(int vertexType, const void* vertices, int count) {
    if (vertexType < 0 || vertexType >= kVertexTypeCount || count < 0 || !vertices) return false;
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    int stride = kVertexBytes[vertexType];
    for (int i = 0; i < count; ++i) {
        const uint8_t* v = bytes + size_t(i) * size_t(stride);
        float f[10];
        std::memcpy(f, v, size_t(stride));
        // Every field but the colours is a float.
        for (int k = 0; k < stride / 4; ++k) {
            // Colours may hold any bit pattern, including one that reads as NaN, so field 4
            // (diffuse) and field 5 of Vertex2 (specular) are not tested.
            if (k == 4 || (vertexType == 2 && k == 5)) continue;
            if (!std::isfinite(f[k])) return false;
        }
    }
    return true;
}

}  // namespace vorn::d3d
