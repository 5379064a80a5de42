// The state of the OpenGL path: the one state block with its texture format
// table and the four device records, each with its caches and vertex
// buffers. Everything here runs under the library lock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "media/image/color_format.h"
#include "platform/d3d/adapter.h"

namespace vorn {

inline constexpr int kDeviceRecordCount = 4;
inline constexpr int kTextureFormatCount = 9;
inline constexpr int kVertexCapacity[3] = {3225, 2340, 1638};

struct TextureFormatEntry {
    d3d::PixelFormat pixelFormat;
    ColorFormat colorFormat;  // bit depth 0: the entry is empty
};

// One stage's cached texture and six states, in the order of the stage
// programmes: alpha arg 1, alpha arg 2, alpha op, colour arg 1, colour arg 2,
// colour op.
struct StageCache {
    int texture = 0;
    int16_t state[6] = {2, 0, 1, 2, 0, 1};
};

struct Direct3DDeviceRecord {
    int inUse = 0;
    std::unique_ptr<d3d::Device> device;
    int defaultTarget = 0;
    int currentTarget = 0;
    int stageTexture = 0;
    int blendTexture = 0;
    int diffuseFlag = 0, blendFlag = 0, blendMode = 0;
    int borderParam = -1, borderRange = 0;
    int alphaChannelFlag = 0, alphaTestFlag = 0;
    int blendDirty = 0, textureChanged = 0, suppress = 0;
    int force = 0;
    // Cached render states.
    int alphaTestEnable = 0, alphaRef = 0, alphaFunc = 0, alphaBlendEnable = 0;
    uint32_t textureFactor = 0;
    int srcBlend = 0, destBlend = 0;
    int stageCount = 0;
    StageCache stages[4];
    int sceneOpen = 0;
    int filter = 0, zEnable = 0, zWrite = 0, zFunc = 4, shadeMode = 1, cull = 0;
    int addressMode = 3, texturePerspective = 0, lighting = 0, colorKeyEnable = 0;
    int pendingCount = 0, vertexType = 1, primitive = 0;
    d3d::Viewport viewport{0, 0, 0, 0, 0.0f, 0.0f};
    std::vector<uint8_t> buffers[3];
};

struct Direct3DState {
    d3d::Adapter* object = nullptr;  // the running adapter; NULL while off
    int currentDevice = 0;
    d3d::DeviceDesc chosen;
    int minTextureSize = 0, maxTextureSize = 0;
    std::array<TextureFormatEntry, kTextureFormatCount> formats{};
    d3d::PixelFormat zFormat;
    int captureMethod[2] = {0, 0};
    int endSceneAfterDraw = 0;
    int drawingSuspended = 0;
    int initialised = 0;
    int drawTarget = 0;      // the screen's draw-target surface this path made
    int64_t readBacksAtStart = 0;  // the adapter's read-back count at set-up
    std::set<int> surfaces;  // live surfaces of this path
    // Blend-graph texture size and its reciprocals, for blend coordinates.
    int blendWidth = 0, blendHeight = 0;
    float blendInvWidth = 0, blendInvHeight = 0;
    // A blend graph held on 2D surfaces: the texture of this path that holds
    // its blend values, for the graph of that handle.
    struct BlendValues {
        int texture = 0, graph = -1;
        int width = 0, height = 0;  // the texture's size
        std::vector<uint8_t> held;  // what it holds, rows of the graph's part
    } blendValues;
    uint32_t diffuse = 0xFFFFFFFF;  // the packed vertex colour
    std::array<Direct3DDeviceRecord, kDeviceRecordCount> devices;
};

Direct3DState& D3D();
// The record of the index, or NULL when the index is out of range or the
// record is not in use.
Direct3DDeviceRecord* UsedDevice(int index);

}  // namespace vorn
