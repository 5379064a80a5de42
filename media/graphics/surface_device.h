// The pixel holders behind surface data that live outside the library's
// memory: memory surfaces of the 2D screen path and textures of the OpenGL
// path. The screen and OpenGL code install one device each; without a
// device only software images can be made.
#pragma once

#include <cstdint>
#include <memory>

#include "media/graphics/graph_flags.h"

namespace vorn {

struct ColorFormat;

struct SurfaceRequest {
    int width = 0, height = 0;
    GraphCreateFlags flags;
    bool systemMemory = false;  // memory surfaces: keep out of video memory
    bool managed = false;       // textures: left to the texture manager
};

struct SurfaceMade {
    int id = 0;                  // the device's name of the surface, not 0
    int formatIndex = 0;         // textures: the texture format's index
    bool inVideoMemory = false;  // memory surfaces: where it landed
};

class SurfaceDevice {
public:
    virtual ~SurfaceDevice() = default;
    // 0, or -1 with nothing made. New surfaces start cleared to 0.
    virtual int Create(const SurfaceRequest& request, SurfaceMade* made) = 0;
    virtual void Release(int id) = 0;
    // The layout of the surface's pixels.
    virtual const ColorFormat* Format(int id) = 0;
    // The source colour key, a raw pixel value of Format. 0 or -1.
    virtual int SetColorKey(int id, uint32_t key) = 0;
    // The whole surface: its top-left pixel and pitch. 0 or -1.
    virtual int Lock(int id, int writeOnly, uint8_t** pixels, int* pitch) = 0;
    virtual int Unlock(int id) = 0;
    // Every pixel set to the raw value. 0 or -1.
    virtual int Fill(int id, uint32_t value) = 0;
    virtual bool IsLost(int id) = 0;
    virtual int Restore(int id) = 0;
};

// The device of memory surfaces (2D path) and of textures (OpenGL path);
// NULL removes it.
void SetMemorySurfaceDevice(std::shared_ptr<SurfaceDevice> device);
void SetTextureDevice(std::shared_ptr<SurfaceDevice> device);
SurfaceDevice* GetMemorySurfaceDevice();
SurfaceDevice* GetTextureDevice();
// The device that holds surfaces of these flags (textures or memory surfaces).
SurfaceDevice* GetSurfaceDeviceFor(const GraphCreateFlags& flags);

}  // namespace vorn
