// Strings on the OpenGL path. The font's glyph cache holds software images,
// not textures, so the software string drawing draws them: into a copy of
// the draw target's pixels, which then go back to the target.
#include <cstring>

#include "media/font/string_draw.h"
#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw.h"
#include "media/gpu/gpu_draw_inputs.h"
#include "media/image/mem_img.h"

namespace vorn {
namespace {

template <class Draw>
int DrawOnTarget(Draw&& draw) {
    Direct3DState& s = D3D();
    if (!s.object || s.drawingSuspended) return -1;
    EndDirect3DScene(s.currentDevice);
    Direct3DDeviceRecord* r = UsedDevice(s.currentDevice);
    const d3d::SurfaceDesc* desc = r ? s.object->Describe(r->currentTarget) : nullptr;
    if (!desc) return -1;
    const int bytes = d3d::BytesPerPixel(desc->format);
    if (bytes != 2 && bytes != 4) return -1;
    uint8_t* pixels = nullptr;
    int pitch = 0;
    if (s.object->Lock(r->currentTarget, &pixels, &pitch) < 0) return -1;
    MemImg image{};
    int result = -1;
    if (CreateMemImg(&image, desc->width, desc->height, -1, 0,
                     bytes == 4 ? kMemImgXrgb32 : kMemImg565, 0, 0, 0) == 0) {
        const size_t row = size_t(desc->width) * size_t(bytes);
        for (int y = 0; y < desc->height; ++y)
            std::memcpy(image.Pixels + ptrdiff_t(y) * image.Pitch, pixels + ptrdiff_t(y) * pitch, row);
        result = draw(&image);
        for (int y = 0; y < desc->height; ++y)
            std::memcpy(pixels + ptrdiff_t(y) * pitch, image.Pixels + ptrdiff_t(y) * image.Pitch, row);
        ReleaseMemImg(&image);
    }
    s.object->Unlock(r->currentTarget, nullptr);
    return result;
}

}  // namespace

int DrawStringDirect3D(int x, int y, const char* text, uint32_t colour, int font,
                       uint32_t edgeColour, int vertical) {
    const GpuDrawInputs& in = GetGpuDrawInputs();
    return DrawOnTarget([&](MemImg* target) {
        return DrawStringSoftware(target, x + in.originX, y + in.originY, text, colour, font,
                                  edgeColour, vertical);
    });
}

int DrawExtendStringDirect3D(int x, int y, double scaleX, double scaleY, const char* text,
                             uint32_t colour, int font, uint32_t edgeColour, int vertical) {
    const GpuDrawInputs& in = GetGpuDrawInputs();
    return DrawOnTarget([&](MemImg* target) {
        return DrawExtendStringSoftware(target, x + in.originX, y + in.originY, scaleX, scaleY,
                                        text, colour, font, edgeColour, vertical);
    });
}

}  // namespace vorn
