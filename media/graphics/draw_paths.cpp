// The built-in drawing paths: software graphs drawn onto the software image
// of the current target (a graph or the screen image).
#include <algorithm>
#include <array>

#include "media/graphics/blend_values.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_transform_draw.h"
#include "media/graphics/surface_data.h"
#include "media/softrender/box_line.h"
#include "media/softrender/soft_render.h"

namespace vorn {

// The base versions refuse with -1, so a path overrides just the operations it can do and callers
// need no test for support.
int DrawPath::DrawGraph(int, int, int, int) {
    return -1;
}
int DrawPath::DrawExtendGraph(int, int, int, int, int, int) {
    return -1;
}
int DrawPath::DrawRotaGraph(double, double, double, double, int, int, int) {
    return -1;
}
int DrawPath::DrawModiGraph(const float*, int, int) {
    return -1;
}
int DrawPath::DrawBox(int, int, int, int, uint32_t, int) {
    return -1;
}
int DrawPath::DrawString(const StringDraw&) {
    return -1;
}
// The string carries its own software drawing function; without one the call fails.
int DrawStringInSoftware(const StringDraw& s) {
    return s.software ? s.software(s) : -1;
}
int DrawPath::FillBoxRgb(const Rect&, uint32_t) {
    return -1;
}
int DrawPath::SelectTarget(int) {
    return -1;
}
int DrawPath::ClearTarget() {
    return -1;
}
int DrawPath::CaptureToGraph(const Rect&, int, int) {
    return -1;
}

namespace {

// While this is null the screens have no software image, and drawing onto them through the
// built-in path fails.
MemImg* (*g_screenImage)(int) = nullptr;

// The blend graph's values, when one is set.
const MemImg* BlendGraphBytes() {
    // Both images are static so that a result pointing into them outlives the call. The next call
    // reuses them, so do not hold the result across calls.
    static MemImg view{}, values{};
    // A blend graph whose record is gone counts as none here.
    const int blendGraph = GetDrawState().blendGraph;
    const GraphData* g = blendGraph == -1 ? nullptr : GetGraphData(blendGraph);
    return g ? GraphBlendValues(*g, &view, &values) : nullptr;
}

// The texture path until the OpenGL drawing is installed: refuses all.
class NoTexturePath : public DrawPath {};

class SoftwarePath : public DrawPath {
  public:
    int DrawGraph(int x, int y, int graph, int trans) override {
        return Draw(graph, [&](MemImg* dest, const MemImg* src, const MemImg* blend) {
            return DrawMemImg(dest, src, x, y, trans, blend);
        });
    }
    // Stretched, rotated and four-point graphs through the renderer's
    // bracket on the box target.
    int DrawExtendGraph(int x1, int y1, int x2, int y2, int graph, int trans) override {
        // A handle without a record is passed on as NULL; this class does not check it first.
        return DrawExtendGraphSoftware(x1, y1, x2, y2, GetGraphData(graph), trans);
    }
    int DrawRotaGraph(double x, double y, double scale, double angle, int graph, int trans,
                      int turn) override {
        // Only the position is narrowed to float; scale and angle keep double precision.
        return DrawRotaGraphSoftware(float(x), float(y), scale, angle, GetGraphData(graph), trans,
                                     turn);
    }
    int DrawModiGraph(const float c[8], int graph, int trans) override {
        // The corners arrive as top-left, top-right, bottom-left, bottom-right, so c[4] and c[5]
        // are the bottom-left point.
        return DrawModiGraphSoftware(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7],
                                     GetGraphData(graph), trans);
    }
    int DrawBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill) override {
        return fill ? DrawFillBoxSoftware(x1, y1, x2, y2, int(colour))
                    : DrawBoxSoftware(x1, y1, x2, y2, int(colour));
    }
    int DrawString(const StringDraw& s) override { return DrawStringInSoftware(s); }
    // Nothing is stored, because each draw finds the target again from the draw state. The call
    // only answers whether a graph has a software image; the two screens are accepted without
    // looking for one.
    int SelectTarget(int target) override {
        if (target == kDrawBackScreen || target == kDrawFrontScreen) return 0;
        MemImg view{};
        return GraphSoftImage(target, &view) ? 0 : -1;
    }
    int ClearTarget() override {
        MemImg* dest = GetDrawTargetImage();
        return dest && FillMemImg(dest, nullptr, 0) == 0 ? 0 : -1;
    }

  private:
    // The graph's pixels onto the target's, with the blend graph's bytes.
    template <class Blit>
    static int Draw(int graph, Blit blit) {
        // The source is a local view, separate from the shared target view, so the two images can
        // be held at once.
        MemImg* dest = GetDrawTargetImage();
        MemImg src{};
        if (!dest || !GraphSoftImage(graph, &src)) return -1;
        return blit(dest, &src, BlendGraphBytes()) == kDrawDone ? 0 : -1;
    }
    // The rectangle must already lie inside the target, which the capture entry ensures by
    // clipping. The part lands at the graph's top-left corner, whatever its place on the target.
    int CaptureToGraph(const Rect& r, int graph, int /*flag*/) override {
        MemImg* target = GetDrawTargetImage();
        MemImg part{}, dest{};
        if (!target || !GraphSoftImage(graph, &dest) ||
            !CreateSubMemImg(&part, target, r.left, r.top, r.right - r.left, r.bottom - r.top)) {
            return -1;
        }
        // A plain copy: the caller's blending is not applied.
        const SoftDrawState plain;
        return DrawMemImg(plain, &dest, &part, 0, 0, 0, nullptr) == kDrawDone ? 0 : -1;
    }
};

// Boxes and lines of the software renderer on the target's own image.
class TargetBoxes final : public BoxDrawTarget {
  public:
    bool CanDraw() override { return true; }
    // The image is fetched anew on each request, so one shared object keeps up with target
    // changes.
    MemImg* SoftwareImage() override { return GetDrawTargetImage(); }
    // Surfaces of the memory-surface screen are not drawn here: every
    // target of these paths is a software image, drawn on directly.
    MemImg* BeginSurfaceDraw(const Rect&, bool, uint32_t*) override { return nullptr; }
    MemImg* BeginGraphSurfaceDraw(int, const Rect&, const Rect&, const MemImg** image) override {
        *image = nullptr;
        return nullptr;
    }
    void EndSurfaceDraw() override {}
    const MemImg* BlendGraphImage() override { return BlendGraphBytes(); }
};

// A local static is built on first use, so a path can be set during start-up whatever the order of
// initialisation. Slots start null and are filled on demand.
std::array<std::shared_ptr<DrawPath>, kPathCount>& Paths() {
    static std::array<std::shared_ptr<DrawPath>, kPathCount> paths;
    return paths;
}

std::shared_ptr<DrawPath> BuiltIn(int kind) {
    if (kind == kPathTexture) return std::make_shared<NoTexturePath>();
    // One software object can serve every kind but the texture one, because it has no fields.
    static std::shared_ptr<DrawPath> software = std::make_shared<SoftwarePath>();
    return software;
}

}  // namespace

// A slot is non-null for built-in paths too, so this flag is what tells an installed path from a
// default.
std::array<bool, kPathCount> g_pathInstalled{};

void SetDrawPath(int kind, std::shared_ptr<DrawPath> path) {
    if (kind < 0 || kind >= kPathCount) return;
    // The flag is taken before the move, which leaves path null. A null path puts the built-in one
    // back.
    g_pathInstalled[size_t(kind)] = path != nullptr;
    // The slot lets go of its old path here, so a reference from an earlier GetDrawPath may no
    // longer be valid.
    Paths()[size_t(kind)] = path ? std::move(path) : BuiltIn(kind);
}

DrawPath& GetDrawPath(int kind) {
    // A kind out of range is moved to the nearest slot, unlike SetDrawPath, which ignores it. The
    // slot is then filled if null, so the reference has an object behind it.
    kind = std::clamp(kind, 0, kPathCount - 1);
    auto& slot = Paths()[size_t(kind)];
    if (!slot) slot = BuiltIn(kind);
    return *slot;
}

void SetScreenDrawImage(MemImg* (*image)(int target)) {
    g_screenImage = image;
}

bool DrawPathInstalled(int kind) {
    // The range test must come first, since it guards the index.
    return kind >= 0 && kind < kPathCount && g_pathInstalled[size_t(kind)];
}

bool ScreenDrawImageLinked() {
    return g_screenImage != nullptr;
}

BoxDrawTarget* DrawTargetBoxes() {
    static TargetBoxes boxes;
    return &boxes;
}

MemImg* GraphSoftImage(int graph, MemImg* view) {
    const GraphData* g = GetGraphData(graph);
    if (!g || g->Parts.empty() || !view) return nullptr;
    // Only the first part is used, so the view covers what that part's surface holds.
    const GraphPart part = g->Parts.front();
    SurfaceData* d = GetSurfaceData(part.handle);
    if (!d || !d->SoftImageFlag || !IsMemImgValid(&d->SoftImage)) return nullptr;
    // The size is cut to what remains of the surface from the part's origin: a graph 100 wide at x
    // = 200 on an image 256 wide gets 56 columns. Nothing left means no image.
    const int w = std::min(g->Width, d->SoftImage.Width - part.x);
    const int h = std::min(g->Height, d->SoftImage.Height - part.y);
    if (w <= 0 || h <= 0) return nullptr;
    return CreateSubMemImg(view, &d->SoftImage, part.x, part.y, w, h);
}

// The result is shared by all callers, and for a graph target the next call overwrites it. Fetch
// it for one draw and do not keep it.
MemImg* GetDrawTargetImage() {
    const int target = GetDrawState().target;
    if (target == kDrawBackScreen || target == kDrawFrontScreen)
        return g_screenImage ? g_screenImage(target) : nullptr;
    // One view, rebuilt on each call: the graph's pixels may have moved.
    static MemImg view{};
    // The old view is cleared first, so a graph without a software image does not leave the
    // previous one behind.
    ClearMemImg(&view);
    return GraphSoftImage(target, &view);
}

}  // namespace vorn
