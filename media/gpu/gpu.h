// The OpenGL path of the graphics layer: device set-up, texture formats,
// restore, draw state, blend modes and vertex batching. Library-internal:
// callers hold the library lock.
#pragma once

#include <cstdint>

#include "media/gpu/gpu_state.h"

namespace vorn::ddraw {
class Surface;
}

namespace vorn {

struct GraphCreateFlags;

// --- Device set-up, texture formats and restore ---
int InitDirect3D();
int EndDirect3D();
int ReleaseDirect3DObject();
int CreateDirect3DObject();
int CreateDirect3DDevice(int surface);
int RestoreDirect3DDevice(int index);
void ReapplyDeviceState(int index);
int DeleteDirect3DDevice(int index);
int DeleteAllDirect3DDevices();
int SetDeviceRenderTarget(int index, int surface);
int SetDeviceViewport(int index, const d3d::Viewport& viewport);
int SetDirect3DViewport(int left, int top, int right, int bottom);
void BeginDirect3DScene();
int EndDirect3DScene(int index);
int FlushDirect3DScene();
d3d::Device* GetDirect3DDevice();
int SetDeviceWorldMatrix(const float matrix[16], int kind);
int SetDeviceViewMatrix(const float matrix[16]);
int SetDeviceProjectionMatrix(const float matrix[16]);
int GetTextureFormatIndex(const GraphCreateFlags& flags);
const ColorFormat* GetTextureColorFormatForFlags(const GraphCreateFlags& flags);
const ColorFormat* GetTextureFormatByFlags(int alphaChannel, int alphaTest, int is32Bit,
                                           int drawValid);
const d3d::PixelFormat* GetTextureFormatEntry(int index);
const ColorFormat* GetTextureColorFormat(int index);
const d3d::PixelFormat* GetZBufferPixelFormat();
int ReturnZeroStub();

// The screen's memory back surface (NULL without one) and the device's
// render target kept as one picture while the device runs.
void SetBackScreenSurfaceLink(ddraw::Surface* (*link)());
bool BackScreenSurfaceLinked();
void AttachBackScreenMirror();
// The device's last picture is copied to the back surface first.
void DetachBackScreenMirror();
// Before the device draws into (or reads) its render target: the back
// surface's newer picture is copied in.
void SyncBackScreenToTarget(bool drawing);

// Surfaces of this path (graph textures, blend graphs): made on the running
// adapter and brought back, pixels and colour keys, by a device restore.
// 0 when Direct3D is not running or the surface cannot be made.
int CreateGpuSurface(const d3d::SurfaceDesc& desc);
void ReleaseGpuSurface(int id);
// Releases every surface of this path.
void DeleteAllSurfaces3D();

// --- Draw state, blend modes and batching ---
inline constexpr int kBlendModeCount = 12;

int UpdateDrawDiffuseColor();
uint32_t GetDrawDiffuseColor();
// What a drawing operation knows of the texture it draws.
struct GpuDrawPart {
    int texture = 0;  // adapter surface
    int alphaChannel = 0, alphaTest = 0;
};
enum : int {
    kApplyTrans = 1,
    kApplyKeepAlphaTest = 2,
    kApplyZ = 4,
    kApplyGouraud = 8,
    kApplyPerspective = 16,
    kApplyDiffuse = 32,
    kApplyBlend = 64,
};
int ApplyDirect3DDrawState(const GpuDrawPart* part, int flags);
int SetZEnableState(int index, int value);
int SetZWriteState(int index, int value);
int SetZFuncState(int index, int value);
int SetCullState(int index, int value);
int SetShadeState(int index, int value);
int SetTexturePerspectiveState(int index, int value);
int SetColorKeyEnableState(int index, int value);
int SetDeviceFilter(int index, int filter);
int SetDeviceBlendInputs(int index, int alphaChannel, int alphaTest, int blendMode);
int SetDeviceDiffuseFlag(int index, int flag);
int SetDeviceBlendFlag(int index, int flag);
int SetDeviceStageTexture(int index, int texture);
int SetDeviceBlendTexture(int index, int borderParam, int texture, int borderRange);
int ApplyDeviceBlendState(int index);
// A blend graph's texture (0: none) with its size; -1 for a texture that is
// not a live surface.
int SetBlendGraphTexture(int texture, int borderParam, int borderRange);
int SetDirect3DTextureFilter(int drawMode);
int CopyDeviceBlendState(int target, int source);
int FlushDeviceVertices(int index);
int FlushVertexBuffer();
// Appends vertices of the current vertex type to the current device's
// batch, flushing first for another primitive type or a full buffer.
// Vertices with a coordinate that is not finite are refused (-1).
int AppendDeviceVertices(int primitive, const void* vertices, int count);
int DrawIndexedGridStrips(int index, int columns, const d3d::Vertex1* vertices, int rows);

}  // namespace vorn
