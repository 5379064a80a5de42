// The CPU side of the stand-in's surfaces, shared by both backends: every
// surface keeps its pixels in its own format here; the OpenGL backend adds
// its objects and keeps them in step.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/d3d/adapter.h"

namespace vorn::d3d {

struct StoredSurface {
    SurfaceDesc desc;
    int bytes = 0;  // per pixel
    int pitch = 0;
    std::vector<uint8_t> pixels;
    bool keyOn = false;
    uint32_t key = 0;
    bool lost = false;
    bool locked = false;
    // OpenGL backend: its objects, and whether the GPU holds newer pixels.
    unsigned texture = 0, framebuffer = 0, depth = 0;
    bool gpuNewer = false;
};

class SurfaceStore {
  public:
    // Largest side accepted; larger asks fail before anything is allocated.
    static constexpr int kMaxSide = 16384;

    int Create(const SurfaceDesc& desc);
    StoredSurface* Find(int id);
    void Erase(int id);
    void Clear() { surfaces_.clear(); }
    std::map<int, StoredSurface>& All() { return surfaces_; }

    // CPU work on a found surface (the rectangle already checked).
    static void FillRect(StoredSurface& s, const Rect& r, uint32_t value);
    static void CopyRect(const StoredSurface& src, const Rect& r, StoredSurface& dst, int x, int y);
    static void ReadRect(const StoredSurface& s, const Rect& r, uint32_t* argb);
    // 0xAARRGGBB of the texel as the GPU samples it: keyed texels of a
    // format without alpha get alpha 0.
    static uint32_t TexelArgb(const StoredSurface& s, int x, int y);

  private:
    std::map<int, StoredSurface> surfaces_;
    int next_ = 1;
};

}  // namespace vorn::d3d
