/*
 * Turns the first part of a graph into one byte a pixel for blending. Texture graphs are handed to
 * a function in the draw state links; others are read from their memory image, or from the locked
 * surface if they have none. An image that already holds bytes is returned as a view without
 * copying, and other pixels go through Convert into the caller's values image. The result
 * therefore points to either view or values, and a view is good only while the surface data's
 * image exists.
 */
#include "media/graphics/blend_values.h"

#include <algorithm>
#include <cstring>

#include "media/graphics/draw_state.h"
#include "media/graphics/surface_data.h"
#include "media/image/color_format.h"

namespace vorn {
namespace {

// Pixels of any layout with what decides their values: the palette index or
// the raw colour that counts as transparent.
struct Pixels {
    const uint8_t* row;
    int pitch;
    const ColorFormat* format;
    bool palette;
    bool keyed;
    uint32_t key;
};

bool Convert(const Pixels& p, int width, int height, MemImg* values) {
    if (!MakeBlendValuesImage(values, width, height)) return false;
    const ColorFormat& f = *p.format;
    const int bytes = p.palette ? 1 : f.PixelBytes;
    if (bytes < 1 || bytes > 4) return false;
    // Alpha bits are left out of the comparison with the key, so a pixel matches by colour alone.
    const uint32_t colourMask = f.RedMask | f.GreenMask | f.BlueMask;
    const uint32_t alphaMax = (1u << f.AlphaWidth) - 1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = p.row + ptrdiff_t(y) * p.pitch;
        uint8_t* d = values->Pixels + ptrdiff_t(y) * values->Pitch;
        for (int x = 0; x < width; ++x, s += bytes) {
            uint32_t v = 0;
            // Copying byte by byte allows pixels of 3 bytes and unaligned rows; bytes not copied
            // stay 0.
            std::memcpy(&v, s, size_t(bytes));
            if (p.palette) {
                d[x] = p.keyed && v == (p.key & 0xFF) ? 0 : 255;
            } else if (f.AlphaWidth && f.AlphaWidth <= 8) {
                // Stretches the channel to the full byte: with 4 alpha bits, 8 becomes 8 * 255 /
                // 15 = 136, and 15 becomes 255.
                d[x] = uint8_t(((v & f.AlphaMask) >> f.AlphaShift) * 255 / alphaMax);
            } else {
                d[x] = p.keyed && (v & colourMask) == (p.key & colourMask) ? 0 : 255;
            }
        }
    }
    return true;
}

}  // namespace

bool MakeBlendValuesImage(MemImg* values, int width, int height) {
    if (IsMemImgValid(values) && values->Width == width && values->Height == height &&
        values->FormatIndex == kMemImgByte)
        return true;
    // Clearing after the release leaves no old pointers behind if the creation fails.
    ReleaseMemImg(values);
    ClearMemImg(values);
    return CreateMemImg(values, width, height, -1, 0, kMemImgByte, 0, 0, 0) == 0;
}

const MemImg* GraphBlendValues(const GraphData& graph, MemImg* view, MemImg* values) {
    if (graph.Parts.empty() || graph.Width <= 0 || graph.Height <= 0) return nullptr;
    if (graph.Flags.TextureFlag) return GetDrawStateLinks().textureBlendValues(graph, values);
    const GraphPart& part = graph.Parts[0];
    SurfaceData* data = GetSurfaceData(part.handle);
    if (!data) return nullptr;
    // Alpha-test graphs cut the transparent colour out; theirs counts as none.
    const bool keyed = graph.Flags.AlphaTestFlag != 0;
    ClearMemImg(view);
    if (IsMemImgValid(&data->SoftImage)) {
        const MemImg& m = data->SoftImage;
        if (!CreateSubMemImg(view, &m, part.x, part.y, graph.Width, graph.Height)) return nullptr;
        if (m.FormatIndex == kMemImgByte) return view;
        const Pixels p{view->Pixels, view->Pitch, m.Format, m.UsePalette != 0, keyed,
                       m.TransColor};
        return Convert(p, graph.Width, graph.Height, values) ? values : nullptr;
    }
    // Pixels held by the surface device are read under a lock.
    const Rect rect{part.x, part.y, part.x + graph.Width, part.y + graph.Height};
    int pitch = 0;
    uint8_t* pixels = nullptr;
    const ColorFormat* format = nullptr;
    const int locked = LockSurfaceData(part.handle, &pitch, &pixels, 0, &rect, &format);
    if (locked != 0 && locked != -2) return nullptr;
    bool done = false;
    if (format) {
        const uint32_t rgb = data->KeyColor;
        // The key colour is turned into the surface's own layout, because Convert compares raw
        // pixel values.
        const uint32_t key = GetColorFormatCode(format, int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF),
                                                int(rgb & 0xFF), 255);
        const Pixels p{pixels, pitch, format, format->PixelBytes == 1, keyed, key};
        done = Convert(p, graph.Width, graph.Height, values);
    }
    // Convert has copied what it needs by now, so values stays good after the unlock. A failed
    // conversion is unlocked too.
    UnlockSurfaceData(part.handle, &rect);
    return done ? values : nullptr;
}

}  // namespace vorn
