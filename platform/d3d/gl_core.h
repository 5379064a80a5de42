// What the OpenGL adapter and its devices share: the context, the surface
// store with each surface's OpenGL objects, and the one coordinate mapping.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/d3d/surface_store.h"

struct SDL_Window;

namespace vorn::d3d {

struct GlCore {
    SDL_Window* window = nullptr;
    bool ownWindow = false;
    void* context = nullptr;
    SurfaceStore store;
    GLuint white = 0;              // sampled by stages that have no texture
    bool firstVertexFlat = false;  // the first vertex can give a flat colour
    int textureUnits = 1;
    int generation = 0;  // bumped by a device loss
    bool softwareRasteriser = false;  // the renderer is not a graphics card
    int64_t readBacks = 0;            // pictures read back by SyncDown

    bool MakeCurrent();
    // Creates the surface's texture (and framebuffer with a 16-bit depth
    // buffer for targets) and uploads its pixels.
    bool CreateObjects(StoredSurface& s);
    void DeleteObjects(StoredSurface& s);
    // The CPU copy made current from what was drawn (one read-back when
    // the GPU holds newer pixels).
    void SyncDown(StoredSurface& s);
    void Upload(StoredSurface& s, const Rect& r);
};

// Direct3D's pixel centres (pixel x spans x - 0.5 to x + 0.5) on a target
// whose row 0 is the top row: the projection of every draw, in one place.
void LoadTargetProjection(int width, int height);

}  // namespace vorn::d3d
