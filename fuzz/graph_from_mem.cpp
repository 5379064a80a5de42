// Graphs made from image bytes and an alpha image: the first two bytes give
// the length of the image, the rest is the alpha image. A graph that is made
// must hold every pixel it claims, read back through a lock.
#include <cstdint>
#include <algorithm>
#include <cstdlib>

#include "media/graphics/graph_create.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graphics_platform.h"
#include "media/graphics/surface_data.h"
#include "media/image/base_image.h"
#include "media/image/color_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    static const bool ready = [] {
        SetImageByteLimit(size_t(16) << 20);
        GetGraphicsPlatform().softwareRender = true;
        GetGraphicsPlatform().requestedScreenBits = 32;
        return true;
    }();
    (void)ready;
    if (size < 2) return 0;
    const size_t imageSize = std::min<size_t>(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
    const uint8_t* image = data + 2;
    const uint8_t* alpha = image + imageSize;
    const size_t alphaSize = size - 2 - imageSize;
    const int h = CreateGraphFromMemBody(image, imageSize, alphaSize ? alpha : nullptr, alphaSize,
                                         1, data[0] & 1);
    if (h < 0) {
        if (GetGraphNumBody() != 0 || GetSurfaceDataNum() != 0) std::abort();
        return 0;
    }
    const GraphData* g = GetGraphData(h);
    if (!g || g->Parts.size() != 1) std::abort();
    int pitch = 0;
    uint8_t* pixels = nullptr;
    const ColorFormat* format = nullptr;
    if (LockSurfaceData(g->Parts[0].handle, &pitch, &pixels, 0, nullptr, &format) != 0) std::abort();
    uint32_t sum = 0;
    for (int y = 0; y < g->Height; ++y)
        for (int i = 0; i < g->Width * format->PixelBytes; ++i) sum += pixels[ptrdiff_t(y) * pitch + i];
    asm volatile("" : : "r"(sum));
    UnlockSurfaceData(g->Parts[0].handle, nullptr);
    const int derived = DerivationGraphBody(g->Width / 2, g->Height / 2, g->Width, g->Height, h);
    if (derived < 0) std::abort();
    DeleteGraphBody(h, 0);
    DeleteGraphBody(derived, 0);
    if (GetGraphNumBody() != 0 || GetSurfaceDataNum() != 0) std::abort();
    return 0;
}
