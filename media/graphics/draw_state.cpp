/*
 * Keeps the single drawing state and passes changes on to the software renderer, the device and
 * the 2D path. A setter stores its value and then publishes it or calls the link that needs it;
 * several return early when nothing changes. Choosing a target drives the rest: the paths select
 * it, its size decides whether the draw area is kept or reset, and the matrices follow from that
 * size. The device links are called without a null test once Direct3D runs, so they must be
 * installed before that.
 */
#include "media/graphics/draw_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "media/base/log.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_platform.h"
#include "media/softrender/soft_render.h"
#include "media/system/window.h"
#include "platform/text/text.h"

namespace vorn {

// Call this after writing the area, blend mode, blend parameter or brightness directly; until then
// the software renderer works with its old copies. The blend graph's border table is not copied
// here and has its own step in SetBlendGraphBody.
void PublishDrawState() {
    const DrawState& s = GetDrawState();
    SoftDrawState& soft = SoftRenderDrawState();
    soft.DrawArea = s.area;
    soft.BlendMode = s.blendMode;
    soft.BlendParam = s.blendParam;
    soft.Bright = s.bright;
    // The library installs its links at start-up; the draw state also
    // serves callers before it (options set before LibraryInit), when no
    // device or 2D path exists to be told.
    if (GetDrawStateLinks().drawInputsChanged) GetDrawStateLinks().drawInputsChanged(s);
}

namespace {

bool Direct3DRunning() {
    return GetGraphicsPlatform().direct3D;
}

void Identity(float m[16]) {
    std::fill(m, m + 16, 0.0f);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// World, view, projection and viewport matrices that map the plane z = 0 one
// to one onto the target's pixels.
void ComputeMatrices(DrawState& s) {
    const float w = float(s.targetWidth), h = float(s.targetHeight);
    Identity(s.world);
    Identity(s.viewport);
    // Clip coordinates -1..1 become pixels: at width 640, -1 gives -320 + 320 = 0 and 1 gives 640.
    // The minus sign turns y over, so clip y = 1 falls on row 0.
    s.viewport[0] = w / 2;
    s.viewport[5] = -h / 2;
    s.viewport[12] = w / 2;
    s.viewport[13] = h / 2;
    // The factor is the square root of 3, or 1 / tan 30°. At this distance a 60° view covers the
    // target height at z = 0: for 480 rows, d is about 415.7, and 415.7 * tan 30° gives 240, half
    // the height.
    const float d = float(s.targetHeight / 2) * 1.7320509f;
    // Left-handed look-at along +z from (w/2, h/2, -d): axes x, y, z unchanged.
    Identity(s.view);
    s.view[12] = -w / 2;
    s.view[13] = -h / 2;
    s.view[14] = d;
    const float fov = 1.0471976f, nearZ = d * 0.01f, farZ = d + 1000.0f;
    // Leaving here protects the divisions below. The projection then keeps its previous values,
    // while the other three matrices are already new.
    if (std::fabs(farZ - nearZ) < 0.01f || std::fabs(std::sin(fov / 2)) < 0.01f || w <= 0) return;
    const float c = std::cos(fov / 2) / std::sin(fov / 2);
    // This depth scale, with the offset in element 14, takes nearZ to 0 and farZ to 1 after the
    // divide by view depth, which element 11 copies into w.
    const float q = farZ / (farZ - nearZ);
    std::fill(s.projection, s.projection + 16, 0.0f);
    // At 640 x 480 this is about 1.299, so a point 320 right of centre at z = 0 gives 415.7, and
    // dividing by d gives 1, the right edge.
    s.projection[0] = c * h / w;
    s.projection[5] = c;
    s.projection[10] = q;
    s.projection[11] = 1.0f;
    s.projection[14] = -q * nearZ;
}

}  // namespace

// Callers get the live object, so a write takes effect here at once but reaches the renderer only
// through a publish or a link.
DrawState& GetDrawState() {
    static DrawState state;
    return state;
}

DrawStateLinks& GetDrawStateLinks() {
    static DrawStateLinks links;
    return links;
}

void ResetDrawState() {
    // Every field goes back to its default, the target included. Nothing is published, and the
    // links stay installed.
    GetDrawState() = DrawState{};
    // The renderer and the device keep their own open defaults until a
    // target is chosen; only the blend state goes back.
    SoftDrawState& soft = SoftRenderDrawState();
    soft.BlendMode = kBlendNone;
    soft.BlendParam = 0;
    soft.Bright = 0xFFFFFF;
    BuildBlendGraphBorderTable(soft.BlendGraphBorder, 0, 0);
}

Rect FrontScreenOnDesktop(const Rect& client, int desktopWidth, int desktopHeight, int width,
                          int height) {
    Rect r{0, 0, width, height};
    // One axis: what starts before the desktop is hidden, and the rest is
    // cut at the desktop's far edge (when the desktop is known).
    auto axis = [](int start, int desktop, int* low, int* high) {
        // An axis that starts on the desktop keeps its full length.
        if (start >= 0) return;
        const int64_t hidden = -int64_t(start);
        *low = int(std::min<int64_t>(hidden, *high));
        // With start -100, a desktop of 1920 and a size of 2200, the visible part is 100..2020.
        // The clamp keeps high from falling below low or growing, and 64-bit sums avoid overflow.
        if (desktop > 0) *high = int(std::clamp<int64_t>(desktop + hidden, *low, *high));
    };
    axis(client.left, desktopWidth, &r.left, &r.right);
    axis(client.top, desktopHeight, &r.top, &r.bottom);
    return r;
}

int SetDrawAreaBody(int x1, int y1, int x2, int y2) {
    DrawState& s = GetDrawState();
    // The request is kept as given, before swapping and clamping.
    s.requestedArea = Rect{x1, y1, x2, y2};
    int w = 0, h = 0;
    // A target without a size leaves the active area alone, yet the call still returns 0.
    if (GetGraphSizeBody(s.target, &w, &h) != 0) return 0;
    Rect bounds{0, 0, w, h};
    if (s.target == kDrawFrontScreen) {
        // A window partly off the desktop shows only what lies on it.
        Rect client{};
        int desktopWidth = 0, desktopHeight = 0;
        GetWindowClientRect(&client);
        GetDesktopState(&desktopWidth, &desktopHeight, nullptr);
        bounds = FrontScreenOnDesktop(client, desktopWidth, desktopHeight, w, h);
    }
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Clamping both ends makes an area wholly outside collapse: 700..800 on a target 640 wide
    // becomes 640..640.
    x1 = std::clamp(x1, bounds.left, bounds.right);
    x2 = std::clamp(x2, bounds.left, bounds.right);
    y1 = std::clamp(y1, bounds.top, bounds.bottom);
    y2 = std::clamp(y2, bounds.top, bounds.bottom);
    s.area = Rect{x1, y1, x2, y2};
    s.areaF[0] = float(x1);
    s.areaF[1] = float(y1);
    s.areaF[2] = float(x2);
    s.areaF[3] = float(y2);
    // The drawing entries test this flag first and return 0 without drawing, so it must be updated
    // with the area.
    s.emptyArea = x1 == x2 || y1 == y2;
    PublishDrawState();
    // An empty area is not sent, so the device keeps its previous viewport.
    if (!s.emptyArea && Direct3DRunning() && GetDrawStateLinks().setViewport(s.area) < 0) {
        // The area stays set; the log names the target.
        const char* name = s.target == kDrawFrontScreen  ? "Front Buffer"
                           : s.target == kDrawBackScreen ? "Back Buffer"
                                                         : "Image Buffer";
        LogFmtAdd(text::Sjis("ビューポートの設定に失敗しました %s"), name);
    }
    return 0;
}

int GetDrawAreaBody(Rect* out) {
    if (!out) return -1;
    *out = GetDrawState().area;
    return 0;
}

int SetDrawTargetScreenRect(const Rect& rect) {
    GetDrawState().targetScreenRect = rect;
    return 0;
}

int SetUseMaskScreenFlag(int) {
    return -1;
}

int GetDrawScreenBody() {
    return GetDrawState().target;
}

int SetDrawScreenBody(int target) {
    if (!GetGraphicsPlatform().started) return -1;
    WaitWhileInactive();
    // Only the two screens and live graphs are targets.
    if (target != kDrawBackScreen && target != kDrawFrontScreen && !GetGraphData(target)) return -1;
    DrawState& s = GetDrawState();
    // The old target is remembered because the new one is stored before the paths have accepted
    // it.
    const int previous = s.target;
    s.target = target;
    // On the window's front screen, drawing lands in its client rectangle.
    const GraphicsPlatform& p = GetGraphicsPlatform();
    s.targetScreenRect = Rect{};
    if (target == kDrawFrontScreen && GetWindowModeFlag() &&
        (!p.softwareRender || p.ScreenDepth() == 8)) {
        GetWindowClientRect(&s.targetScreenRect);
    }
    bool ok = GetDrawPath(kPath2D).SelectTarget(target) == 0;
    // The call stands left of the || so the texture path is asked even when the 2D path has
    // accepted. One acceptance is enough.
    if (Direct3DRunning()) ok = GetDrawPath(kPathTexture).SelectTarget(target) == 0 || ok;
    if (!ok) {
        // Keep drawing where it went before.
        s.target = previous;
        // Either path may have been moved, so both are pointed back at the old target.
        GetDrawPath(kPath2D).SelectTarget(previous);
        if (Direct3DRunning()) GetDrawPath(kPathTexture).SelectTarget(previous);
        return -1;
    }
    int w = 0, h = 0;
    GetGraphSizeBody(target, &w, &h);
    // With an equal size the area is kept but set again, since the front screen may have tighter
    // bounds and the viewport must be sent for the new target.
    if (w == s.targetWidth && h == s.targetHeight) {
        const Rect a = s.area;
        SetDrawAreaBody(a.left, a.top, a.right, a.bottom);
    } else {
        s.targetWidth = w;
        s.targetHeight = h;
        SetDrawAreaBody(0, 0, w, h);
    }
    // This must follow the size update, because the matrices are built from targetWidth and
    // targetHeight.
    RecomputeDrawMatrices();
    return 0;
}

void RecomputeDrawMatrices() {
    DrawState& s = GetDrawState();
    ComputeMatrices(s);
    if (Direct3DRunning()) GetDrawStateLinks().setMatrices(s);
}

int SetDrawModeBody(int mode) {
    DrawState& s = GetDrawState();
    if (s.drawMode == mode) return 0;
    s.drawMode = mode;
    PublishDrawState();
    if (Direct3DRunning()) GetDrawStateLinks().setTextureFilter(mode);
    return 0;
}

int GetDrawModeBody() {
    return GetDrawState().drawMode;
}

int SetDrawBlendModeBody(int mode, int param) {
    DrawState& s = GetDrawState();
    // Clamping comes before the comparison, so 300 counts as no change when 255 is stored. The
    // wait is reached only for a real change.
    param = std::clamp(param, 0, 255);
    if (s.blendMode == mode && s.blendParam == param) return 0;
    WaitWhileInactive();
    s.blendMode = mode;
    s.blendParam = param;
    PublishDrawState();
    return 0;
}

int GetDrawBlendModeBody(int* mode, int* param) {
    if (mode) *mode = GetDrawState().blendMode;
    if (param) *param = GetDrawState().blendParam;
    return 0;
}

int SetBlendGraphBody(int graph, int borderParam, int borderRange) {
    DrawState& s = GetDrawState();
    if (s.blendGraph == graph && s.borderParam == borderParam && s.borderRange == borderRange)
        return 0;
    // The handle is checked before anything is written, so a refused call leaves the old blend
    // graph in force; DrawBlendGraphBody depends on that. -1 removes the blend graph.
    if (graph != -1 && !GetGraphData(graph)) return -1;
    s.blendGraph = graph;
    WaitWhileInactive();
    s.borderParam = std::clamp(borderParam, 0, 255);
    s.borderRange = std::clamp(borderRange, 0, 255);
    if (Direct3DRunning())
        GetDrawStateLinks().setBlendGraphTexture(graph, s.borderParam, s.borderRange);
    // The software renderer reads a prepared table, so it is rebuilt on each change, with or
    // without a device.
    BuildBlendGraphBorderTable(SoftRenderDrawState().BlendGraphBorder, s.borderParam,
                               s.borderRange);
    if (GetDrawStateLinks().blendGraphChanged)
        GetDrawStateLinks().blendGraphChanged(graph, s.borderParam, s.borderRange);
    return 0;
}

int SetDrawBrightPacked(uint32_t rgb) {
    DrawState& s = GetDrawState();
    // The top byte is dropped before comparing, so colours that differ only there count as equal.
    rgb &= 0xFFFFFF;
    if (s.bright == rgb) return 0;
    s.bright = rgb;
    PublishDrawState();
    return 0;
}

int SetDrawBrightBody(int red, int green, int blue) {
    // Out-of-range channels are clamped before packing: 300, 128, -5 becomes 255, 128, 0, packed
    // as 0xFF8000.
    return SetDrawBrightPacked(uint32_t(std::clamp(red, 0, 255)) << 16 |
                               uint32_t(std::clamp(green, 0, 255)) << 8 |
                               uint32_t(std::clamp(blue, 0, 255)));
}

int GetDrawBrightBody(int* red, int* green, int* blue) {
    const uint32_t b = GetDrawState().bright;
    if (red) *red = int(b >> 16 & 0xFF);
    if (green) *green = int(b >> 8 & 0xFF);
    if (blue) *blue = int(b & 0xFF);
    return 0;
}

int SetUse3DFlagBody(int flag) {
    GraphicsPlatform& p = GetGraphicsPlatform();
    // The screen mode option follows the flag only until DirectDraw is up; the use3D setting
    // changes either way.
    if (!p.directDraw) p.screenModeOption = flag == 0;
    GetGraphCreateSettings().use3D = flag;
    return 0;
}

int GetUse3DFlagBody() {
    return GetGraphCreateSettings().use3D;
}

int SetTransColorBody(int red, int green, int blue) {
    // On an 8-bit screen the colour is left unchanged and the call still reports success.
    if (GetGraphicsPlatform().ScreenDepth() == 8) return 0;
    GetGraphCreateSettings().transColor =
        uint32_t(red & 0xFF) << 16 | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF);
    return 0;
}

int GetTransColorBody(int* red, int* green, int* blue) {
    const uint32_t c = GetGraphCreateSettings().transColor;
    if (red) *red = int(c >> 16 & 0xFF);
    if (green) *green = int(c >> 8 & 0xFF);
    if (blue) *blue = int(c & 0xFF);
    return 0;
}

int GetScreenStateBody(int* width, int* height, int* depth) {
    // The depth pointer is required, while width and height may be null.
    if (!depth) return -1;
    const GraphicsPlatform& p = GetGraphicsPlatform();
    if (width) *width = p.screenWidth;
    if (height) *height = p.screenHeight;
    *depth = p.ScreenDepth();
    return 0;
}

int IsDirect3DDrawActive() {
    const GraphicsPlatform& p = GetGraphicsPlatform();
    // use3D must be exactly 1 here, and a suspended device still counts as active, unlike in the
    // box test of the drawing entries.
    return GetGraphCreateSettings().use3D == 1 && p.direct3D && !p.softwareRender;
}

}  // namespace vorn
