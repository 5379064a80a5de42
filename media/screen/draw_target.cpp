// The draw target and the surface-draw bracket.
#include <algorithm>

#include "media/graphics/blend_values.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/surface_data.h"
#include "media/screen/draw_2d.h"
#include "media/screen/draw_2d_state.h"
#include "media/screen/screen.h"
#include "media/softrender/soft_render.h"

namespace vorn {

// Allocated on the first call and never deleted, so the state can still be used while static
// objects are destroyed at exit.
Draw2DState& Draw2D() {
    static auto* state = new Draw2DState;
    return *state;
}

void ResetDraw2DState() {
    Draw2DState& d = Draw2D();
    // An open bracket may still hold locks, and the state is the only record of them, so it is
    // ended before anything is reset.
    if (d.bracketOpen) EndSurfaceDraw();
    d.target = kDrawScreenBack;
    d.blendGraph = -1;
    ReleaseMemImg(&d.blendValues);
    ClearMemImg(&d.blendValues);
    d.frontReadFlag = 0;
    d.lastVSyncMs = -1;
    d.lastTransferMs = 0;
}

// With 8-bit colour this gives 0 even when software images exist. DrawTargetMemImg can then still
// return an image, and the bracket hands that out without locking anything.
int SoftwareDrawing() {
    const ScreenState& s = Screen();
    return s.softImages && s.bits != 8 ? 1 : 0;
}

// The out parameters are written only on success, and either may be NULL when the caller just
// wants to know whether the handle is usable.
const GraphPart* FirstPart(int graph, GraphData** record, SurfaceData** data) {
    GraphData* g = GetGraphData(graph);
    if (!g || g->Parts.empty()) return nullptr;
    SurfaceData* d = GetSurfaceData(g->Parts[0].handle);
    if (!d) return nullptr;
    if (record) *record = g;
    if (data) *data = d;
    return &g->Parts[0];
}

// The result is in the graph's own coordinates: for a 32 x 32 graph whose part sits at (64, 0) of
// larger pixels, (0, 0) of the view is pixel (64, 0). The view has to live as long as the returned
// pointer is used.
MemImg* PartMemImg(const GraphData& graph, SurfaceData& data, MemImg* view) {
    if (!IsMemImgValid(&data.SoftImage)) return nullptr;
    const GraphPart& part = graph.Parts[0];
    if (part.x == 0 && part.y == 0 && data.Width == graph.Width && data.Height == graph.Height)
        return &data.SoftImage;
    // A derived graph or a part smaller than its pixels: a view of its own rectangle.
    return CreateSubMemImg(view, &data.SoftImage, part.x, part.y, graph.Width, graph.Height);
}

int SetDrawScreenTarget(int newTarget, int /*oldTarget*/) {
    if (newTarget != kDrawScreenFront && newTarget != kDrawScreenBack &&
        !FirstPart(newTarget, nullptr, nullptr))
        return -1;
    // Drawing on the front screen starts from what the window shows.
    if (newTarget == kDrawScreenFront) BringFrontScreenUpToDate(false);
    // Kept as a handle, not a pointer: each later call looks the graph up again, so a graph that
    // has gone shows up as NULL or a size of 0 x 0.
    Draw2D().target = newTarget;
    return 0;
}

int GetDrawScreenTarget() {
    return Draw2D().target;
}

MemImg* DrawTargetMemImg() {
    Draw2DState& d = Draw2D();
    ScreenState& s = Screen();
    if (d.target == kDrawScreenFront || d.target == kDrawScreenBack) {
        if (!s.softImages) return nullptr;
        MemImg* image = d.target == kDrawScreenFront ? &s.frontImg : &s.backImg;
        return IsMemImgValid(image) ? image : nullptr;
    }
    GraphData* graph;
    SurfaceData* data;
    if (!FirstPart(d.target, &graph, &data)) return nullptr;
    return PartMemImg(*graph, *data, &d.targetView);
}

// Only the back screen has one here. For the front screen and for graphs the result is NULL, and
// ClearDrawTarget2D then fills no Z image.
MemImg* DrawTargetZMemImg() {
    ScreenState& s = Screen();
    if (Draw2D().target == kDrawScreenBack && s.softImages && IsMemImgValid(&s.zImg))
        return &s.zImg;
    return nullptr;
}

void GetDrawTargetSize(int* width, int* height) {
    // The zeros stay when the target graph is gone. ClipToDrawArea then finds every rectangle
    // empty, and the bracket ends with kBracketEmpty before it tries a lock.
    int w = 0, h = 0;
    const int target = Draw2D().target;
    if (target == kDrawScreenFront || target == kDrawScreenBack) {
        GetDrawScreenSize(&w, &h);
    } else if (GraphData* g = GetGraphData(target)) {
        w = g->Width;
        h = g->Height;
    }
    if (width) *width = w;
    if (height) *height = h;
}

ddraw::Surface* DrawTargetScreenSurface() {
    const int target = Draw2D().target;
    if (target == kDrawScreenBack) return BackSurface();
    if (target == kDrawScreenFront) return GetDrawTargetSurface();
    return nullptr;
}

Rect ClipToDrawArea(const Rect& rect) {
    int w, h;
    GetDrawTargetSize(&w, &h);
    const Rect& area = SoftRenderDrawState().DrawArea;
    // Right and bottom are exclusive. With a 640 x 480 target and a draw area of the same size,
    // (600, -10, 700, 50) becomes (600, 0, 640, 50).
    Rect r{std::max({rect.left, area.left, 0}), std::max({rect.top, area.top, 0}),
           std::min({rect.right, area.right, w}), std::min({rect.bottom, area.bottom, h})};
    // A rectangle without height is zeroed too, because callers test only right <= left: (10, 50,
    // 20, 50) would otherwise pass as non-empty.
    if (r.right <= r.left || r.bottom <= r.top) return Rect{0, 0, 0, 0};
    return r;
}

// ---- blend graph ----

void SetBlendGraph2D(int graph) {
    // The handle is stored unchecked; GetBlendGraphMemImg looks it up at each use and returns NULL
    // when it finds no graph.
    Draw2D().blendGraph = graph;
}

const MemImg* GetBlendGraphMemImg() {
    Draw2DState& d = Draw2D();
    const GraphData* graph = d.blendGraph < 0 ? nullptr : GetGraphData(d.blendGraph);
    return graph ? GraphBlendValues(*graph, &d.blendView, &d.blendValues) : nullptr;
}

int SetBlendGraphBorderTable(int /*graph*/, int borderParam, int borderRange) {
    BuildBlendGraphBorderTable(SoftRenderDrawState().BlendGraphBorder, borderParam, borderRange);
    return 0;
}

// ---- the bracket ----
namespace {

// A MemImg record over pixels someone else owns.
bool ImageOver(MemImg* image, uint8_t* pixels, int width, int height, int pitch, int formatIndex,
               int alpha, uint32_t key) {
    // The clear comes first because it would wipe the pixel pointer. The record is usable only
    // while the lock behind those pixels is held.
    ClearMemImg(image);
    image->Pixels = pixels;
    return CreateMemImg(image, width, height, pitch, key, formatIndex, 0, alpha, 0) == 0;
}

int ScreenFormatIndex() {
    return Screen().bits == 16 ? kMemImg565 : kMemImgXrgb32;
}

// Chosen by bytes a pixel alone; callers pass whether the format has alpha to ImageOver
// separately.
int FormatIndexOf(const ColorFormat& format) {
    if (format.PixelBytes == 1) return kMemImgByte;
    return format.PixelBytes == 2 ? kMemImg565 : kMemImgXrgb32;
}

// Releases whatever is recorded as locked, so it also serves a bracket that failed halfway. Each
// record is reset once released, which makes a second call harmless. Surface data is unlocked with
// the same rectangle it was locked with.
void Unlock(Draw2DState& d) {
    if (d.lockedSurface) d.lockedSurface->Unlock();
    d.lockedSurface = nullptr;
    if (d.lockedTargetData >= 0) UnlockSurfaceData(d.lockedTargetData, &d.lockedTargetRect);
    d.lockedTargetData = -1;
    if (d.lockedSourceData >= 0) UnlockSurfaceData(d.lockedSourceData, &d.lockedSourceRect);
    d.lockedSourceData = -1;
}

bool LockTarget(Draw2DState& d) {
    int w, h;
    GetDrawTargetSize(&w, &h);
    if (ddraw::Surface* surface = DrawTargetScreenSurface()) {
        // The whole surface: the renderer addresses it in target coordinates.
        ddraw::LockedRect locked;
        if (surface->Lock(nullptr, &locked) != ddraw::Result::kOk) return false;
        d.lockedSurface = surface;
        // The smaller of the two sizes is taken, so the record never reaches past the locked
        // surface when the target size and the surface size differ.
        return ImageOver(&d.bracketTarget, locked.pixels, std::min(w, surface->Width()),
                         std::min(h, surface->Height()), locked.pitch, ScreenFormatIndex(), 0, 0);
    }
    GraphData* graph;
    SurfaceData* data;
    const GraphPart* part = FirstPart(d.target, &graph, &data);
    if (!part || graph->Flags.TextureFlag) return false;
    const Rect rect{part->x, part->y, part->x + graph->Width, part->y + graph->Height};
    int pitch = 0;
    uint8_t* pixels = nullptr;
    const ColorFormat* format = nullptr;
    const int r = LockSurfaceData(part->handle, &pitch, &pixels, 0, &rect, &format);
    // Both 0 and -2 count as a successful lock here; any other result, or no format, gives up
    // before a lock is recorded.
    if ((r != 0 && r != -2) || !format) return false;
    // Recorded before the image is made: if ImageOver fails, the caller's Unlock still finds this
    // lock and releases it.
    d.lockedTargetData = part->handle;
    d.lockedTargetRect = rect;
    return ImageOver(&d.bracketTarget, pixels, graph->Width, graph->Height, pitch,
                     FormatIndexOf(*format), format->AlphaWidth ? 1 : 0, 0);
}

// Locks rect of a surface held by the memory-surface device and lays the
// bracket's source record over it, keyed with the surface's key colour.
bool LockSurfaceSource(Draw2DState& d, int surface, const SurfaceData& data, const Rect& rect) {
    int pitch = 0;
    uint8_t* pixels = nullptr;
    const ColorFormat* format = nullptr;
    const int r = LockSurfaceData(surface, &pitch, &pixels, 0, &rect, &format);
    if ((r != 0 && r != -2) || !format) return false;
    d.lockedSourceData = surface;
    d.lockedSourceRect = rect;
    const int index = FormatIndexOf(*format);
    const int alpha = format->AlphaWidth ? 1 : 0;
    // KeyColor holds 8 bits a channel, while the renderer compares stored pixels, so the key is
    // recoded in the record's format. 0xFF00FF becomes 0xF81F in 5-6-5.
    const uint32_t key =
        GetColorFormatCode(GetMemImgColorFormat(index, alpha, 0), int((data.KeyColor >> 16) & 0xFF),
                           int((data.KeyColor >> 8) & 0xFF), int(data.KeyColor & 0xFF), 255);
    if (!ImageOver(&d.bracketSource, pixels, rect.right - rect.left, rect.bottom - rect.top, pitch,
                   index, alpha, key))
        return false;
    d.bracketSourcePtr = &d.bracketSource;
    return true;
}

bool LockSource(Draw2DState& d, const GraphData& source) {
    SurfaceData* data = GetSurfaceData(source.Parts.empty() ? -1 : source.Parts[0].handle);
    if (!data) return false;
    // Pixels that are already a MemImg need no lock. The view is kept in the state, not on the
    // stack, because the drawing uses it after this function returns.
    if (MemImg* image = PartMemImg(source, *data, &d.bracketSourceView)) {
        d.bracketSourcePtr = image;
        return true;
    }
    const GraphPart& part = source.Parts[0];
    return LockSurfaceSource(d, part.handle, *data,
                             Rect{part.x, part.y, part.x + source.Width, part.y + source.Height});
}

// The target half of the bracket.
int OpenTarget(Draw2DState& d, const Rect& dest) {
    // Opening over an unfinished bracket would overwrite the lock records, and the old locks could
    // no longer be released.
    if (d.bracketOpen) EndSurfaceDraw();
    d.bracketTargetPtr = nullptr;
    d.bracketSourcePtr = nullptr;
    // The clipped rectangle only decides whether there is anything to draw. The image handed out
    // still covers the whole target, so drawing keeps using target coordinates.
    const Rect clipped = ClipToDrawArea(dest);
    if (clipped.right <= clipped.left) return kBracketEmpty;
    // The screen's formats are the MemImg formats (5-6-5 and 8-8-8), so
    // colours and pixels need no conversion on the way.
    if (MemImg* image = DrawTargetMemImg()) {
        d.bracketTargetPtr = image;
    } else {
        if (!LockTarget(d)) {
            Unlock(d);
            return kBracketFailed;
        }
        d.bracketTargetPtr = &d.bracketTarget;
    }
    return kBracketReady;
}

// The target may already be locked when the source fails. Callers do not call EndSurfaceDraw after
// a failure, so the lock has to be released here.
int FailSource(Draw2DState& d) {
    Unlock(d);
    d.bracketTargetPtr = nullptr;
    d.bracketSourcePtr = nullptr;
    return kBracketFailed;
}

}  // namespace

int BeginSurfaceDraw(const GraphData* source, const Rect& dest, int /*writeOnly*/,
                     uint32_t* /*colour*/) {
    Draw2DState& d = Draw2D();
    const int r = OpenTarget(d, dest);
    if (r != kBracketReady) return r;
    if (source && !LockSource(d, *source)) return FailSource(d);
    // Set last, once both halves are ready, so a failed or empty begin leaves no bracket marked as
    // open.
    d.bracketOpen = true;
    return kBracketReady;
}

int BeginSurfaceDrawFromSurface(int surface, const Rect& dest, const MemImg** wholeSource) {
    Draw2DState& d = Draw2D();
    *wholeSource = nullptr;
    const int r = OpenTarget(d, dest);
    if (r != kBracketReady) return r;
    const SurfaceData* data = GetSurfaceData(surface);
    if (!data) return FailSource(d);
    if (!IsMemImgValid(&data->SoftImage)) {
        // The rectangle starts at (0, 0) and spans the record, so a part at (64, 0) is read at
        // those same coordinates in the image.
        if (!LockSurfaceSource(d, surface, *data, Rect{0, 0, data->Width, data->Height}))
            return FailSource(d);
        *wholeSource = d.bracketSourcePtr;
    }
    d.bracketOpen = true;
    return kBracketReady;
}

// Pointers obtained from the two getters below must not be used after this, as the pixels behind
// them may be unlocked. With no bracket open it changes nothing.
int EndSurfaceDraw() {
    Draw2DState& d = Draw2D();
    Unlock(d);
    d.bracketOpen = false;
    d.bracketTargetPtr = nullptr;
    d.bracketSourcePtr = nullptr;
    return 0;
}

MemImg* SurfaceDrawTargetMemImg() {
    return Draw2D().bracketTargetPtr;
}

MemImg* SurfaceDrawSourceMemImg() {
    return Draw2D().bracketSourcePtr;
}

}  // namespace vorn
