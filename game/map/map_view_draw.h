// The drawing entries the map screen uses, behind one interface so that a
// test can record every call; the media library's entries answer by default.
// Graph sizes, derived graphs and deletion go through Graphics() (the
// loading double covers them).
#pragma once

#include <cstdint>
#include <memory>

namespace vorn {

class MapCanvas {
  public:
    virtual ~MapCanvas() = default;
    virtual void SetDrawBlendMode(int mode, int param);
    virtual void SetDrawBright(int red, int green, int blue);
    virtual void SetDrawMode(int mode);
    virtual void DrawGraph(int x, int y, int graph, bool trans);
    virtual void DrawRectGraph(int x, int y, int srcX, int srcY, int width, int height, int graph,
                               bool trans);
    virtual void DrawExtendGraph(int x1, int y1, int x2, int y2, int graph, bool trans);
    // A filled box in the screen's colour of (red, green, blue).
    virtual void DrawFilledBox(int x1, int y1, int x2, int y2, int red, int green, int blue);
};

MapCanvas& Canvas();
// Installs `canvas` (null puts the media library's back); returns the previous one.
std::unique_ptr<MapCanvas> SetMapCanvas(std::unique_ptr<MapCanvas> canvas);

// Zoom of the map screen: percent and centre in unscaled pixels.
struct ViewZoom {
    int32_t percent = 100;
    int32_t centreX = 320, centreY = 240;
};

// The current map's zoom as it is drawn now.
ViewZoom CurrentViewZoom();
// True when rectangles are drawn stretched: a display scale other than 1
// or a zoom other than 100.
bool ViewScaled(const ViewZoom& zoom);
// A corner coordinate multiplied by the display scale, then moved away from
// the zoom centre by the zoom.
int32_t ScaleCoord(int32_t p, int32_t centre, const ViewZoom& zoom);

// Remainder that is never negative (0 for a period of 0 or less).
int64_t PositiveMod(int64_t value, int64_t period);

}  // namespace vorn
