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
#include "media/graphics/surface_data.h"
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
// its transparent colour, and makes view the text's part of it. False when
// the surface cannot serve this target.
bool RenderToTextSurface(FontData& f, int handle, const MemImg* target, const char* text,
                         uint32_t colour, uint32_t edgeColour, int vertical, const int size[2],
                         MemImg* view) {
    // A cache graph that cannot be made again does not keep the text surface.
    RebuildFontToHandle(handle);
    if (!f.TextSurface) {
        LogAdd(text::Sjis("フォント用描画スクリーンの作成に失敗しました\n"));
        return false;
    }
    MemImg* s = f.TextSurface.get();
    if (s->FormatIndex != target->FormatIndex) return false;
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
    FillMemImg(s, &r, key);
    DrawStringCore(1, 0, 0, 0, 1.0, 1.0, text, colour, s, &r, 1, handle, edgeColour, -1, vertical,
                   nullptr);
    if (!CreateSubMemImg(view, s, 0, 0, r.right, r.bottom)) return false;
    view->TransColor = key;
    return true;
}

// Blends an image of the text onto the target at (x, y) within area, the
// text's colours already darkened.
void BlendText(MemImg* target, const MemImg* image, int x, int y, const Rect& area) {
    SoftDrawState state = SoftRenderDrawState();
    state.DrawArea = area;
    state.Bright = 0xFFFFFF;
    DrawMemImg(state, target, image, x, y, 1, nullptr);
}

// A nearest-pixel enlargement of source covering rect of the target, for a
// text whose top-left lands at (x, y) scaled by the rates.
bool ScaleText(const MemImg* source, const Rect& rect, int x, int y, double rateX, double rateY,
               MemImg* out) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    ClearMemImg(out);
    if (CreateMemImg(out, w, h, -1, source->TransColor, source->FormatIndex, 0, source->UseAlpha,
                     0) != 0) {
        return false;
    }
    const int bytes = source->FormatIndex == kMemImgXrgb32 || source->UseAlpha ? 4 : 2;
    for (int dy = 0; dy < h; ++dy) {
        const int sy = std::min(int((rect.top + dy - y) / rateY), source->Height - 1);
        uint8_t* d = out->Pixels + ptrdiff_t(dy) * out->Pitch;
        const uint8_t* srow = source->Pixels + ptrdiff_t(std::max(sy, 0)) * source->Pitch;
        for (int dx = 0; dx < w; ++dx) {
            const int sx = std::min(int((rect.left + dx - x) / rateX), source->Width - 1);
            std::memcpy(d + dx * bytes, srow + std::max(sx, 0) * bytes, size_t(bytes));
        }
    }
    out->TransColor = source->TransColor;
    return true;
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
        if (RenderToTextSurface(*f, handle, target, text, colour, edgeColour, vertical, size,
                                &view)) {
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
    if (!f || !IsTextTarget(target)) return -1;
    if (!PositionSane(x, y) || !(rateX > 0) || !(rateY > 0)) return 0;
    const SoftDrawState& state = SoftRenderDrawState();
    int size[2] = {};
    DrawStringCore(0, 0, 0, 0, 1.0, 1.0, text, colour, nullptr, nullptr, 0, handle, edgeColour, -1,
                   vertical, size);
    MemImg view{};
    if (target->UseAlpha ||
        !RenderToTextSurface(*f, handle, target, text, colour, edgeColour, vertical, size, &view)) {
        // Unscaled, straight onto the target, rather than nothing.
        return DrawStringSoftware(target, x, y, text, colour, handle, edgeColour, vertical);
    }
    // Only the part of the enlarged text that can show is made.
    auto edge = [](int origin, double extent) {
        return int(std::clamp(origin + std::ceil(extent), -2e9, 2e9));
    };
    Rect area{x, y, edge(x, view.Width * rateX), edge(y, view.Height * rateY)};
    area = Intersect(area, state.DrawArea);
    area = Intersect(area, Rect{0, 0, target->Width, target->Height});
    if (area.right <= area.left || area.bottom <= area.top) return 0;
    MemImg scaled{};
    if (!ScaleText(&view, area, x, y, rateX, rateY, &scaled)) return -1;
    BlendText(target, &scaled, area.left, area.top, area);
    ReleaseMemImg(&scaled);
    return 0;
}

namespace {

// The software drawing of a string handed through the front end: onto the
// host's draw target.
int DrawOnHostTarget(const StringDraw& s) {
    const FontHost& host = GetFontHost();
    MemImg* target = host.drawTarget ? host.drawTarget() : nullptr;
    if (!target) return -1;
    if (s.extend) {
        return DrawExtendStringSoftware(target, s.x, s.y, s.xScale, s.yScale, s.text, s.colour,
                                        s.font, s.edgeColour, s.vertical);
    }
    return DrawStringSoftware(target, s.x, s.y, s.text, s.colour, s.font, s.edgeColour,
                              s.vertical);
}

// Nothing to draw gives 0; a bad font handle is reported; the rest goes to
// the path the front end picks.
int DrawThroughFront(StringDraw s) {
    if (!s.text || !*s.text || GetDrawState().emptyArea) return 0;
    const FontData* f = GetFontData(s.font);
    if (!f) {
        LogAdd(text::Sjis("フォントハンドル値が異常です\n"));
        return -1;
    }
    s.software = DrawOnHostTarget;
    return DrawStringFront(s, f->Size);
}

}  // namespace

int DrawStringToHandleBody(int x, int y, const char* text, uint32_t colour, int handle,
                           uint32_t edgeColour, int vertical) {
    StringDraw s;
    s.x = x, s.y = y, s.text = text, s.colour = colour, s.font = handle;
    s.edgeColour = edgeColour, s.vertical = vertical;
    return DrawThroughFront(s);
}

int DrawExtendStringToHandleBody(int x, int y, double xScale, double yScale, const char* text,
                                 uint32_t colour, int handle, uint32_t edgeColour, int vertical) {
    StringDraw s;
    s.x = x, s.y = y, s.extend = true, s.xScale = xScale, s.yScale = yScale, s.text = text;
    s.colour = colour, s.font = handle, s.edgeColour = edgeColour, s.vertical = vertical;
    return DrawThroughFront(s);
}

int DrawStringBody(int x, int y, const char* text, uint32_t colour, uint32_t edgeColour) {
    RefreshDefaultFont();
    return DrawStringToHandleBody(x, y, text, colour, GetDefaultFontHandle(), edgeColour, 0);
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
