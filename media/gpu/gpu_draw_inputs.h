// What the OpenGL path reads of the graphics layer's draw state. The draw
// state and drawing front end fill it as they change; until they do, its
// defaults (no blending, white, point filtering, no Z, whole screen) hold.
#pragma once

#include <cstdint>

namespace vorn {

struct GpuDrawInputs {
    int blendMode = 0;
    int blendParam = 255;
    uint32_t bright = 0xFFFFFF;  // 0x00RRGGBB
    int drawMode = 0;            // 0 point, 1 bilinear
    int cull = 0;
    int zEnable = 0, zWrite = 0, zFunc = 4;
    int textureAddressMode = 0;  // 0 becomes clamp at start-up
    float vertexZ = 0.2f;        // depth of every drawn vertex
    // The draw area (right and bottom exclusive) and the draw target's origin.
    int areaLeft = 0, areaTop = 0, areaRight = 640, areaBottom = 480;
    int originX = 0, originY = 0;
};

GpuDrawInputs& GetGpuDrawInputs();

}  // namespace vorn
