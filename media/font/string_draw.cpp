#include "media/font/string_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/base/log.h"
#include "media/font/font_data.h"
#include "media/font/font_host.h"
#include "media/font/string_core.h"
#include "media/font/text_pixels.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_transform_draw.h"
#include "media/graphics/surface_data.h"
#include "media/softrender/box_line.h"
#include "media/softrender/soft_render.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

Rect Intersect(Rect a, const Rect& b) {
    ClipRectangleBody(&a, &b);
    return a;
}

bool Blending(const SoftDrawState& s) {
    return s.BlendMode != kBlendNone && !(s.BlendMode == kBlendAlpha && s.BlendParam == 255);
}

// Renders the string at (0, 0) of the font's text surface, filled first with
// its transparent colour (margin more pixels to the right and below, so that
// no older string shows there), and makes view the text's part of it. False
// when the surface cannot serve a target of formatIndex (-1: the screen's).
bool RenderToTextSurface(FontData& f, int handle, int formatIndex, const char* text,
                         uint32_t colour, uint32_t edgeColour, int vertical, const int size[2],
                         const int margin[2], MemImg* view) {
    // A cache graph that cannot be made again does not keep the text surface.
    RebuildFontToHandle(handle);
    if (!f.TextSurface) {
        LogAdd(text::Sjis("フォント用描画スクリーンの作成に失敗しました\n"));
        return false;
    }
    MemImg* s = f.TextSurface.get();
    if (formatIndex >= 0 && s->FormatIndex != formatIndex) return false;
    const Rect r{0, 0, std::min(size[0], s->Width), std::min(size[1], s->Height)};
    if (r.right <= 0 || r.bottom <= 0) return false;
    uint32_t key = 0;
    if (!s->UseAlpha) {
        const uint32_t mask = s->FormatIndex == kMemImg565 ? 0xFFFF : 0xFFFFFF;
        const uint32_t text = TextColourCode(s, colour), edge = TextColourCode(s, edgeColour);
        key = f.TextSurfaceKey & mask;
        while (key == text || key == edge) key = (key + 1) & mask;
        f.TextSurfaceKey = key;
    }
    const Rect cleared{0, 0, int(std::min<int64_t>(int64_t(r.right) + margin[0], s->Width)),
                       int(std::min<int64_t>(int64_t(r.bottom) + margin[1], s->Height))};
    FillMemImg(s, &cleared, key);
    s->TransColor = key;
    DrawStringCore(1, 0, 0, 0, 1.0, 1.0, text, colour, s, &r, 1, handle, edgeColour, -1, vertical,
                   nullptr);
    return CreateSubMemImg(view, s, 0, 0, r.right, r.bottom) != nullptr;
}

// Blends an image of the text onto the target at (x, y) within area, the
// text's colours already darkened.
void BlendText(MemImg* target, const MemImg* image, int x, int y, const Rect& area) {
    SoftDrawState state = SoftRenderDrawState();
    state.DrawArea = area;
    state.Bright = 0xFFFFFF;
    DrawMemImg(state, target, image, x, y, 1, nullptr);
}

// Where a scaled string is drawn: the caller's image, else the graphics
// layer's draw target (through its bracket on surfaces). The blend graph
// never weighs text: the screen-sized text surface is larger than a blend
// graph needs to be.
class TextTarget final : public BoxDrawTarget {
  public:
    explicit TextTarget(MemImg* image)
        : image_(image), layer_(image ? nullptr : GetBoxDrawTarget()) {}
    bool CanDraw() override { return image_ || (layer_ && layer_->CanDraw()); }
    MemImg* SoftwareImage() override { return image_ ? image_ : layer_->SoftwareImage(); }
    MemImg* BeginSurfaceDraw(const Rect& target, bool fill, uint32_t* colour) override {
        return image_ ? nullptr : layer_->BeginSurfaceDraw(target, fill, colour);
    }
    void EndSurfaceDraw() override {
        if (!image_) layer_->EndSurfaceDraw();
    }
    MemImg* BeginGraphSurfaceDraw(int surface, const Rect& source, const Rect& target,
                                  const MemImg** surfaceImage) override {
        *surfaceImage = nullptr;
        return image_ ? nullptr
                      : layer_->BeginGraphSurfaceDraw(surface, source, target, surfaceImage);
    }
    const MemImg* BlendGraphImage() override { return nullptr; }

  private:
    MemImg* image_;
    BoxDrawTarget* layer_;
};

// origin + trunc(extent), kept well inside the int range.
int Edge(int origin, double extent) {
    return int(std::clamp(origin + std::trunc(extent), -2e9, 2e9));
}

// Positions far enough out that no arithmetic on them can overflow.
bool PositionSane(int x, int y) {
    constexpr int kLimit = 1 << 28;
    return x > -kLimit && x < kLimit && y > -kLimit && y < kLimit;
}

}  // namespace

int DrawStringSoftware(MemImg* target, int x, int y, const char* text, uint32_t colour, int handle,
                       uint32_t edgeColour, int vertical) {
    FontData* f = GetFontData(handle);
    if (!f || !IsTextTarget(target)) return -1;
    if (!PositionSane(x, y)) return 0;
    const SoftDrawState& state = SoftRenderDrawState();
    int size[2] = {};
    DrawStringCore(0, 0, 0, 0, 1.0, 1.0, text, colour, nullptr, nullptr, 0, handle, edgeColour, -1,
                   vertical, size);
    // The renderer blends only onto images without an alpha part.
    if ((Blending(state) || (f->FontType & kFontEdge)) && !target->UseAlpha) {
        MemImg view{};
        const int margin[2] = {0, 0};
        if (RenderToTextSurface(*f, handle, target->FormatIndex, text, colour, edgeColour,
                                vertical, size, margin, &view)) {
            BlendText(target, &view, x, y,
                      Intersect(Rect{x, y, x + size[0], y + size[1]}, state.DrawArea));
            return 0;
        }
    }
    DrawStringCore(1, x, y, 0, 1.0, 1.0, text, colour, target, &state.DrawArea, 1, handle,
                   edgeColour, -1, vertical, nullptr);
    return 0;
}

int DrawExtendStringSoftware(MemImg* target, int x, int y, double rateX, double rateY,
                             const char* text, uint32_t colour, int handle, uint32_t edgeColour,
                             int vertical) {
    FontData* f = GetFontData(handle);
    if (!f || (target && !IsTextTarget(target))) return -1;
    if (!PositionSane(x, y) || !(rateX > 0) || !(rateY > 0)) return 0;
    TextTarget on(target);
    if (!on.CanDraw()) return -1;
    // The image drawn on, unless the bracket gives it only while drawing.
    MemImg* known = on.SoftwareImage();
    SoftDrawState& state = SoftRenderDrawState();
    int size[2] = {};
    DrawStringCore(0, 0, 0, 0, 1.0, 1.0, text, colour, nullptr, nullptr, 0, handle, edgeColour, -1,
                   vertical, size);
    // The text enlarged and 3 pixels more each way, within the draw area.
    Rect area{x, y, Edge(x, size[0] * rateX) + 3, Edge(y, size[1] * rateY) + 3};
    ClipRectangleBody(&area, &state.DrawArea);
    if (area.right <= area.left || area.bottom <= area.top) return 0;
    // The source pixels those 3 more can show.
    const int margin[2] = {int(std::min(std::ceil(3 / rateX), 1e6)),
                           int(std::min(std::ceil(3 / rateY), 1e6))};
    MemImg view{};
    if ((known && known->UseAlpha) ||
        !RenderToTextSurface(*f, handle, known ? known->FormatIndex : -1, text, colour, edgeColour,
                             vertical, size, margin, &view)) {
        // Unscaled, straight onto the target, rather than nothing.
        return known ? DrawStringSoftware(known, x, y, text, colour, handle, edgeColour, vertical)
                     : -1;
    }
    // The whole screen-sized text surface scaled by the rates. Enlarged to
    // 32768 pixels or more, only the columns and rows the area can show.
    MemImg* surface = f->TextSurface.get();
    SurfacePartView part{-1, 0, 0, surface->Width, surface->Height, surface};
    auto fit = [](int whole, double rate, int reach) {
        if (whole * rate < 32768) return whole;
        return int(std::clamp(std::ceil(reach / rate) + 1, 1.0, double(whole)));
    };
    part.width = fit(surface->Width, rateX, area.right - x);
    part.height = fit(surface->Height, rateY, area.bottom - y);
    const int right = Edge(x, part.width * rateX), bottom = Edge(y, part.height * rateY);
    if (right == x || bottom == y) return 0;
    const Rect keptArea = state.DrawArea;
    const uint32_t keptBright = state.Bright;
    state.DrawArea = area;
    state.Bright = 0xFFFFFF;
    const int result = DrawExtendGraphSoftware(on, x, y, right, bottom, nullptr, 1, &part);
    state.DrawArea = keptArea;
    state.Bright = keptBright;
    return result;
}

namespace {

// The software drawing of a string handed through the front end: onto the
// host's draw target.
int DrawOnHostTarget(const StringDraw& s) {
    const FontHost& host = GetFontHost();
    MemImg* target = host.drawTarget ? host.drawTarget() : nullptr;
    // Without an image (on surfaces) the scaled string brackets its own drawing.
    if (s.extend) {
        return DrawExtendStringSoftware(target, s.x, s.y, s.xScale, s.yScale, s.text, s.colour,
                                        s.font, s.edgeColour, s.vertical);
    }
    if (!target) return -1;
    return DrawStringSoftware(target, s.x, s.y, s.text, s.colour, s.font, s.edgeColour,
                              s.vertical);
}

// Nothing to draw gives 0; a bad font handle is reported, but for a
// default font refused for its settings (`refusedDefault`): that refusal
// was logged once, and a line at every draw of every frame would bury the
// log. The rest goes to the path the front end picks.
int DrawThroughFront(StringDraw s, bool refusedDefault) {
    if (!s.text || !*s.text || GetDrawState().emptyArea) return 0;
    const FontData* f = GetFontData(s.font);
    if (!f) {
        if (!refusedDefault) LogAdd(text::Sjis("フォントハンドル値が異常です\n"));
        return -1;
    }
    s.software = DrawOnHostTarget;
    return DrawStringFront(s, f->Size);
}

StringDraw PlainDraw(int x, int y, const char* text, uint32_t colour, int handle, uint32_t edgeColour,
                     int vertical) {
    StringDraw s;
    s.x = x, s.y = y, s.text = text, s.colour = colour, s.font = handle;
    s.edgeColour = edgeColour, s.vertical = vertical;
    return s;
}

}  // namespace

int DrawStringToHandleBody(int x, int y, const char* text, uint32_t colour, int handle,
                           uint32_t edgeColour, int vertical) {
    return DrawThroughFront(PlainDraw(x, y, text, colour, handle, edgeColour, vertical), false);
}

int DrawExtendStringToHandleBody(int x, int y, double xScale, double yScale, const char* text,
                                 uint32_t colour, int handle, uint32_t edgeColour, int vertical) {
    StringDraw s = PlainDraw(x, y, text, colour, handle, edgeColour, vertical);
    s.extend = true, s.xScale = xScale, s.yScale = yScale;
    return DrawThroughFront(s, false);
}

int DrawStringBody(int x, int y, const char* text, uint32_t colour, uint32_t edgeColour) {
    RefreshDefaultFont();
    return DrawThroughFront(PlainDraw(x, y, text, colour, GetDefaultFontHandle(), edgeColour, 0),
                            DefaultFontRefused());
}

int DrawStringToGraphBody(int graph, int x, int y, const char* text, uint32_t colour, int handle,
                          uint32_t edgeColour, int vertical) {
    const GraphData* g = GetGraphData(graph);
    if (!g || g->Parts.empty() || !IsFontHandleValid(handle)) return -1;
    const GraphPart part = g->Parts.front();
    SurfaceData* d = GetSurfaceData(part.handle);
    if (!d || !IsMemImgValid(&d->SoftImage)) return -1;
    const MemImg& image = d->SoftImage;
    const int w = std::min(g->Width, image.Width - part.x);
    const int h = std::min(g->Height, image.Height - part.y);
    MemImg view{};
    if (!CreateSubMemImg(&view, &image, part.x, part.y, w, h)) return -1;
    // The lock bracket brings the image's tables up to date afterwards.
    int pitch = 0;
    uint8_t* pixels = nullptr;
    if (LockSurfaceData(part.handle, &pitch, &pixels, 0, nullptr, nullptr) == -1) return -1;
    const int result = DrawStringSoftware(&view, x, y, text, colour, handle, edgeColour, vertical);
    UnlockSurfaceData(part.handle, nullptr);
    return result;
}

}  // namespace vorn
