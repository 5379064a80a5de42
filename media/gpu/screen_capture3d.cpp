// Copies of the draw screen into texture graphs: five capture methods tried
// in a fixed order, the one that worked remembered per kind of graph (with
// alpha or alpha test, or without).
//
// On this platform a surface can be read back and copied, but no device
// context can be had on an OpenGL texture or on the desktop: the three
// methods that go through GDI fail at their first step, and a capture
// reads the window's own picture where the original would read the desktop.
#include <algorithm>
#include <iterator>
#include <vector>

#include "media/base/log.h"
#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw.h"
#include "media/gpu/gpu_draw_inputs.h"
#include "media/gpu/surface3d.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_surfaces.h"
#include "media/graphics/surface_data.h"
#include "media/image/color_format.h"
#include "media/system/window.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

struct Capture {
    int x1, y1, x2, y2;
    GraphData* graph;
    int flag;
};

// The surface the capture reads and the rectangle bounds of the methods
// that copy surfaces.
struct Source {
    int surface = 0;
    int width = 0, height = 0;
    int originX = 0, originY = 0;
};

bool FrontScreenOfAWindow(int flag) {
    return flag == 0 && GetWindowModeFlag() && Direct3DDrawTarget() == -4;
}

// The set-up of methods 1 to 4. A front-screen capture in a window with
// flag 0 would read the desktop from its origin; here the window's picture
// stands for it, from the origin of the screen. Otherwise the draw target
// is read from its origin. False when the rectangle or the graph rules the
// capture out.
bool SurfaceSource(const Capture& c, bool needsBackSurface, Source* out) {
    Direct3DDeviceRecord* r = UsedDevice(D3D().currentDevice);
    const d3d::SurfaceDesc* d = r ? D3D().object->Describe(r->currentTarget) : nullptr;
    if (!d) return false;
    out->surface = r->currentTarget;
    out->width = d->width;
    out->height = d->height;
    if (FrontScreenOfAWindow(c.flag) && (!needsBackSurface || r->currentTarget == r->defaultTarget)) {
        out->originX = out->originY = 0;
    } else {
        const GpuDrawInputs& in = GetGpuDrawInputs();
        out->originX = in.originX;
        out->originY = in.originY;
    }
    return c.x1 >= 0 && c.x1 < c.x2 && c.y1 >= 0 && c.y1 < c.y2 && c.x1 < out->width && c.y1 < out->height &&
           c.graph->Width >= c.x2 - c.x1 && c.graph->Height >= c.y2 - c.y1;
}

// A part's rectangle of the source (screen coordinates), cut at the source
// size; false for a part that begins beyond it or has nothing left.
bool PartRect(const Capture& c, const Source& src, const Surface3D& s, Rect* out) {
    const int x = c.x1 + s.x, y = c.y1 + s.y;
    if (x >= src.width || y >= src.height) return false;
    const int w = std::min<int>(s.width, src.width - x), h = std::min<int>(s.height, src.height - y);
    if (w <= 0 || h <= 0) return false;
    *out = Rect{x + src.originX, y + src.originY, x + src.originX + w, y + src.originY + h};
    return true;
}

// Method 1: each part's texture takes its rectangle by a plain surface copy.
int CaptureByCopy(const Capture& c) {
    Source src;
    if (!SurfaceSource(c, true, &src)) return -1;
    for (const GraphPart& part : c.graph->Parts) {
        const Surface3D* s = GetSurface3D(part.handle);
        const SurfaceData* d = s ? GetSurfaceData(s->surfaceData) : nullptr;
        if (!d) return -1;
        Rect r;
        if (!PartRect(c, src, *s, &r)) continue;
        const int result = D3D().object->Copy(src.surface, d3d::Rect{r.left, r.top, r.right, r.bottom},
                                              d->SurfaceId, s->u, s->v);
        if (result != 0) {
            LogFmtAdd("Error G_D3D_GetDrawScreenGraphFunction1  BltFast ReturnValue:%d", result);
            return -1;
        }
        SetSurfaceColorKey(s->surfaceData);
    }
    return 0;
}

// Methods 2, 3 and 4 begin by asking for a device context on the screen's
// draw surface, which an OpenGL surface does not give.
int FailAtTheDeviceContext(const char* lineUtf8) {
    constexpr int kCannotCreateDc = -1;
    LogFmtAdd(text::Sjis(lineUtf8), kCannotCreateDc);
    return -1;
}
int CaptureThroughGdi(const Capture&) {
    return FailAtTheDeviceContext("Error  G_D3D_GetDrawScreenGraphFunction2  ＤＣ取得に失敗しました  GetDC ReturnValue:%d");
}
int CaptureThroughGdiAndConvert(const Capture&) {
    return FailAtTheDeviceContext("Error  G_D3D_GetDrawScreenGraphFunction3 　ＤＣ取得に失敗しました  GetDC  ReturnValue:%d");
}
int CaptureThroughGdiAndLoad(const Capture&) {
    return FailAtTheDeviceContext("Error  G_D3D_GetDrawScreenGraphFunction4 　ＤＣ取得に失敗しました  GetDC  ReturnValue:%d");
}

// Method 5: the rectangle is read back into a work buffer and converted
// into each part, keyed pixels made transparent where the texture has alpha.
int CaptureByLock(const Capture& c) {
    if (FrontScreenOfAWindow(c.flag)) return -1;
    Direct3DDeviceRecord* r = UsedDevice(D3D().currentDevice);
    const d3d::SurfaceDesc* source = r ? D3D().object->Describe(r->currentTarget) : nullptr;
    if (!source) return -1;
    const GpuDrawInputs& in = GetGpuDrawInputs();
    const int w = c.x2 - c.x1, h = c.y2 - c.y1;
    if (c.x1 < 0 || c.y1 < 0 || w <= 0 || h <= 0 || c.graph->Width < w || c.graph->Height < h) return -1;
    const int sx = c.x1 + in.originX, sy = c.y1 + in.originY;
    if (sx + w > source->width || sy + h > source->height) return -1;
    std::vector<uint32_t> work(size_t(w) * size_t(h));
    if (D3D().object->ReadBack(r->currentTarget, d3d::Rect{sx, sy, sx + w, sy + h}, work.data()) < 0) {
        LogFmtAdd(text::Sjis("Error  G_D3D_GetDrawScreenGraphFunction5 　作業用テクスチャサーフェスのロックに失敗しました  Lock  ReturnValue:%d"), -1);
        return -1;
    }
    ColorFormat screen{};
    CreateColorFormatFromMaskBody(&screen, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    return GetGraphSurfaceMaker(*c.graph).TransferPixels(*c.graph, work.data(), w * 4, screen, Rect{0, 0, w, h});
}

using CaptureMethod = int (*)(const Capture&);
// In the order they are tried: 5, 1, 3, 2, 4.
constexpr CaptureMethod kCaptureMethodTable[] = {CaptureByLock, CaptureByCopy, CaptureThroughGdiAndConvert,
                                                 CaptureThroughGdi, CaptureThroughGdiAndLoad};
constexpr int kCaptureMethods = int(std::size(kCaptureMethodTable));

}  // namespace

int CaptureDrawScreenToGraph(int x1, int y1, int x2, int y2, int graph, int flag) {
    Direct3DState& s = D3D();
    if (!s.object) return -1;
    if (s.drawingSuspended) return 0;
    EndDirect3DScene(s.currentDevice);
    GraphData* g = GetGraphData(graph);
    const Surface3D* first = g && !g->Parts.empty() ? GetSurface3D(g->Parts.front().handle) : nullptr;
    const SurfaceData* data = first ? GetSurfaceData(first->surfaceData) : nullptr;
    if (!data) return -1;
    SyncBackScreenToTarget(false);
    const Capture c{x1, y1, x2, y2, g, flag};
    int& remembered = s.captureMethod[data->Flags.AlphaChFlag || data->Flags.AlphaTestFlag ? 1 : 0];
    if (remembered >= 0 && remembered < kCaptureMethods) {
        const int result = kCaptureMethodTable[remembered](c);
        if (result >= 0) return result;
    }
    int result = -1;
    for (remembered = 0; remembered < kCaptureMethods; ++remembered) {
        result = kCaptureMethodTable[remembered](c);
        if (result == 0) return 0;
    }
    remembered = -1;
    return result;
}

}  // namespace vorn
