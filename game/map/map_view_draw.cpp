/*
 * Passes the map screen's drawing calls through one replaceable canvas to the media library, and
 * supplies the zoom and wrap-around arithmetic behind the coordinates. Canvas() looks up the
 * installed object at the time of the call, so a canvas given to SetMapCanvas takes effect from
 * the next drawing call. CurrentViewZoom takes a bounded copy of the current map's zoom, which
 * ScaleCoord then applies to one corner coordinate at a time.
 */
#include "game/map/map_view_draw.h"

#include <algorithm>

#include "game/core/run_values.h"
#include "game/map/current_map.h"
#include "game/map/saturate.h"
#include "media/media.h"

namespace vorn {

void MapCanvas::SetDrawBlendMode(int mode, int param) {
    vorn::SetDrawBlendMode(mode, param);
}
void MapCanvas::SetDrawBright(int red, int green, int blue) {
    vorn::SetDrawBright(red, green, blue);
}
void MapCanvas::SetDrawMode(int mode) {
    vorn::SetDrawMode(mode);
}
void MapCanvas::DrawGraph(int x, int y, int graph, bool trans) {
    vorn::DrawGraph(x, y, graph, trans ? 1 : 0);
}
void MapCanvas::DrawRectGraph(int x, int y, int srcX, int srcY, int width, int height, int graph,
                              bool trans) {
    vorn::DrawRectGraph(x, y, srcX, srcY, width, height, graph, trans ? 1 : 0, 0);
}
void MapCanvas::DrawExtendGraph(int x1, int y1, int x2, int y2, int graph, bool trans) {
    vorn::DrawExtendGraph(x1, y1, x2, y2, graph, trans ? 1 : 0);
}
void MapCanvas::DrawFilledBox(int x1, int y1, int x2, int y2, int red, int green, int blue) {
    vorn::DrawBox(x1, y1, x2, y2, static_cast<int>(GetColorCode(red, green, blue)), 1);
}

namespace {
std::unique_ptr<MapCanvas>& CanvasSlot() {
    static std::unique_ptr<MapCanvas> slot = std::make_unique<MapCanvas>();
    return slot;
}
}  // namespace

MapCanvas& Canvas() {
    return *CanvasSlot();
}

std::unique_ptr<MapCanvas> SetMapCanvas(std::unique_ptr<MapCanvas> canvas) {
    std::unique_ptr<MapCanvas> previous = std::move(CanvasSlot());
    // Null becomes a fresh default canvas, so Canvas() still has an object to dereference.
    CanvasSlot() = canvas ? std::move(canvas) : std::make_unique<MapCanvas>();
    return previous;
}

ViewZoom CurrentViewZoom() {
    const MapZoom& z = TheCurrentMap().zoom;
    // Kept in a range whose products stay far inside 32 bits.
    constexpr int32_t kFar = 1 << 20;
    return ViewZoom{std::clamp(z.currentPercent, 0, 10000), std::clamp(z.currentX, -kFar, kFar),
                    std::clamp(z.currentY, -kFar, kFar)};
}

bool ViewScaled(const ViewZoom& zoom) {
    return DisplayScale != 1 || zoom.percent != 100;
}

// At display scale 2 and 150 percent with centre 320, p = 420 becomes 840 + (840 - 640) * 50 / 100
// = 940, while the centre itself stays at 640.
int32_t ScaleCoord(int32_t p, int32_t centre, const ViewZoom& zoom) {
    const int64_t scaled = int64_t{p} * DisplayScale;
    const int64_t c = int64_t{centre} * DisplayScale;
    return SaturateTo<int32_t>(scaled + (scaled - c) * (int64_t{zoom.percent} - 100) / 100);
}

int64_t PositiveMod(int64_t value, int64_t period) {
    if (period <= 0) return 0;
    // The C++ remainder takes the dividend's sign: -200 % 5120 is -200, which the next line turns
    // into 4920.
    const int64_t r = value % period;
    return r < 0 ? r + period : r;
}

}  // namespace vorn
