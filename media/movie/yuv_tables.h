// Integer YUV to RGB conversion (BT.601, 14 fraction bits) shared by the
// movie decoders.
#pragma once

#include <cstdint>

namespace vorn {

struct YuvToRgbTables {
    uint8_t clamp[1280];  // index j + 512 for j in -512..767
    int32_t redFromV[256];
    int32_t greenFromU[256];
    int32_t greenFromV[256];
    int32_t blueFromU[256];
    int32_t luma[256];
};

// Builds the tables (idempotent). 0.
int BuildYuvToRgbTables();
const YuvToRgbTables& GetYuvToRgbTables();

// One frame's planes, top row first.
struct YuvPlanes {
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
    int yWidth, yHeight, yStride;
    int uvWidth, uvHeight, uvStride;
};

// Writes min(width, yWidth) x min(height, yHeight) pixels as blue, green,
// red, 255 into rows of pitch bytes. 4:2:0 frames go through the tables,
// others through the float formula.
void ConvertYuvToXrgb(const YuvPlanes& planes, uint8_t* pixels, int width, int height, int pitch);

}  // namespace vorn
