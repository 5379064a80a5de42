// The Direct3D 7 stand-in: an adapter (the Direct3D object with the surface
// store DirectDraw keeps for it) and the devices made on it. The real
// backend is OpenGL 2.1 fixed function in an SDL2 context; logic tests
// install RecordingAdapter, which keeps surfaces in memory and records
// every device call.
//
// Coordinates follow Direct3D: pixel (x, y) has its centre at (x, y), row 0
// is the top row of every surface, and off-screen surfaces keep that order;
// only Present turns the picture over for the window.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d/d3d_types.h"

namespace vorn::d3d {

struct SurfaceDesc {
    int width = 0, height = 0;
    PixelFormat format;
    bool texture = true;        // sampled by the devices
    bool renderTarget = false;  // drawn into (with a 16-bit Z buffer)
};

class Device {
  public:
    virtual ~Device() = default;
    // Results of the state calls are 0 or -1 for a state or stage out of range.
    virtual int SetRenderState(int state, uint32_t value) = 0;
    virtual int SetTextureStageState(int stage, int state, uint32_t value) = 0;
    // Surface 0: no texture on the stage.
    virtual int SetTexture(int stage, int surface) = 0;
    virtual int SetRenderTarget(int surface) = 0;
    virtual int SetViewport(const Viewport& viewport) = 0;
    // Kept, never used: every vertex comes transformed.
    virtual int SetTransform(int kind, const float matrix[16]) = 0;
    virtual int BeginScene() = 0;
    virtual int EndScene() = 0;
    // vertexType 0 to 2 (Vertex0 .. Vertex2). A primitive with a coordinate
    // that is not finite is dropped. -1 for a bad type or count.
    virtual int DrawPrimitive(int primitive, int vertexType, const void* vertices, int count) = 0;
    virtual int DrawIndexedPrimitive(int primitive, int vertexType, const void* vertices,
                                     int vertexCount, const uint16_t* indices, int indexCount) = 0;
    // True after the adapter lost its display device; the device is dead.
    virtual bool IsLost() = 0;
};

class Adapter {
  public:
    virtual ~Adapter() = default;
    // Opens on the window (SDL_Window* when it has an OpenGL context of its
    // own to give, else NULL: the adapter keeps a hidden window). False, with
    // nothing left open, when there is no display or OpenGL is too old.
    virtual bool Open(void* window) = 0;
    // Releases every surface and device resource.
    virtual void Close() = 0;
    virtual bool IsOpen() = 0;

    virtual std::vector<DeviceDesc> EnumDevices() = 0;
    virtual std::vector<PixelFormat> EnumZBufferFormats() = 0;
    // Always holds the 16-bit 5-6-5 format.
    virtual std::vector<PixelFormat> EnumTextureFormats() = 0;

    // A surface cleared to 0; its id (> 0), or 0 when it cannot be made.
    virtual int CreateSurface(const SurfaceDesc& desc) = 0;
    virtual void ReleaseSurface(int id) = 0;
    virtual const SurfaceDesc* Describe(int id) = 0;
    // The CPU copy of the pixels in the surface's format, rows top first.
    // A surface drawn into is read back first. 0 or -1.
    virtual int Lock(int id, uint8_t** pixels, int* pitch) = 0;
    // Lock for a caller that overwrites every pixel: what was drawn into the
    // surface is dropped instead of read back.
    virtual int LockToReplace(int id, uint8_t** pixels, int* pitch) = 0;
    // Uploads what changed: `changed`, or the whole surface for NULL.
    virtual int Unlock(int id, const Rect* changed) = 0;
    // Source colour key (a raw pixel value of the format); texels equal to it
    // are never drawn while the device's colour-key state is on.
    virtual int SetColorKey(int id, bool enabled, uint32_t key) = 0;
    // Fills the rectangle (NULL: all) with a raw pixel value.
    virtual int Fill(int id, const Rect* rect, uint32_t value) = 0;
    // Copies a rectangle between surfaces of the same size class, unscaled.
    virtual int Copy(int source, const Rect& rect, int dest, int x, int y) = 0;
    // Pixels of the rectangle as 0xAARRGGBB, rows top first (alpha 255 in
    // formats without alpha).
    virtual int ReadBack(int id, const Rect& rect, uint32_t* argb) = 0;
    virtual bool IsLost(int id) = 0;
    // Brings a lost surface back: textures with their pixels, targets cleared.
    virtual int Restore(int id) = 0;
    // The display device went away: every device and surface is lost.
    virtual void LoseDevice() = 0;

    // A device drawing into the render-target surface; NULL on failure.
    virtual std::unique_ptr<Device> CreateDevice(DeviceKind kind, int target) = 0;
    // Shows the surface in the window given to Open, scaled into `dest` (the
    // window's pixels, row 0 at the top; NULL: the whole window) on black,
    // turned over for the window's bottom-up rows. -1 when the adapter was
    // opened without a window of the caller's.
    virtual int Present(int id, const Rect* dest) = 0;
    // How often a picture drawn by a device was read back to the CPU (each
    // one stalls the device's pipeline).
    virtual int64_t ReadBacks() = 0;
};

// Whether an OpenGL renderer string names a software rasteriser (Mesa's
// llvmpipe, softpipe or swrast) rather than a graphics card.
bool IsSoftwareRasteriser(const char* renderer);
// The environment switch that lets a software rasteriser count as a
// hardware device: VORN_SOFTWARE_GL=1.
bool SoftwareRasteriserAccepted();

// The adapter everyone uses: OpenGL unless a test installed another.
Adapter& Current();
// nullptr: back to OpenGL. The caller keeps the adapter alive while installed.
void Install(Adapter* adapter);

class ScopedAdapter {
  public:
    explicit ScopedAdapter(Adapter& a) { Install(&a); }
    ~ScopedAdapter() { Install(nullptr); }
    ScopedAdapter(const ScopedAdapter&) = delete;
    ScopedAdapter& operator=(const ScopedAdapter&) = delete;
};

// Helpers shared by the backends.
int BytesPerPixel(const PixelFormat& format);
// Raw pixel of `format` to 0xAARRGGBB (alpha 255 without an alpha mask) and back.
uint32_t PixelToArgb(const PixelFormat& format, uint32_t raw);
uint32_t ArgbToPixel(const PixelFormat& format, uint32_t argb);
uint32_t ReadPixel(const uint8_t* p, int bytes);
void WritePixel(uint8_t* p, int bytes, uint32_t value);
// The rectangle inside a w x h surface; false when it is empty or reaches out.
bool RectInside(const Rect& r, int w, int h);
// True when every coordinate of the vertices is finite.
bool VerticesFinite(int vertexType, const void* vertices, int count);

}  // namespace vorn::d3d
