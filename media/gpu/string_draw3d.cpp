// Strings on the OpenGL path. A font with the texture cache draws each
// glyph as a quad of its cell in the cache graph, tinted by the text (or
// edge) colour through the diffuse colour, turned a quarter for vertical
// text. Other fonts and text under a blend graph take the software string drawing: into a copy of the
// draw target's pixels, which then go back to the target.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/font/font_data.h"
#include "media/font/font_host.h"
#include "media/font/string_core.h"
#include "media/font/string_draw.h"
#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw.h"
#include "media/gpu/gpu_draw_inputs.h"
#include "media/gpu/graph_draw_core.h"
#include "media/gpu/surface3d.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graphics_platform.h"
#include "media/image/color_format.h"
#include "media/image/mem_img.h"

namespace vorn {
namespace {

template <class Draw>
int DrawOnTarget(Draw&& draw) {
    Direct3DState& s = D3D();
    if (!s.object || s.drawingSuspended) return -1;
    EndDirect3DScene(s.currentDevice);
    SyncBackScreenToTarget(true);
    Direct3DDeviceRecord* r = UsedDevice(s.currentDevice);
    const d3d::SurfaceDesc* desc = r ? s.object->Describe(r->currentTarget) : nullptr;
    if (!desc) return -1;
    const int bytes = d3d::BytesPerPixel(desc->format);
    if (bytes != 2 && bytes != 4) return -1;
    uint8_t* pixels = nullptr;
    int pitch = 0;
    if (s.object->Lock(r->currentTarget, &pixels, &pitch) < 0) return -1;
    MemImg image{};
    int result = -1;
    if (CreateMemImg(&image, desc->width, desc->height, -1, 0,
                     bytes == 4 ? kMemImgXrgb32 : kMemImg565, 0, 0, 0) == 0) {
        const size_t row = size_t(desc->width) * size_t(bytes);
        for (int y = 0; y < desc->height; ++y)
            std::memcpy(image.Pixels + ptrdiff_t(y) * image.Pitch, pixels + ptrdiff_t(y) * pitch, row);
        result = draw(&image);
        for (int y = 0; y < desc->height; ++y)
            std::memcpy(pixels + ptrdiff_t(y) * pitch, image.Pixels + ptrdiff_t(y) * image.Pitch, row);
        ReleaseMemImg(&image);
    }
    s.object->Unlock(r->currentTarget, nullptr);
    return result;
}

bool SameMasks(const ColorFormat* f, uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return f && f->ColorBitDepth == 16 && f->AlphaMask == a && f->RedMask == r &&
           f->GreenMask == g && f->BlueMask == b;
}

int TextureCacheUsable() {
    if (!D3D().object || GetGraphicsPlatform().softwareRender) return 0;
    return SameMasks(GetTextureFormatByFlags(1, 0, 0, 0), 0xF000, 0x0F00, 0x00F0, 0x000F) &&
           SameMasks(GetTextureFormatByFlags(0, 1, 0, 0), 0x8000, 0x7C00, 0x03E0, 0x001F);
}

// A screen colour code as 0x00RRGGBB darkened by the bright.
uint32_t TintOf(uint32_t colour, uint32_t bright) {
    const int index = GetGraphicsPlatform().ScreenDepth() == 16 ? kMemImg565 : kMemImgXrgb32;
    int c[3] = {};
    GetColorComponents(GetMemImgColorFormat(index, 0, 0), colour, &c[0], &c[1], &c[2], nullptr);
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const int b = int(bright >> (16 - 8 * i) & 255);
        out |= uint32_t(c[i] * b / 255) << (16 - 8 * i);
    }
    return out;
}

// The source rectangle (sx, sy, sw, sh) of the graph onto the screen
// rectangle [left, right) x [top, bottom), cut to the draw area; a cell
// across parts of the graph is drawn a piece from each part. Turned: a
// quarter turn clockwise, the source's top-left at the rectangle's
// top-right.
void DrawCellQuad(const GraphData& g, int sx, int sy, int sw, int sh, double left, double top,
                  double right, double bottom, bool turned) {
    if (right <= left || bottom <= top || sw <= 0 || sh <= 0) return;
    const GpuDrawInputs& in = GetGpuDrawInputs();
    // Screen pixels per source pixel along the source's x and y.
    const double kx = turned ? (bottom - top) / sw : (right - left) / sw;
    const double ky = turned ? (right - left) / sh : (bottom - top) / sh;
    for (const GraphPart& p : g.Parts) {
        const Surface3D* s = GetSurface3D(p.handle);
        if (!s) continue;
        // The piece of the source in this part, then where it lands.
        const int px0 = std::max(sx, int(s->x)), px1 = std::min(sx + sw, s->x + s->width);
        const int py0 = std::max(sy, int(s->y)), py1 = std::min(sy + sh, s->y + s->height);
        if (px1 <= px0 || py1 <= py0) continue;
        double pl, pr, pt, pb;
        if (turned) {
            pl = right - (py1 - sy) * ky, pr = right - (py0 - sy) * ky;
            pt = top + (px0 - sx) * kx, pb = top + (px1 - sx) * kx;
        } else {
            pl = left + (px0 - sx) * kx, pr = left + (px1 - sx) * kx;
            pt = top + (py0 - sy) * ky, pb = top + (py1 - sy) * ky;
        }
        const double l = std::max(pl, double(in.areaLeft)), t = std::max(pt, double(in.areaTop));
        const double r = std::min(pr, double(in.areaRight));
        const double b = std::min(pb, double(in.areaBottom));
        if (r <= l || b <= t) continue;
        const d3d::Vertex1& a = s->vertices[0];
        const d3d::Vertex1& z = s->vertices[3];
        // Texture coordinates of a graph pixel position inside the part.
        auto u = [&](double gx) { return float(a.u + (gx - s->x) / s->width * (z.u - a.u)); };
        auto v = [&](double gy) { return float(a.v + (gy - s->y) / s->height * (z.v - a.v)); };
        // Source positions of the screen corners, top-left, top-right,
        // bottom-left, bottom-right.
        double gx[4], gy[4];
        if (turned) {
            const double ut = px0 + (t - pt) / kx, ub = px0 + (b - pt) / kx;
            const double vl = py0 + (pr - l) / ky, vr = py0 + (pr - r) / ky;
            const double cx[4] = {ut, ut, ub, ub}, cy[4] = {vl, vr, vl, vr};
            std::copy(cx, cx + 4, gx), std::copy(cy, cy + 4, gy);
        } else {
            const double ul = px0 + (l - pl) / kx, ur = px0 + (r - pl) / kx;
            const double vt = py0 + (t - pt) / ky, vb = py0 + (b - pt) / ky;
            const double cx[4] = {ul, ur, ul, ur}, cy[4] = {vt, vt, vb, vb};
            std::copy(cx, cx + 4, gx), std::copy(cy, cy + 4, gy);
        }
        const float x0 = float(l + in.originX) - 0.5f, x1 = float(r + in.originX) - 0.5f;
        const float y0 = float(t + in.originY) - 0.5f, y1 = float(b + in.originY) - 0.5f;
        const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
        QuadCorner c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = QuadCorner{xs[i], ys[i], u(gx[i]), v(gy[i]), float(gx[i]), float(gy[i])};
        DrawPartQuad(*s, c);
    }
}

// Draws through the font's cache graph; -2 when the font has none or the
// text needs the software drawing.
int DrawStringTexture(int x, int y, bool scaled, double scaleX, double scaleY, const char* text,
                      uint32_t colour, int font, uint32_t edgeColour, int vertical) {
    FontData* f = GetFontData(font);
    if (!f) return -1;
    // The cache graph is made again when it went (graph tables emptied); a
    // font without one draws as the bitmap-cache fonts do.
    RebuildFontToHandle(font);
    const GraphData* g =
        f->TextureCacheFlag && !f->CacheGraphLost ? GetGraphData(f->CacheGraph) : nullptr;
    const Direct3DDeviceRecord* record = UsedDevice(D3D().currentDevice);
    if (!g || (record && record->blendTexture != 0)) return -2;
    if (!text || !*text) return 0;
    if (!scaled) scaleX = scaleY = 1.0;
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY)) return -1;
    if (BeginGraphDraw(*g, kApplyTrans | kApplyDiffuse) < 0) return -2;
    GpuDrawInputs& in = GetGpuDrawInputs();
    const uint32_t bright = in.bright;
    const uint32_t textTint = TintOf(colour, bright), edgeTint = TintOf(edgeColour, bright);
    const bool edge = (f->FontType & kFontEdge) != 0;
    const int cw = f->CellWidth, perColumn = std::max(f->CellsPerColumn, 1);
    const double advance = vertical ? scaleY : scaleX;
    WalkStringGlyphs(*f, font, text, -1, advance, [&](const FontGlyph& glyph, double run) {
        const int cx = (glyph.CellIndex / perColumn) * cw;
        const int cy = (glyph.CellIndex % perColumn) * cw;
        // The glyph's box, or for turned text the turned box.
        double left, top, width, height;
        if (vertical) {
            const int down = f->CellHeight - glyph.TopOffset - glyph.BoxHeight;
            const double sx = scaled ? scaleX : 1.0, sy = scaled ? scaleY : 1.0;
            left = x + std::round(sx * down);
            top = y + std::round(sy * glyph.OriginX + run);
            width = std::round(sx * glyph.BoxHeight);
            height = std::round(sy * glyph.BoxWidth);
        } else if (scaled) {
            left = x + std::round(scaleX * glyph.OriginX + run);
            top = y + std::round(scaleY * glyph.TopOffset);
            width = std::round(scaleX * glyph.BoxWidth);
            height = std::round(scaleY * glyph.BoxHeight);
        } else {
            left = x + std::round(run) + glyph.OriginX;
            top = y + glyph.TopOffset;
            width = glyph.BoxWidth;
            height = glyph.BoxHeight;
        }
        if (edge) {
            in.bright = edgeTint;
            UpdateDrawDiffuseColor();
            DrawCellQuad(*g, f->CacheWidth + cx, cy, glyph.BoxWidth, glyph.BoxHeight, left, top,
                         left + width, top + height, vertical != 0);
        }
        in.bright = textTint;
        UpdateDrawDiffuseColor();
        DrawCellQuad(*g, cx, cy, glyph.BoxWidth, glyph.BoxHeight, left, top, left + width,
                     top + height, vertical != 0);
    });
    in.bright = bright;
    UpdateDrawDiffuseColor();
    EndGraphDraw();
    return 0;
}

}  // namespace

void InstallGpuStringHooks() {
    GetFontHost().textureCacheUsable = TextureCacheUsable;
}

int DrawStringDirect3D(int x, int y, const char* text, uint32_t colour, int font,
                       uint32_t edgeColour, int vertical) {
    if (!D3D().object || D3D().drawingSuspended) return -1;
    const int texture = DrawStringTexture(x, y, false, 1.0, 1.0, text, colour, font, edgeColour,
                                          vertical);
    if (texture != -2) return texture;
    const GpuDrawInputs& in = GetGpuDrawInputs();
    return DrawOnTarget([&](MemImg* target) {
        return DrawStringSoftware(target, x + in.originX, y + in.originY, text, colour, font,
                                  edgeColour, vertical);
    });
}

int DrawExtendStringDirect3D(int x, int y, double scaleX, double scaleY, const char* text,
                             uint32_t colour, int font, uint32_t edgeColour, int vertical) {
    if (!D3D().object || D3D().drawingSuspended) return -1;
    const int texture = DrawStringTexture(x, y, true, scaleX, scaleY, text, colour, font,
                                          edgeColour, vertical);
    if (texture != -2) return texture;
    const GpuDrawInputs& in = GetGpuDrawInputs();
    return DrawOnTarget([&](MemImg* target) {
        return DrawExtendStringSoftware(target, x + in.originX, y + in.originY, scaleX, scaleY,
                                        text, colour, font, edgeColour, vertical);
    });
}

}  // namespace vorn
