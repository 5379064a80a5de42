/*
 * Stands in for a graphics backend without drawing: surfaces live in ordinary memory and device
 * calls go into a list that can be counted and inspected. The adapter and its devices share the
 * list, the surface store and a generation number, so devices stay usable as objects even after
 * the adapter is gone. Draws only mark their target as newer on the GPU, and the next access
 * through SyncDown clears the mark and counts one read-back. Open has to succeed before surfaces
 * or devices can be made. Close and LoseDevice raise the generation, after which existing devices
 * refuse every call.
 */
#include "platform/d3d/recording_adapter.h"

#include <cstring>

namespace vorn::d3d {
namespace {

// Checks arguments, then appends to the shared list, so calls from several devices appear in the
// order they were made. Apart from the target, it keeps no state of its own.
class RecordingDevice : public Device {
  public:
    // The starting generation is read through the member, since the parameter has been moved from;
    // generation_ must stay declared before born_.
    RecordingDevice(std::shared_ptr<std::vector<RecordedCall>> calls,
                    std::shared_ptr<int> generation, std::shared_ptr<SurfaceStore> store,
                    int target)
        : calls_(std::move(calls)),
          generation_(std::move(generation)),
          born_(*generation_),
          store_(std::move(store)),
          target_(target) {}

    int SetRenderState(int state, uint32_t value) override {
        // A refused call leaves no trace in the list, so what is recorded was accepted.
        if (state <= 0 || state >= kRenderStateCount) return -1;
        return Add(RecordedCall::Make(RecordedCall::kRenderState, state, 0, value));
    }
    int SetTextureStageState(int stage, int state, uint32_t value) override {
        if (stage < 0 || stage >= kMaxStages || state <= 0 || state >= kStageStateCount) return -1;
        return Add(RecordedCall::Make(RecordedCall::kStageState, stage, state, value));
    }
    int SetTexture(int stage, int surface) override {
        if (stage < 0 || stage >= kMaxStages) return -1;
        return Add(RecordedCall::Make(RecordedCall::kTexture, stage, surface));
    }
    int SetRenderTarget(int surface) override {
        const int result = Add(RecordedCall::Make(RecordedCall::kRenderTarget, 0, surface));
        // The target changes only if the call was recorded; a lost device keeps its old one.
        if (result == 0) target_ = surface;
        return result;
    }
    int SetViewport(const Viewport& viewport) override {
        RecordedCall c = RecordedCall::Make(RecordedCall::kViewport);
        c.viewport = viewport;
        return Add(std::move(c));
    }
    // Only the kind is recorded; the matrix is not read.
    int SetTransform(int kind, const float*) override {
        return Add(RecordedCall::Make(RecordedCall::kTransform, kind));
    }
    int BeginScene() override { return Add(RecordedCall::Make(RecordedCall::kBeginScene)); }
    int EndScene() override { return Add(RecordedCall::Make(RecordedCall::kEndScene)); }
    int DrawPrimitive(int primitive, int vertexType, const void* vertices, int count) override {
        if (vertexType < 0 || vertexType >= kVertexTypeCount || count <= 0) return -1;
        // Reports success but records nothing, as the OpenGL device does when it drops such a
        // primitive. The type is checked first because it indexes the table of vertex sizes.
        if (!VerticesFinite(vertexType, vertices, count)) return 0;
        RecordedCall c = RecordedCall::Make(RecordedCall::kDraw, primitive, vertexType);
        c.count = count;
        const auto* p = static_cast<const uint8_t*>(vertices);
        // The bytes are copied, so the caller may reuse its buffer as soon as the call returns.
        c.vertices.assign(p, p + size_t(count) * size_t(kVertexBytes[vertexType]));
        return Drawn(Add(std::move(c)));
    }
    int DrawIndexedPrimitive(int primitive, int vertexType, const void* vertices, int vertexCount,
                             const uint16_t* indices, int indexCount) override {
        if (vertexType < 0 || vertexType >= kVertexTypeCount || vertexCount <= 0 ||
            indexCount <= 0 || !indices)
            return -1;
        for (int i = 0; i < indexCount; ++i)
            if (indices[i] >= vertexCount) return -1;
        if (!VerticesFinite(vertexType, vertices, vertexCount)) return 0;
        RecordedCall c = RecordedCall::Make(RecordedCall::kDrawIndexed, primitive, vertexType);
        // Here the count is the number of indices, not vertices; neither the vertices nor the
        // indices are stored.
        c.count = indexCount;
        return Drawn(Add(std::move(c)));
    }
    bool IsLost() override { return *generation_ != born_; }

  private:
    // The one place where calls enter the list, and so the one check for a lost device.
    int Add(RecordedCall c) {
        if (IsLost()) return -1;
        calls_->push_back(std::move(c));
        return 0;
    }
    // The target holds pixels only this device knows of.
    int Drawn(int result) {
        // A failed draw leaves the target alone, and a target that has since been released is
        // simply not found.
        if (StoredSurface* s = result == 0 ? store_->Find(target_) : nullptr) s->gpuNewer = true;
        return result;
    }
    std::shared_ptr<std::vector<RecordedCall>> calls_;
    std::shared_ptr<int> generation_;
    int born_;
    std::shared_ptr<SurfaceStore> store_;
    int target_;
};

}  // namespace

RecordingAdapter::Options RecordingAdapter::DefaultOptions() {
    Options o;
    DeviceDesc hal;
    hal.kind = kDeviceHal;
    hal.maxTextureWidth = hal.maxTextureHeight = 2048;
    hal.maxBlendStages = 8;
    hal.maxSimultaneousTextures = 8;
    o.devices = {hal};
    o.zFormats = {PixelFormat{kPfZBuffer, 0, 16, 0, 0, 0, 0}};
    // By their masks: 5-6-5 and 8-8-8 without alpha, then 4-4-4-4, 5-5-5 with one alpha bit, and
    // 8-8-8-8.
    o.textureFormats = {
        PixelFormat{kPfRgb, 0, 16, 0xF800, 0x07E0, 0x001F, 0},
        PixelFormat{kPfRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0},
        PixelFormat{kPfRgb | kPfAlphaPixels, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
        PixelFormat{kPfRgb | kPfAlphaPixels, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
        PixelFormat{kPfRgb | kPfAlphaPixels, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    };
    return o;
}

RecordingAdapter::RecordingAdapter(Options options)
    : options_(std::move(options)),
      store_(std::make_shared<SurfaceStore>()),
      readBacks_(std::make_shared<int64_t>(0)),
      calls_(std::make_shared<std::vector<RecordedCall>>()),
      generation_(std::make_shared<int>(0)) {}

// No pixels move, since the memory copy is the only one. The cleared mark makes several accesses
// after one draw count as a single read-back.
void RecordingAdapter::SyncDown(StoredSurface& s) {
    if (!s.gpuNewer) return;
    s.gpuNewer = false;
    ++*readBacks_;
}

int RecordingAdapter::Count(RecordedCall::Kind kind) const {
    int n = 0;
    for (const auto& c : *calls_) n += c.kind == kind;
    return n;
}

bool RecordingAdapter::Open(void* window) {
    if (options_.openFails) return false;
    open_ = true;
    // Only the presence of a window is kept; Present needs it unless the options allow presenting
    // without one.
    window_ = window != nullptr;
    return true;
}

// The surfaces go, and the raised generation makes existing devices lost. The recorded calls
// remain and can still be examined.
void RecordingAdapter::Close() {
    store_->Clear();
    ++*generation_;
    open_ = false;
}

int RecordingAdapter::CreateSurface(const SurfaceDesc& desc) {
    // 0 means no surface was made.
    return open_ ? store_->Create(desc) : 0;
}

void RecordingAdapter::ReleaseSurface(int id) {
    store_->Erase(id);
}

const SurfaceDesc* RecordingAdapter::Describe(int id) {
    StoredSurface* s = store_->Find(id);
    return s ? &s->desc : nullptr;
}

int RecordingAdapter::Lock(int id, uint8_t** pixels, int* pitch) {
    StoredSurface* s = store_->Find(id);
    // A surface can be locked once at a time; a second Lock fails until Unlock.
    if (!s || s->lost || s->locked || !pixels || !pitch) return -1;
    // After the checks, so a refused lock costs no read-back.
    SyncDown(*s);
    s->locked = true;
    *pixels = s->pixels.data();
    *pitch = s->pitch;
    return 0;
}

int RecordingAdapter::LockToReplace(int id, uint8_t** pixels, int* pitch) {
    StoredSurface* s = store_->Find(id);
    // The caller will overwrite everything, so drawn pixels are given up and Lock has nothing to
    // read back. A surface already locked keeps its mark, and Lock then refuses it.
    if (s && !s->locked) s->gpuNewer = false;
    return Lock(id, pixels, pitch);
}

int RecordingAdapter::Unlock(int id, const Rect*) {
    StoredSurface* s = store_->Find(id);
    if (!s || !s->locked) return -1;
    s->locked = false;
    // Only targets count as uploads here, and the rectangle plays no part.
    if (s->desc.renderTarget) ++uploads_;
    return 0;
}

int RecordingAdapter::SetColorKey(int id, bool enabled, uint32_t key) {
    StoredSurface* s = store_->Find(id);
    if (!s) return -1;
    // Setting a key on a surface with drawn pixels costs a read-back, even if the key is the same
    // as before.
    SyncDown(*s);
    s->keyOn = enabled;
    s->key = key;
    return 0;
}

int RecordingAdapter::Fill(int id, const Rect* rect, uint32_t value) {
    StoredSurface* s = store_->Find(id);
    if (!s || s->lost) return -1;
    // No rectangle means the whole surface.
    Rect r = rect ? *rect : Rect{0, 0, s->desc.width, s->desc.height};
    if (!RectInside(r, s->desc.width, s->desc.height)) return -1;
    SurfaceStore::FillRect(*s, r, value);
    // A target is filled where devices draw (as the OpenGL backend clears
    // it): the filled pixels count as drawn.
    if (s->desc.renderTarget) s->gpuNewer = true;
    return 0;
}

int RecordingAdapter::Copy(int source, const Rect& rect, int dest, int x, int y) {
    StoredSurface* src = store_->Find(source);
    StoredSurface* dst = store_->Find(dest);
    if (!src || !dst || src->lost || dst->lost ||
        !RectInside(rect, src->desc.width, src->desc.height))
        return -1;
    // The copy keeps its size and must fit completely; nothing is clipped. A 32 by 16 piece placed
    // at 10, 20 has to fit up to 42, 36.
    if (!RectInside({x, y, x + rect.Width(), y + rect.Height()}, dst->desc.width, dst->desc.height))
        return -1;
    SyncDown(*src);
    // The destination is synced as well, since the copy may cover only part of it and the rest
    // must be current.
    SyncDown(*dst);
    SurfaceStore::CopyRect(*src, rect, *dst, x, y);
    return 0;
}

int RecordingAdapter::ReadBack(int id, const Rect& rect, uint32_t* argb) {
    StoredSurface* s = store_->Find(id);
    if (!s || !argb || !RectInside(rect, s->desc.width, s->desc.height)) return -1;
    SyncDown(*s);
    SurfaceStore::ReadRect(*s, rect, argb);
    return 0;
}

bool RecordingAdapter::IsLost(int id) {
    StoredSurface* s = store_->Find(id);
    // An unknown id counts as not lost.
    return s && s->lost;
}

int RecordingAdapter::Restore(int id) {
    StoredSurface* s = store_->Find(id);
    if (!s) return -1;
    // A lost target comes back black with zero bytes, while other surfaces keep their old ones.
    // This must run before the lost mark is cleared, as it depends on it.
    if (s->lost && s->desc.renderTarget) std::memset(s->pixels.data(), 0, s->pixels.size());
    s->lost = false;
    ++restores_;
    return 0;
}

// Unlike Close, this keeps the surfaces under their ids, marked lost until Restore.
void RecordingAdapter::LoseDevice() {
    ++*generation_;
    for (auto& [id, s] : store_->All()) {
        s.lost = true;
        // What was drawn went with the device, so there is nothing left to read back.
        s.gpuNewer = false;
    }
}

std::unique_ptr<Device> RecordingAdapter::CreateDevice(DeviceKind, int target) {
    StoredSurface* s = store_->Find(target);
    // The target must exist, not be lost and have been created as a render target. Failures return
    // null and are not counted.
    if (!open_ || options_.createDeviceFails || !s || s->lost || !s->desc.renderTarget)
        return nullptr;
    ++devicesMade_;
    return std::make_unique<RecordingDevice>(calls_, generation_, store_, target);
}

int RecordingAdapter::Present(int id, const Rect* dest) {
    StoredSurface* s = store_->Find(id);
    if (!s || s->lost || !s->desc.renderTarget || !(window_ || options_.presentsWithoutWindow))
        return -1;
    ++presents_;
    // Presenting without a rectangle is remembered as a default Rect, so an earlier one does not
    // linger.
    lastPresentRect_ = dest ? *dest : Rect{};
    return 0;
}

}  // namespace vorn::d3d
