// The state behind media/screen/draw_2d.h, shared by its files.
#pragma once

#include <cstdint>

#include "media/base/util.h"
#include "media/image/mem_img.h"
#include "platform/ddraw/surface.h"

namespace vorn {

struct GraphData;
struct GraphPart;
struct SurfaceData;

struct Draw2DState {
    int target = -2;  // kDrawScreenBack
    int blendGraph = -1;
    int frontReadFlag = 0;
    int64_t lastVSyncMs = -1;
    int64_t lastTransferMs = 0;
    // Views of derived graphs' rectangles, remade at each use.
    MemImg targetView{}, blendView{};
    // The blend values of a blend graph that is no blend image, likewise.
    MemImg blendValues{};

    // The bracket: records over locked pixels and what is locked. The
    // surface pointer lives only between BeginSurfaceDraw and EndSurfaceDraw.
    bool bracketOpen = false;
    MemImg bracketTarget{}, bracketSource{}, bracketSourceView{};
    MemImg* bracketTargetPtr = nullptr;
    MemImg* bracketSourcePtr = nullptr;
    ddraw::Surface* lockedSurface = nullptr;
    int lockedTargetData = -1, lockedSourceData = -1;
    Rect lockedTargetRect{}, lockedSourceRect{};
};

Draw2DState& Draw2D();

// The graph's first part with its record and surface data; NULL for a bad handle.
const GraphPart* FirstPart(int graph, GraphData** record, SurfaceData** data);
// The part's pixels as a MemImg (a view in `view` when it is a rectangle of
// larger pixels); NULL when they are not a MemImg.
MemImg* PartMemImg(const GraphData& graph, SurfaceData& data, MemImg* view);
// The front or back screen's surface while it is the target; else NULL.
ddraw::Surface* DrawTargetScreenSurface();
// rect clipped to the draw area and the target; empty as (0, 0, 0, 0).
Rect ClipToDrawArea(const Rect& rect);

}  // namespace vorn
