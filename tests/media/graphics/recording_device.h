// A memory-surface or texture device that keeps its pixels in memory and
// records what it was asked.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "media/graphics/surface_device.h"
#include "media/image/color_format.h"

namespace vorn::test {

// Create adds an entry to the surfaces map and Release erases it. Lock, Unlock, Fill, IsLost and
// Restore find theirs with at(), so using an id after its release throws instead of passing
// unnoticed.
class RecordingDevice final : public SurfaceDevice {
public:
    struct Surface {
        SurfaceRequest request;
        std::vector<uint8_t> pixels;
        uint32_t key = 0;
        int locks = 0;
        bool lost = false;
        uint32_t filled = 0;
    };

    RecordingDevice() { SetupXRGB32ColorFormat(&format_); }

    int Create(const SurfaceRequest& request, SurfaceMade* made) override {
        // Recorded before the failure switches are read, so a refused attempt still shows: a
        // refusal in video memory followed by a retry in system memory leaves two requests.
        requests.push_back(request);
        if (failVideoMemory && !request.systemMemory) return -1;
        if (failAll) return -1;
        // Ids count up from 1 and are not reused, so a stale id cannot reach a newer surface.
        const int id = nextId_++;
        Surface& s = surfaces[id];
        s.request = request;
        // Four zeroed bytes per pixel, matching the pitch of width * 4 that Lock reports.
        s.pixels.assign(size_t(request.width) * size_t(request.height) * 4, 0);
        made->id = id;
        made->formatIndex = 21;
        made->inVideoMemory = !request.systemMemory;
        return 0;
    }
    void Release(int id) override {
        released.push_back(id);
        surfaces.erase(id);
    }
    const ColorFormat* Format(int) override { return &format_; }
    int SetColorKey(int id, uint32_t key) override {
        surfaces[id].key = key;
        return 0;
    }
    int Lock(int id, int, uint8_t** pixels, int* pitch) override {
        Surface& s = surfaces.at(id);
        ++s.locks;
        *pixels = s.pixels.data();
        *pitch = s.request.width * 4;
        return 0;
    }
    int Unlock(int id) override {
        // A balance that returns to 0 when locks are paired, while unlocks only grows.
        --surfaces.at(id).locks;
        ++unlocks;
        return 0;
    }
    int Fill(int id, uint32_t value) override {
        surfaces.at(id).filled = value;
        return 0;
    }
    bool IsLost(int id) override { return surfaces.at(id).lost; }
    int Restore(int id) override {
        surfaces.at(id).lost = false;
        ++restores;
        return 0;
    }

    std::map<int, Surface> surfaces;
    std::vector<SurfaceRequest> requests;
    std::vector<int> released;
    int unlocks = 0, restores = 0;
    bool failVideoMemory = false, failAll = false;

private:
    ColorFormat format_{};
    int nextId_ = 1;
};

}  // namespace vorn::test
