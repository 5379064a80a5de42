// Direct3D render and stage states turned into fixed-function OpenGL.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/d3d/gl_core.h"

namespace vorn::d3d {

struct DeviceState {
    std::array<uint32_t, kRenderStateCount> render{};
    std::array<std::array<uint32_t, kStageStateCount>, kMaxStages> stage{};
    std::array<int, kMaxStages> texture{};
};

// Direct3D's defaults for a device with a Z buffer.
DeviceState DefaultDeviceState();

struct VertexArrays {
    std::vector<float> position;   // x, y, z
    std::vector<uint8_t> color;    // r, g, b, a
    std::vector<float> coords[2];  // u, v of sets 0 and 1 (set 1 repeats 0 when absent)
};
void UnpackVertices(int vertexType, const void* vertices, int count, VertexArrays* out);

// OpenGL's mode of the primitive type; 0 for an unknown one.
GLenum PrimitiveMode(int primitive);
// Without a first-vertex convention in OpenGL: triangle lists drawn through
// indices that put each triangle's first vertex last.
void RotateForFlatShading(int primitive, int count, std::vector<uint16_t>* order);

void ApplyViewportClip(const Viewport& v, int width, int height);
void ApplyRenderStates(const DeviceState& s);
void ApplyStages(GlCore& core, const DeviceState& s, const VertexArrays& arrays);
void DisableArrays(GlCore& core);

// The 8-bit alpha comparison with reference `ref` as OpenGL's (function,
// float reference); Mesa compares on whole levels as Direct3D does.
void AlphaTestFor(uint32_t func, uint32_t ref, GLenum* glFunc, float* glRef);

}  // namespace vorn::d3d
