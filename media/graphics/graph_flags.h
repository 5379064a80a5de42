// How a graph is held; surface data keep an adjusted copy.
#pragma once

#include <cstdint>

namespace vorn {

struct GraphCreateFlags {
    uint8_t TextureFlag = 0;           // held as textures of the OpenGL path
    uint8_t AlphaChFlag = 0;           // has an alpha channel
    uint8_t DrawValid = 0;             // may be a draw target
    uint8_t SystemMemFlag = 0;         // 2D surfaces in system memory
    uint8_t UnmanagedTextureFlag = 0;  // textures not left to the texture manager (movies)
    uint8_t AlphaTestFlag = 0;         // key-colour pixels cut out by alpha test
    uint8_t ColorBitDepth = 0;         // 16 or 32
    uint8_t BlendImageFlag = 0;        // holds a blend image (one byte per pixel on the 2D path)
    uint8_t PaletteImageFlag = 0;      // 2D graph from a palette image without alpha
    bool operator==(const GraphCreateFlags&) const = default;
};

}  // namespace vorn
