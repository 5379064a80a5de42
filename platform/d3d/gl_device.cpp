// A device of the OpenGL adapter: keeps Direct3D's render and stage states
// as given and turns them into fixed-function OpenGL state at each draw.
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/d3d/gl_core.h"
#include "platform/d3d/gl_state.h"

namespace vorn::d3d {
namespace {

// Setters only check and store; OpenGL is touched in Draw, which turns the stored state into
// OpenGL state afresh each time. Surfaces are kept as ids and looked up at each draw, so a surface
// released in the meantime is not found, rather than reached through a stale pointer.
class GlDevice : public Device {
  public:
    // born_ is read through the member core_, as the parameter has been moved from by then. This
    // works because core_ is declared before born_; keep that order.
    GlDevice(std::shared_ptr<GlCore> core, int target)
        : core_(std::move(core)), born_(core_->generation), target_(target) {
        state_ = DefaultDeviceState();
    }

    int SetRenderState(int state, uint32_t value) override {
        if (state <= 0 || state >= kRenderStateCount || IsLost()) return -1;
        state_.render[size_t(state)] = value;
        return 0;
    }
    int SetTextureStageState(int stage, int state, uint32_t value) override {
        if (stage < 0 || stage >= kMaxStages || state <= 0 || state >= kStageStateCount || IsLost())
            return -1;
        state_.stage[size_t(stage)][size_t(state)] = value;
        return 0;
    }
    int SetTexture(int stage, int surface) override {
        if (stage < 0 || stage >= kMaxStages || IsLost()) return -1;
        // Surface 0 clears the stage and needs no lookup; ApplyStages then binds the white
        // texture.
        if (surface && !core_->store.Find(surface)) return -1;
        state_.texture[size_t(stage)] = surface;
        return 0;
    }
    int SetRenderTarget(int surface) override {
        StoredSurface* s = core_->store.Find(surface);
        if (!s || !s->desc.renderTarget || IsLost()) return -1;
        target_ = surface;
        return 0;
    }
    int SetViewport(const Viewport& v) override {
        // Empty viewports are refused, so a zero size in viewport_ can only mean that none has
        // been set; ApplyViewportClip then opens the whole target.
        if (v.width <= 0 || v.height <= 0 || v.x < 0 || v.y < 0 || IsLost()) return -1;
        viewport_ = v;
        return 0;
    }
    // The matrix is not kept: Draw hands positions straight to the pixel projection.
    int SetTransform(int kind, const float* matrix) override {
        if (!matrix || IsLost()) return -1;
        (void)kind;
        return 0;
    }
    int BeginScene() override { return IsLost() ? -1 : 0; }
    int EndScene() override { return IsLost() ? -1 : 0; }

    int DrawPrimitive(int primitive, int vertexType, const void* vertices, int count) override {
        return Draw(primitive, vertexType, vertices, count, nullptr, 0);
    }
    int DrawIndexedPrimitive(int primitive, int vertexType, const void* vertices, int vertexCount,
                             const uint16_t* indices, int indexCount) override {
        if (!indices || indexCount <= 0) return -1;
        // OpenGL reads the unpacked arrays by these indices without a bounds check, so one bad
        // index refuses the whole draw. With 4 vertices, indices 0 to 3 pass.
        for (int i = 0; i < indexCount; ++i)
            if (indices[i] >= vertexCount) return -1;
        return Draw(primitive, vertexType, vertices, vertexCount, indices, indexCount);
    }
    // A loss is permanent for this device: born at generation 3, it stays lost once the core
    // reaches 4. A new device has to be made.
    bool IsLost() override { return core_->generation != born_ || !core_->context; }

  private:
    int Draw(int primitive, int vertexType, const void* vertices, int count,
             const uint16_t* indices, int indexCount);

    std::shared_ptr<GlCore> core_;
    int born_;
    int target_;
    Viewport viewport_{0, 0, 0, 0};
    DeviceState state_;
};

int GlDevice::Draw(int primitive, int vertexType, const void* vertices, int count,
                   const uint16_t* indices, int indexCount) {
    GLenum mode = PrimitiveMode(primitive);
    if (vertexType < 0 || vertexType >= kVertexTypeCount || count <= 0 || !vertices || mode == 0)
        return -1;
    if (IsLost() || !core_->MakeCurrent()) return -1;
    // A coordinate that is not finite drops the primitive, never reaches OpenGL.
    if (!VerticesFinite(vertexType, vertices, count)) return 0;
    StoredSurface* target = core_->store.Find(target_);
    if (!target || target->lost || !target->framebuffer) return -1;

    VertexArrays arrays;
    UnpackVertices(vertexType, vertices, count, &arrays);
    // Stays empty for a plain draw, which selects glDrawArrays below; flat shading may fill it
    // even when the caller gave no indices.
    std::vector<uint16_t> order;
    if (indices) order.assign(indices, indices + indexCount);
    if (!core_->firstVertexFlat && state_.render[kRsShadeMode] == kShadeFlat)
        RotateForFlatShading(primitive, count, &order);

    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    // The OpenGL viewport spans the whole target because vertices are already in target pixels.
    // Direct3D's viewport therefore only clips and moves nothing.
    glViewport(0, 0, target->desc.width, target->desc.height);
    LoadTargetProjection(target->desc.width, target->desc.height);
    ApplyViewportClip(viewport_, target->desc.width, target->desc.height);
    ApplyRenderStates(state_);
    ApplyStages(*core_, state_, arrays);

    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, arrays.position.data());
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, arrays.color.data());
    if (order.empty()) {
        glDrawArrays(mode, 0, count);
    } else {
        glDrawElements(mode, GLsizei(order.size()), GL_UNSIGNED_SHORT, order.data());
    }
    // OpenGL still holds pointers into the local arrays, which die on return, so the client arrays
    // go off here.
    DisableArrays(*core_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Set before the error check, so that even a draw reporting an error makes SyncDown fetch the
    // target's pixels.
    target->gpuNewer = true;
    return glGetError() == GL_NO_ERROR ? 0 : -1;
}

}  // namespace

std::unique_ptr<Device> MakeGlDevice(std::shared_ptr<GlCore> core, int target) {
    return std::make_unique<GlDevice>(std::move(core), target);
}

}  // namespace vorn::d3d
