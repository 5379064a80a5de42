// The values the OpenGL stand-in for Direct3D 7 understands. The numbers are
// Direct3D 7's own, because the graphics layer keeps them in tables and
// caches and compares against them.
#pragma once

#include <cstdint>

namespace vorn::d3d {

// Render states.
enum RenderState : int {
    kRsTexturePerspective = 4,
    kRsZEnable = 7,
    kRsShadeMode = 9,
    kRsZWriteEnable = 14,
    kRsAlphaTestEnable = 15,
    kRsSrcBlend = 19,
    kRsDestBlend = 20,
    kRsCullMode = 22,
    kRsZFunc = 23,
    kRsAlphaRef = 24,
    kRsAlphaFunc = 25,
    kRsDitherEnable = 26,
    kRsAlphaBlendEnable = 27,
    kRsColorKeyEnable = 41,
    kRsTextureFactor = 60,
    kRsLighting = 137,
    kRsColorKeyBlendEnable = 144,
    kRenderStateCount = 145,
};

// Texture-stage states.
enum StageState : int {
    kTssColorOp = 1,
    kTssColorArg1 = 2,
    kTssColorArg2 = 3,
    kTssAlphaOp = 4,
    kTssAlphaArg1 = 5,
    kTssAlphaArg2 = 6,
    kTssTexCoordIndex = 11,
    kTssAddress = 12,
    kTssMagFilter = 16,
    kTssMinFilter = 17,
    kStageStateCount = 18,
};

inline constexpr int kMaxStages = 4;

// Stage operations.
enum : int {
    kTopDisable = 1,
    kTopSelectArg1 = 2,
    kTopSelectArg2 = 3,
    kTopModulate = 4,
    kTopModulate2x = 5,
    kTopModulate4x = 6,
    kTopAdd = 7,
    kTopAddSigned = 8,
    kTopSubtract = 10,
    kTopBlendDiffuseAlpha = 12,
    kTopBlendTextureAlpha = 13,
    kTopBlendFactorAlpha = 14,
    kTopBlendCurrentAlpha = 16,
};

// Stage arguments and the complement modifier.
enum : int {
    kTaDiffuse = 0,
    kTaCurrent = 1,
    kTaTexture = 2,
    kTaTFactor = 3,
    kTaSpecular = 4,
    kTaSelectMask = 0x0F,
    kTaComplement = 0x10,
};

// Blend factors.
enum : int {
    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSrcColor = 3,
    kBlendInvSrcColor = 4,
    kBlendSrcAlpha = 5,
    kBlendInvSrcAlpha = 6,
    kBlendDestAlpha = 7,
    kBlendInvDestAlpha = 8,
    kBlendDestColor = 9,
    kBlendInvDestColor = 10,
};

// Comparisons (alpha test and Z).
enum : int {
    kCmpNever = 1,
    kCmpLess = 2,
    kCmpEqual = 3,
    kCmpLessEqual = 4,
    kCmpGreater = 5,
    kCmpNotEqual = 6,
    kCmpGreaterEqual = 7,
    kCmpAlways = 8,
};

enum : int { kCullNone = 1, kCullCw = 2, kCullCcw = 3 };
enum : int { kShadeFlat = 1, kShadeGouraud = 2 };
enum : int { kAddressWrap = 1, kAddressMirror = 2, kAddressClamp = 3, kAddressBorder = 4 };
enum : int { kFilterPoint = 1, kFilterLinear = 2 };

enum PrimitiveType : int {
    kPointList = 1,
    kLineList = 2,
    kLineStrip = 3,
    kTriangleList = 4,
    kTriangleStrip = 5,
    kTriangleFan = 6,
};

// Transform kinds.
enum : int {
    kTransformWorld = 1,
    kTransformView = 2,
    kTransformProjection = 3,
    kTransformWorld1 = 4
};

// Device kinds, as the enumeration names them.
enum DeviceKind : int { kDeviceRgb = 0, kDeviceHal = 1, kDeviceTnLHal = 2 };
// Render depths a device supports.
inline constexpr uint32_t kDepth16 = 0x400;
inline constexpr uint32_t kDepth32 = 0x100;

// Pixel-format flags.
inline constexpr uint32_t kPfAlphaPixels = 0x1;
inline constexpr uint32_t kPfAlpha = 0x2;
inline constexpr uint32_t kPfFourCC = 0x4;
inline constexpr uint32_t kPfRgb = 0x40;
inline constexpr uint32_t kPfZBuffer = 0x400;
inline constexpr uint32_t kPfLuminance = 0x20000;
inline constexpr uint32_t kPfBumpLuminance = 0x40000;
inline constexpr uint32_t kPfBumpDuDv = 0x80000;

struct PixelFormat {
    uint32_t flags = 0;
    uint32_t fourCC = 0;
    int bits = 0;  // colour bits, or Z bits for a Z-buffer format
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const PixelFormat&) const = default;
};

struct DeviceDesc {
    DeviceKind kind = kDeviceHal;
    uint32_t renderDepths = kDepth16 | kDepth32;
    bool pow2 = false;        // textures must have power-of-two sides
    bool squareOnly = false;  // textures must be square
    int minTextureWidth = 1, minTextureHeight = 1;
    int maxTextureWidth = 0, maxTextureHeight = 0;
    int maxBlendStages = 0;
    int maxSimultaneousTextures = 0;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
    bool operator==(const Viewport&) const = default;
};

// Pre-transformed vertices; rhw is always 1.
struct Vertex0 {
    float x, y, z, rhw;
    uint32_t diffuse;  // 0xAARRGGBB
};
struct Vertex1 {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
struct Vertex2 {
    float x, y, z, rhw;
    uint32_t diffuse;
    uint32_t specular;
    float u1, v1;  // set 0
    float u2, v2;  // set 1
};
static_assert(sizeof(Vertex0) == 20 && sizeof(Vertex1) == 28 && sizeof(Vertex2) == 40);

inline constexpr int kVertexTypeCount = 3;
inline constexpr int kVertexBytes[kVertexTypeCount] = {20, 28, 40};

}  // namespace vorn::d3d
