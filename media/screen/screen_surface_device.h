// The memory-surface device of the graph layer: surface data of the 2D
// path are held as surfaces of the DirectDraw stand-in.
#pragma once

#include <memory>

#include "media/graphics/surface_device.h"
#include "platform/ddraw/surface.h"

namespace vorn {

// The stand-in's format for a request: blend images one byte, alpha
// graphs A8R8G8B8, others by their depth (16: 5-6-5, else X8R8G8B8).
ddraw::PixelFormat SurfaceFormatFor(const GraphCreateFlags& flags);
// The colour format of a stand-in format.
const ColorFormat* ColorFormatOf(ddraw::PixelFormat format);

std::shared_ptr<SurfaceDevice> MakeScreenSurfaceDevice();
// The memory surface behind a surface-data record's id, while the screen's
// device is the memory-surface device; else NULL.
ddraw::Surface* ScreenDeviceSurface(int id);

}  // namespace vorn
