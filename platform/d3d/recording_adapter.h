// The adapter double for logic tests: no display, no OpenGL. Surfaces live
// in memory; devices draw nothing and record every call in order, so tests
// can tell what reached the device and when a batch was drawn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/d3d/adapter.h"
#include "platform/d3d/surface_store.h"

namespace vorn::d3d {

struct RecordedCall {
    enum Kind {
        kRenderState,   // a: state
        kStageState,    // a: stage, b: state
        kTexture,       // a: stage, b: surface
        kRenderTarget,  // b: surface
        kViewport,
        kTransform,  // a: kind
        kBeginScene,
        kEndScene,
        kDraw,         // a: primitive, b: vertex type, count: vertices
        kDrawIndexed,  // a: primitive, b: vertex type, count: indices
    };
    Kind kind = kRenderState;
    int a = 0, b = 0;
    uint32_t value = 0;
    int count = 0;
    Viewport viewport;
    std::vector<uint8_t> vertices;  // draws: the vertex bytes as given

    static RecordedCall Make(Kind kind, int a = 0, int b = 0, uint32_t value = 0) {
        RecordedCall c;
        c.kind = kind;
        c.a = a;
        c.b = b;
        c.value = value;
        return c;
    }
};

class RecordingAdapter : public Adapter {
  public:
    struct Options {
        bool openFails = false;
        std::vector<DeviceDesc> devices;
        std::vector<PixelFormat> zFormats;
        std::vector<PixelFormat> textureFormats;
        bool createDeviceFails = false;
        // Present shows as if Open had been given a window: the window
        // double has no native window to give.
        bool presentsWithoutWindow = false;
    };
    // The default answers of a common device: one HAL device at 16 and 32
    // bits, a 16-bit Z buffer, 5-6-5, X8R8G8B8, 4-4-4-4, 1-5-5-5 and A8R8G8B8.
    static Options DefaultOptions();

    RecordingAdapter() : RecordingAdapter(DefaultOptions()) {}
    explicit RecordingAdapter(Options options);

    Options& options() { return options_; }
    std::vector<RecordedCall>& calls() { return *calls_; }
    // How many recorded calls are of the kind.
    int Count(RecordedCall::Kind kind) const;
    int devicesMade() const { return devicesMade_; }
    int restores() const { return restores_; }
    // Presents, and the last destination given (the whole window: empty).
    int presents() const { return presents_; }
    // Pixels written into a render target from the CPU (unlocks).
    int uploads() const { return uploads_; }
    Rect lastPresentRect() const { return lastPresentRect_; }

    bool Open(void* window) override;
    void Close() override;
    bool IsOpen() override { return open_; }
    std::vector<DeviceDesc> EnumDevices() override { return options_.devices; }
    std::vector<PixelFormat> EnumZBufferFormats() override { return options_.zFormats; }
    std::vector<PixelFormat> EnumTextureFormats() override { return options_.textureFormats; }
    int CreateSurface(const SurfaceDesc& desc) override;
    void ReleaseSurface(int id) override;
    const SurfaceDesc* Describe(int id) override;
    int Lock(int id, uint8_t** pixels, int* pitch) override;
    int LockToReplace(int id, uint8_t** pixels, int* pitch) override;
    int Unlock(int id, const Rect* changed) override;
    int SetColorKey(int id, bool enabled, uint32_t key) override;
    int Fill(int id, const Rect* rect, uint32_t value) override;
    int Copy(int source, const Rect& rect, int dest, int x, int y) override;
    int ReadBack(int id, const Rect& rect, uint32_t* argb) override;
    bool IsLost(int id) override;
    int Restore(int id) override;
    void LoseDevice() override;
    std::unique_ptr<Device> CreateDevice(DeviceKind kind, int target) override;
    int Present(int id, const Rect* dest) override;
    // A render target drawn into since its pixels were last used counts
    // one read-back when they are used, as on the OpenGL backend.
    int64_t ReadBacks() override { return *readBacks_; }

  private:
    // The CPU copy is about to be used: a read-back when a device drew.
    void SyncDown(StoredSurface& s);

    Options options_;
    bool open_ = false;
    bool window_ = false;  // Open was given a window
    // Shared with the devices, which mark what they draw into.
    std::shared_ptr<SurfaceStore> store_;
    std::shared_ptr<int64_t> readBacks_;
    std::shared_ptr<std::vector<RecordedCall>> calls_;
    // Bumped by a loss; devices made before it are lost.
    std::shared_ptr<int> generation_;
    int devicesMade_ = 0;
    int restores_ = 0;
    int presents_ = 0;
    int uploads_ = 0;
    Rect lastPresentRect_;
};

}  // namespace vorn::d3d
