/*
 * Backs the graph layer's surface data with surfaces created by the screen's DirectDraw object.
 * Create picks a pixel format from the graph flags, stores the surface in a map that owns it and
 * hands back an id; the other calls look the surface up by that id. An unknown id is answered with
 * -1, null or false. ColorFormatOf translates the surface's pixel format into the colour
 * description used by the image code.
 */
#include "media/screen/screen_surface_device.h"

#include <map>

#include "media/image/color_format.h"
#include "media/screen/screen.h"

namespace vorn {
namespace {

class ScreenSurfaceDevice final : public SurfaceDevice {
  public:
    int Create(const SurfaceRequest& request, SurfaceMade* made) override {
        ScreenState& s = Screen();
        // The object can be absent while the device is still installed, so it is tested on each
        // creation.
        if (!s.object || !made) return -1;
        ddraw::Memory memory = request.systemMemory ? ddraw::Memory::kSystem : ddraw::Memory::kVideo;
        auto surface = s.object->CreateSurface(request.width, request.height,
                                               SurfaceFormatFor(request.flags), memory);
        if (!surface) return -1;
        // Ids rise from 1 and are not reused within a device, so the id of a released surface
        // cannot reach a later one. A failed creation uses up no id.
        int id = next_++;
        made->id = id;
        made->formatIndex = 0;
        made->inVideoMemory = memory == ddraw::Memory::kVideo;
        surfaces_[id] = std::move(surface);
        return 0;
    }
    // Erasing the entry destroys the surface, so pointers from Find end here; an unknown id is
    // ignored.
    void Release(int id) override { surfaces_.erase(id); }
    const ColorFormat* Format(int id) override {
        ddraw::Surface* s = Find(id);
        return s ? ColorFormatOf(s->Format()) : nullptr;
    }
    int SetColorKey(int id, uint32_t key) override {
        ddraw::Surface* s = Find(id);
        if (!s) return -1;
        s->SetColorKey(key);
        return 0;
    }
    int Lock(int id, int /*writeOnly*/, uint8_t** pixels, int* pitch) override {
        ddraw::Surface* s = Find(id);
        ddraw::LockedRect locked;
        // The outputs are written only after the lock has succeeded; on -1 the caller's pointer
        // and pitch are unchanged.
        if (!s || !pixels || !pitch || s->Lock(nullptr, &locked) != ddraw::Result::kOk) return -1;
        *pixels = locked.pixels;
        *pitch = locked.pitch;
        return 0;
    }
    int Unlock(int id) override {
        ddraw::Surface* s = Find(id);
        return s && s->Unlock() == ddraw::Result::kOk ? 0 : -1;
    }
    int Fill(int id, uint32_t value) override {
        ddraw::Surface* s = Find(id);
        return s && s->Fill(nullptr, value) == ddraw::Result::kOk ? 0 : -1;
    }
    bool IsLost(int id) override {
        ddraw::Surface* s = Find(id);
        return s && s->IsLost();
    }
    int Restore(int id) override {
        ddraw::Surface* s = Find(id);
        return s && s->Restore() == ddraw::Result::kOk ? 0 : -1;
    }

    ddraw::Surface* Find(int id) {
        auto it = surfaces_.find(id);
        return it == surfaces_.end() ? nullptr : it->second.get();
    }

  private:
    int next_ = 1;
    std::map<int, std::unique_ptr<ddraw::Surface>> surfaces_;
};

}  // namespace

// The order of the tests decides: a blend image is kA8 whatever its other flags, and an alpha
// graph with a ColorBitDepth of 16 still gets kA8R8G8B8.
ddraw::PixelFormat SurfaceFormatFor(const GraphCreateFlags& flags) {
    if (flags.BlendImageFlag) return ddraw::PixelFormat::kA8;
    if (flags.AlphaChFlag) return ddraw::PixelFormat::kA8R8G8B8;
    return flags.ColorBitDepth == 16 ? ddraw::PixelFormat::kR5G6B5 : ddraw::PixelFormat::kX8R8G8B8;
}

const ColorFormat* ColorFormatOf(ddraw::PixelFormat format) {
    // Built once, on the first call, and indexed by the enum value, so a format added to
    // ddraw::PixelFormat needs the array and the loop bound enlarged with it.
    static const ColorFormat* table = [] {
        static ColorFormat formats[6];
        for (int i = 0; i < 6; ++i) {
            const ddraw::PixelFormatInfo& f = ddraw::FormatInfo(ddraw::PixelFormat(i));
            // An alpha-only format has no colour masks to build from, so it is described as a grey
            // palette format.
            if (ddraw::PixelFormat(i) == ddraw::PixelFormat::kA8) {
                SetupGrayPaletteFormat(&formats[i]);
            } else {
                CreateColorFormatFromMaskBody(&formats[i], f.bits, f.redMask, f.greenMask,
                                              f.blueMask, f.alphaMask);
            }
        }
        return formats;
    }();
    return &table[int(format)];
}

ddraw::Surface* ScreenDeviceSurface(int id) {
    // The cast gives null both for no device and for a device of another class. The returned
    // surface still belongs to the device.
    auto* device = dynamic_cast<ScreenSurfaceDevice*>(GetMemorySurfaceDevice());
    return device ? device->Find(id) : nullptr;
}

std::shared_ptr<SurfaceDevice> MakeScreenSurfaceDevice() {
    return std::make_shared<ScreenSurfaceDevice>();
}

}  // namespace vorn
